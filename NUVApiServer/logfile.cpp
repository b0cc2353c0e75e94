#include "logfile.h"

#include "CUnitConfig.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int CLogFile::vsnLogLevel = 0;

namespace {

// The log stays open between lines: every record the server reads writes a
// line, and opening, seeking and closing the file for each cost more than
// handling the record. Before each line one stat() of the path tells
// whether the file is still the one held open (removed, replaced, rotated
// by someone else, or another data folder), so the lines land where an
// open-write-close per line would have put them.
struct SOpenLog
{
    QString strPath;
    int nFd = -1;
    dev_t nDev = 0;
    ino_t nInode = 0;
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

// The date and time in Qt's text form; the text changes once a second, so
// it is formatted (and the local time zone looked up) once a second.
QString timeText()
{
    static qint64 nLastSecond = -1;
    static QString strLast;
    const qint64 nSecond = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (nSecond != nLastSecond) {
        strLast = QDateTime::fromSecsSinceEpoch(nSecond).toString(Qt::TextDate);
        nLastSecond = nSecond;
    }
    return strLast;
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

} // namespace

CLogFile::CLogFile(QObject *parent)
    : QObject(parent)
{
}

QString CLogFile::logFilePath()
{
    return CUnitConfig::configFile(QStringLiteral("nuvapilog.txt"));
}

void CLogFile::WriteLog(const QString &strSource, const QString &strMessage)
{
    const QString strPath = logFilePath();
    const QByteArray baPath = QFile::encodeName(strPath);
    SOpenLog &oLog = openLog();
    struct stat oStat {};
    if (::stat(baPath.constData(), &oStat) != 0) {
        closeLog(oLog);
    } else {
        if (oLog.nFd >= 0 && (oLog.strPath != strPath || oStat.st_dev != oLog.nDev || oStat.st_ino != oLog.nInode))
            closeLog(oLog);
        if (oStat.st_size >= MaxFileBytes) {
            closeLog(oLog);
            const QString strOld = strPath + QStringLiteral(".1");
            QFile::remove(strOld);
            QFile::rename(strPath, strOld);
        }
    }

    if (oLog.nFd < 0) {
        // A missing folder or a full disk drops the line; the caller goes on.
        const int nFd = ::open(baPath.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (nFd < 0)
            return;
        struct stat oOpened {};
        if (::fstat(nFd, &oOpened) != 0) {
            ::close(nFd);
            return;
        }
        oLog.nFd = nFd;
        oLog.strPath = strPath;
        oLog.nDev = oOpened.st_dev;
        oLog.nInode = oOpened.st_ino;
    }

    QString strText = strMessage;
    if (strText.size() > MaxMessageChars) {
        const int nCut = strText.size() - MaxMessageChars;
        strText.truncate(MaxMessageChars);
        strText += QStringLiteral(" [%1 more characters not logged]").arg(nCut);
    }

    // One write per line: with O_APPEND the line is whole and in the file
    // when the call returns, in call order with every other writer.
    const QString strLine = timeText() + QStringLiteral(": ") + strSource + QStringLiteral(" -> ") + strText
        + QStringLiteral("\r\n");
    if (!writeAll(oLog.nFd, strLine.toLocal8Bit()))
        closeLog(oLog);
}
