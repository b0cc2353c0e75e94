#ifndef APIPEER_H
#define APIPEER_H

// A peer of NUVApiServer on its real port 9982, for the tests of the unit's
// settings and system commands. Peers from 127.0.0.1 are the unit's own
// programs (logged in without a password); a peer bound to another loopback
// address stands for a room-control client on the network.

#include "cparser.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

namespace apitest {

const quint16 kApiPort = 9982;

inline QByteArray rec(const QString &strUN, const QString &strCmd, const QString &strP1 = QString(),
                      const QString &strP2 = QString(), const QString &strP3 = QString(),
                      const QString &strP4 = QString(), const QString &strP5 = QString())
{
    return CCommandParser::CreateRecord(strUN, QString(), strCmd, strP1, strP2, strP3, strP4, strP5).toLatin1();
}

// A record every connection answers at once: what arrives before its answer
// is everything the earlier records of that connection produced.
inline QByteArray probe() { return rec(QStringLiteral("probe"), QStringLiteral("Ping")); }
inline QByteArray probeReply() { return QByteArrayLiteral("InvalidCommand|Ping\r\n"); }

class ApiPeer
{
public:
    explicit ApiPeer(const QString &strFrom = QStringLiteral("127.0.0.1"))
    {
        if (strFrom != QLatin1String("127.0.0.1"))
            mcSocket.bind(QHostAddress(strFrom));
        mcSocket.connectToHost(QHostAddress::LocalHost, kApiPort);
        mbConnected = mcSocket.waitForConnected(5000);
    }

    bool connected() const { return mbConnected; }

    void send(const QByteArray &baData)
    {
        mcSocket.write(baData);
        mcSocket.waitForBytesWritten(5000);
    }

    // Logs in as one of the unit's own programs (no reply comes).
    void login(const QString &strUser)
    {
        send(rec(strUser, QStringLiteral("Login")));
    }

    // Everything up to and including the first occurrence of baEnd, or all
    // that came when it did not come within the time-out.
    QByteArray readUntil(const QByteArray &baEnd, int nTimeoutMs = 15000)
    {
        QElapsedTimer oTimer;
        oTimer.start();
        while (!mbaIn.contains(baEnd) && oTimer.elapsed() < nTimeoutMs) {
            if (mcSocket.bytesAvailable() == 0)
                mcSocket.waitForReadyRead(100);
            mbaIn += mcSocket.readAll();
        }
        const int n = mbaIn.indexOf(baEnd);
        QByteArray baOut;
        if (n < 0) {
            baOut = mbaIn;
            mbaIn.clear();
        } else {
            baOut = mbaIn.left(n + baEnd.size());
            mbaIn.remove(0, n + baEnd.size());
        }
        return baOut;
    }

    // What the connection received before the answer to a probe record.
    QByteArray drain(int nTimeoutMs = 15000)
    {
        send(probe());
        QByteArray ba = readUntil(probeReply(), nTimeoutMs);
        if (ba.endsWith(probeReply()))
            ba.chop(probeReply().size());
        else
            ba += "<no probe answer>";
        return ba;
    }

    // Sends one record and returns what it produced.
    QByteArray ask(const QByteArray &baRecord, int nTimeoutMs = 15000)
    {
        send(baRecord);
        return drain(nTimeoutMs);
    }

    void close() { mcSocket.abort(); }

private:
    QTcpSocket mcSocket;
    QByteArray mbaIn;
    bool mbConnected = false;
};

inline bool portAnswers(quint16 nPort)
{
    QTcpSocket oSocket;
    oSocket.connectToHost(QHostAddress::LocalHost, nPort);
    return oSocket.waitForConnected(500);
}

} // namespace apitest

#endif
