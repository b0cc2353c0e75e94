#include "CUnitConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSettings>
#include <QTextStream>


namespace {

// unit.ini as last parsed. Callers ask for settings on their hot paths: the
// file is read on every call (it is small) but parsed again only when its
// bytes differ from the last parse, which gives the answers a fresh parse
// would, however quickly the file changes.
struct SIniCache
{
    bool bValid = false;
    QString strPath;
    QByteArray baText;
    QHash<QString, QVariant> hashValues;
};

QMutex &iniMutex()
{
    static QMutex oMutex;
    return oMutex;
}

SIniCache &iniCache()
{
    static SIniCache oCache;
    return oCache;
}

} // namespace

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
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::ReadOnly))
        return vDefault;
    const QByteArray baText = oFile.readAll();
    oFile.close();
    QMutexLocker oLock(&iniMutex());
    SIniCache &oCache = iniCache();
    if (!oCache.bValid || oCache.strPath != strPath || oCache.baText != baText) {
        QSettings oSettings(strPath, QSettings::IniFormat);
        oCache.hashValues.clear();
        const QStringList lstKeys = oSettings.allKeys();
        for (const QString &strName : lstKeys)
            oCache.hashValues.insert(strName, oSettings.value(strName));
        oCache.bValid = true;
        oCache.strPath = strPath;
        oCache.baText = baText;
    }
    // The same key forms QSettings accepts ("group/key", "/group//key").
    if (!strKey.contains(QLatin1String("//")) && !strKey.startsWith(QLatin1Char('/'))
        && !strKey.endsWith(QLatin1Char('/')))
        return oCache.hashValues.value(strKey, vDefault);
    QString strName = strKey;
    strName.replace(QRegularExpression(QStringLiteral("/+")), QStringLiteral("/"));
    while (strName.startsWith(QLatin1Char('/')))
        strName.remove(0, 1);
    while (strName.endsWith(QLatin1Char('/')))
        strName.chop(1);
    return oCache.hashValues.value(strName, vDefault);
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
        QMutexLocker oLock(&iniMutex());
        iniCache().bValid = false;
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
