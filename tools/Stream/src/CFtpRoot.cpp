#include "CFtpRoot.h"

#include <QDir>
#include <QFileInfo>

CFtpRoot::CFtpRoot(const QString &strFolder)
{
    const QFileInfo oInfo(strFolder);
    if (oInfo.isDir())
        mstrRoot = oInfo.canonicalFilePath();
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
    // peer what exists elsewhere).
    const QFileInfo oInfo(strPath);
    if (!oInfo.exists())
        return contains(strPath) ? Missing : Outside;
    const QString strCanonical = oInfo.canonicalFilePath();
    if (!contains(strCanonical))
        return Outside;
    strResolved = strCanonical;
    return Ok;
}
