#ifndef CAUTHENTICATION_SETTINGS_H
#define CAUTHENTICATION_SETTINGS_H

#include <QString>
#include <QWidget>

#include "ui_CAuthentication.h"

class CMainWindow;
class CStyleLoad;

// The Authentication page: presentation mode on or off and, while it is on,
// how staff accounts are checked. Its whole state is three files of the
// config folder, which the room display program reads when it admits users:
//   chkPresentationMode.txt  exists = mode on; "1" unit database, "2" directory
//   strOU_GroupFile.txt      "1" group based, "2" OU based
//   strADSettings.txt        domain, moderator group/OU, participant group/OU
// Changes take effect at the unit's next reboot.
class CAuthentication : public QWidget, public Ui::CAuthentication
{
    Q_OBJECT
public:
    CAuthentication(CMainWindow *pOwner, QWidget *pParent = nullptr);
    ~CAuthentication() override;

    void init();
    void SetFileNameToString();
    void CheckAndSetOptns();
    void CheckBoxsSettings();
    void EmptyAll();
    void DeleteFile(const QString &strName);

public slots:
    void SlotOnPresentationModeClick();
    void SlotOnChkBoxStateChange(int nState);
    void SlotDatabaseBasd();
    void SlotActiveDir();
    void SlotGroupBased();
    void SlotOUBased();
    void SlotBtnApply();

private:
    QString path(const QString &strName) const;
    bool writeLine(const QString &strName, const QString &strText);
    void showMessage(const QString &strText);

    CMainWindow *mpOwner;
    CStyleLoad *mpStyleLoad;
    QString mstrPresentationFile;
    QString mstrConfirmMsg;
    QString mstrConfigPath;
    QString mstrOUGroupFile;
    QString mstrADSettingsFile;
};

#endif
