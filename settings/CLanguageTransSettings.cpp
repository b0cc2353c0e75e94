#include "CLanguageTrans.h"

#include "CNUVFunc.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QTextStream>

// The settings program's start-up language: read before any window is built,
// so every form comes out translated. The code is the unit's (its data
// folder); the translations are the program's own and lie beside it, which
// on the unit is the same folder and in a build is build/bin.

CLanguageTrans::CLanguageTrans(CMainWindow *pOwner, const QString &strAppFolder)
    : QObject(nullptr)
    , mstrAppPath(strAppFolder)
    , mpOwner(pOwner)
    , mstrQmFolder(QCoreApplication::applicationDirPath())
    , mstrQmPrefix(QStringLiteral("/AppSettingLang/lang_"))
{
    mstrLanguage = SetLanguage();
    qDebug() << "mstrLanAppPath" << mstrAppPath << "mlanguageFileRead" << mstrLanguage;
    CNUVFunc::WriteLog(QStringLiteral("CLANG"), mstrLanguage);
    LoadlanguageTranslator();
}

QString CLanguageTrans::SetLanguage()
{
    QFile oFile(mstrAppPath + QStringLiteral("/config/language.txt"));
    if (!oFile.exists())
        return QStringLiteral("en");
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream oStream(&oFile);
    const QString strCode = oStream.readLine();
    return strCode.isEmpty() ? QStringLiteral("en") : strCode;
}
