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

// The installation's setting ([accounts] admin_password); the value the
// accounts had before it was a setting is its fallback.
QString CGatewayTraits::adminXmppPassword() const
{
    return CUnitConfig::stringValue(QStringLiteral("accounts/admin_password"), QStringLiteral("v4rnish2qt7e"));
}

QString CGatewayTraits::languageCode(const QString &) const
{
    return CLanguageTrans::CodeFromFile(CUnitConfig::configPath());
}
