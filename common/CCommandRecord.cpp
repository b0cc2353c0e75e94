#include "CCommandRecord.h"

#include "CXmlText.h"

#include <QXmlStreamReader>

const char *const CCommandRecord::sTags[FieldCount + 1] = {"P",  "UN", "Pwd", "Cmd", "P1", "P2", "P3",
                                                           "P4", "P5", "P6",  "P7",  "P8", "P9", "P10"};

CCommandRecord::CCommandRecord(const QString &strUser, const QString &strPassword, const QString &strCommand,
                               const QStringList &lstParams)
    : mcstrUN(strUser)
    , mcstrPwd(strPassword)
    , mcstrCmd(strCommand)
{
    for (int i = 0; i < ParamCount; ++i)
        *field(4 + i) = lstParams.value(i);
}

QString *CCommandRecord::field(int nPosition)
{
    return const_cast<QString *>(static_cast<const CCommandRecord *>(this)->field(nPosition));
}

const QString *CCommandRecord::field(int nPosition) const
{
    const QString *const apFields[FieldCount] = {&mcstrUN, &mcstrPwd, &mcstrCmd, &mcstrP1, &mcstrP2,
                                                 &mcstrP3, &mcstrP4,  &mcstrP5,  &mcstrP6, &mcstrP7,
                                                 &mcstrP8, &mcstrP9,  &mcstrP10};
    if (nPosition < 1 || nPosition > FieldCount)
        return nullptr;
    return apFields[nPosition - 1];
}

QString CCommandRecord::escaped(const QString &strText)
{
    return XmlText::escaped(strText);
}

QString CCommandRecord::unwritableField() const
{
    for (int n = 1; n <= FieldCount; ++n)
        if (!XmlText::carriable(*field(n)))
            return QLatin1String(sTags[n]);
    return QString();
}

QString CCommandRecord::serialize() const
{
    if (!unwritableField().isEmpty())
        return QString();
    // Built in one piece: the server writes one for every relayed request.
    int nSize = 7;
    for (int n = 1; n <= FieldCount; ++n)
        nSize += 5 + 2 * int(qstrlen(sTags[n])) + field(n)->size();
    QString strRecord;
    strRecord.reserve(nSize);
    strRecord += QLatin1String("<P>");
    for (int n = 1; n <= FieldCount; ++n) {
        const QLatin1String oTag(sTags[n]);
        const QString &strField = *field(n);
        strRecord += QLatin1Char('<');
        strRecord += oTag;
        strRecord += QLatin1Char('>');
        bool bPlain = true;
        for (const QChar c : strField) {
            const ushort u = c.unicode();
            if (u == '&' || u == '<' || u == '>' || u == '"' || u == '\'' || u == '\r') {
                bPlain = false;
                break;
            }
        }
        strRecord += bPlain ? strField : escaped(strField);
        strRecord += QLatin1String("</");
        strRecord += oTag;
        strRecord += QLatin1Char('>');
    }
    strRecord += QLatin1String("</P>");
    return strRecord;
}

QString CCommandRecord::serializeIndented() const
{
    if (!unwritableField().isEmpty())
        return QString();
    QString strRecord = QStringLiteral("<P>\n");
    for (int n = 1; n <= FieldCount; ++n) {
        // The readers end a record at "/P>": a text holding it would cut the
        // record short there, so that one ">" is escaped as well.
        const QString strText =
            XmlText::escapedMinimal(*field(n)).replace(QLatin1String("/P>"), QLatin1String("/P&gt;"));
        strRecord += QStringLiteral(" <") + QLatin1String(sTags[n]) + QLatin1Char('>') + strText
            + QStringLiteral("</") + QLatin1String(sTags[n]) + QStringLiteral(">\n");
    }
    return strRecord + QStringLiteral("</P>\n");
}

bool CCommandRecord::operator==(const CCommandRecord &oOther) const
{
    for (int n = 1; n <= FieldCount; ++n)
        if (*field(n) != *oOther.field(n))
            return false;
    return true;
}

