#include "CLanguageTrans.h"

#include "CNUVFunc.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

// The settings program's start-up language: read before any window is built,
// so every form comes out translated.

CLanguageTrans::CLanguageTrans(CMainWindow *pOwner, const QString &strAppFolder)
    : QObject(nullptr)
    , mstrAppPath(strAppFolder)
    , mpOwner(pOwner)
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
