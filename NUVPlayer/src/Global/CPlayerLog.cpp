#include "CPlayerLog.h"

#include "CUnitConfig.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <exception>

bool CPlayerLog::isEnabled()
{
    return CUnitConfig::flagExists(QStringLiteral("enabllog.txt"));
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
