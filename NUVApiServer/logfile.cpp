#include "logfile.h"

#include "CUnitConfig.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QThread>

#include <cstdlib>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int CLogFile::vsnLogLevel = 0;

namespace {

// The log stays open between lines: every record the server reads writes a
// line, and opening, seeking and closing the file for each cost more than
// handling the record. Before lines are written one stat() of the path
// tells whether the file is still the one held open (removed, replaced,
// rotated by someone else, or another data folder), so the lines land where
// an open-write-close per line would have put them.
//
// The lines of one turn of the event loop are written together, in one
// write(), when the loop has nothing more to do and is about to wait: a
// stat() and a write() per record were two of the five system calls each
// command cost, and on a busy machine every one of them is a chance for the
// server to lose its processor before it answers. The replies of the turn
// go out first. A line lands at the latest before the server waits for its
// next input; outside a running event loop (start-up, a program without
// one), at exit and once the pending text grows large or old, at once.
struct SOpenLog
{
    QString strPath;
    int nFd = -1;
    dev_t nDev = 0;
    ino_t nInode = 0;

    QString strPendingPath;       // where the pending lines go
    QList<QByteArray> lstPending; // lines not written yet, in call order
    int nPendingBytes = 0;
    QElapsedTimer oPendingSince;
    QPointer<QAbstractEventDispatcher> pHooked; // flushes us before it waits
    bool bExitHooked = false;
};

enum {
    MaxPendingBytes = 64 * 1024,
    MaxPendingMs = 200
};

SOpenLog &openLog()
{
    static SOpenLog oLog;
    return oLog;
}

void closeLog(SOpenLog &oLog)
{
    if (oLog.nFd >= 0)
        ::close(oLog.nFd);
    oLog.nFd = -1;
}

// The date and time in Qt's text form with the ": " that follows it, in the
// file's encoding; the text changes once a second, so it is formatted (and
// the local time zone looked up) once a second.
const QByteArray &timeText()
{
    static qint64 nLastSecond = -1;
    static QByteArray baLast;
    const qint64 nSecond = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (nSecond != nLastSecond) {
        baLast = (QDateTime::fromSecsSinceEpoch(nSecond).toString(Qt::TextDate) + QStringLiteral(": ")).toLocal8Bit();
        nLastSecond = nSecond;
    }
    return baLast;
}

// The log's path and its file-system form, made again only when
// TESSALO_HOME changes: every record writes a line, and building the path
// from the environment cost as much as writing the line.
struct SLogPath
{
    bool bMade = false;
    QByteArray baHome; // TESSALO_HOME the path was made for (null: unset)
    QString strPath;
    QByteArray baPath;
};

const SLogPath &logPath()
{
    static SLogPath oPath;
    const char *pcHome = std::getenv("TESSALO_HOME");
    if (!oPath.bMade || (pcHome ? oPath.baHome != pcHome : !oPath.baHome.isNull())) {
        oPath.baHome = pcHome ? QByteArray(pcHome) : QByteArray();
        oPath.strPath = CUnitConfig::configFile(QStringLiteral("nuvapilog.txt"));
        oPath.baPath = QFile::encodeName(oPath.strPath);
        oPath.bMade = true;
    }
    return oPath;
}

bool writeAll(int nFd, const QByteArray &baData)
{
    const char *pData = baData.constData();
    qint64 nLeft = baData.size();
    while (nLeft > 0) {
        const ssize_t nWritten = ::write(nFd, pData, size_t(nLeft));
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0)
            return false;
        pData += nWritten;
        nLeft -= nWritten;
    }
    return true;
}

