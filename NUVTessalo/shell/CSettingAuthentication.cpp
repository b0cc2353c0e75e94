/*
 * Asks for a user name and password, looks them up in the unit's database and, on a gateway,
 * starts the settings program when they match. A login attempt passes the pause test, the
 * empty-password test, a fresh database connection and the lookup, in that order, and the first
 * that fails ends it. A wrong password starts a pause kept in file-level state, which a new window
 * reads as it is built. The window deletes itself on close and clears the main window's reference
 * to it, so the next request can make another.
 */
#include "CSettingAuthentication.h"

#include "CAlertBox.h"
#include "CMainWindow.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CScreens.h"
#include "CUnitConfig.h"
#include "CUnitDatabase.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

const char *const CSettingAuthentication::kConnectionName = "SettingAuthentication";

// The pause after a wrong password holds for the whole program, so closing
// and reopening the window does not skip it.
static QElapsedTimer &pauseClock()
{
    // Started by the first call and never restarted, so its readings only grow and can be compared
    // with snPausedUntilMs.
    static QElapsedTimer sClock;
    if (!sClock.isValid())
        sClock.start();
    return sClock;
}
// End of the pause on pauseClock's scale; 0 means no login has failed yet.
static qint64 snPausedUntilMs = 0;

CSettingAuthentication::CSettingAuthentication(CMainWindow *pMainWindow, QWidget *pParent)
    : QWidget(pParent)
    , mpMainWindow(pMainWindow)
{
    setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::WindowStaysOnTopHint);
    setWindowTitle(tr("SETTING AUTHENTICATION"));
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));

    txtPassword->setFocus();
    lblNotValid->hide();

    const QRect cDesktop = Screens::desktop();
    move(cDesktop.width() / 3 + 20, cDesktop.height() / 3 + 20);
    setFixedSize(360, 170);

    if (mpMainWindow)
        btnLogin->setStyleSheet(mpMainWindow->StyleLoader().LoadPushBtnCss());

    connect(btnLogin, &QPushButton::clicked, this, &CSettingAuthentication::SlotOnLoginBtn);
    connect(btnKeyBoard, &QPushButton::clicked, this, &CSettingAuthentication::SlotOnKeyBoardClicked);
    // The window filters its own events, so eventFilter sees a key before the normal key handling
    // does.
    installEventFilter(this);

    if (pauseRemainingMs() > 0)
        holdLoginButton();
}

CSettingAuthentication::~CSettingAuthentication()
{
    releaseConnection();
}

QString CSettingAuthentication::KeyboardScriptPath()
{
    return CUnitConfig::homePath() + QStringLiteral("/CheckKeyboard.sh");
}

bool CSettingAuthentication::StartKeyboardScript()
{
    // True means only that the shell was started; how the script ends is not known here.
    const bool bStarted = QProcess::startDetached(QStringLiteral("/usr/bin/sh"), QStringList() << KeyboardScriptPath());
    if (!bStarted)
        CNUVFunc::WriteLog(QStringLiteral("CSAKB"), QStringLiteral("NOKB"));
    return bStarted;
}

QString CSettingAuthentication::SettingsProgramPath()
{
    return CUnitConfig::programPath(QStringLiteral("TessaloSettings"),
                                    CUnitConfig::homePath() + QStringLiteral("/TessaloSettings"));
}

void CSettingAuthentication::releaseConnection()
{
    if (mdbConnection.isValid())
        mdbConnection.close();
    // The member must let go of the connection before removeDatabase, or Qt warns that it is still
    // in use.
    mdbConnection = QSqlDatabase();
    if (QSqlDatabase::contains(QLatin1String(kConnectionName)))
        QSqlDatabase::removeDatabase(QLatin1String(kConnectionName));
}

bool CSettingAuthentication::ConnectToDatabase()
{
    // Every login makes its connection anew, under its own name, so the
    // client's other connections are never replaced.
    releaseConnection();
    mdbConnection = CUnitDatabase::connection(QLatin1String(kConnectionName));
    mstrDbPassword = mdbConnection.password();
    const bool bOpen = mdbConnection.isOpen();
    if (!bOpen)
        CNUVFunc::WriteLog(QStringLiteral("CSACTD"), QStringLiteral("DBN"));
    return bOpen;
}

