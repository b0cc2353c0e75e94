/*
 * Checks a user name and password against the unit database and, on a match, has the owner build
 * the main window. The login button and the Return or Enter key both end in SlotOnLoginBtn, which
 * rejects a blank password first, then connects, then counts the matching accounts. The owner
 * keeps a pointer to this window; a good login, closing and destruction all go through forgetMe,
 * so that pointer does not outlive the window.
 */
#include "CSettingAuthentication.h"

#include "CAlertBox.h"
#include "CScreens.h"
#include "CSettingsOwner.h"
#include "CStyleLoad.h"
#include "CUnitConfig.h"
#include "CUnitDatabase.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProcess>

CSettingAuthentication::CSettingAuthentication(CMainWindow *pOwner, QWidget *pParent)
    : QWidget(pParent)
    , mpOwner(pOwner)
{
    setupUi(this);
    setWindowFlags(Qt::WindowStaysOnTopHint);
    setWindowTitle(tr("SETTING AUTHENTICATION"));
    setWindowIcon(QIcon(SettingsOwner::chkOroFile(mpOwner) ? QStringLiteral(":/new/prefix1/oroicon-32x32.png")
                                                           : QStringLiteral(":/new/prefix1/icon-32x32.png")));

    // The user name is preset, so the password is what gets typed.
    txtPassword->setFocus();
    lblNotValid->hide();

    // A third of the desktop plus 20 pixels each way: on 1920 x 1080 the window is placed at 660,
    // 380.
    const QRect cDesktop = Screens::desktop();
    move(cDesktop.width() / 3 + 20, cDesktop.height() / 3 + 20);
    setFixedSize(360, 170);

    // Without a style object the button keeps the look given by the form.
    if (CStyleLoad *pStyle = SettingsOwner::styleLoad(mpOwner))
        btnLogin->setStyleSheet(pStyle->StyleSheetForLogin());

    connect(btnLogin, &QPushButton::clicked, this, &CSettingAuthentication::SlotOnLoginBtn);
    connect(btnKeyBoard, &QPushButton::clicked, this, &CSettingAuthentication::SlotOnKeyBoardClicked);
    // Return or Enter in either field logs in: the line edits pass those keys
    // on to the window.
    installEventFilter(this);
}

CSettingAuthentication::~CSettingAuthentication()
{
    forgetMe();
}

// Only clears the owner's pointer and deletes nothing, so it may run repeatedly: a good login
// reaches it through closeEvent and again directly, and the destructor calls it once more.
void CSettingAuthentication::forgetMe()
{
    SettingsOwner::forgetLoginDialog(mpOwner);
}

bool CSettingAuthentication::ConnectToDatabase()
{
    // A connection of its own, made at the first login and reused by the
    // next ones.
    mdbUnit = CUnitDatabase::connection(QStringLiteral("settings-login"));
    return mdbUnit.isOpen();
}

int CSettingAuthentication::CheckUserExistOrNot(const QString &strUserName, const QString &strPassword)
{
    // A negative count is raised to 0, so it is refused just like a login that matches no account.
    return int(qMax<qint64>(0, CUnitDatabase::loginCount(mdbUnit, strUserName, strPassword)));
}

void CSettingAuthentication::ShwMsgBox(const QString &strText)
{
    QMessageBox oBox;
    AlertBox::prepare(oBox, QStringLiteral("ALERT"), strText, AlertBox::OnTop, QStringLiteral("ShwMsgBox"),
                      SettingsOwner::chkOroFile(mpOwner) ? QStringLiteral(":/new/prefix1/oroicon-32x32.png")
                                                         : QStringLiteral(":/new/prefix1/icon-32x32.png"));
    oBox.exec();
}

void CSettingAuthentication::SlotOnLoginBtn()
{
    if (txtPassword->text().trimmed().isEmpty()) {
        lblNotValid->show();
        txtPassword->clear();
        txtPassword->setFocus();
        return;
    }
    // The typed password stays in the field on this path, so the user can simply try again.
    if (!ConnectToDatabase()) {
        ShwMsgBox(tr("Unable to connect to database."));
        return;
    }
    // Compared as typed: only the emptiness test above trims.
    if (CheckUserExistOrNot(txtUserName->text(), txtPassword->text()) > 0) {
        if (lblNotValid->isVisible())
            lblNotValid->hide();
        // The main window has to be up before this one closes: by default Qt ends the application
        // when its last visible window is closed.
        SettingsOwner::loginSucceeded(mpOwner);
        close();
        forgetMe();
        return;
    }
    lblNotValid->show();
    txtPassword->clear();
    txtPassword->setFocus();
}

void CSettingAuthentication::SlotOnKeyBoardClicked()
{
    // The unit's on-screen keyboard script, not waited for.
    QProcess::startDetached(CUnitConfig::programPath(QStringLiteral("sh"), QStringLiteral("/usr/bin/sh")),
                            QStringList() << CUnitConfig::homePath() + QStringLiteral("/CheckKeyboard.sh"));
}

bool CSettingAuthentication::eventFilter(QObject *pObject, QEvent *pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent *>(pEvent)->key();
        // Key_Return is the main key and Key_Enter the keypad one. Returning true stops the event
        // here; other events go on to their normal handling.
        if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
            SlotOnLoginBtn();
            return true;
        }
    }
    return QWidget::eventFilter(pObject, pEvent);
}

void CSettingAuthentication::closeEvent(QCloseEvent *pEvent)
{
    forgetMe();
    pEvent->accept();
}
