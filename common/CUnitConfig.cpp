#include "CUnitConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryFile>
#include <QTextStream>

#include <sys/stat.h>
#include <time.h>


namespace {

// unit.ini as last parsed. Callers ask for settings on their hot paths, so a
// call costs one stat(): the bytes are read (and parsed again only when they
// differ) when the file's identity, size or change times differ from the last
// read, or while those times are too close to the last read to tell a later
// write within the file system's clock tick apart ("racy" times, as git calls
// them). A change time cannot be set back, so a copy that keeps the
// modification time is seen too.
struct SIniStat
{
    dev_t nDev = 0;
    ino_t nIno = 0;
    off_t nSize = -1;
    struct timespec oMtime {};
    struct timespec oCtime {};
};

bool operator==(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool sameStat(const SIniStat &a, const SIniStat &b)
{
    return a.nDev == b.nDev && a.nIno == b.nIno && a.nSize == b.nSize && a.oMtime == b.oMtime
        && a.oCtime == b.oCtime;
}

qint64 nanoseconds(const struct timespec &o)
{
    return qint64(o.tv_sec) * 1000000000 + o.tv_nsec;
}

// Time stamps of files come from a coarse clock; a second is far more than
// its tick on any file system the unit uses.
const qint64 knRacyNs = 1000000000;

struct SIniCache
{
    bool bValid = false;
    QString strPath;
    SIniStat oStat;
    qint64 nReadAtNs = 0;   // wall clock when the bytes were read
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
    const QByteArray baPath = QFile::encodeName(strPath);
    struct stat oSt {};
    if (::stat(baPath.constData(), &oSt) != 0)
        return vDefault;
    SIniStat oNow;
    oNow.nDev = oSt.st_dev;
    oNow.nIno = oSt.st_ino;
    oNow.nSize = oSt.st_size;
    oNow.oMtime = oSt.st_mtim;
    oNow.oCtime = oSt.st_ctim;
    QMutexLocker oLock(&iniMutex());
    SIniCache &oCache = iniCache();
    const qint64 nStampNs = qMax(nanoseconds(oNow.oMtime), nanoseconds(oNow.oCtime));
    if (!oCache.bValid || oCache.strPath != strPath || !sameStat(oCache.oStat, oNow)
        || nStampNs >= oCache.nReadAtNs - knRacyNs) {
        struct timespec oClock {};
        clock_gettime(CLOCK_REALTIME, &oClock);
        QFile oFile(strPath);
        if (!oFile.open(QIODevice::ReadOnly)) {
            oCache.bValid = false;
            return vDefault;
        }
        const QByteArray baText = oFile.readAll();
        oFile.close();
        if (!oCache.bValid || oCache.strPath != strPath || oCache.baText != baText) {
            // QSettings keeps its own copy of a file by path and reads it
            // again only when size or modification time (in milliseconds)
            // differ: a same-size rewrite within that millisecond would be
            // parsed from its stale copy. The bytes just read are parsed
            // from a private copy of a name never used before (owner only,
            // removed at once).
            QTemporaryFile oCopy(QDir::tempPath() + QStringLiteral("/tessalo-unitini-XXXXXX"));
            if (!oCopy.open() || oCopy.write(baText) != baText.size() || !oCopy.flush()) {
                oCache.bValid = false;
                return vDefault;
            }
            QSettings oSettings(oCopy.fileName(), QSettings::IniFormat);
            oCache.hashValues.clear();
            const QStringList lstKeys = oSettings.allKeys();
            for (const QString &strName : lstKeys)
                oCache.hashValues.insert(strName, oSettings.value(strName));
            oCache.baText = baText;
        }
        oCache.bValid = true;
        oCache.strPath = strPath;
        oCache.oStat = oNow;
        oCache.nReadAtNs = nanoseconds(oClock);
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

int CUnitConfig::roomCodeMinutes(bool *pbJunk)
{
    const int nDefault = 30;
    if (pbJunk)
        *pbJunk = false;
    QFile oFile(configFile(QStringLiteral("refreshtime.txt")));
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return nDefault;
    QByteArray baText = oFile.read(4096);
    const int nNul = baText.indexOf('\0');
    if (nNul >= 0)
        baText.truncate(nNul);
    bool bOk = false;
    const int nMinutes = QString::fromUtf8(baText).trimmed().toInt(&bOk, 10);
    // A period of no minutes would make every request a new code, so the
    // code a participant has just read is never the one it is checked with.
    if (bOk && nMinutes > 0)
        return nMinutes;
    if (pbJunk)
        *pbJunk = true;
    return nDefault;
}

QString CUnitConfig::xmppDomain()
{
    QString strDomain = stringValue(QStringLiteral("xmpp/domain"));
    if (strDomain.isEmpty()) {
        QFile oFile(configFile(QStringLiteral("ipadd.txt")));
        if (oFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream oStream(&oFile);
            while (!oStream.atEnd())
                strDomain = oStream.readLine().trimmed();
        }
    }
    if (strDomain.isEmpty())
        strDomain = stringValue(QStringLiteral("xmpp/host"), QStringLiteral("127.0.0.1"));
    return strDomain;
}
