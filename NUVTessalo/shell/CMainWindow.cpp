/*
 * Builds the client's frameless main window and takes it from the login form to the top bar. The
 * constructor settles brand and folders, then the widgets, then the engine, whose gateway flag
 * separates the room unit's own client from a participant's. A login click checks the form,
 * resolves the room to an address and hands the account to the engine; its loggedIn signal returns
 * to OnSlotLoggedIn, which folds the form away. The height of the password panel is itself the
 * login-mode state, so opening or collapsing it changes which account is sent. Notices, alerts and
 * the loading picture share the same brand and engine.
 */
#include "CMainWindow.h"

#include "CAlertBox.h"
#include "CBuildTraits.h"
#include "CFileTransferWindow.h"
#include "CLanguageTrans.h"
#include "CNUVAlertWindow.h"
#include "CNUVData.h"
#include "CNUVFunc.h"
#include "CMousePadWidget.h"
#include "CMultimediaWindow.h"
#include "CNUVMaster.h"
#include "CPairControlWindow.h"
#include "CScreens.h"
#include "CSkypeWindow.h"
#include "CFloatWindow.h"
#include "CSystemPreferences.h"
#include "CTransAlertWindow.h"
#include "CollabPanels.h"
#include "CUnitConfig.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCompleter>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMovie>
#include <QPropertyAnimation>
#include <QTextStream>
#include <QUrl>

// Reads a value file line by line; every line, trimmed, replaces the one
// before (the last line wins, also when it is blank).
static QString readLastLine(const QString &strPath)
{
    QString strValue;
    QFile oFile(strPath);
    // A file that cannot be opened gives the same empty string as a blank last line, so a caller
    // needs one isEmpty test for both.
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return strValue;
    QTextStream oStream(&oFile);
    while (!oStream.atEnd())
        strValue = oStream.readLine().trimmed();
    return strValue;
}

