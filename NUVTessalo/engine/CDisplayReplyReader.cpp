#include "CDisplayReplyReader.h"

#include <QIODevice>
#include <QPointer>

#include <cstring>

#include "CNUVFunc.h"

namespace {

// Replies whose first bytes say where they begin.
const char *const kFixedStarts[] = {"-3|", "-4|", "getPlS|", "getVol|", "getFeature|", "<Register>"};
// Every start a reply can have, for telling a reply cut short from free text.
const char *const kAllStarts[] = {"-1", "-2", "-3|", "-4|", "getPlS|", "getVol|", "getFeature|", "<Register>"};

bool hasAt(const QByteArray &ba, int i, const char *pToken)
{
    const int nLen = int(std::strlen(pToken));
    return i + nLen <= ba.size() && std::memcmp(ba.constData() + i, pToken, size_t(nLen)) == 0;
}

bool fixedStartAt(const QByteArray &ba, int i)
{
    for (const char *pToken : kFixedStarts) {
        if (hasAt(ba, i, pToken))
            return true;
    }
    return false;
}

// One or more "-1" at i that end what stands before them: they are followed
// by a reply with a fixed start, or (once the bytes have stopped) by nothing.
bool stopAt(const QByteArray &ba, int i, bool bQuiet)
{
    int k = i;
    while (hasAt(ba, k, "-1"))
        k += 2;
    if (k == i)
        return false;
    return (k == ba.size() && bQuiet) || fixedStartAt(ba, k);
}

// A reply without an end of its own, from nFrom on: it ends where the next
// reply begins, or with the data once no more bytes come.
int openRun(const QByteArray &ba, int nFrom, bool bQuiet)
{
    for (int j = nFrom; j < ba.size(); ++j) {
        if (fixedStartAt(ba, j) || stopAt(ba, j, bQuiet))
            return j;
    }
    return bQuiet ? int(ba.size()) : -1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// End of a number in the general format ("75", "0.25", "1e-05") at i.
int numberEnd(const QByteArray &ba, int i)
{
    const int nSize = ba.size();
    while (i < nSize && isDigit(ba.at(i)))
        ++i;
    if (i < nSize && ba.at(i) == '.') {
        ++i;
        while (i < nSize && isDigit(ba.at(i)))
            ++i;
    }
    if (i < nSize && (ba.at(i) == 'e' || ba.at(i) == 'E')) {
        ++i;
        if (i < nSize && (ba.at(i) == '-' || ba.at(i) == '+'))
            ++i;
        while (i < nSize && isDigit(ba.at(i)))
            ++i;
    }
    return i;
}

// A number at i that is followed by nothing yet may still grow.
int numberReply(const QByteArray &ba, int i, bool bQuiet)
{
    const int nEnd = numberEnd(ba, i);
    if (nEnd == ba.size() && !bQuiet)
        return -1;
    return nEnd;
}

// A play position as the display program writes it: a fraction from 0 to 1
// in the general format with 6 significant digits ("0", "0.25", "1e-05"),
// which has no trailing zero after the point. Returns the length of the
// longest such number at i before nEnd, 0 when none stands there.
int positionLength(const QByteArray &ba, int i, int nEnd)
{
    const int nLongest = qMin(nEnd, numberEnd(ba, i)) - i;
    for (int nLen = nLongest; nLen > 0; --nLen) {
        const QByteArray baText = QByteArray::fromRawData(ba.constData() + i, nLen);
        bool bOk = false;
        const double dValue = baText.toDouble(&bOk);
        if (bOk && dValue >= 0 && dValue <= 1 && QByteArray::number(dValue, 'g', 6) == baText)
            return nLen;
    }
    return 0;
}

// The bytes from i to nEnd are one or more play positions and nothing else.
bool positionsOnly(const QByteArray &ba, int i, int nEnd)
{
    if (i >= nEnd)
        return false;
    while (i < nEnd) {
        const int nLen = positionLength(ba, i, nEnd);
        if (nLen == 0)
            return false;
        i += nLen;
    }
    return true;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The bytes from nFrom to nEnd end like a media file's name: a dot and 2 to 5
// letters or digits, at least one a letter (".mp4", not the end of an
// address such as "10.0.0.12").
bool endsWithSuffix(const QByteArray &ba, int nFrom, int nEnd)
{
    const int nDot = ba.lastIndexOf('.', nEnd - 1);
    const int nLen = nEnd - nDot - 1;
    if (nDot < nFrom || nLen < 2 || nLen > 5)
        return false;
    bool bLetter = false;
    for (int i = nDot + 1; i < nEnd; ++i) {
        const char c = ba.at(i);
        if (!isDigit(c) && !isLetter(c))
            return false;
        bLetter = bLetter || isLetter(c);
    }
    return bLetter;
}

// A location from nFrom to nEnd that the positions of its item followed in
// the same read: the location ends after the first file suffix from which on
// only play positions stand ("a.mp4" and "0.0123" in "a.mp40.0123").
int locationEnd(const QByteArray &ba, int nFrom, int nEnd)
{
    for (int k = nFrom + 1; k < nEnd; ++k) {
        if (isDigit(ba.at(k)) && endsWithSuffix(ba, nFrom, k) && positionsOnly(ba, k, nEnd))
            return k;
    }
    return nEnd;
}

bool isProperPrefixOfStart(const QByteArray &ba)
{
    for (const char *pToken : kAllStarts) {
        const int nLen = int(std::strlen(pToken));
        if (ba.size() < nLen && std::memcmp(ba.constData(), pToken, size_t(ba.size())) == 0)
            return true;
    }
    return false;
}

bool isSeparator(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

CDisplayReplyReader::CDisplayReplyReader(QIODevice *pDevice)
    : QObject(pDevice), mpDevice(pDevice)
{
    moQuiet.setSingleShot(true);
    moQuiet.setInterval(knQuietMs);
    connect(&moQuiet, &QTimer::timeout, this, &CDisplayReplyReader::flushQuiet);
    if (mpDevice) {
        connect(mpDevice, &QIODevice::readyRead, this, &CDisplayReplyReader::readDevice);
        connect(mpDevice, &QIODevice::aboutToClose, this, &CDisplayReplyReader::clear);
    }
}

int CDisplayReplyReader::frameLength(const QByteArray &ba, bool bQuiet)
{
    const int nSize = ba.size();
    if (nSize == 0)
        return -1;
    if (hasAt(ba, 0, "<Register>")) {
        const int nEnd = ba.indexOf("</Register>");
        return nEnd < 0 ? -1 : nEnd + int(std::strlen("</Register>"));
    }
    if (hasAt(ba, 0, "getPlS|"))
        return nSize >= 8 ? 8 : (bQuiet ? nSize : -1);
    if (hasAt(ba, 0, "-1") || hasAt(ba, 0, "-2"))
        return 2;
    if (hasAt(ba, 0, "-4|"))
        return 3;
    if (hasAt(ba, 0, "-3|")) {
        const int nEnd = openRun(ba, 3, bQuiet);
        return nEnd < 0 ? nEnd : locationEnd(ba, 3, nEnd);
    }
    if (hasAt(ba, 0, "getVol|")) {
        const int nEnd = numberReply(ba, 7, bQuiet);
        if (nEnd < 0 || nEnd == nSize || ba.at(nEnd) != '|')
            return nEnd;
        return openRun(ba, nEnd + 1, bQuiet);
    }
    if (hasAt(ba, 0, "getFeature|"))
        return openRun(ba, 11, bQuiet);
    if (isDigit(ba.at(0))) {
        // Positions written one after another share a read under load:
        // "0.250.5" is 0.25 and 0.5, as no position ends in a zero after
        // its point.
        const int nEnd = numberReply(ba, 0, bQuiet);
        const int nPosition = nEnd < 0 ? 0 : positionLength(ba, 0, nEnd);
        return nPosition > 0 ? nPosition : nEnd;
    }
    if (!bQuiet && isProperPrefixOfStart(ba))
        return -1;
    return openRun(ba, 1, bQuiet);
}

void CDisplayReplyReader::readDevice()
{
    if (mpDevice)
        append(mpDevice->readAll());
}

// A read that starts with a play position (ending with the read, where
// another reply or position begins) ends a location held open before it when
// that location ends like a file name: positions follow the location of the
// item they belong to.
static bool startsWithPosition(const QByteArray &ba)
{
    const int nEnd = positionLength(ba, 0, ba.size());
    if (nEnd == 0)
        return false;
    return nEnd == ba.size() || isSeparator(ba.at(nEnd)) || isDigit(ba.at(nEnd)) || fixedStartAt(ba, nEnd)
        || hasAt(ba, nEnd, "-1") || hasAt(ba, nEnd, "-2");
}

void CDisplayReplyReader::append(const QByteArray &baData)
{
    moQuiet.stop();
    if (hasAt(mbaPending, 0, "-3|") && endsWithSuffix(mbaPending, 3, mbaPending.size())
        && startsWithPosition(baData)) {
        const QPointer<CDisplayReplyReader> pSelf(this);
        frame(true);
        if (!pSelf)
            return;
    }
    mbaPending += baData;
    frame(false);
}

void CDisplayReplyReader::flushQuiet()
{
    moQuiet.stop();
    frame(true);
}

void CDisplayReplyReader::frame(bool bQuiet)
{
    const QPointer<CDisplayReplyReader> pSelf(this);
    for (;;) {
        int nSkip = 0;
        while (nSkip < mbaPending.size() && isSeparator(mbaPending.at(nSkip)))
            ++nSkip;
        mbaPending.remove(0, nSkip);
        const int nLen = frameLength(mbaPending, bQuiet);
        if (nLen <= 0)
            break;
        const QString strReply = QString::fromLatin1(mbaPending.constData(), nLen).trimmed();
        mbaPending.remove(0, nLen);
        if (strReply.isEmpty())
            continue;
        // The receiver may close the link or end the session.
        emit replyReceived(strReply);
        if (!pSelf)
            return;
    }
    if (mbaPending.size() > knMaxPending) {
        CNUVFunc::WriteLog(QStringLiteral("CWMSRSD"),
                           QStringLiteral("display reply without end dropped: %1 bytes").arg(mbaPending.size()));
        mbaPending.clear();
    }
    if (!mbaPending.isEmpty() && !bQuiet)
        moQuiet.start();
}

void CDisplayReplyReader::clear()
{
    moQuiet.stop();
    mbaPending.clear();
}
