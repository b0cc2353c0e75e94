#include "CPlayerLog.h"

#include "CUnitConfig.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <cstdlib>
#include <exception>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The flag file as the main thread sees it. Every command writes a trace
// line, so the flag is asked on every command: there an inotify watch on
// the config folder keeps the answer, and asking costs one read of the
// watch's queue (which the kernel fills before the call that made or
// removed the file returns) in place of a path walk. Other threads, and the
// main thread while the folder cannot be watched, test the file itself.
//
// Inside the running event loop the queue is read once per turn of the
// loop, at the first trace line after the loop woke: every command handled
// in a turn was waiting when the loop woke, so a change of the flag made
// before the command was sent is in the queue by then. That read was one of
// the four system calls a command cost.
struct SFlagState
{
    bool bMade = false;
    QByteArray baHome;      // TESSALO_HOME the path was made for
    QByteArray baPath;      // the flag file
    int nFd = -1;           // the watch, -1 while there is none
    bool bExists = false;   // while watched
    bool bFresh = false;    // the queue was read in this turn of the event loop
    QElapsedTimer cLastTry; // the last attempt to watch
    QPointer<QAbstractEventDispatcher> pHooked; // ends a turn's answer when it waits or wakes

    ~SFlagState() { unwatch(); }
    void unwatch()
    {
        if (nFd >= 0)
            ::close(nFd);
        nFd = -1;
        bFresh = false;
    }
};

bool testFlag(const QByteArray &baPath)
{
    return ::access(baPath.constData(), F_OK) == 0;
}

// The path follows TESSALO_HOME; a change of it drops the watch.
void follow(SFlagState &s)
{
    const char *pcHome = std::getenv("TESSALO_HOME");
    if (s.bMade && (pcHome ? s.baHome == pcHome : s.baHome.isNull()))
        return;
    s.baHome = pcHome ? QByteArray(pcHome) : QByteArray();
    s.baPath = QFile::encodeName(CUnitConfig::configFile(QStringLiteral("enabllog.txt")));
    s.bMade = true;
    s.unwatch();
    s.cLastTry.invalidate();
}

void watch(SFlagState &s)
{
    const int nFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (nFd < 0)
        return;
    const QByteArray baDir = QFile::encodeName(CUnitConfig::configPath());
    if (inotify_add_watch(nFd, baDir.constData(),
                          IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF
                              | IN_ONLYDIR)
        < 0) {
        ::close(nFd);
        return;
    }
    s.nFd = nFd;
    // Tested once the watch is in place, so no change between is missed.
    s.bExists = testFlag(s.baPath);
}

// Takes what the watch has queued; false when the watch is no longer good.
bool takeNews(SFlagState &s)
{
    bool bNews = false;
    alignas(struct inotify_event) char acBuffer[4096];
    for (;;) {
        const ssize_t n = ::read(s.nFd, acBuffer, sizeof acBuffer);
        if (n <= 0)
            break;
        bNews = true;
        for (ssize_t i = 0; i < n;) {
            const auto *pEvent = reinterpret_cast<const struct inotify_event *>(acBuffer + i);
            // The folder went or moved, or events were lost.
            if (pEvent->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_Q_OVERFLOW))
                return false;
            i += ssize_t(sizeof(struct inotify_event)) + pEvent->len;
        }
    }
    if (bNews)
        s.bExists = testFlag(s.baPath);
    return true;
}

} // namespace

bool CPlayerLog::isEnabled()
{
    QCoreApplication *pApp = QCoreApplication::instance();
    if (!pApp || QThread::currentThread() != pApp->thread())
        return CUnitConfig::flagExists(QStringLiteral("enabllog.txt"));
    static SFlagState sState;
    follow(sState);
    // Only a turn of the running loop keeps its answer (start-up and nested
    // waits outside it ask each time).
    QAbstractEventDispatcher *pDispatcher =
        QThread::currentThread()->loopLevel() > 0 ? QAbstractEventDispatcher::instance() : nullptr;
    if (pDispatcher && sState.pHooked != pDispatcher) {
        sState.pHooked = pDispatcher;
        const auto fnTurnOver = []() { sState.bFresh = false; };
        QObject::connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, pDispatcher, fnTurnOver,
                         Qt::DirectConnection);
        QObject::connect(pDispatcher, &QAbstractEventDispatcher::awake, pDispatcher, fnTurnOver,
                         Qt::DirectConnection);
    }
    if (sState.nFd >= 0) {
        if (sState.bFresh && pDispatcher)
            return sState.bExists;
        if (takeNews(sState)) {
            sState.bFresh = pDispatcher != nullptr;
            return sState.bExists;
        }
        sState.unwatch();
    }
    // Not watched: try again at most once a second.
    if (!sState.cLastTry.isValid() || sState.cLastTry.elapsed() >= 1000) {
        sState.cLastTry.start();
        watch(sState);
        if (sState.nFd >= 0)
            return sState.bExists;
    }
    return testFlag(sState.baPath);
}

QString CPlayerLog::filePath()
{
    return CUnitConfig::logPath() + QStringLiteral("/PlayerLog.txt");
}

void CPlayerLog::write(const QString &strText, bool bLineEnd)
{
    try {
        if (!isEnabled())
            return;
        QFile oFile(filePath());
        if (!oFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            qDebug() << "File can't open";
            return;
        }
        QString strLine = strText;
        const int nNul = strLine.indexOf(QChar(0));
        if (nNul >= 0)
            strLine.truncate(nNul);
        QByteArray baLine = strLine.toUtf8();
        if (bLineEnd)
            baLine += "\r\n";
        oFile.write(baLine);
        oFile.close();
    } catch (const std::exception &) {
        qDebug() << "\nthere are some error in Handle log";
    } catch (...) {
        qDebug() << "\nthere are some error in Handle log";
    }
}
