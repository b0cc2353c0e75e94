#include "CGatewayTraits.h"

#include "CLanguageTrans.h"
#include "CUnitConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString CGatewayTraits::applicationName() const
{
    return QFileInfo::exists(CUnitConfig::homePath() + QStringLiteral("/oro.txt"))
        ? QStringLiteral("Oro") : QStringLiteral("Tessalo");
}

QString CGatewayTraits::dataFolder(const QString &) const
{
    const QString strFolder = CUnitConfig::homePath() + QLatin1Char('/');
    QDir().mkpath(strFolder);
    return strFolder;
}

QString CGatewayTraits::applicationFolder() const
{
    return QCoreApplication::applicationDirPath();
}

// On the unit the client is installed in the data folder, so its config
// folder is the unit's config folder; that folder is an installation setting.
QString CGatewayTraits::configFolder(const QString &) const
{
    return CUnitConfig::configPath();
}

QString CGatewayTraits::languageCode(const QString &) const
{
    return CLanguageTrans::CodeFromFile(CUnitConfig::configPath());
}
