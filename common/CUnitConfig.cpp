#include "CUnitConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>

QString CUnitConfig::homePath()
{
    const QString strEnv = QString::fromLocal8Bit(qgetenv("TESSALO_HOME"));
    QString strHome = strEnv.isEmpty() ? QStringLiteral("/home/Tessalo") : strEnv;
    while (strHome.size() > 1 && strHome.endsWith(QLatin1Char('/')))
        strHome.chop(1);
    return strHome;
}

QString CUnitConfig::configPath()
{
    return homePath() + QStringLiteral("/config");
}

QString CUnitConfig::logPath()
{
    return homePath() + QStringLiteral("/Tessalolog");
}

QString CUnitConfig::configFile(const QString &strName)
{
    return configPath() + QLatin1Char('/') + strName;
}

QString CUnitConfig::sysPath(const QString &strAbsolute)
{
    QString strRoot = QString::fromLocal8Bit(qgetenv("TESSALO_SYSROOT"));
    while (strRoot.endsWith(QLatin1Char('/')))
        strRoot.chop(1);
    if (strAbsolute.startsWith(QLatin1Char('/')))
        return strRoot + strAbsolute;
    return strRoot + QLatin1Char('/') + strAbsolute;
}

QString CUnitConfig::iniPath()
{
    return configFile(QStringLiteral("unit.ini"));
}

QVariant CUnitConfig::value(const QString &strKey, const QVariant &vDefault)
{
    const QString strPath = iniPath();
    if (!QFileInfo::exists(strPath))
        return vDefault;
    QSettings oSettings(strPath, QSettings::IniFormat);
    return oSettings.value(strKey, vDefault);
}

QString CUnitConfig::stringValue(const QString &strKey, const QString &strDefault)
{
    return value(strKey, strDefault).toString();
}

int CUnitConfig::intValue(const QString &strKey, int nDefault)
{
    bool bOk = false;
    const int n = value(strKey, nDefault).toInt(&bOk);
    return bOk ? n : nDefault;
}

bool CUnitConfig::setValue(const QString &strKey, const QVariant &vValue)
{
    const QString strPath = iniPath();
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    {
        QSettings oSettings(strPath, QSettings::IniFormat);
        oSettings.setValue(strKey, vValue);
        oSettings.sync();
        if (oSettings.status() != QSettings::NoError)
            return false;
    }
    // The file holds passwords: owner only.
    return QFile::setPermissions(strPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString CUnitConfig::programPath(const QString &strName, const QString &strDefault)
{
    return stringValue(QStringLiteral("programs/") + strName, strDefault);
}

bool CUnitConfig::flagExists(const QString &strName)
{
    return QFileInfo::exists(configFile(strName));
}

QString CUnitConfig::readValueFile(const QString &strName)
{
    QFile oFile(configFile(strName));
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream oStream(&oFile);
    return oStream.readLine().trimmed();
}