// The steps depend on each other: the settings give the language and style loaders their folder
// and brand, setupUi creates the widgets that the style sheet and everything after it touch, and
// the engine must exist before mbGateway can be read. Logging in comes last, when the signals are
// connected.
CMainWindow::CMainWindow(QWidget *pParent)
    : CMoveEvent(pParent)
{
    loadDeafultAppSetting();
    const CBuildTraits *pTraits = CBuildTraits::current();
    // Without build traits there is no language setting to read, so the interface starts in
    // English.
    mpLanguage = new CLanguageTrans(this, mstrAppPath, pTraits ? pTraits->languageCode(mstrAppPath)
                                                               : QStringLiteral("en"));
    setupUi(this);
    loadStyleSheet();

    mfSavedX = 0;
    mWidgetAfterLogin->hide();

    if (mstrGlbAppName == QLatin1String("Tessalo")) {
        setWindowTitle(QStringLiteral("Tessalo"));
        // The version label takes over the place of the hidden "powered" label.
        mlabelVersion->setGeometry(mlabelPowerd->geometry());
        mlabelPowerd->hide();
    } else if (mstrGlbAppName == QLatin1String("Oro")) {
        setWindowTitle(QStringLiteral("OroApp"));
    } else {
        setWindowTitle(QString());
    }

    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    const bool bGatewayBuild = pTraits && pTraits->isGateway();
    if (bGatewayBuild)
        setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);

    collapseAdvancePanel();
    mbtnPushFull->hide();
    mbtnpause->hide();

    // Puts the window in the upper left part of the desktop: 1920 x 1080 gives position (480,
    // 135).
    const QRect cDesktop = Screens::desktop();
    move(cDesktop.width() / 4, cDesktop.height() / 8);

    CollabPanels::registerAll();
    CSystemPreferences::RegisterPanel();
    // From here on mpMaster is set. Methods that may run earlier or during teardown, such as
    // setHiddenItems, test it for null first.
    mpMaster.reset(new CNUVMaster(this));
    mlabelVersion->setText(VersionText());
    mstrVersion = VersionText();

    if (mpMaster->mbGateway) {
        CheckForCreateLog();
        mcpushbtnDisplay->setIcon(QIcon(QStringLiteral(":/l/WHITEBOARD.png")));
        mcpushbtnDisplay->setText(tr("Whiteboard"));
        mcBtnAdvance->hide();
        setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
        // Both values come from the config folder, so loadDeafultAppSetting must have run. The
        // name is for display, the address is what the login uses.
        QString strRoomName = readLastLine(mstrConfigPath + QStringLiteral("/roomnamevalueshow.txt"));
        mstrUnitAddress = readLastLine(mstrConfigPath + QStringLiteral("/ipadd.txt"));
        // A missing or blank name file makes the unit show its address as the room name.
        if (strRoomName.trimmed().isEmpty())
            strRoomName = mstrUnitAddress;
        mstrUnitRoomName = strRoomName;
        // Runs once, 15 seconds after construction, to bring the unit's window or its floating
        // button to the front. With this window as context the timer is dropped if the window goes
        // first.
        QTimer::singleShot(15000, this, &CMainWindow::SlotSetGatewayOnTop);
        mcCmbboxLocation->blockSignals(true);
        mcCmbboxLocation->clear();
        mcCmbboxLocation->addItem(strRoomName);
        mcCmbboxLocation->setCurrentIndex(0);
        mcCmbboxLocation->blockSignals(false);
        // The unit logs in under the admin name the engine supplies, so the field is filled here
        // and locked.
        mcLineEditNickName->setText(mpMaster->mpData->GetAppAdminName());
        mcLineEditNickName->setEnabled(false);
    } else {
        mbtnTeslSetting->hide();
        setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    }

    mclabelRoomCode->hide();
    mcLineEditRoomCode->hide();
    // Group 0 touches no group-specific field; the call lays out the nick row and room code
    // position for the engine's current login type.
    setHiddenItems(0, false);
    mclabelPassAvail->hide();

    if (mpMaster->mbGateway) {
        if (mstrGlbAppName == QLatin1String("Tessalo")) {
            mbuttonNUVLogo->setIcon(QIcon(QStringLiteral(":/l/Nuvalight.png")));
        } else if (mstrGlbAppName == QLatin1String("Oro")) {
            mbuttonNUVLogo->setIcon(QIcon(QStringLiteral(":/l/Nuvalight_Connct.png")));
            mcLabelImageTopBar->setPixmap(QPixmap(QStringLiteral(":/l/TOP-BAR_white.png")));
            mcWidgetMainWhite->setStyleSheet(QStringLiteral("QWidget{background-color:rgb(244,244,244);}"));
        }
    } else if (mstrGlbAppName == QLatin1String("Tessalo")) {
        mcpushbtnDisplay->setText(tr("Display Me"));
    } else if (mstrGlbAppName == QLatin1String("Oro")) {
        mcpushbtnDisplay->setText(tr("Step-In"));
    }

    connect(mcpushBtnLogin, &QPushButton::clicked, this, &CMainWindow::onSlotLoginBtnClicked);
    connect(mcBtnAdvance, &QCheckBox::clicked, this, &CMainWindow::onSlotAdvanceBtnClicked);
    connect(mcpushbtnLoginClose, &QPushButton::clicked, this, &CMainWindow::onSlotCloseBtnClicked);
    connect(mcpushbtnclose, &QPushButton::clicked, this, &CMainWindow::onSlotCloseBtnClicked);
    connect(mcpushbtnhelp, &QPushButton::clicked, this, &CMainWindow::onSlotHelpClicked);
    connect(mbtnTeslSetting, &QToolButton::clicked, this, &CMainWindow::OnSlotTessaloSettingClicked);
    // The engine reports the result of a login through this signal, which ends the path begun by
    // onSlotLoginBtnClicked.
    connect(mpMaster.data(), &CNUVMaster::loggedIn, this, &CMainWindow::OnSlotLoggedIn);
    connectDisplayButtons();
    // textEdited fires for typing but not for setText. The case-converting slots can therefore
    // write the field back without calling themselves, and text set by the program keeps its case.
    connect(mcLineEditRoomCode, &QLineEdit::textEdited, this, &CMainWindow::onSlotConvertTextToUpper);
    connect(mcLineEditNickName, &QLineEdit::textEdited, this, &CMainWindow::onSlotConvertTextToLower);
    connect(mcLineEditUserName, &QLineEdit::textEdited, this, &CMainWindow::onSlotConvertUserTextToLower);
    // Connected after the unit's room name has been filled in, so that step does not count as a
    // change of room. Later changes to the text do, unless the box's signals are blocked.
    connect(mcCmbboxLocation, &QComboBox::editTextChanged, this, &CMainWindow::SlotComboTextChange);
    connectPanelButtons();
    CMultimediaWindow::RegisterPanel();
    CFileTransferWindow::RegisterPanel();
    CMousePadWidget::RegisterPanel();
    CPairControlWindow::RegisterPanel();
    CSkypeWindow::RegisterPanel();
    // The window filters its own events: a key press that the focused field does not accept
    // travels up to it and reaches eventFilter there.
    installEventFilter(this);
    // Remembers that the filter is installed, so that OnSlotLoggedIn removes it once, at the first
    // successful login.
    mbFilteringEvents = true;

    mcLineEditRoomCode->setMaxLength(4);
    mcLineEditNickName->setMaxLength(25);
    mcLineEditUserName->setMaxLength(25);

    mcBtnAdvance->hide();
    mclabelNNAvail->hide();
    mclabelRCAvail->hide();
    mclabelLocAvail->hide();

    mpMaster->mpData->mnLocalScreens = Screens::count();
    mcCmbboxLocation->setFocus();

    // The movie must exist before SetLabelGifImage is called, which starts or stops it. It has no
    // parent, so the destructor deletes it.
    mpMovie = new QMovie(QStringLiteral(":/l/loading.gif"));
    mlblgif->setMovie(mpMovie);
    SetErrorMessage(QString(), 0);
    SetLabelGifImage(0);

    // A participant's automatic login begins with the waiting notice and a hidden login button;
    // the login itself starts when CallAutoLogin is called with nStart 1.
    if (mpMaster->AutoLoginWithWifi() && !mpMaster->mbGateway) {
        CallAutoLogin(0, 0);
        // This text change is not blocked, so SlotComboTextChange runs and asks the engine about
        // the room.
        mcCmbboxLocation->setEditText(QStringLiteral("Tessalo."));
    }

    // The room unit's own client logs in at once; its 200 ms step and the
    // engine's login run once the event loop runs.
    if (mpMaster->mbGateway)
        onSlotLoginBtnClicked(true);
}

