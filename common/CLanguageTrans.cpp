/*
 * Loads the translation for a language code and installs it in the application; the code comes
 * from the caller, who can read it with CodeFromFile().
 */
#include "CLanguageTrans.h"

#include "CNUVFunc.h"

#include <QCoreApplication>
#include <QFile>

CLanguageTrans::CLanguageTrans(QObject *pWindow, const QString &strAppFolder, const QString &strCode)
    : QObject(nullptr)
    , mstrLanguage(strCode)
    , mpWindow(pWindow)
    , mstrAppPath(strAppFolder)
    , mstrQmFolder(strAppFolder)
{
    CNUVFunc::WriteLog(QStringLiteral("CLANG"), mstrLanguage);
    LoadlanguageTranslator();
}

CLanguageTrans::~CLanguageTrans() = default;

QString CLanguageTrans::CodeFromFile(const QString &strConfigFolder)
{
    QString strCode;
    QFile oFile(strConfigFolder + QStringLiteral("/language.txt"));
    if (oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        strCode = QString::fromLatin1(oFile.readAll()).trimmed();
    // A file holding only blanks trims to nothing and also gives "en".
    return strCode.isEmpty() ? QStringLiteral("en") : strCode;
}

void CLanguageTrans::LoadlanguageTranslator()
{
    // For the code "de" and the default prefix this is the folder followed by
    // /Language/lang_de.qm.
    const QString strFile = mstrQmFolder + mstrQmPrefix + mstrLanguage + QStringLiteral(".qm");
    if (!mcTranslator.load(strFile))
        CNUVFunc::WriteLog(QStringLiteral("CLANG"), QStringLiteral("NOTLOAD"));
    QCoreApplication::installTranslator(&mcTranslator);
}
