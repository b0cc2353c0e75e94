// Latency of mouse collaboration: from an XTest motion on the participant's
// display to the room display's pointer moving (XQueryPointer there), through
// the participant's input capture, the collaboration mouse client and the
// real NUVMouseServer; beside the same "M" record written straight to the
// pointer server in the same run. The room display's pointer follows the
// records while the left button is held, so both paths hold it.
//
//   bench_event_tap [moves]      (run by bench/event_tap.sh)
#include "CMouseClient.h"
#include "CMouseClientCapture.h"
#include "CollabXWindow.h"
#include "TestEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool waitFor(const std::function<bool()> &fnDone, int nTimeoutMs)
{
    QElapsedTimer cTimer;
    cTimer.start();
    while (!fnDone()) {
        if (cTimer.elapsed() > nTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Microseconds until the room pointer leaves where it was, after fnMove; a
// move after which it stays put for a second is counted as lost.
int measure(CollabXWindow &oRoom, const std::function<void(int)> &fnMove, int nMoves, std::vector<double> &vOut)
{
    int nLost = 0;
    for (int n = 0; n < nMoves; ++n) {
        const QPoint cBefore = oRoom.pointer();
        QElapsedTimer cTimer;
        cTimer.start();
        fnMove(n);
        if (!waitFor([&] { return oRoom.pointer() != cBefore; }, 1000)) {
            ++nLost;
            continue;
        }
        vOut.push_back(cTimer.nsecsElapsed() / 1000.0);
    }
    return nLost;
}

void report(const char *pcWhat, std::vector<double> v, int nLost)
{
    if (v.empty()) {
        std::printf("%-34s no move arrived (%d lost)\n", pcWhat, nLost);
        return;
    }
    std::sort(v.begin(), v.end());
    const auto at = [&v](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
    std::printf("%-34s moves %5zu  lost %3d  p50 %8.3f ms  p99 %8.3f ms\n", pcWhat, v.size(), nLost,
                at(0.50) / 1000.0, at(0.99) / 1000.0);
}

int fail(const char *pcWhy)
{
    std::fprintf(stderr, "bench_event_tap: %s\n", pcWhy);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    const int nMoves = argc > 1 ? std::min(900, std::max(10, atoi(argv[1]))) : 500;
    TestEnv oParticipant;
    const QString strLocal = oParticipant.startXvfb();
    if (strLocal.isEmpty())
        return fail("no Xvfb for the participant");
    qputenv("DISPLAY", strLocal.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication oApp(argc, argv);
    TestEnv oUnit;
    const QString strRoom = oUnit.startXvfb(QStringLiteral("3840x1080x24"));
    if (strRoom.isEmpty())
        return fail("no Xvfb for the room display");
    oUnit.startProgram(QStringLiteral("NUVMouseServer"));
    if (!TestEnv::waitForPort(CMouseClient::snPort, 20000))
        return fail("NUVMouseServer does not listen on 9989");
    CollabXWindow oLocal(strLocal);
    CollabXWindow oRoom(strRoom);

    std::vector<double> vTap;
    int nTapLost = 0;
    {
        CMouseClientCapture::install();
        CMouseClient oClient(nullptr);
        if (!oClient.ConnectToServer(QStringLiteral("127.0.0.1"), QStringLiteral("bench")))
            return fail("the mouse client does not connect");
        if (!waitFor([&] { return oClient.mdRatioX == 2.0; }, 10000))
            return fail("no handshake reply");
        oLocal.moveTo(QPoint(960, 100));
        waitFor([] { return false; }, 100);
        oLocal.moveTo(QPoint(960, 0));
        if (!waitFor([&] { return oClient.mbActive; }, 10000))
            return fail("control does not start at the top edge");
        oLocal.moveBy(0, -300);   // away from the room display's bottom edge
        oLocal.button(1, true);
        waitFor([] { return false; }, 300);
        // Rightwards by one here, two on the room display, from its middle.
        nTapLost = measure(oRoom, [&](int) { oLocal.moveBy(1, 0); }, nMoves, vTap);
        oLocal.button(1, false);
        waitFor([] { return false; }, 200);
        oClient.CloseCollaborationSocket();
    }

    std::vector<double> vDirect;
    int nDirectLost = 0;
    {
        CMouseClient oRecords(nullptr);   // only its record form is used
        QTcpSocket oSocket;
        oSocket.connectToHost(QStringLiteral("127.0.0.1"), CMouseClient::snPort);
        if (!oSocket.waitForConnected(3000))
            return fail("no direct connection");
        oSocket.write(oRecords.GetXmlToSend(QStringLiteral("R"), QStringLiteral("direct"), 1000, 0, 0).toUtf8());
        oSocket.write(oRecords.GetXmlToSend(QStringLiteral("MD"), QString(), 0, 0, 0).toUtf8());
        oSocket.flush();
        waitFor([] { return false; }, 300);
        nDirectLost = measure(oRoom,
                              [&](int n) {
                                  oSocket.write(oRecords.GetXmlToSend(QStringLiteral("M"), QString(), 0, 1000 + 2 * n, 500)
                                                    .toUtf8());
                                  oSocket.flush();
                                  oSocket.readAll();
                              },
                              nMoves, vDirect);
        oSocket.write(oRecords.GetXmlToSend(QStringLiteral("MRR"), QString(), 0, 0, 0).toUtf8());
        oSocket.flush();
        oSocket.waitForBytesWritten(1000);
    }

    report("XTest motion -> capture -> server", vTap, nTapLost);
    report("\"M\" record straight to the server", vDirect, nDirectLost);
    return 0;
}