// Falls back to "en" both when there is no translator, as during teardown, and when the translator
// reports no code.
QString CMainWindow::languageCode() const
{
    const QString strCode = mpLanguage ? mpLanguage->languageCode() : QString();
    return strCode.isEmpty() ? QStringLiteral("en") : strCode;
}

CMainWindow::~CMainWindow()
{
    // Hidden while it and its engine are whole: focus leaves its fields now,
    // and the panels that act on a field's focus-out (the preferences' time)
    // reach a live window, not one half torn down by QWidget's destructor.
    hide();
    // Cleared as well as deleted, because the engine is still alive for the next step and
    // languageCode tests this pointer.
    delete mpLanguage;
    mpLanguage = nullptr;
    // The engine holds a pointer to this window, so it is destroyed here, while the window's
    // members and widgets still exist, and not left to member destruction.
    mpMaster.reset();
    delete mpMovie;
}

// The order matters: the data folder is derived from the brand name and the config folder from the
// application folder. Without build traits the strings stay empty, and the code that chooses by
// brand falls through to its neutral case.
void CMainWindow::loadDeafultAppSetting()
{
    const CBuildTraits *pTraits = CBuildTraits::current();
    if (!pTraits)
        return;
    mstrGlbAppName = pTraits->applicationName();
    mstrDataPath = pTraits->dataFolder(mstrGlbAppName);
    mstrAppPath = pTraits->applicationFolder();
    mstrConfigPath = pTraits->configFolder(mstrAppPath);
}

// The mere presence of enabllog.txt turns logging on; its content is not read. The flag is static,
// so it applies to the whole process, and nothing here turns it off again.
void CMainWindow::CheckForCreateLog()
{
    if (!mpMaster || !mpMaster->mbGateway)
        return;
    if (QFile::exists(mstrConfigPath + QStringLiteral("/enabllog.txt")))
        CNUVMaster::sbDisplayLog = true;
}

void CMainWindow::loadStyleSheet()
{
    // The loader picks its style by brand, so the name has to be set before either sheet is
    // loaded.
    mcStyleLoad.setAppName(mstrGlbAppName);
    const QString strMain = mcStyleLoad.LoadMainWindowCss();
    mcCmbboxLocation->setStyleSheet(strMain);
    mcpushBtnLogin->setStyleSheet(strMain);
    mlabelVersion->setStyleSheet(strMain);
    mlabelPowerd->setStyleSheet(strMain);
    const QString strTool = mcStyleLoad.LoadToolButton();
    mcpushbtnDisplay->setStyleSheet(strTool);
    mcpushbtnFeature->setStyleSheet(strTool);
    mcpushbtnParticipantlist->setStyleSheet(strTool);
    mbtnTeslSetting->setStyleSheet(strTool);
}

// ------------------------------------------------------------ login end

