#include "CFtpRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QFile>

#include <sys/stat.h>

namespace {

const char kLibraryConnection[] = "relaylibrary";

// A part of the path below strBase that starts with "." (the base itself
// is the installation's choice).
bool hasHiddenPart(const QString &strPath, const QString &strBase)
{
    QString strBelow = strPath;
    if (strBase != QLatin1String("/") && strPath.startsWith(strBase + QLatin1Char('/')))
        strBelow = strPath.mid(strBase.size() + 1);
    const QStringList lstParts = strBelow.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &strPart : lstParts)
        if (strPart.startsWith(QLatin1Char('.')))
            return true;
    return false;
}

} // namespace

CFtpRoot::CFtpRoot(const QString &strFolder)
{
    const QFileInfo oInfo(strFolder);
    if (oInfo.isDir())
        mstrRoot = oInfo.canonicalFilePath();
}

CFtpRoot CFtpRoot::library(const QString &strStoreFile)
{
    CFtpRoot oRoot;
    const QFileInfo oInfo(strStoreFile);
    if (!oInfo.isFile())
        return oRoot;
    oRoot.mstrStore = oInfo.absoluteFilePath();
    oRoot.mstrRoot = QStringLiteral("/");
    oRoot.mpLibrary.reset(new SLibrary);
    return oRoot;
}

bool CFtpRoot::contains(const QString &strCanonical) const
{
    if (mstrRoot.isEmpty() || strCanonical.isEmpty())
        return false;
    if (strCanonical == mstrRoot)
        return true;
    const QString strPrefix = mstrRoot.endsWith(QLatin1Char('/')) ? mstrRoot : mstrRoot + QLatin1Char('/');
    return strCanonical.startsWith(strPrefix);
}

namespace {

// What tells whether a file changed: device, inode, size, modification and
// change time, and its first nHeader bytes ("-" when it is missing). File
// times move in steps of a few milliseconds and a database keeps its size,
// so the header counts too: the store's holds a counter every committed
// change moves, its log's a number that changes each time the log restarts.
QByteArray fileStamp(const QString &strPath, int nHeader)
{
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::ReadOnly))
        return QByteArray("-");
    struct stat oStat {};
    if (::fstat(oFile.handle(), &oStat) != 0)
        return QByteArray("-");
    return oFile.read(nHeader).toHex() + ' ' + QByteArray::number(quint64(oStat.st_dev)) + ' ' + QByteArray::number(quint64(oStat.st_ino)) + ' '
        + QByteArray::number(qint64(oStat.st_size)) + ' ' + QByteArray::number(qint64(oStat.st_mtim.tv_sec)) + '.'
        + QByteArray::number(qint64(oStat.st_mtim.tv_nsec)) + ' ' + QByteArray::number(qint64(oStat.st_ctim.tv_sec))
        + '.' + QByteArray::number(qint64(oStat.st_ctim.tv_nsec));
}

} // namespace

bool CFtpRoot::readLibrary() const
{
    // A write the client's store keeps in its write-ahead log leaves the
    // store file itself untouched until a checkpoint: both are watched.
    const QByteArray baStamp = fileStamp(mstrStore, 100) + '|' + fileStamp(mstrStore + QStringLiteral("-wal"), 32);
    if (mpLibrary->bRead && mpLibrary->baStamp == baStamp)
        return true;
    mpLibrary->bRead = false;
    QSqlDatabase oDb = QSqlDatabase::database(QLatin1String(kLibraryConnection), false);
    if (!oDb.isValid()) {
        oDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kLibraryConnection));
        oDb.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        oDb.setDatabaseName(mstrStore);
    }
    if (!oDb.isOpen() && !oDb.open())
        return false;
    QSqlQuery oQuery(oDb);
    if (!oQuery.exec(QStringLiteral("SELECT MediaLocation FROM MediaInformationTable")))
        return false;
    QStringList lstEntries;
    while (oQuery.next())
        lstEntries << oQuery.value(0).toString();
    mpLibrary->lstEntries = lstEntries;
    mpLibrary->setEntries = QSet<QString>(lstEntries.cbegin(), lstEntries.cend());
    mpLibrary->baStamp = baStamp;
    mpLibrary->bRead = true;
    return true;
}

bool CFtpRoot::inLibrary(const QString &strCanonical) const
{
    if (!readLibrary())
        return false;
    // An entry written as the canonical path itself names it; any other entry
    // is resolved now, as the files it passes through may have changed.
    if (mpLibrary->setEntries.contains(strCanonical))
        return true;
    for (const QString &strLocation : qAsConst(mpLibrary->lstEntries)) {
        const QString strEntry = QFileInfo(strLocation).canonicalFilePath();
        if (!strEntry.isEmpty() && strEntry == strCanonical)
            return true;
    }
    return false;
}

bool CFtpRoot::servable(const QString &strCleaned, const QString &strCanonical) const
{
    const QFileInfo oInfo(strCanonical);
    if (oInfo.isDir())
        return isLibrary() ? strCanonical == QLatin1String("/") : !hasHiddenPart(strCanonical, mstrRoot);
    if (!oInfo.isFile() || !(oInfo.permissions() & QFileDevice::ReadOther))
        return false;
    if (hasHiddenPart(strCleaned, mstrRoot) || hasHiddenPart(strCanonical, mstrRoot))
        return false;
    return !isLibrary() || inLibrary(strCanonical);
}

bool CFtpRoot::listable(const QString &strCanonical) const
{
    if (isLibrary())
        return false;
    const QFileInfo oInfo(strCanonical);
    return contains(strCanonical) && !hasHiddenPart(strCanonical, mstrRoot)
        && (oInfo.isDir() || (oInfo.permissions() & QFileDevice::ReadOther));
}

CFtpRoot::Result CFtpRoot::resolve(const QString &strCurrent, const QString &strArg,
                                   QString &strResolved) const
{
    strResolved.clear();
    QString strPath;
    if (strArg.isEmpty())
        strPath = strCurrent;
    else if (strArg.startsWith(QLatin1Char('/')))
        strPath = strArg;
    else
        strPath = strCurrent + QLatin1Char('/') + strArg;
    strPath = QDir::cleanPath(strPath);

    // A name inside the root whose links lead out of it is refused like a
    // "../" path; a name that does not exist is only missing when its
    // cleaned form lies inside the root (so "no such file" never tells a
    // peer what exists elsewhere; a library tells nothing at all).
    const QFileInfo oInfo(strPath);
    if (!oInfo.exists())
        return contains(strPath) && !isLibrary() && !hasHiddenPart(strPath, mstrRoot) ? Missing : Outside;
    const QString strCanonical = oInfo.canonicalFilePath();
    if (!contains(strCanonical) || !servable(strPath, strCanonical))
        return Outside;
    strResolved = strCanonical;
    return Ok;
}