// ------------------------------------------------------------ reading

CCommandRecord CCommandRecord::parse(const QString &strXml, ChildElements eChildren)
{
    CCommandRecord oRecord;
    parseInto(strXml, oRecord, eChildren);
    return oRecord;
}

namespace {

// A character the XML reader would give back unchanged as element text: no
// markup, no reference, no line end it would normalise, no character it
// might refuse.
bool plainTextChar(ushort c)
{
    return (c >= 0x20 && c < 0x7f && c != '<' && c != '&') || (c >= 0xa0 && c <= 0xff) || c == '\t' || c == '\n';
}

bool takeLiteral(const QChar *pText, int nSize, int &nAt, const char *pszLiteral)
{
    int n = nAt;
    for (; *pszLiteral; ++pszLiteral, ++n)
        if (n >= nSize || pText[n].unicode() != ushort(uchar(*pszLiteral)))
            return false;
    nAt = n;
    return true;
}

bool takeTag(const QChar *pText, int nSize, int &nAt, const char *pszOpen, const char *pszName)
{
    return takeLiteral(pText, nSize, nAt, pszOpen) && takeLiteral(pText, nSize, nAt, pszName)
        && takeLiteral(pText, nSize, nAt, ">");
}

} // namespace

bool CCommandRecord::parseOneLine(const QString &strXml, CCommandRecord &oRecord, QList<QPair<int, int>> *pSecrets)
{
    // The form every peer writes: blanks, "<P>", the thirteen elements in
    // order, each with plain text, "</P>", nothing after it. For it the
    // reader's result is the texts as they stand; anything else goes to the
    // reader.
    const QChar *pText = strXml.constData();
    const int nSize = strXml.size();
    int nAt = 0;
    while (nAt < nSize && (pText[nAt] == QLatin1Char(' ') || pText[nAt] == QLatin1Char('\t')
                           || pText[nAt] == QLatin1Char('\r') || pText[nAt] == QLatin1Char('\n')))
        ++nAt;
    if (!takeLiteral(pText, nSize, nAt, "<P>"))
        return false;
    QPair<int, int> aSpans[FieldCount];
    for (int n = 1; n <= FieldCount; ++n) {
        if (!takeTag(pText, nSize, nAt, "<", sTags[n]))
            return false;
        const int nFrom = nAt;
        for (; nAt < nSize && pText[nAt] != QLatin1Char('<'); ++nAt) {
            if (!plainTextChar(pText[nAt].unicode()))
                return false;
            // "]]>" is not allowed in text.
            if (pText[nAt] == QLatin1Char('>') && nAt - nFrom >= 2 && pText[nAt - 1] == QLatin1Char(']')
                && pText[nAt - 2] == QLatin1Char(']'))
                return false;
        }
        aSpans[n - 1] = qMakePair(nFrom, nAt);
        if (!takeTag(pText, nSize, nAt, "</", sTags[n]))
            return false;
    }
    if (!takeLiteral(pText, nSize, nAt, "</P>") || nAt != nSize)
        return false;
    for (int n = 1; n <= FieldCount; ++n)
        *oRecord.field(n) = strXml.mid(aSpans[n - 1].first, aSpans[n - 1].second - aSpans[n - 1].first);
    if (pSecrets)
        pSecrets->append(aSpans[1]);
    return true;
}

void CCommandRecord::parseInto(const QString &strXml, CCommandRecord &oRecord, ChildElements eChildren,
                               QList<QPair<int, int>> *pSecrets)
{
    // Nearly every record comes in the one-line form: read without the XML
    // reader, whose set-up and token loop cost more than the rest of
    // handling a command.
    if (parseOneLine(strXml, oRecord, pSecrets))
        return;
    parseWithReader(strXml, oRecord, eChildren, pSecrets);
}