void CMainWindow::OnSlotLoggedIn(bool bOk)
{
    // Undoes the "Logging..." text whether the login worked or not, so a failed attempt leaves the
    // form ready for another.
    mcpushBtnLogin->setText(tr("Login"));
    if (bOk) {
        mcLineEditRoomCode->clear();
        // Folds the form from height 400 to 0 in 400 ms at its present position; animationFinished
        // then swaps the two widgets.
        animateGeometry(QRect(x(), y(), 569, 400), QRect(x(), y(), 569, 0), 400, &CMainWindow::animationFinished);
        // Once logged in, Return must no longer click the login button, for instance while the
        // user types in a panel.
        if (mbFilteringEvents) {
            removeEventFilter(this);
            mbFilteringEvents = false;
        }
    }
    // The unit gets its floating button even after a failed login.
    if (mpMaster->mbGateway)
        OpenFloatWindow();
}

// The login form gives way to the top bar.
void CMainWindow::animationFinished()
{
    // The swap happens while the window has height 0, so neither widget is seen jumping into the
    // other's place.
    mwidgetLogin->hide();
    mWidgetAfterLogin->show();
    // The top bar grows in from nothing; the room unit's own client then
    // gets out of the way of the room display.
    animateGeometry(QRect(x(), y(), 569, 0), QRect(x(), y(), 569, 86), 200,
                    mpMaster->mbGateway ? &CMainWindow::SlotAnimationForGatewayAtLogin : nullptr);
}

void CMainWindow::SlotAnimationForGatewayAtLogin()
{
    if (mpMaster && mpMaster->mbGateway)
        onSlotNUVLogoClicked(true);
}

void CMainWindow::SlotSetGatewayOnTop()
{
    if (!mpMaster || !mpMaster->mbGateway)
        return;
    // The floating button stands in for the main window, so it is raised first if it exists.
    // Otherwise the main window comes forward, but only when it is docked as the edge strip (20
    // pixels wide) or media is playing.
    if (mpFloatWindow) {
        mpFloatWindow->raise();
        mpFloatWindow->activateWindow();
        mpFloatWindow->show();
    } else if (inEdgeStrip() || mpMaster->mpData->mbMediaPlaying) {
        raise();
        activateWindow();
        show();
    }
}

void CMainWindow::T7IsOld()
{
    QMessageBox oBox;
    AlertBox::prepare(oBox, QStringLiteral("ALERT"),
                      tr("Your ") + mstrGlbAppName
                          + tr(" unit is running older version of software.\nPlease download client from this unit or get the latest version upgraded to your ")
                          + mstrGlbAppName + QLatin1Char('.'),
                      AlertBox::Placed | AlertBox::Picture | AlertBox::OnTop, QStringLiteral("T7IsOld"));
    QFont oFont = QApplication::font();
    oFont.setPointSize(15);
    oBox.setFont(oFont);
    oBox.setStyleSheet(QStringLiteral("color:rgb(255, 0, 0);"));
    oBox.setStandardButtons(QMessageBox::Ok);
    oBox.setDefaultButton(QMessageBox::Ok);
    // Blocks the caller in a nested event loop until the box is closed; timers and signals still
    // run meanwhile.
    oBox.exec();
}

// ------------------------------------------------------------ login form

void CMainWindow::onSlotLoginBtnClicked(bool)
{
    CNUVFunc::WriteLog(QStringLiteral("CMWSLBS"), QString());
    const QString strRoom = mcCmbboxLocation->currentText().trimmed();
    // Each failed check marks its field and returns before anything is stored or the button text
    // changes, so the form stays as the user left it.
    if (strRoom.isEmpty()) {
        mclabelLocAvail->show();
        return;
    }
    const QString strNick = mcLineEditNickName->text().trimmed();
    if (strNick.isEmpty() && mpMaster->mnLoginType == 1) {
        // A change of the room text hides the nick row, and with no desktop
        // user name (USER) it stays empty: the mark asks for a nick name, so
        // the field it marks is shown to take one.
        mcLineEditNickName->show();
        mclabelNickname->show();
        mcLineEditNickName->setFocus();
        mclabelNNAvail->show();
        return;
    }
    // Reserved names are refused to participants; the unit skips this because it logs in under the
    // admin name itself. Comparing in upper case catches any spelling: "NuvAdmin" becomes
    // "NUVADMIN" and is refused.
    if (!mpMaster->mbGateway) {
        const QString strUpper = strNick.toUpper();
        if (mpMaster->mpData->IsThisAppAdmin(strNick) || mpMaster->mpData->IsThisAppMaster(strNick)
            || strUpper == QLatin1String("NUVADMIN") || strUpper == QLatin1String("TESSALO")
            || strUpper == QLatin1String("ORO")) {
            mcLineEditNickName->show();
            mclabelNickname->show();
            NUVShowMessage(tr("This name is not available."));
            return;
        }
    }
    mclabelLocAvail->hide();
    mclabelNNAvail->hide();
    // The unit's room box shows a display name, which need not be an address, so the address read
    // from its config file is used instead. A participant's typed room is taken as it is.
    mstrLocationAddress = mpMaster->mbGateway ? mstrUnitAddress : strRoom;
    mpMaster->mstrLocation = mstrLocationAddress;
    mstrUser = strNick;
    mstrRoomCode = mcLineEditRoomCode->text().trimmed();
    mcpushBtnLogin->setText(tr("Logging..."));
    // Returning to the event loop for 200 ms lets the button paint "Logging..." before the address
    // lookup starts.
    QTimer::singleShot(200, this, &CMainWindow::SlotGetLocationIp);
}

