#ifndef CLANGUAGETRANS_H
#define CLANGUAGETRANS_H

#include <QObject>
#include <QString>
#include <QTranslator>

class CMainWindow;

// The user-interface language of a program: the translation file
// <application folder>/Language/lang_<code>.qm, installed in the application
// before any window text is set. A file that does not load is logged and the
// source texts are shown. Shared by the client and the settings program.
//
// The settings program reads the code itself (SetLanguage: the first line of
// <application folder>/config/language.txt, "en" when the file is missing or
// its first line is empty, empty when it cannot be read) and keeps its
// translations in AppSettingLang/lang_<code>.qm beside its executable (on the
// unit the program lives in the application folder, so that is
// <application folder>/AppSettingLang); that constructor is defined in the
// settings program's tree.
class CLanguageTrans : public QObject
{
public:
    // pWindow is kept only; strCode is the language code chosen by the caller.
    CLanguageTrans(QObject *pWindow, const QString &strAppFolder, const QString &strCode);
    // Settings program: pOwner (its main window) is kept only.
    CLanguageTrans(CMainWindow *pOwner, const QString &strAppFolder);
    ~CLanguageTrans() override;

    QString SetLanguage();
    void LoadlanguageTranslator();
    QString languageCode() const { return mstrLanguage; }
    bool isLoaded() const { return !mcTranslator.isEmpty(); }

    // Reads <config folder>/language.txt: its trimmed content, "en" when the
    // file is missing, unreadable or empty.
    static QString CodeFromFile(const QString &strConfigFolder);

private:
    QTranslator mcTranslator;
    QString mstrLanguage;
    QObject *mpWindow = nullptr;
    QString mstrAppPath;
    CMainWindow *mpOwner = nullptr;
    // Translation file = this folder + prefix + code + ".qm"; the
    // application folder unless the program keeps them elsewhere.
    QString mstrQmFolder;
    QString mstrQmPrefix = QStringLiteral("/Language/lang_");
};

#endif
