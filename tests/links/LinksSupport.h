#ifndef LINKSSUPPORT_H
#define LINKSSUPPORT_H

// Small pieces shared by the tests of the client's links, logout and window:
// a peer that listens on a fixed loopback port and collects what arrives,
// and the client's main window built as one of the two programs builds it.

#include "CBuildTraits.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "UnitKeyPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// A listener of our own on 127.0.0.1:<port>: keeps the connections it
// accepts and what each sent. As the unit's servers do, it takes the unit
// key record off the front of a connection (keyed() tells it came).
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
                mlstKeyed.append(false);
                mlstChecked.append(false);
                const int nIndex = mlstSockets.size() - 1;
                connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket, nIndex] {
                    QByteArray baIn = mhashFirst.take(nIndex) + pSocket->readAll();
                    if (!mlstChecked.at(nIndex)) {
                        const QByteArray baRecord = CUnitKey::record();
                        if (!baRecord.isEmpty() && baIn.size() < baRecord.size() && baRecord.startsWith(baIn)) {
                            mhashFirst.insert(nIndex, baIn);
                            return;
                        }
                        mlstChecked[nIndex] = true;
                        mlstKeyed[nIndex] = takeUnitKey(baIn);
                    }
                    mlstData[nIndex] += baIn;
                });
            }
        });
    }

    bool isListening() const { return mbListening; }
    // Whether the connection opened with the unit key.
    bool keyed(int n = -1) const { return mlstKeyed.value(n < 0 ? mlstKeyed.size() - 1 : n); }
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
    QList<bool> mlstKeyed;
    QList<bool> mlstChecked;           // its first bytes were looked at
    QHash<int, QByteArray> mhashFirst; // a key record's first bytes, until it is whole
};

// Installs this program's build traits once.
inline void installBuildTraits()
{
    if (!CBuildTraits::current())
        CBuildTraits::install(tessaloBuildTraits());
}

#endif