void CMainWindow::SlotGetLocationIp()
{
    // The typed room is replaced by the address the engine finds for it; CallLogin builds the
    // account from that, so the lookup must come first.
    mstrLocationAddress = mpMaster->GetLocationIP(mstrLocationAddress);
    CallLogin();
}

void CMainWindow::CallLogin()
{
    // Reads the user again at this point, replacing what the click stored: the user name field if
    // the password panel is open, otherwise the nick name.
    if (checkPasswordMode())
        mstrUser = mcLineEditUserName->text().trimmed();
    else
        mstrUser = mcLineEditNickName->text().trimmed();
    // The account is user and address joined by "@": user "guest1" at address "room1" gives
    // "guest1@room1".
    mstrJid = mstrUser + QLatin1Char('@') + mstrLocationAddress;
    mstrPassword = mcLineEditPassword->text().trimmed();
    mpMaster->CallNUVDataLogin(mstrLocationAddress, mstrUser, mstrRoomCode, mstrJid, mstrPassword, false);
}

void CMainWindow::onSlotAdvanceBtnClicked(bool)
{
    // Moves the login button down 30 pixels to make room while the panel below the fields grows
    // from height 0 to 80, ending at y 215, above the button's new top of 250. Both animations
    // delete themselves when they stop.
    QPropertyAnimation *pButton = new QPropertyAnimation(mcpushBtnLogin, "geometry");
    pButton->setDuration(100);
    pButton->setStartValue(QRect(260, 220, 81, 21));
    pButton->setEndValue(QRect(260, 250, 81, 21));
    pButton->setEasingCurve(QEasingCurve::Linear);
    QPropertyAnimation *pPanel = new QPropertyAnimation(mcWidgetAdvanceFeature, "geometry");
    pPanel->setDuration(200);
    pPanel->setStartValue(QRect(10, 135, 361, 0));
    pPanel->setEndValue(QRect(10, 135, 361, 80));
    pPanel->setEasingCurve(QEasingCurve::Linear);
    pButton->start(QAbstractAnimation::DeleteWhenStopped);
    pPanel->start(QAbstractAnimation::DeleteWhenStopped);
}

void CMainWindow::collapseAdvancePanel()
{
    // The height of 0 is what counts: it switches checkPasswordMode off.
    mcWidgetAdvanceFeature->setGeometry(10, 250, 361, 0);
}

bool CMainWindow::checkPasswordMode() const
{
    // There is no separate flag for the mode. During the opening animation this turns true as soon
    // as the panel is one pixel high.
    return mcWidgetAdvanceFeature->height() >= 1;
}