void CCommandRecord::parseWithReader(const QString &strXml, CCommandRecord &oRecord, ChildElements eChildren,
                                     QList<QPair<int, int>> *pSecrets)
{
    const QXmlStreamReader::ReadElementTextBehaviour eText = eChildren == ChildEndsRecord
        ? QXmlStreamReader::ErrorOnUnexpectedElement
        : QXmlStreamReader::IncludeChildElements;
    QXmlStreamReader oReader(strXml);
    int nPosition = 0;
    // An error ends the reading: atEnd() is true once the reader has one.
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
        if (nPosition <= FieldCount) {
            QString *pField = oRecord.field(nPosition);
            if (pField && oReader.name() == QLatin1String(sTags[nPosition])) {
                const int nContent = int(oReader.characterOffset()); // just after the start tag
                // A matched element's children are read through here: they
                // are its text or an error, never start elements of their own.
                const QString strText = oReader.readElementText(eText);
                if (oReader.hasError())
                    break;
                *pField = strText;
                if (pSecrets && nPosition == 2) {
                    // Up to the end tag, whatever its form ("</Pwd >", a prefix).
                    const int nEndTag = strXml.lastIndexOf(QLatin1String("</"), int(oReader.characterOffset()) - 1);
                    if (nEndTag >= nContent)
                        pSecrets->append(qMakePair(nContent, nEndTag));
                }
            }
        }
        ++nPosition;
    }
}

// ------------------------------------------------------------ framing

int CCommandRecord::resyncPoint(const QByteArray &baText)
{
    // Text with nothing but blanks in front of its last "<P>" is never cut,
    // so the XML check (which would read every record a second time) is
    // made only for text that could be cut.
    const int nStart = baText.lastIndexOf("<P>");
    if (nStart <= 0 || baText.left(nStart).trimmed().isEmpty())
        return -1;
    // Only text that is malformed as it stands is cut: a well-formed record
    // never is.
    QXmlStreamReader oReader(QString::fromLatin1(baText));
    while (!oReader.atEnd())
        oReader.readNext();
    if (oReader.error() != QXmlStreamReader::NotWellFormedError)
        return -1;
    return nStart;
}

CCommandRecord::TakeResult CCommandRecord::takeRecord(QByteArray &baPending, QString &strRecord)
{
    Input oInput;
    oInput.append(baPending);
    const TakeResult eResult = oInput.take(strRecord);
    baPending = oInput.bytes();
    return eResult;
}

CCommandRecord::Input::Input() = default;

CCommandRecord::Input::Input(const Input &oOther)
    : mbaPending(oOther.mbaPending)
    , mnSearched(oOther.mnSearched)
{
}

CCommandRecord::Input &CCommandRecord::Input::operator=(const Input &oOther)
{
    if (this != &oOther) {
        mbaPending = oOther.mbaPending;
        mnSearched = oOther.mnSearched;
        mnFed = 0;
        mpReader.reset();
    }
    return *this;
}

CCommandRecord::Input::~Input() = default;

void CCommandRecord::Input::append(const QByteArray &baData)
{
    // Copied, never shared: the caller's read buffer is larger than a
    // record and is used again for the next read.
    mbaPending.append(baData.constData(), baData.size());
}

void CCommandRecord::Input::clear()
{
    dropFront(mbaPending.size());
}

void CCommandRecord::Input::dropFront(int nBytes)
{
    mbaPending.remove(0, nBytes);
    mnSearched = 0;
    mnFed = 0;
    mpReader.reset();
}

void CCommandRecord::Input::feedReader()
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

CCommandRecord::TakeResult CCommandRecord::Input::take(QString &strRecord)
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
        return handOver(baPiece.size(), strRecord);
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
    return handOver(mbaPending.size(), strRecord);
}

CCommandRecord::TakeResult CCommandRecord::Input::handOver(int nBytes, QString &strRecord)
{
    const QByteArray baPiece = mbaPending.left(nBytes);
    // Junk in front of a record: the junk is answered on its own and the
    // record after it is not lost with it.
    const int nStart = resyncPoint(baPiece);
    const int nTaken = nStart > 0 ? nStart : nBytes;
    strRecord = QString::fromLatin1(baPiece.left(nTaken));
    dropFront(nTaken);
    return Record;
}