// Opens the path for appending; its size in pnSize. False when it cannot
// be opened (a missing folder, a full disk): the line is dropped and the
// caller goes on.
bool openAt(SOpenLog &oLog, const QString &strPath, const QByteArray &baPath, qint64 *pnSize)
{
    const int nFd = ::open(baPath.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (nFd < 0)
        return false;
    struct stat oOpened {};
    if (::fstat(nFd, &oOpened) != 0) {
        ::close(nFd);
        return false;
    }
    oLog.nFd = nFd;
    oLog.strPath = strPath;
    oLog.nDev = oOpened.st_dev;
    oLog.nInode = oOpened.st_ino;
    *pnSize = oOpened.st_size;
    return true;
}

void rotate(const QString &strPath)
{
    const QString strOld = strPath + QStringLiteral(".1");
    QFile::remove(strOld);
    QFile::rename(strPath, strOld);
}

// Writes the pending lines, each where a fresh open of the path would put
// it: the size rule is applied before every line, as if each were written
// on its own, and each write holds whole lines only.
void flushPending()
{
    SOpenLog &oLog = openLog();
    if (oLog.lstPending.isEmpty())
        return;
    const QList<QByteArray> lstLines = oLog.lstPending;
    const QString strPath = oLog.strPendingPath;
    oLog.lstPending.clear();
    oLog.nPendingBytes = 0;

    const QByteArray baPath = strPath == logPath().strPath ? logPath().baPath : QFile::encodeName(strPath);
    qint64 nSize = 0;
    struct stat oStat {};
    if (::stat(baPath.constData(), &oStat) != 0) {
        closeLog(oLog);
    } else {
        if (oLog.nFd >= 0 && (oLog.strPath != strPath || oStat.st_dev != oLog.nDev || oStat.st_ino != oLog.nInode))
            closeLog(oLog);
        nSize = oStat.st_size;
    }

    QByteArray baOut;
    for (const QByteArray &baLine : lstLines) {
        if (nSize >= CLogFile::MaxFileBytes) {
            if (oLog.nFd >= 0 && !baOut.isEmpty() && !writeAll(oLog.nFd, baOut)) {
                closeLog(oLog);
                return;
            }
            baOut.clear();
            closeLog(oLog);
            rotate(strPath);
            nSize = 0;
        }
        if (oLog.nFd < 0 && !openAt(oLog, strPath, baPath, &nSize))
            continue;
        baOut += baLine;
        nSize += baLine.size();
    }
    if (oLog.nFd >= 0 && !baOut.isEmpty() && !writeAll(oLog.nFd, baOut))
        closeLog(oLog);
}

} // namespace

CLogFile::CLogFile(QObject *parent)
    : QObject(parent)
{
}

void CLogFile::Flush()
{
    flushPending();
}

QString CLogFile::logFilePath()
{
    return logPath().strPath;
}

void CLogFile::WriteLog(const QString &strSource, const QString &strMessage)
{
    const QString &strPath = logPath().strPath;
    SOpenLog &oLog = openLog();
    if (!oLog.lstPending.isEmpty() && oLog.strPendingPath != strPath)
        flushPending();

    QString strText = strMessage;
    if (strText.size() > MaxMessageChars) {
        const int nCut = strText.size() - MaxMessageChars;
        strText.truncate(MaxMessageChars);
        strText += QStringLiteral(" [%1 more characters not logged]").arg(nCut);
    }
    // The line is put together in the file's encoding (the time text is
    // kept encoded), one allocation for the line.
    QString strRest;
    strRest.reserve(strSource.size() + strText.size() + 6);
    strRest.append(strSource).append(QLatin1String(" -> ")).append(strText).append(QLatin1String("\r\n"));
    const QByteArray baRest = strRest.toLocal8Bit();
    QByteArray baLine;
    baLine.reserve(timeText().size() + baRest.size());
    baLine.append(timeText()).append(baRest);
    if (oLog.lstPending.isEmpty()) {
        oLog.strPendingPath = strPath;
        oLog.oPendingSince.start();
    }
    oLog.lstPending.append(baLine);
    oLog.nPendingBytes += oLog.lstPending.constLast().size();

    if (!oLog.bExitHooked) {
        oLog.bExitHooked = true;
        std::atexit(flushPending);
        if (QCoreApplication::instance())
            qAddPostRoutine(flushPending);
    }
    // The thread's event loop writes the lines before it waits; outside a
    // running loop they are written now.
    QAbstractEventDispatcher *pDispatcher =
        QThread::currentThread()->loopLevel() > 0 ? QAbstractEventDispatcher::instance() : nullptr;
    if (pDispatcher && oLog.pHooked != pDispatcher) {
        oLog.pHooked = pDispatcher;
        QObject::connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, pDispatcher, flushPending,
                         Qt::DirectConnection);
    }
    if (!pDispatcher || oLog.nPendingBytes >= MaxPendingBytes || oLog.oPendingSince.elapsed() >= MaxPendingMs)
        flushPending();
}
