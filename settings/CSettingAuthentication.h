#ifndef CSETTINGAUTHENTICATION_SETTINGS_H
#define CSETTINGAUTHENTICATION_SETTINGS_H

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QWidget>

#include "ui_CSettingAuthentication.h"

class CMainWindow;

// The login window in front of the settings program: only an account of
// AppUserList in the unit database may change the unit's settings. The
// password is compared as its MD5 digest by the database, with both values
// bound. A good login builds and shows the main window (CMainWindow::init)
// and closes this window; a bad one shows the error mark and clears the
// password.
class CSettingAuthentication : public QWidget, public Ui::CSettingAuthentication
{
    Q_OBJECT
public:
    CSettingAuthentication(CMainWindow *pOwner, QWidget *pParent = nullptr);
    ~CSettingAuthentication() override;

    // Opens the unit database with the values of unit.ini ([database]).
    bool ConnectToDatabase();
    // Number of accounts with this name and password; 0 means refused.
    int CheckUserExistOrNot(const QString &strUserName, const QString &strPassword);
    // Modal "ALERT" box.
    void ShwMsgBox(const QString &strText);

public slots:
    void SlotOnLoginBtn();
    void SlotOnKeyBoardClicked();

protected:
    bool eventFilter(QObject *pObject, QEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;

private:
    void forgetMe();

    QSqlDatabase mdbUnit;
    CMainWindow *mpOwner;
};

#endif
