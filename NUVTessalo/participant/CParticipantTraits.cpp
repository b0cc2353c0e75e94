/*
 * Derives the participant's brand, folders and language from the running program and the desktop.
 */
#include "CParticipantTraits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

QString CParticipantTraits::brandFromProgramName(const QString &strProgram)
{
    static const QString strSuffix = QStringLiteral("Participant");
    QString strName = strProgram;
    // The length test keeps a program called just "Participant" from ending up with an empty
    // brand.
    if (strName.endsWith(strSuffix) && strName.size() > strSuffix.size())
        strName.chop(strSuffix.size());
    return strName;
}

QString CParticipantTraits::applicationName() const
{
    return brandFromProgramName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

QString CParticipantTraits::dataFolder(const QString &strAppName) const
{
    const QString strFolder = QDir::homePath() + QLatin1Char('/') + strAppName;
    // mkpath creates missing parents too and accepts a folder that already exists, so each call
    // may repeat it.
    QDir().mkpath(strFolder);
    return strFolder;
}

QString CParticipantTraits::applicationFolder() const
{
    return QCoreApplication::applicationDirPath();
}

QString CParticipantTraits::configFolder(const QString &strAppFolder) const
{
    return strAppFolder + QStringLiteral("/config");
}

QString CParticipantTraits::languageCode(const QString &) const
{
    const QStringList lstLanguages = QLocale::system().uiLanguages();
    if (lstLanguages.isEmpty())
        return QString();
    // Only the language part of the first preference is kept: "de-AT" gives "de". An empty list
    // gives an empty code.
    return lstLanguages.first().section(QLatin1Char('-'), 0, 0);
}
