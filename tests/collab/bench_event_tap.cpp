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
#include "CMouseRecord.h"
#include "CollabXWindow.h"
#include "TestEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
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

// Watches the room display's pointer on a thread of its own (its own X
// connection), so that the participant's side waits in its event loop as
// the client does, asleep until input comes, and nothing of the watching
// lies in the path that is timed.
class PointerWatch
{
public:
    explicit PointerWatch(CollabXWindow &oRoom)
        : moRoom(oRoom)
        , mcThread([this] { run(); })
    {
    }
    ~PointerWatch()
    {
        mnState = Quit;
        mcThread.join();
    }

    // Microseconds from fnMove until the room pointer leaves where it was;
    // a negative value when it stays put for a second.
    double time(const std::function<void()> &fnMove)
    {
        QEventLoop oLoop;
        const int nRound = ++mnRound;
        mpLoop = &oLoop;
        mnState = Arm;
        while (mnState == Arm)
            std::this_thread::yield();
        QTimer::singleShot(1000, &oLoop, &QEventLoop::quit);
        mnStartNs = nowNs();
        fnMove();
        mnRoundSeen = nRound;
        if (mnState != Moved)
            oLoop.exec();
        const bool bMoved = mnState.exchange(Idle) == Moved;
        mpLoop = nullptr;
        return bMoved ? (mnMovedNs - mnStartNs) / 1000.0 : -1.0;
    }

private:
    enum State { Idle, Arm, Watching, Moved, Quit };

    static qint64 nowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void run()
    {
        QPoint cBefore;
        for (;;) {
            const int nState = mnState;
            if (nState == Quit)
                return;
            if (nState == Arm) {
                cBefore = moRoom.pointer();
                mnState = Watching;
            } else if (nState == Watching) {
                if (moRoom.pointer() != cBefore) {
                    mnMovedNs = nowNs();
                    int nWatching = Watching;
                    if (mnState.compare_exchange_strong(nWatching, Moved)) {
                        // Runs on the main thread, which alone uses mpLoop.
                        const int nRound = mnRound;
                        QMetaObject::invokeMethod(
                            &mcContext, [this, nRound] {
                                if (mpLoop && mnRoundSeen == nRound)
                                    mpLoop->quit();
                            },
                            Qt::QueuedConnection);
                    }
                }
            } else {
                std::this_thread::yield();
            }
        }
    }

    CollabXWindow &moRoom;
    std::atomic<int> mnState{Idle};
    std::atomic<qint64> mnStartNs{0};
    std::atomic<qint64> mnMovedNs{0};
    std::atomic<int> mnRound{0};
    std::atomic<int> mnRoundSeen{0};
    QObject mcContext;                 // of the main thread
    QEventLoop *mpLoop = nullptr;      // the main thread's wait, while it runs
    std::thread mcThread;
};

int measure(PointerWatch &oWatch, const std::function<void(int)> &fnMove, int nMoves, std::vector<double> &vOut)
{
    int nLost = 0;
    for (int n = 0; n < nMoves; ++n) {
        const double dUs = oWatch.time([&] { fnMove(n); });
        if (dUs < 0)
            ++nLost;
        else
            vOut.push_back(dUs);
    }
    return nLost;
}

// Prints the figures of one path; its p50 and p99 in microseconds (0 when
// nothing arrived).
std::pair<double, double> report(const char *pcWhat, std::vector<double> v, int nLost)
{
    if (v.empty()) {
        std::printf("%-34s no move arrived (%d lost)\n", pcWhat, nLost);
        return {0, 0};
    }
    std::sort(v.begin(), v.end());
    const auto at = [&v](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
    std::printf("%-34s moves %5zu  lost %3d  p50 %8.3f ms  p99 %8.3f ms\n", pcWhat, v.size(), nLost,
                at(0.50) / 1000.0, at(0.99) / 1000.0);
    return {at(0.50), at(0.99)};
}

int fail(const char *pcWhy)
{
    std::fprintf(stderr, "bench_event_tap: %s\n", pcWhy);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    const int nMoves = argc > 1 ? std::max(10, atoi(argv[1])) : 500;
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
    PointerWatch oWatch(oRoom);

    std::vector<double> vTap, vDirect;
    int nTapLost = 0, nDirectLost = 0;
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

    // The straight records come from a connection of their own, opened
    // while the client holds control (a second CMouseClient would take the
    // capture's place: the records are formed without one); each goes to a
    // place on the room display's row 500 the client's pointer never takes.
    QTcpSocket oSocket;
    oSocket.connectToHost(QStringLiteral("127.0.0.1"), CMouseClient::snPort);
    if (!oSocket.waitForConnected(3000))
        return fail("no direct connection");
    oSocket.setSocketOption(QAbstractSocket::LowDelayOption, 1);   // as the client's
    oSocket.write(MouseRecord::serialize(QStringLiteral("R"), QStringLiteral("direct"), 1000, 0, 0).toUtf8());
    oSocket.write(MouseRecord::serialize(QStringLiteral("MD"), QString(), 0, 0, 0).toUtf8());
    oSocket.flush();
    waitFor([] { return false; }, 300);

    // Slices of the two paths take turns, so that a change of the shared
    // machine's load meets both alike. The capture's pointer goes right by
    // one here (two on the room display) in one slice and back in the next,
    // so that it stays on the room display for any number of moves. A first
    // slice of each is not counted: the first moves of a connection show its
    // overlay on the room display.
    const int knSlice = 10;
    auto tapSlice = [&](int nSlice, int nCount, std::vector<double> &vOut) {
        const int nStep = nSlice % 2 == 0 ? 1 : -1;
        return measure(oWatch, [&](int) { oLocal.moveBy(nStep, 0); }, nCount, vOut);
    };
    auto directSlice = [&](int nCount, std::vector<double> &vOut) {
        return measure(oWatch,
                       [&](int n) {
                           oSocket.write(
                               MouseRecord::serialize(QStringLiteral("M"), QString(), 0, 1000 + 2 * n, 500).toUtf8());
                           oSocket.flush();
                           oSocket.readAll();
                       },
                       nCount, vOut);
    };
    {
        std::vector<double> vWarmUp;
        tapSlice(1, knSlice, vWarmUp);
        directSlice(knSlice, vWarmUp);
    }
    for (int nDone = 0; nDone < nMoves; nDone += knSlice) {
        const int nCount = std::min(knSlice, nMoves - nDone);
        nTapLost += tapSlice(nDone / knSlice, nCount, vTap);
        nDirectLost += directSlice(nCount, vDirect);
    }
    oSocket.write(MouseRecord::serialize(QStringLiteral("MRR"), QString(), 0, 0, 0).toUtf8());
    oSocket.flush();
    oSocket.waitForBytesWritten(1000);
    oLocal.button(1, false);
    waitFor([] { return false; }, 200);
    oClient.CloseCollaborationSocket();

    const auto cTap = report("XTest motion -> capture -> server", vTap, nTapLost);
    const auto cDirect = report("\"M\" record straight to the server", vDirect, nDirectLost);
    if (cDirect.first > 0 && cTap.first > 0)
        std::printf("capture / straight record: p50 %.2f (goal: at most 1.5), p99 %.2f (goal: at most 2)\n",
                    cTap.first / cDirect.first, cTap.second / cDirect.second);
    return 0;
}
