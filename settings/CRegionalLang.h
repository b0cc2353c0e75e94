#ifndef CREGIONALLANG_H
#define CREGIONALLANG_H

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "ui_CRegionalLang.h"

class CMainWindow;

// The Select Language page of the System Controls area: English, Russian or
// German. Apply tells the control server to set the system locale
// (ChangeLang with the line LANG="xx_XX.UTF-8") and stores the two-letter
// code in <application folder>/config/language.txt, which the unit's
// programs read when they start; the settings program itself changes
// language at its next start.
class CRegionalLang : public QWidget, public Ui::CRegionalLang
{
    Q_OBJECT
public:
    CRegionalLang(CMainWindow *pOwner, QWidget *pParent = nullptr);
    ~CRegionalLang() override;

    void init();
    void SetLanguage();

    // The code file; the application folder is the owner's (the unit's data
    // folder when there is no owner).
    QString CodeFilePath() const;

public slots:
    void slotApply();

private:
    CMainWindow *mpOwner;
    QStringList mlstLanguages;
    QMap<QString, QString> mmapLocales;
    QString mstrLocaleLine;
};

#endif