void CMainWindow::setHiddenItems(int nGroup, bool bHide)
{
    // nGroup picks what is changed besides the nick row: 1 the room code row and its mark, 2 a
    // return from user name and password to the nick name, 3 the password mark. The nick row
    // follows the login type in each case.
    const bool bVisible = !bHide;
    if (nGroup == 3) {
        mclabelPassAvail->setVisible(bVisible);
    } else if (nGroup == 1) {
        mclabelRoomCode->setVisible(bVisible);
        mcLineEditRoomCode->setVisible(bVisible);
    }
    // Before the engine exists the form is laid out for login type 1, the nick name login.
    const int nType = mpMaster ? mpMaster->mnLoginType : 1;
    // Type 2 logs in by user name, so the nick row goes and the room code row sits lower, at y 202
    // instead of 180.
    if (nType == 2) {
        mclabelRoomCode->setGeometry(30, 202, 101, 16);
        mcLineEditRoomCode->setGeometry(150, 202, 191, 21);
        mclabelRCAvail->setGeometry(350, 202, 22, 20);
        mcLineEditNickName->hide();
        mclabelNickname->hide();
        mcLineEditNickName->setEnabled(false);
    } else {
        if (nType == 1) {
            mclabelRoomCode->setGeometry(30, 180, 101, 16);
            mcLineEditRoomCode->setGeometry(150, 180, 191, 21);
            mclabelRCAvail->setGeometry(350, 180, 22, 20);
        }
        // bHide reaches the nick row whatever the group, so hiding the room code with group 1
        // hides the nick name too. SlotComboTextChange uses this when the room changes.
        mcLineEditNickName->setVisible(bVisible);
        mclabelNickname->setVisible(bVisible);
        // The room unit's own client logs in as the brand's admin account
        // and skips the reserved-name check; an edited nick would log the
        // unit in under another name, so its field stays disabled.
        mcLineEditNickName->setEnabled(!(mpMaster && mpMaster->mbGateway));
    }
    if (nGroup == 2) {
        mcLineEditPassword->clear();
        // Carries the typed user name over to the nick field before the panel closes, since the
        // nick field is what CallLogin reads afterwards.
        mcLineEditNickName->setText(mcLineEditUserName->text());
        collapseAdvancePanel();
        mcLineEditNickName->setFocus();
        repaint();
    } else if (nGroup == 1) {
        mclabelRCAvail->setVisible(bVisible);
        mclabelNNAvail->hide();
    }
    repaint();
    // Focus goes to the first thing still missing: the user name for type 2, the nick name for
    // type 1, and otherwise the room code if its row is on screen.
    if (nType == 2 && mcLineEditUserName->text().trimmed().isEmpty())
        mcLineEditUserName->setFocus();
    else if (nType == 1 && mcLineEditNickName->text().trimmed().isEmpty())
        mcLineEditNickName->setFocus();
    else if (mcLineEditRoomCode->isVisible())
        mcLineEditRoomCode->setFocus();
}

void CMainWindow::onSlotConvertTextToLower(const QString &strText)
{
    mcLineEditNickName->setText(strText.toLower());
}

void CMainWindow::onSlotConvertUserTextToLower(const QString &strText)
{
    mcLineEditUserName->setText(strText.toLower());
}

void CMainWindow::onSlotConvertTextToUpper(const QString &strText)
{
    mcLineEditRoomCode->setText(strText.toUpper());
}

void CMainWindow::SlotComboTextChange(const QString &strText)
{
    CNUVFunc::WriteLog(QStringLiteral("CMWCTC"), strText);
    if (!mpMaster)
        return;
    // What was learned about the previous room no longer holds: the link to its server is dropped
    // and the panel, room code and nick rows are put away before the engine is asked about the new
    // one.
    mpMaster->DisconnectFrmRegisterServer();
    collapseAdvancePanel();
    repaint();
    setHiddenItems(1, true);
    mpMaster->GetLocationExists(mcCmbboxLocation->currentText().trimmed());
    // setHiddenItems may have moved the focus to another field; it is taken back so the user can
    // go on typing the room.
    mcCmbboxLocation->setFocus();
}

void CMainWindow::OnSlotInsValInCmbbox(int nIndex, const QString &strName)
{
    // Inserting into an empty box also selects the new entry and changes the text. With signals
    // blocked, that does not pass for the user choosing another room.
    mcCmbboxLocation->blockSignals(true);
    mcCmbboxLocation->insertItem(nIndex, strName);
    mcCmbboxLocation->blockSignals(false);
}

void CMainWindow::setComBoCompleter(const QStringList &lstNames)
{
    QCompleter *pCompleter = new QCompleter(lstNames, mcCmbboxLocation);
    // Typing "hall" also offers "Hall A".
    pCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    mcCmbboxLocation->setCompleter(pCompleter);
}

