#include "cparser.h"

#include "CCommandRecord.h"

#include <QRegularExpression>
#include <QRegularExpressionMatchIterator>

#include <algorithm>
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
    return parse(strXml, nullptr);
}

CCommandParser::CmdInformation CCommandParser::parse(const QString &strXml, QList<QPair<int, int>> *pSecrets)
{
    CmdInformation oInfo;
    QXmlStreamReader oReader(strXml);
    int nPosition = 0;
    while (!oReader.atEnd()) {
        const QXmlStreamReader::TokenType eToken = oReader.readNext();
        if (eToken == QXmlStreamReader::DTD && pSecrets) {
            // Its entities can spell out a field's text.
            const int nEnd = int(oReader.characterOffset());
            const int nStart = strXml.lastIndexOf(QLatin1String("<!DOCTYPE"), qMax(0, nEnd - 1));
            pSecrets->append(qMakePair(qMax(0, nStart), nEnd));
        }
        if (eToken != QXmlStreamReader::StartElement)
            continue;
        if (nPosition < 14) {
            const bool bMatch = oReader.name() == QLatin1String(sXMLTags[nPosition]);
            QString *pField = oInfo.field(nPosition);
            if (bMatch && pField) {
                const int nContent = int(oReader.characterOffset()); // just after the start tag
                // An element that holds child elements is an error and ends
                // the parse; the fields read before it are kept.
                const QString strText = oReader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                if (oReader.hasError())
                    break;
                *pField = strText;
                if (pSecrets && pField == &oInfo.mcstrPwd) {
                    // Up to the end tag, whatever its form ("</Pwd >", a prefix).
                    const int nEndTag = strXml.lastIndexOf(QLatin1String("</"), int(oReader.characterOffset()) - 1);
                    if (nEndTag >= nContent)
                        pSecrets->append(qMakePair(nContent, nEndTag));
                }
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
    Input oInput;
    oInput.append(baPending);
    const TakeResult eResult = oInput.take(strRecord);
    baPending = oInput.bytes();
    return eResult;
}

CCommandParser::Input::Input() = default;

CCommandParser::Input::Input(const Input &oOther)
    : mbaPending(oOther.mbaPending)
    , mnSearched(oOther.mnSearched)
{
}

CCommandParser::Input &CCommandParser::Input::operator=(const Input &oOther)
{
    if (this != &oOther) {
        mbaPending = oOther.mbaPending;
        mnSearched = oOther.mnSearched;
        mnFed = 0;
        mpReader.reset();
    }
    return *this;
}

CCommandParser::Input::~Input() = default;

void CCommandParser::Input::append(const QByteArray &baData)
{
    mbaPending += baData;
}

void CCommandParser::Input::dropFront(int nBytes)
{
    mbaPending.remove(0, nBytes);
    mnSearched = 0;
    mnFed = 0;
    mpReader.reset();
}

void CCommandParser::Input::feedReader()
{
    if (mpReader && mnFed == mbaPending.size())
        return;
    // The first bytes go in through the constructor: a reader that gets its
    // first bytes from addData() waits for four of them before it judges
    // anything, and would hold a short piece of junk.
    const QString strNew = QString::fromLatin1(mbaPending.constData() + mnFed, mbaPending.size() - mnFed);
    if (!mpReader)
        mpReader.reset(new QXmlStreamReader(strNew));
    else
        mpReader->addData(strNew);
    mnFed = mbaPending.size();
    do
        mpReader->readNext();
    while (!mpReader->atEnd());
}

static bool isBlank(const QByteArray &ba)
{
    for (const char c : ba)
        if (!QChar::isSpace(uchar(c)))
            return false;
    return true;
}

CCommandParser::TakeResult CCommandParser::Input::take(QString &strRecord)
{
    static const QByteArray baEnd("/P>");
    for (;;) {
        // The end marker may straddle the bytes searched last time.
        const int nEnd = mbaPending.indexOf(baEnd, qMax(0, mnSearched - (baEnd.size() - 1)));
        if (nEnd < 0) {
            mnSearched = mbaPending.size();
            break;
        }
        const QByteArray baPiece = mbaPending.left(nEnd + baEnd.size());
        if (baPiece.trimmed() == baEnd) {
            // A closing tag with nothing before it (the tail of a record
            // that was dropped as too long): not a record of its own.
            dropFront(baPiece.size());
            continue;
        }
        const int nStart = ResyncPoint(baPiece);
        if (nStart > 0) {
            // Junk in front of a record: the junk is answered on its own
            // and the record after it is not lost with it.
            strRecord = QString::fromLatin1(baPiece.left(nStart));
            dropFront(nStart);
            return Record;
        }
        strRecord = QString::fromLatin1(baPiece);
        dropFront(baPiece.size());
        return Record;
    }

    if (isBlank(mbaPending)) {
        dropFront(mbaPending.size());
        return NoRecord;
    }

    // Only the bytes that came since the last look go to the reader, which
    // goes on from where its last look stopped. (One known difference from
    // reading the text whole: a "]]>" inside an element that two reads
    // split goes unnoticed, so that text waits for its record end, or for
    // the overflow, and is answered then.)
    feedReader();
    if (mpReader->error() == QXmlStreamReader::PrematureEndOfDocumentError) {
        if (mbaPending.size() > MaxPendingBytes) {
            dropFront(mbaPending.size());
            return Overflow;
        }
        return NoRecord;
    }
    // Not the start of a record and never going to be one (or a complete
    // document of another shape): hand it over now rather than hold it, up
    // to the start of a record that may follow it.
    const int nStart = ResyncPoint(mbaPending);
    if (nStart > 0) {
        strRecord = QString::fromLatin1(mbaPending.left(nStart));
        dropFront(nStart);
        return Record;
    }
    strRecord = QString::fromLatin1(mbaPending);
    dropFront(mbaPending.size());
    return Record;
}

QString CCommandParser::WithoutPassword(const QString &strRecord)
{
    // First exactly what parse() takes for the password, in whatever form
    // the record wrote it (attributes or blanks in the tags, a namespace
    // prefix, CDATA, character references, a DTD's entities).
    QList<QPair<int, int>> lstSecrets;
    parse(strRecord, &lstSecrets);
    QString strText = strRecord;
    std::sort(lstSecrets.begin(), lstSecrets.end()); // a DTD comes first; spans never overlap
    for (int i = lstSecrets.size() - 1; i >= 0; --i)
        strText.remove(lstSecrets.at(i).first, lstSecrets.at(i).second - lstSecrets.at(i).first);
    // Then any other Pwd element, such as one off its position or in a
    // record too broken to read.
    static const QRegularExpression oPwd(
        QStringLiteral("<([\\w.-]+:)?Pwd(\\s[^>]*)?>.*</([\\w.-]+:)?Pwd\\s*>"),
        QRegularExpression::InvertedGreedinessOption | QRegularExpression::DotMatchesEverythingOption);
    strText.replace(oPwd, QStringLiteral("<Pwd></Pwd>"));
    // An unterminated Pwd element still must not reach the log.
    static const QRegularExpression oOpen(QStringLiteral("<([\\w.-]+:)?Pwd(\\s[^>]*)?>"));
    static const QRegularExpression oClose(QStringLiteral("</([\\w.-]+:)?Pwd\\s*>"));
    for (QRegularExpressionMatchIterator it = oOpen.globalMatch(strText); it.hasNext();) {
        const int nFrom = it.next().capturedEnd();
        if (!oClose.match(strText, nFrom).hasMatch()) {
            strText.truncate(nFrom);
            break;
        }
    }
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
