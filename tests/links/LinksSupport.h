#ifndef LINKSSUPPORT_H
#define LINKSSUPPORT_H

// Small pieces shared by the tests of the client's links, logout and window:
// a peer that listens on a fixed loopback port and collects what arrives,
// and the client's main window built as one of the two programs builds it.

#include "CBuildTraits.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// A listener of our own on 127.0.0.1:<port>: keeps the connections it
// accepts and what each sent.
class TestPeer : public QObject
{
public:
    explicit TestPeer(quint16 nPort)
    {
        mcServer.setMaxPendingConnections(16);
        mbListening = mcServer.listen(QHostAddress::LocalHost, nPort);
        connect(&mcServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *pSocket = mcServer.nextPendingConnection()) {
                mlstSockets.append(pSocket);
                mlstData.append(QByteArray());
                const int nIndex = mlstSockets.size() - 1;
                connect(pSocket, &QTcpSocket::readyRead, this,
                        [this, pSocket, nIndex] { mlstData[nIndex] += pSocket->readAll(); });
            }
        });
    }

    bool isListening() const { return mbListening; }
    int connections() const { return mlstSockets.size(); }
    QTcpSocket *socket(int n = -1) const { return mlstSockets.value(n < 0 ? mlstSockets.size() - 1 : n); }
    QByteArray &data(int n = -1) { return mlstData[n < 0 ? mlstData.size() - 1 : n]; }
    void close() { mcServer.close(); }

    // Runs the event loop until a connection has come (false after nMs).
    bool waitForConnection(int nCount = 1, int nMs = 5000)
    {
        QElapsedTimer oTimer;
        oTimer.start();
        while (connections() < nCount && oTimer.elapsed() < nMs)
            QTest::qWait(10);
        return connections() >= nCount;
    }

    // Runs the event loop until the last connection's data holds strMarker;
    // then takes the data up to and including the marker away.
    QByteArray takeUntil(const QByteArray &baMarker, int nMs = 5000)
    {
        QElapsedTimer oTimer;
        oTimer.start();
        while (oTimer.elapsed() < nMs) {
            if (!mlstData.isEmpty()) {
                QByteArray &baData = mlstData.last();
                const int nAt = baData.indexOf(baMarker);
                if (nAt >= 0) {
                    const QByteArray baOut = baData.left(nAt + baMarker.size());
                    baData.remove(0, nAt + baMarker.size());
                    return baOut;
                }
            }
            QTest::qWait(10);
        }
        return QByteArray();
    }

    // Runs the event loop until the last connection has at least nBytes.
    QByteArray takeBytes(int nBytes, int nMs = 5000)
    {
        QElapsedTimer oTimer;
        oTimer.start();
        while (oTimer.elapsed() < nMs) {
            if (!mlstData.isEmpty() && mlstData.last().size() >= nBytes) {
                const QByteArray baOut = mlstData.last().left(nBytes);
                mlstData.last().remove(0, nBytes);
                return baOut;
            }
            QTest::qWait(10);
        }
        return QByteArray();
    }

private:
    QTcpServer mcServer;
    bool mbListening = false;
    QList<QPointer<QTcpSocket>> mlstSockets;
    QList<QByteArray> mlstData;
};

// Installs this program's build traits once.
inline void installBuildTraits()
{
    if (!CBuildTraits::current())
        CBuildTraits::install(tessaloBuildTraits());
}

#endif