void CMainWindow::SetGuiValue(int nIndex, QString strUser, const QString &strPassword, int nLoginType,
                              int nKeepSelection)
{
    // nIndex counts from 1: 1 selects row 0, and 0 gives -1, which clears the selection. A
    // non-zero nKeepSelection leaves the box alone.
    if (nKeepSelection == 0) {
        mcCmbboxLocation->blockSignals(true);
        mcCmbboxLocation->setCurrentIndex(nIndex - 1);
        mcCmbboxLocation->blockSignals(false);
    }
    // Without a stored user the desktop's USER variable is offered; if that is unset too, the
    // field stays empty.
    if (strUser.trimmed().isEmpty())
        strUser = qEnvironmentVariable("USER");
    // Opening the panel is also what makes CallLogin send the user name and password, through
    // checkPasswordMode.
    if (nLoginType == 2) {
        onSlotAdvanceBtnClicked(true);
        mcLineEditUserName->setText(strUser);
        mcLineEditPassword->setText(strPassword);
    } else {
        mcLineEditUserName->clear();
        mcLineEditPassword->clear();
        // setText does not fire textEdited, so the lower-casing that typed names get must be done
        // here.
        mcLineEditNickName->setText(strUser.toLower());
    }
    mstrPassword = strPassword;
    mcLineEditUserName->setFocus();
}

void CMainWindow::CallAutoLogin(int nState, int nStart)
{
    // nState 0 shows the waiting notice and hides the button; 1 shows the network failure and
    // gives the button back. Other values leave the form as it is.
    if (nState == 0) {
        SetLabelGifImage(1);
        SetErrorMessage(QStringLiteral("Please wait while login."), 1);
        mcpushBtnLogin->hide();
    } else if (nState == 1) {
        SetLabelGifImage(2);
        SetErrorMessage(QStringLiteral("Unable to connect to network."), 1);
        mcpushBtnLogin->show();
    }
    // Handled after nState, so a start clears whatever notice was just set and goes through the
    // same checks as a click on the button.
    if (nStart == 1) {
        SetLabelGifImage(0);
        SetErrorMessage(QString(), 0);
        mcpushBtnLogin->show();
        onSlotLoginBtnClicked(true);
    }
}

// ------------------------------------------------------------ notices

void CMainWindow::ShowErrorWindow(const QString &strText, int nSeconds)
{
    // The busy notice is recognised by its translated text, so the caller must pass the same
    // translation. It means the request to display failed, and the display button returns to its
    // off look.
    if (strText == tr("Display is busy please try after some time.")) {
        mcpushbtnDisplay->setIcon(QIcon(QStringLiteral(":/l/PRESENT-OFF")));
        if (mstrGlbAppName == QLatin1String("Tessalo"))
            mcpushbtnDisplay->setText(tr("Display Me"));
        else if (mstrGlbAppName == QLatin1String("Oro"))
            mcpushbtnDisplay->setText(tr("Step-In"));
    }
    CNUVAlertWindow *pAlert = new CNUVAlertWindow(this, QString(), strText, false, nSeconds, nullptr);
    pAlert->show();
    pAlert->setFocus(Qt::ActiveWindowFocusReason);
    pAlert->setFocusPolicy(Qt::NoFocus);
}

void CMainWindow::ShowAlertWithSingleButton(const QString &strText, const QString &strButton,
                                            const QString &strName)
{
    CNUVAlertWindow *pAlert = new CNUVAlertWindow(this, strButton, strText, true, 3, nullptr);
    // The accessible name carries the action to SlotOnAlertButtonClicked, which serves the button
    // of each such alert and has no other way to tell them apart.
    pAlert->mcpushbtnFirst->setAccessibleName(strName);
    connect(pAlert->mcpushbtnFirst, &QPushButton::clicked, this, &CMainWindow::SlotOnAlertButtonClicked);
    pAlert->show();
    pAlert->setFocus(Qt::ActiveWindowFocusReason);
    pAlert->setFocusPolicy(Qt::NoFocus);
}

void CMainWindow::SlotOnAlertButtonClicked()
{
    // sender() is set only while the slot runs from a signal; a direct call ends here.
    QPushButton *pButton = qobject_cast<QPushButton *>(sender());
    if (!pButton)
        return;
    if (pButton->accessibleName() == QLatin1String("FTransfer")) {
        // From the edge strip the window comes back and opens its panel
        // area for the transfer.
        if (inEdgeStrip()) {
            mnDropMode = 4;
            OpenMinimizeClient(1);
        }
        activateWindow();
        raise();
    }
    // Closes the alert by way of the button's parent, so the button has to be a direct child of
    // the alert window.
    if (QWidget *pAlert = pButton->parentWidget())
        pAlert->close();
}

void CMainWindow::SetErrorMessage(const QString &strText, int nState)
{
    mlblmsg->setText(strText);
    // States other than 0, 1 and 2 change the text but leave the label shown or hidden as it was.
    if (nState == 0)
        mlblmsg->hide();
    else if (nState == 1 || nState == 2)
        mlblmsg->show();
}

