#ifndef OUTSIDEPEER_H
#define OUTSIDEPEER_H

// A host on the room's network as a process of its own: /usr/bin/python3
// with a plain socket bound to another loopback address (127.0.0.2 unless
// told otherwise) connects to a port of this machine, writes each chunk on
// its own and hands back everything that came until the marker arrived, the
// peer closed, or the time ran out. Nothing of the product's code runs in it.

#include <QByteArray>
#include "TestEnv.h"
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace OutsidePeer {

struct Result
{
    bool bConnected = false;
    QByteArray baReceived;
};

inline Result exchange(quint16 nPort, const QList<QByteArray> &lstChunks, const QByteArray &baMarker = QByteArray(),
                       int nTimeoutMs = 15000, const QString &strFrom = QStringLiteral("127.0.0.2"),
                       const QString &strTo = QStringLiteral("127.0.0.1"))
{
    static const char *const kScript =
        "import socket, sys, time\n"
        "src, dst, port, marker, limit = sys.argv[1], sys.argv[2], int(sys.argv[3]), bytes.fromhex(sys.argv[4]), int(sys.argv[5]) / 1000.0\n"
        "s = socket.socket()\n"
        "s.bind((src, 0))\n"
        "try:\n"
        "    s.connect((dst, port))\n"
        "except OSError:\n"
        "    print('NOCONNECT'); sys.exit(0)\n"
        "print('CONNECTED', flush=True)\n"
        "for chunk in sys.argv[6:]:\n"
        "    s.sendall(bytes.fromhex(chunk))\n"
        "got = b''\n"
        "end = time.monotonic() + limit\n"
        "while time.monotonic() < end and (not marker or marker not in got):\n"
        "    s.settimeout(max(0.01, end - time.monotonic()))\n"
        "    try:\n"
        "        data = s.recv(65536)\n"
        "    except socket.timeout:\n"
        "        break\n"
        "    except OSError:\n"
        "        break\n"
        "    if not data:\n"
        "        break\n"
        "    got += data\n"
        "print('GOT ' + got.hex(), flush=True)\n";
    QStringList lstArgs{QStringLiteral("-c"), QString::fromLatin1(kScript), strFrom, strTo, QString::number(nPort),
                        QString::fromLatin1(baMarker.toHex()), QString::number(nTimeoutMs)};
    for (const QByteArray &baChunk : lstChunks)
        lstArgs << QString::fromLatin1(baChunk.toHex());
    QProcess oProcess;
    oProcess.start(QStringLiteral("/usr/bin/python3"), lstArgs);
    Result oResult;
    if (!TestEnv::waitEnded(oProcess, nTimeoutMs + 15000)) {
        oProcess.kill();
        oProcess.waitForFinished(3000);
        return oResult;
    }
    const QList<QByteArray> lstLines = oProcess.readAllStandardOutput().split('\n');
    for (const QByteArray &baLine : lstLines) {
        if (baLine == "CONNECTED")
            oResult.bConnected = true;
        else if (baLine.startsWith("GOT "))
            oResult.baReceived = QByteArray::fromHex(baLine.mid(4));
    }
    return oResult;
}

} // namespace OutsidePeer

#endif
