#ifndef CSETTINGAUTHENTICATION_H
#define CSETTINGAUTHENTICATION_H

#include <QSqlDatabase>
#include <QString>
#include <QWidget>

#include "ui_CSettingAuthentication.h"

class CMainWindow;

// The small login window that guards the room unit's settings program: the
// password of the administrator account "su" is checked against AppUserList
// of the unit database (MD5 as the server computes it), on a connection of
// its own so the client's other connections are never replaced. A right
// password moves the main window aside, starts TessaloSettings and closes
// the window; a wrong one pauses further attempts for a moment.
class CSettingAuthentication : public QWidget, public Ui::CSettingAuthentication
{
    Q_OBJECT
public:
    CSettingAuthentication(CMainWindow *pMainWindow, QWidget *pParent = nullptr);
    ~CSettingAuthentication() override;

    bool ConnectToDatabase();
    int CheckUserExistOrNot(const QString &strUserName, const QString &strPassword);
    void ShwMsgBox(const QString &strText);

    // The unit's on-screen keyboard script, run with "/usr/bin/sh" and not
    // waited for.
    static QString KeyboardScriptPath();
    static bool StartKeyboardScript();
    // [programs]/TessaloSettings, default <unit home>/TessaloSettings.
    static QString SettingsProgramPath();

    static const char *const kConnectionName;
    // How long the login stays refused after a wrong password.
    static const int knFailedLoginPauseMs = 1500;

public slots:
    void SlotOnLoginBtn();
    void SlotOnKeyBoardClicked();

protected:
    bool eventFilter(QObject *pObject, QEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;

private:
    void markNotValid();
    int pauseRemainingMs() const;
    void holdLoginButton();
    void releaseConnection();

    QSqlDatabase mdbConnection;
    CMainWindow *mpMainWindow;
    QString mstrDbPassword;
};

#endif
