#include "logfile.h"

#include "CUnitConfig.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

int CLogFile::vsnLogLevel = 0;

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
    const QFileInfo oInfo(strPath);
    if (oInfo.exists() && oInfo.size() >= MaxFileBytes) {
        const QString strOld = strPath + QStringLiteral(".1");
        QFile::remove(strOld);
        QFile::rename(strPath, strOld);
    }

    QFile oFile(strPath);
    // A missing folder or a full disk drops the line; the caller goes on.
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Append))
        return;

    QString strText = strMessage;
    if (strText.size() > MaxMessageChars) {
        const int nCut = strText.size() - MaxMessageChars;
        strText.truncate(MaxMessageChars);
        strText += QStringLiteral(" [%1 more characters not logged]").arg(nCut);
    }

    QTextStream oStream(&oFile);
    oStream << QDateTime::currentDateTime().toString(Qt::TextDate) << ": " << strSource << " -> "
            << strText << "\r\n";
    oStream.flush();
    oFile.close();
}
