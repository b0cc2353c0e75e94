#ifndef CLANGUAGETRANS_H
#define CLANGUAGETRANS_H

#include <QObject>
#include <QString>
#include <QTranslator>

// The user-interface language of a program: the translation file
// <application folder>/Language/lang_<code>.qm, installed in the application
// before any window text is set. A file that does not load is logged and the
// source texts are shown. Shared by the client and the settings program.
class CLanguageTrans : public QObject
{
public:
    // pWindow is kept only; strCode is the language code chosen by the caller.
    CLanguageTrans(QObject *pWindow, const QString &strAppFolder, const QString &strCode);
    ~CLanguageTrans() override;

    void LoadlanguageTranslator();
    QString languageCode() const { return mstrLanguage; }
    bool isLoaded() const { return !mcTranslator.isEmpty(); }

    // Reads <config folder>/language.txt: its trimmed content, "en" when the
    // file is missing, unreadable or empty.
    static QString CodeFromFile(const QString &strConfigFolder);

private:
    QTranslator mcTranslator;
    QString mstrLanguage;
    QObject *mpWindow;
    QString mstrAppPath;
};

#endif
