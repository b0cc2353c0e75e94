#ifndef CONTROLPEER_H
#define CONTROLPEER_H

// One peer of the control server (NUVApiServer, port 9982 unless told
// otherwise) for every test that speaks to it. A peer from 127.0.0.1 plays
// one of the unit's own programs: it opens with the unit key (UnitKeyPeer.h),
// unless told it is a stranger on the unit (WithoutKey); a peer bound to
// another loopback address stands for a room-control client on the network. Every wait runs the event loop
// (QTest::qWaitFor), so a server or listener living in the test process
// keeps working while the peer waits for bytes.

#include "UnitKeyPeer.h"
#include "cparser.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QtTest>

const quint16 knControlPort = 9982;

// A record every connection answers at once, whatever its session: what
// arrives before its answer is everything the earlier records produced.
inline QByteArray controlProbe()
{
    return CCommandParser::CreateRecord(QStringLiteral("probe"), QString(), QStringLiteral("Ping")).toLatin1();
}
inline QByteArray controlProbeReply() { return QByteArrayLiteral("InvalidCommand|Ping\r\n"); }

class ControlPeer
{
public:
    enum Key { WithKey, WithoutKey };

    explicit ControlPeer(const QString &strFrom = QStringLiteral("127.0.0.1"), quint16 nPort = knControlPort,
                         Key eKey = WithKey)
    {
        const bool bUnit = strFrom == QLatin1String("127.0.0.1");
        if (!bUnit)
            mcSocket.bind(QHostAddress(strFrom));
        mcSocket.connectToHost(QHostAddress::LocalHost, nPort);
        mbConnected = QTest::qWaitFor([this]() { return mcSocket.state() == QAbstractSocket::ConnectedState; },
                                      5000);
        if (mbConnected && bUnit && eKey == WithKey)
            mbConnected = sendUnitKey(mcSocket);
    }

    bool connected() const { return mbConnected; }
    QTcpSocket &socket() { return mcSocket; }

    // Writes and waits until the bytes have left for the server.
    void send(const QByteArray &baData)
    {
        mcSocket.write(baData);
        waitOrSay([this]() { return mcSocket.bytesToWrite() == 0; }, knTestWaitMs, "the bytes to leave for the server");
    }

    // Logs in as one of the unit's own programs (no reply comes).
    void login(const QString &strUser)
    {
        send(CCommandParser::CreateRecord(strUser, QString(), QStringLiteral("Login")).toLatin1());
    }

    // Everything up to and including the first occurrence of baEnd, or all
    // that came when it did not come within the time-out.
    QByteArray readUntil(const QByteArray &baEnd, int nTimeoutMs = 15000)
    {
        waitOrSay([&]() {
            mbaIn += mcSocket.readAll();
            return mbaIn.contains(baEnd);
        }, nTimeoutMs, baEnd.constData());
        mbaIn += mcSocket.readAll();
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
        send(controlProbe());
        QByteArray ba = readUntil(controlProbeReply(), nTimeoutMs);
        if (ba.endsWith(controlProbeReply()))
            ba.chop(controlProbeReply().size());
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

// True when something accepts connections on 127.0.0.1:nPort now.
inline bool portAnswers(quint16 nPort)
{
    QTcpSocket oSocket;
    oSocket.connectToHost(QHostAddress::LocalHost, nPort);
    return oSocket.waitForConnected(500);
}

#endif