int CSettingAuthentication::CheckUserExistOrNot(const QString &strUserName, const QString &strPassword)
{
    // A negative count becomes 0, so it is refused like a login that matches no row.
    return int(qMax<qint64>(0, CUnitDatabase::loginCount(mdbConnection, strUserName, strPassword)));
}

void CSettingAuthentication::ShwMsgBox(const QString &strText)
{
    QMessageBox oBox(this);
    AlertBox::prepare(oBox, QStringLiteral("ALERT"), strText, AlertBox::NoOption, QStringLiteral("ShwMsgBox"));
    oBox.exec();
}

void CSettingAuthentication::markNotValid()
{
    lblNotValid->show();
    txtPassword->clear();
    txtPassword->setFocus();
}

int CSettingAuthentication::pauseRemainingMs() const
{
    // With the end at 12000 and the clock at 9500 this gives 2500; once the end has passed it
    // stays 0.
    return int(qMax<qint64>(0, snPausedUntilMs - pauseClock().elapsed()));
}

void CSettingAuthentication::holdLoginButton()
{
    btnLogin->setEnabled(false);
    // A timer may fire a little early, so the remaining time is tested again and the wait renewed
    // if needed. With this as context, a window destroyed meanwhile gets no call.
    QTimer::singleShot(pauseRemainingMs() + 1, this, [this]() {
        if (pauseRemainingMs() > 0)
            holdLoginButton();
        else
            btnLogin->setEnabled(true);
    });
}

void CSettingAuthentication::SlotOnLoginBtn()
{
    // Refused while the pause after a wrong password runs (also for Return).
    if (pauseRemainingMs() > 0)
        return;
    // An empty password costs neither a connection nor a pause.
    if (txtPassword->text().trimmed().isEmpty()) {
        markNotValid();
        return;
    }
    if (!ConnectToDatabase()) {
        ShwMsgBox(tr("Unable to connect to database."));
        return;
    }
    // Checked as typed: only the emptiness test trims.
    if (CheckUserExistOrNot(txtUserName->text(), txtPassword->text()) == 0) {
        CNUVFunc::WriteLog(QStringLiteral("CSASLB"), QStringLiteral("NV"));
        markNotValid();
        // Set before holdLoginButton, which takes its waiting time from this value.
        snPausedUntilMs = pauseClock().elapsed() + knFailedLoginPauseMs;
        holdLoginButton();
        return;
    }
    releaseConnection();
    if (lblNotValid->isVisible())
        lblNotValid->hide();
    if (mpMainWindow) {
        // This call toggles: it slides the main window to the screen edge, or back out if it is
        // already there.
        mpMainWindow->onSlotNUVLogoClicked(true);
        if (mpMainWindow->Master() && mpMainWindow->Master()->mbGateway) {
            if (!QProcess::startDetached(SettingsProgramPath(), QStringList()))
                CNUVFunc::WriteLog(QStringLiteral("CSASLB"), QStringLiteral("TSN"));
        }
    }
    // Deletion on close is deferred to the event loop, so the members can still be read below.
    close();
    if (mpMainWindow)
        mpMainWindow->mpSettingAuthentication = nullptr;
}

void CSettingAuthentication::SlotOnKeyBoardClicked()
{
    if (mpMainWindow && mpMainWindow->Master() && mpMainWindow->Master()->mbGateway)
        StartKeyboardScript();
}

// Return or Enter that reaches the window (the password field passes it on)
// is a click on Login.
bool CSettingAuthentication::eventFilter(QObject *pObject, QEvent *pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent *>(pEvent)->key();
        if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
            // Called directly, not through the button, so a disabled button does not stop it; the
            // pause test in the slot does.
            SlotOnLoginBtn();
            return true;
        }
    }
    return QWidget::eventFilter(pObject, pEvent);
}

void CSettingAuthentication::closeEvent(QCloseEvent *pEvent)
{
    // Without this the main window would keep a dangling pointer and never open the login again.
    if (mpMainWindow)
        mpMainWindow->mpSettingAuthentication = nullptr;
    pEvent->accept();
}
