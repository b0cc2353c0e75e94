#ifndef PLAYERCLIENT_H
#define PLAYERCLIENT_H

#include "TestEnv.h"
#include "UnitKeyPeer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QSet>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <sys/socket.h>

// A client of the display command protocol on 127.0.0.1:9984 for tests that
// run the real NUVPlayer. Unbound it plays the unit's own client and opens
// with the unit key; bound to an address it is a peer from there.
class PlayerClient
{
public:
    explicit PlayerClient(const QString &strLocal = QString())
    {
        if (!strLocal.isEmpty())
            mcSocket.bind(QHostAddress(strLocal));
        mcSocket.connectToHost(QStringLiteral("127.0.0.1"), 9984);
        mcSocket.waitForConnected(10000);
        // The key goes in a read of its own: the display takes one read as
        // one command.
        if (strLocal.isEmpty() && isConnected() && sendUnitKey(mcSocket))
            mcSocket.waitForBytesWritten(10000);
    }

    bool isConnected() const { return mcSocket.state() == QAbstractSocket::ConnectedState; }
    QTcpSocket &socket() { return mcSocket; }

    void send(const QByteArray &baData)
    {
        mcSocket.write(baData);
        mcSocket.waitForBytesWritten(10000);
    }

    // Everything that arrives until nothing more comes for nQuietMs, or
    // nothing at all within nFirstMs. A reply that is due is waited for as
    // long as a busy machine (or the sanitizer build) may take; only a test
    // that expects no reply passes a short nFirstMs.
    QByteArray receive(int nFirstMs = 20000, int nQuietMs = 150)
    {
        QByteArray baReply = mcSocket.readAll();
        QElapsedTimer oTimer;
        oTimer.start();
        while (oTimer.elapsed() < 30000) {
            if (!mcSocket.waitForReadyRead(baReply.isEmpty() ? nFirstMs : nQuietMs))
                break;
            baReply += mcSocket.readAll();
        }
        return baReply;
    }

    QByteArray ask(const QByteArray &baData, int nFirstMs = 20000)
    {
        send(baData);
        return receive(nFirstMs);
    }

    // Closes with a reset instead of an orderly close.
    void reset()
    {
        struct linger oLinger = {1, 0};
        ::setsockopt(int(mcSocket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &oLinger, sizeof oLinger);
        mcSocket.abort();
    }

private:
    QTcpSocket mcSocket;
};

// Counts the open file descriptors of a process.
inline int openDescriptors(qint64 nPid)
{
    return QDir(QStringLiteral("/proc/%1/fd").arg(nPid)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
}

// Counts the TCP sockets of a process (entries of /proc/<pid>/fd that are sockets).
inline int openSockets(qint64 nPid)
{
    int nCount = 0;
    const QString strDir = QStringLiteral("/proc/%1/fd").arg(nPid);
    const QStringList lstFds = QDir(strDir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    for (const QString &strFd : lstFds) {
        if (QFile::symLinkTarget(strDir + QLatin1Char('/') + strFd).contains(QLatin1String("socket:")))
            ++nCount;
    }
    return nCount;
}

// The local ports of a process's TCP connections to a remote port (its
// entries of /proc/<pid>/fd whose socket /proc/<pid>/net/tcp{,6} lists with
// that port): the program's sessions with the XMPP server, say, apart from
// whatever else it or what it inherited holds open.
inline QList<quint16> localPortsTo(qint64 nPid, quint16 nPort)
{
    QSet<QByteArray> setInodes;
    const QString strDir = QStringLiteral("/proc/%1/fd").arg(nPid);
    for (const QString &strFd : QDir(strDir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        // (symLinkTarget() puts the folder before a target that is no path:
        // ".../fd/socket:[inode]".)
        const QString strTarget = QFile::symLinkTarget(strDir + QLatin1Char('/') + strFd);
        const int nAt = strTarget.indexOf(QLatin1String("socket:["));
        if (nAt >= 0 && strTarget.endsWith(QLatin1Char(']')))
            setInodes.insert(strTarget.mid(nAt + 8).chopped(1).toLatin1());
    }
    const QByteArray baPort = QByteArray::number(nPort, 16).toUpper().rightJustified(4, '0');
    QList<quint16> lstPorts;
    for (const char *pcTable : {"tcp", "tcp6"}) {
        QFile oTable(QStringLiteral("/proc/%1/net/%2").arg(nPid).arg(QLatin1String(pcTable)));
        if (!oTable.open(QIODevice::ReadOnly))
            continue;
        oTable.readLine(); // the heading
        while (!oTable.atEnd()) {
            // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...
            const QList<QByteArray> lstFields = oTable.readLine().simplified().split(' ');
            if (lstFields.size() > 9 && lstFields.at(2).endsWith(':' + baPort) && setInodes.contains(lstFields.at(9)))
                lstPorts << quint16(lstFields.at(1).mid(lstFields.at(1).indexOf(':') + 1).toUInt(nullptr, 16));
        }
    }
    return lstPorts;
}

// How many such connections the process holds.
inline int connectionsToPort(qint64 nPid, quint16 nPort)
{
    return localPortsTo(nPid, nPort).size();
}

#endif
