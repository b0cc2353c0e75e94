#include "cparser.h"

#include "CCommandRecord.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

const char *const CCommandParser::sXMLTags[14] = {"P",  "UN", "Pwd", "Cmd", "P1", "P2", "P3",
                                                  "P4", "P5", "P6",  "P7",  "P8", "P9", "P10"};

QString *CCommandParser::CmdInformation::field(int nPosition)
{
    QString *const apFields[13] = {&mcstrUN, &mcstrPwd, &mcstrCmd, &mcstrP1, &mcstrP2,
                                   &mcstrP3, &mcstrP4,  &mcstrP5,  &mcstrP6, &mcstrP7,
                                   &mcstrP8, &mcstrP9,  &mcstrP10};
    if (nPosition < 1 || nPosition > 13)
        return nullptr;
    return apFields[nPosition - 1];
}

CCommandParser::CCommandParser(QObject *parent)
    : QObject(parent)
{
}

void CCommandParser::xmlToParse(const QString &strXml)
{
    cmdInfo = parse(strXml);
}

CCommandParser::CmdInformation CCommandParser::parse(const QString &strXml)
{
    CmdInformation oInfo;
    QXmlStreamReader oReader(strXml);
    int nPosition = 0;
    while (!oReader.atEnd()) {
        if (oReader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (nPosition < 14) {
            const bool bMatch = oReader.name() == QLatin1String(sXMLTags[nPosition]);
            QString *pField = oInfo.field(nPosition);
            if (bMatch && pField) {
                // An element that holds child elements is an error and ends
                // the parse; the fields read before it are kept.
                const QString strText = oReader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                if (oReader.hasError())
                    break;
                *pField = strText;
            }
        }
        ++nPosition;
    }
    return oInfo;
}

int CCommandParser::ResyncPoint(const QByteArray &baText)
{
    // Only text that is malformed as it stands is cut: a well-formed record
    // never is.
    QXmlStreamReader oReader(QString::fromLatin1(baText));
    while (!oReader.atEnd())
        oReader.readNext();
    if (oReader.error() != QXmlStreamReader::NotWellFormedError)
        return -1;
    const int nStart = baText.lastIndexOf("<P>");
    if (nStart <= 0 || baText.left(nStart).trimmed().isEmpty())
        return -1;
    return nStart;
}

CCommandParser::TakeResult CCommandParser::TakeRecord(QByteArray &baPending, QString &strRecord)
{
    static const QByteArray baEnd("/P>");
    for (;;) {
        const int nEnd = baPending.indexOf(baEnd);
        if (nEnd >= 0) {
            const QByteArray baPiece = baPending.left(nEnd + baEnd.size());
            if (baPiece.trimmed() == baEnd) {
                baPending.remove(0, baPiece.size());
                // A closing tag with nothing before it (the tail of a record
                // that was dropped as too long): not a record of its own.
                continue;
            }
            const int nStart = ResyncPoint(baPiece);
            if (nStart > 0) {
                // Junk in front of a record: the junk is answered on its own
                // and the record after it is not lost with it.
                strRecord = QString::fromLatin1(baPiece.left(nStart));
                baPending.remove(0, nStart);
                return Record;
            }
            baPending.remove(0, baPiece.size());
            strRecord = QString::fromLatin1(baPiece);
            return Record;
        }
        break;
    }

    if (baPending.trimmed().isEmpty()) {
        baPending.clear();
        return NoRecord;
    }

    const QString strRest = QString::fromLatin1(baPending);
    QXmlStreamReader oReader(strRest);
    while (!oReader.atEnd())
        oReader.readNext();
    if (oReader.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
        if (baPending.size() > MaxPendingBytes) {
            baPending.clear();
            return Overflow;
        }
        return NoRecord;
    }
    // Not the start of a record and never going to be one (or a complete
    // document of another shape): hand it over now rather than hold it, up
    // to the start of a record that may follow it.
    const int nStart = ResyncPoint(baPending);
    if (nStart > 0) {
        strRecord = QString::fromLatin1(baPending.left(nStart));
        baPending.remove(0, nStart);
        return Record;
    }
    strRecord = strRest;
    baPending.clear();
    return Record;
}

QString CCommandParser::WithoutPassword(const QString &strRecord)
{
    static const QRegularExpression oPwd(QStringLiteral("<Pwd>.*</Pwd>"),
                                         QRegularExpression::InvertedGreedinessOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    QString strText = strRecord;
    strText.replace(oPwd, QStringLiteral("<Pwd></Pwd>"));
    // An unterminated Pwd element still must not reach the log.
    const int nOpen = strText.indexOf(QStringLiteral("<Pwd>"));
    if (nOpen >= 0 && strText.indexOf(QStringLiteral("</Pwd>"), nOpen) < 0)
        strText.truncate(nOpen + 5);
    return strText;
}

QString CCommandParser::CreateRecord(const QString &strUN, const QString &strPwd, const QString &strCmd,
                                     const QString &strP1, const QString &strP2, const QString &strP3,
                                     const QString &strP4, const QString &strP5, const QString &strP6,
                                     const QString &strP7, const QString &strP8, const QString &strP9,
                                     const QString &strP10)
{
    return CCommandRecord(strUN, strPwd, strCmd,
                          QStringList() << strP1 << strP2 << strP3 << strP4 << strP5 << strP6 << strP7 << strP8
                                        << strP9 << strP10)
        .serialize();
}
