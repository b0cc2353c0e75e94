#include "CUnitKey.h"

#include "CUnitConfig.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QVariant>

namespace {

const char *const scOwnProgram = "tessaloOwnProgram";
const QByteArray sbaOpen = QByteArrayLiteral("<UnitKey>");
const QByteArray sbaClose = QByteArrayLiteral("</UnitKey>");
// Shorter keys are taken for none: a key is a random secret, not a word.
const int snMinKeyBytes = 16;

const char *const sMethods[] = {"GET ", "POST ", "PUT ", "HEAD ", "OPTIONS ", "DELETE ",
                                "PATCH ", "CONNECT ", "TRACE ", "PRI "};

QHostAddress plain(const QHostAddress &oAddress)
{
    bool bV4 = false;
    const quint32 nV4 = oAddress.toIPv4Address(&bV4);
    return bV4 ? QHostAddress(nV4) : oAddress;
}

} // namespace

QByteArray CUnitKey::key()
{
    const QByteArray baKey = CUnitConfig::stringValue(QStringLiteral("accounts/unit_key")).trimmed().toLatin1();
    if (baKey.size() < snMinKeyBytes || baKey.size() > MaxKeyBytes - sbaOpen.size() - sbaClose.size() - 1)
        return QByteArray();
    // Only what the record can carry: no markup, no line end, no control byte.
    for (const char c : baKey) {
        if (uchar(c) <= 0x20 || uchar(c) >= 0x7f || c == '<' || c == '>')
            return QByteArray();
    }
    return baKey;
}

QByteArray CUnitKey::record()
{
    const QByteArray baKey = key();
    return baKey.isEmpty() ? QByteArray() : sbaOpen + baKey + sbaClose + '\n';
}

bool CUnitKey::matches(const QByteArray &baOffered)
{
    const QByteArray baKey = key();
    if (baKey.isEmpty())
        return false;
    // Every byte of the longer text is looked at, whatever differs where.
    const int nLength = qMax(baKey.size(), baOffered.size());
    unsigned nDiff = unsigned(baKey.size() ^ baOffered.size());
    for (int n = 0; n < nLength; ++n) {
        const uchar a = n < baKey.size() ? uchar(baKey.at(n)) : 0;
        const uchar b = n < baOffered.size() ? uchar(baOffered.at(n)) : 0;
        nDiff |= unsigned(a ^ b);
    }
    return nDiff == 0;
}

bool CUnitKey::present(QTcpSocket *pSocket)
{
    if (!pSocket || pSocket->state() != QAbstractSocket::ConnectedState)
        return false;
    // This machine, as its servers see it: the peer's address is the one
    // the connection has here (another loopback address stands for another
    // host as much as any).
    if (plain(pSocket->peerAddress()) != plain(pSocket->localAddress()))
        return false;
    const QByteArray baRecord = record();
    if (baRecord.isEmpty())
        return false;
    return pSocket->write(baRecord) == baRecord.size();
}

bool CUnitKey::isOwnProgram(const QObject *pSocket)
{
    return pSocket && pSocket->property(scOwnProgram).toBool();
}

bool CUnitKey::isHttpRequest(const QByteArray &baFirst, bool *pbMore)
{
    if (pbMore)
        *pbMore = false;
    for (const char *pcMethod : sMethods) {
        const QByteArray baMethod = QByteArray::fromRawData(pcMethod, int(qstrlen(pcMethod)));
        if (baFirst.size() < baMethod.size()) {
            if (baMethod.startsWith(baFirst) && pbMore)
                *pbMore = true;
            continue;
        }
        if (!baFirst.startsWith(baMethod))
            continue;
        const int nEnd = baFirst.indexOf('\n');
        if (nEnd < 0) {
            if (pbMore)
                *pbMore = baFirst.size() < MaxRequestLineBytes;
            return false;
        }
        // "METHOD target HTTP/1.1": a target without blanks, then the version.
        const QList<QByteArray> lstParts = baFirst.left(nEnd).trimmed().split(' ');
        return lstParts.size() == 3 && !lstParts.at(1).isEmpty() && lstParts.at(2).startsWith("HTTP/");
    }
    return false;
}

CUnitKey::Gate::Verdict CUnitKey::Gate::take(QTcpSocket *pSocket, QByteArray &baBytes)
{
    if (meVerdict == OwnProgram || meVerdict == Peer)
        return meVerdict;
    // Nothing more passes from a connection that is being closed.
    if (decided()) {
        baBytes.clear();
        return meVerdict;
    }
    mbaHeld += baBytes;
    baBytes.clear();
    if (mbaHeld.isEmpty())
        return meVerdict;

    if (mbaHeld.size() < sbaOpen.size() ? sbaOpen.startsWith(mbaHeld) : mbaHeld.startsWith(sbaOpen)) {
        const int nClose = mbaHeld.indexOf(sbaClose);
        if (nClose < 0) {
            if (mbaHeld.size() < MaxKeyBytes)
                return meVerdict;
            meVerdict = WrongKey;
            mbaHeld.clear();
            return meVerdict;
        }
        const QByteArray baOffered = mbaHeld.mid(sbaOpen.size(), nClose - sbaOpen.size());
        int nNext = nClose + sbaClose.size();
        // Its line end belongs to the record, though it may come later.
        if (mbaHeld.size() == nNext || (mbaHeld.size() == nNext + 1 && mbaHeld.at(nNext) == '\r'))
            return meVerdict;
        if (mbaHeld.mid(nNext, 2) == "\r\n")
            nNext += 2;
        else if (mbaHeld.mid(nNext, 1) == "\n")
            nNext += 1;
        if (!matches(baOffered)) {
            meVerdict = WrongKey;
            mbaHeld.clear();
            return meVerdict;
        }
        meVerdict = OwnProgram;
        if (pSocket)
            pSocket->setProperty(scOwnProgram, true);
        baBytes = mbaHeld.mid(nNext);
        mbaHeld.clear();
        return meVerdict;
    }

    bool bMore = false;
    if (isHttpRequest(mbaHeld, &bMore)) {
        meVerdict = HttpRequest;
        mbaHeld.clear();
        return meVerdict;
    }
    if (bMore)
        return meVerdict;
    meVerdict = Peer;
    baBytes.swap(mbaHeld);
    mbaHeld.clear();
    return meVerdict;
}
