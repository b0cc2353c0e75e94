#include "CPlayerLog.h"

#include "CUnitConfig.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <cstdlib>
#include <exception>
#include <functional>
#include <utility>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The flag file as the main thread sees it. Every command writes a trace
// line, so the flag is asked on every command: there a watch on the config
// folder keeps the answer, and asking costs no file system call. The
// folder's notifier is made with the first trace line, before the command
// server takes any connection, so within one turn of the event loop its news
// is handled before the commands that follow it: a flag made or removed
// before a command was sent counts for that command. Other threads, and the
// main thread while the folder cannot be watched, test the file on every
// call.
class CFlagNotifier : public QSocketNotifier
{
public:
    CFlagNotifier(int nFd, QObject *pParent, std::function<void()> fnRead)
        : QSocketNotifier(nFd, QSocketNotifier::Read, pParent)
        , mfnRead(std::move(fnRead))
    {
    }
    ~CFlagNotifier() override { ::close(int(socket())); }

protected:
    bool event(QEvent *pEvent) override
    {
        if (pEvent->type() != QEvent::SockAct)
            return QSocketNotifier::event(pEvent);
        mfnRead();
        return true;
    }

private:
    std::function<void()> mfnRead;
};

struct SFlagState
{
    bool bMade = false;
    QByteArray baHome;      // TESSALO_HOME the path was made for
    QByteArray baPath;      // the flag file
    QPointer<CFlagNotifier> pWatch;
    bool bExists = false;   // while watched
    QElapsedTimer cLastTry; // the last attempt to watch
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
    delete s.pWatch.data();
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
    SFlagState *pState = &s;
    CFlagNotifier *pNotifier = new CFlagNotifier(nFd, QCoreApplication::instance(), [pState, nFd]() {
        bool bGone = false;
        alignas(struct inotify_event) char acBuffer[4096];
        for (;;) {
            const ssize_t n = ::read(nFd, acBuffer, sizeof acBuffer);
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n;) {
                const auto *pEvent = reinterpret_cast<const struct inotify_event *>(acBuffer + i);
                if (pEvent->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_Q_OVERFLOW))
                    bGone = true;
                i += ssize_t(sizeof(struct inotify_event)) + pEvent->len;
            }
        }
        if (bGone) {
            // The folder went or moved (or events were lost): back to a
            // test per call until it can be watched again.
            if (pState->pWatch)
                pState->pWatch->deleteLater();
            pState->pWatch.clear();
            return;
        }
        pState->bExists = testFlag(pState->baPath);
    });
    s.pWatch = pNotifier;
    // Tested once the watch is in place, so no change between is missed.
    s.bExists = testFlag(s.baPath);
}

} // namespace

bool CPlayerLog::isEnabled()
{
    QCoreApplication *pApp = QCoreApplication::instance();
    if (!pApp || QThread::currentThread() != pApp->thread()) {
        return CUnitConfig::flagExists(QStringLiteral("enabllog.txt"));
    }
    static SFlagState sState;
    follow(sState);
    if (sState.pWatch)
        return sState.bExists;
    // Not watched: try again at most once a second.
    if (!sState.cLastTry.isValid() || sState.cLastTry.elapsed() >= 1000) {
        sState.cLastTry.start();
        watch(sState);
        if (sState.pWatch)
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