void CMainWindow::SetLabelGifImage(int nState)
{
    // 0 hides the picture, 1 shows it large and running, 2 large but stopped, for the failure
    // notice, and 3 small and running beside the login button. The movie pointer is tested because
    // it is created late in the constructor.
    switch (nState) {
    case 0:
        if (mpMovie)
            mpMovie->stop();
        mlblgif->hide();
        break;
    case 1:
    case 2:
        // The left edge follows the form's width: 400 pixels puts it at 160.
        mlblgif->setGeometry((mwidgetLogin->width() - 80) / 2, 160, 100, 100);
        if (mpMovie) {
            if (nState == 1)
                mpMovie->start();
            else
                mpMovie->stop();
        }
        mlblgif->show();
        break;
    case 3:
        // The button's top is read each time because the password panel moves the button from y
        // 220 to 250.
        mlblgif->setGeometry(350, mcpushBtnLogin->geometry().top(), 20, 20);
        if (mpMovie)
            mpMovie->start();
        mlblgif->show();
        break;
    default:
        break;
    }
}

void CMainWindow::NUVShowMessage(const QString &strText)
{
    QMessageBox oBox;
    AlertBox::prepare(oBox, tr("ALERT"), strText, AlertBox::Placed | AlertBox::OnTop | AlertBox::Picture,
                      QStringLiteral("NUVShowMessage"));
    oBox.exec();
}

void CMainWindow::ShowAlertMsg()
{
    // One notice at a time: while mpTransAlert is set, further calls do nothing.
    if (mpTransAlert)
        return;
    mpTransAlert = new CTransAlertWindow(this, nullptr);
    mpTransAlert->mlabelAcces->hide();
    mpTransAlert->mlabelSet2->hide();
    mpTransAlert->mlabelSet->setText(tr("You can only use primary screen for Mouse Collaboration"));
    if (Screens::count() > 1) {
        // Places the notice on the screen that is not the primary one, choosing between screens 0
        // and 1. With a primary of any other number the notice keeps its default place.
        const int nPrimary = Screens::primary();
        int nScreen = -1;
        if (nPrimary == 1)
            nScreen = 0;
        else if (nPrimary == 0)
            nScreen = 1;
        if (nScreen >= 0) {
            const QPoint cCentre = Screens::geometry(nScreen).center();
            // Offsets the top left corner from the screen's centre: a 1920 x 1080 screen starting
            // at x 1920 has its centre at (2879, 539), so the notice moves to (2585, 429).
            mpTransAlert->move(cCentre.x() - 294, cCentre.y() - 110);
        }
    }
    mpTransAlert->show();
}

void CMainWindow::onSlotHelpClicked(bool)
{
    CNUVFunc::WriteLog(QStringLiteral("CMWSHC"), QStringLiteral("SHC"));
    QString strUrl;
    // A participant is sent to the help page served by the unit itself; on the unit the address
    // comes from its configuration, by brand. Another brand leaves the string empty and nothing
    // opens.
    if (!mpMaster->mbGateway)
        strUrl = QStringLiteral("http://") + mpMaster->mpData->mstrUnitAddress + QStringLiteral("/faqs.php");
    else if (mstrGlbAppName == QLatin1String("Tessalo"))
        strUrl = CUnitConfig::stringValue(QStringLiteral("client/support_url"));
    else if (mstrGlbAppName == QLatin1String("Oro"))
        strUrl = CUnitConfig::stringValue(QStringLiteral("client/oro_product_url"));
    if (!strUrl.isEmpty())
        QDesktopServices::openUrl(QUrl(strUrl));
}

// Until the first login, Return or Enter anywhere in the form is a click on
// the login button.
bool CMainWindow::eventFilter(QObject *pObject, QEvent *pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent *>(pEvent)->key();
        if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
            // click() runs the login slot before it returns, so its checks have set their marks by
            // the time the focus is chosen below. The login itself waits for the 200 ms timer.
            mcpushBtnLogin->click();
            // Then to the first field still empty.
            if (mcCmbboxLocation->currentText().trimmed().isEmpty()) {
                mcCmbboxLocation->setFocus(Qt::OtherFocusReason);
            } else if (mcLineEditNickName->text().trimmed().isEmpty()) {
                mclabelLocAvail->hide();
                mcLineEditNickName->setFocus(Qt::OtherFocusReason);
            } else if (mcLineEditRoomCode->text().isEmpty()) {
                mcLineEditRoomCode->setFocus(Qt::OtherFocusReason);
            }
            // The key is used up here, so the window does not handle it a second time.
            return true;
        }
    }
    return CMoveEvent::eventFilter(pObject, pEvent);
}
