// The main window's side panels, its geometry animations, logout and close.
//
// Rest sizes of the window, recognised by the current geometry alone:
//   closed     569 x 86   (height exactly 86: the top bar only)
//   open       569 x 600  (height exactly 600: a panel shown below the bar)
//   edge strip  20 x 86   (width exactly 20, at the right edge of screen 0)
// Exactly one panel is shown at a time; a switch closes the panel area,
// swaps the panels and opens the area again. Every animation drives the
// window's "geometry" linearly and deletes itself when it stops; a new one
// does not stop one still running.

#include "CMainWindow.h"

#include "CAlertBox.h"
#include "CChat.h"
#include "CFeaturesWindow.h"
#include "CFloatWindow.h"
#include "CLogin.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CPairingWindow.h"
#include "CPartCall.h"
#include "CScreens.h"
#include "PanelSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QProcess>
#include <QPropertyAnimation>
#include <QToolButton>

static const int knWidth = 569;
static const int knClosedHeight = 86;
static const int knOpenHeight = 600;
static const int knStripWidth = 20;
static const int knAreaMs = 200;
static const int knStripMs = 700;
static const int knWhiteBoardStripMs = 500;
static const int knQuickReturnMs = 100;

static QMap<QString, CMainWindow::SidePanelFactory> &panelFactories()
{
    static QMap<QString, CMainWindow::SidePanelFactory> s_mapFactories;
    return s_mapFactories;
}

void CMainWindow::RegisterSidePanel(const QString &strName, const SidePanelFactory &fnFactory)
{
    panelFactories().insert(strName, fnFactory);
}

void CMainWindow::RegisterDefaultSidePanel(const QString &strName, const SidePanelFactory &fnFactory)
{
    if (!panelFactories().contains(strName))
        panelFactories().insert(strName, fnFactory);
}

void CMainWindow::connectPanelButtons()
{
    connect(mcpushbtnFeature, &QToolButton::clicked, this, &CMainWindow::onSlotFeatureClicked, Qt::UniqueConnection);
    connect(mcpushbtnParticipantlist, &QToolButton::clicked, this, &CMainWindow::OnSlotParticipantClicked,
            Qt::UniqueConnection);
    connect(mbuttonNUVLogo, &QPushButton::clicked, this, &CMainWindow::onSlotNUVLogoClicked, Qt::UniqueConnection);
    connect(mcpushbtnminimize, &QPushButton::clicked, this, &CMainWindow::onSlotMinimizeClicked, Qt::UniqueConnection);
}

int CMainWindow::screenZeroWidth() const
{
    return Screens::geometry(0).width();
}

void CMainWindow::animateGeometry(const QRect &cFrom, const QRect &cTo, int nMs, void (CMainWindow::*pfnDone)())
{
    // Owned by the window too: one still running when the window goes
    // (a logout or the end of the program) goes with it.
    QPropertyAnimation *pAnimation = new QPropertyAnimation(this, "geometry", this);
    pAnimation->setDuration(nMs);
    pAnimation->setStartValue(cFrom);
    pAnimation->setEndValue(cTo);
    pAnimation->setEasingCurve(QEasingCurve::Linear);
    if (pfnDone)
        connect(pAnimation, &QPropertyAnimation::finished, this, pfnDone);
    pAnimation->start(QAbstractAnimation::DeleteWhenStopped);
}

// ------------------------------------------------------------ panel switching

QWidget *CMainWindow::createPanel(const QString &strName)
{
    const auto it = panelFactories().constFind(strName);
    if (it == panelFactories().constEnd()) {
        CNUVFunc::WriteLog(QStringLiteral("CMWPNF"), strName);
        return nullptr;
    }
    QWidget *pPanel = it.value()(mcWidgetMainWhite, this);
    if (pPanel && pPanel->parentWidget() != mcWidgetMainWhite)
        pPanel->setParent(mcWidgetMainWhite);
    return pPanel;
}

CMainWindow::PanelPath CMainWindow::switchPanel(const QString &strName)
{
    if (mmapSidePanels.isEmpty()) {
        QWidget *pPanel = createPanel(strName);
        if (!pPanel)
            return PanelPath::SameOther;
        pPanel->show();
        mstrCurrentWindow = strName;
        mmapSidePanels.insert(strName, pPanel);
        TopToBottomAnimation();
        return PanelPath::First;
    }
    if (mstrCurrentWindow == strName) {
        if (height() == knOpenHeight) {
            BottomToTopAnimation(false);
            return PanelPath::Same600;
        }
        if (height() == knClosedHeight)
            return PanelPath::Same86;   // the caller reopens the area
        return PanelPath::SameOther;
    }
    if (!mmapSidePanels.contains(strName)) {
        QWidget *pPanel = createPanel(strName);
        if (!pPanel)
            return PanelPath::SameOther;
        pPanel->hide();
        mmapSidePanels.insert(strName, pPanel);
    }
    mstrPreviousWindow = mstrCurrentWindow;
    mstrCurrentWindow = strName;
    BottomToTopAnimation(true);
    return PanelPath::Other;
}

void CMainWindow::onSlotFeatureClicked(bool)
{
    if (switchPanel(QStringLiteral("Feature_Window")) == PanelPath::Same86)
        TopToBottomAnimation();
    PartCall::invoke(SidePanel(QStringLiteral("Feature_Window")), "SetFeatButtonState");
}

void CMainWindow::OnSlotParticipantClicked(bool)
{
    const QString strName = QStringLiteral("Participant_Window");
    if (switchPanel(strName) == PanelPath::Same86) {
        PartCall::invoke(SidePanel(strName), "OnSlotUpdateParticipantTable", Q_ARG(bool, true));
        TopToBottomAnimation();
    }
    PartCall::invoke(SidePanel(strName), "SetParticiapntLabels");
}

void CMainWindow::OnChatClicked(bool)
{
    if (switchPanel(QStringLiteral("Chat_Window")) == PanelPath::Same86)
        TopToBottomAnimation();
}

void CMainWindow::OnMultimediaClicked(bool)
{
    if (switchPanel(QStringLiteral("Multimedia_Window")) == PanelPath::Same86)
        TopToBottomAnimation();
    // The play controls follow the display program's answer.
    mnPlsPurpose = 1;
    mpMaster->GetMediaPlayStatus();
}

void CMainWindow::OnFileTranferClicked(bool)
{
    if (switchPanel(QStringLiteral("FileTransfer_Window")) == PanelPath::Same86)
        TopToBottomAnimation();
}

void CMainWindow::OnSystemPrefClicked(bool)
{
    if (switchPanel(QStringLiteral("Preference_Window")) == PanelPath::Same86)
        TopToBottomAnimation();
}

void CMainWindow::OnSkypeClicked(bool)
{
    if (switchPanel(QStringLiteral("Skype_Window")) == PanelPath::Same86)
        TopToBottomAnimation();
}

void CMainWindow::OnThirdPartyClicked(bool)
{
    if (switchPanel(QStringLiteral("ThirdPartyApp_Window")) == PanelPath::Same86)
        TopToBottomAnimation();
}

void CMainWindow::OnPairControlClicked()
{
    const QString strName = QStringLiteral("PairControlWindow");
    if (switchPanel(strName) == PanelPath::Same86)
        TopToBottomAnimation();
    // Units may have joined the group since the last look: every opening
    // asks the master for the list again.
    PartCall::invoke(SidePanel(strName), "SendRequestForlist");
}

// The pad is a panel only while its connection to the room unit's pointer
// server stands; a refused connection leaves everything as it was.
void CMainWindow::OnMousePadClicked(bool)
{
    const QString strName = QStringLiteral("MousePad");
    if (mmapSidePanels.isEmpty() || mmapSidePanels.contains(strName)) {
        if (switchPanel(strName) == PanelPath::Same86)
            TopToBottomAnimation();
        return;
    }
    mstrPreviousWindow = mstrCurrentWindow;
    mstrCurrentWindow = strName;
    QWidget *pPad = createPanel(strName);
    bool bConnected = false;
    if (pPad)
        PartCall::invokeReturning(pPad, "ConnectToServer", Q_RETURN_ARG(bool, bConnected),
                                  Q_ARG(QString, mpMaster->mpData->mstrUnitAddress));
    if (!bConnected) {
        mstrCurrentWindow = mstrPreviousWindow;
        delete pPad;
        return;
    }
    pPad->hide();
    mpMaster->mpData->mbMousePad = true;
    PartCall::invoke(pPad, "SendHandShakeCommand", Q_ARG(QString, mpMaster->mpData->mstrUserName));
    mmapSidePanels.insert(strName, pPad);
    BottomToTopAnimation(true);
}

// ------------------------------------------------------------ the panel area

void CMainWindow::TopToBottomAnimation()
{
    if (inEdgeStrip())
        return;
    animateGeometry(QRect(x(), y(), knWidth, knClosedHeight), QRect(x(), y(), knWidth, knOpenHeight), knAreaMs);
}

void CMainWindow::BottomToTopAnimation(bool bShowNext)
{
    if (!inEdgeStrip() && height() == knOpenHeight) {
        animateGeometry(QRect(x(), y(), knWidth, knOpenHeight), QRect(x(), y(), knWidth, knClosedHeight), knAreaMs,
                        bShowNext ? &CMainWindow::OnSlotUpAnimationFinished : nullptr);
        return;
    }
    WidgetHideShow();
}

void CMainWindow::OnSlotUpAnimationFinished()
{
    WidgetHideShow();
}

void CMainWindow::WidgetHideShow()
{
    if (mstrPreviousWindow == QLatin1String("MousePad"))
        CloseMousePadWidget(0);
    if (!mstrPreviousWindow.trimmed().isEmpty()) {
        if (QWidget *pPrevious = mmapSidePanels.value(mstrPreviousWindow))
            pPrevious->hide();
        mstrPreviousWindow.clear();
    }
    if (mstrCurrentWindow.trimmed().isEmpty())
        return;
    if (QWidget *pCurrent = mmapSidePanels.value(mstrCurrentWindow))
        pCurrent->show();
    TopToBottomAnimation();
}

void CMainWindow::HideAnimation(bool)
{
    if (inEdgeStrip() || height() != knOpenHeight)
        return;
    if (QWidget *pCurrent = mmapSidePanels.value(mstrCurrentWindow))
        pCurrent->hide();
    mstrCurrentWindow.clear();
    animateGeometry(QRect(x(), y(), knWidth, knOpenHeight), QRect(x(), y(), knWidth, knClosedHeight), knAreaMs);
}

void CMainWindow::CloseMousePadWidget(int nCloseArea)
{
    QWidget *pPad = mmapSidePanels.value(QStringLiteral("MousePad"));
    PartCall::invoke(pPad, "DisconnectFrmServer");
    mpMaster->mpData->mbMousePad = false;
    if (nCloseArea == 1)
        HideAnimation(true);
    mmapSidePanels.remove(QStringLiteral("MousePad"));
    delete pPad;
    mstrPreviousWindow.clear();
}

// ------------------------------------------------------------ edge strip

void CMainWindow::onSlotNUVLogoClicked(bool)
{
    const int nScreenWidth = screenZeroWidth();
    const int nY = y();
    if (inEdgeStrip()) {
        setWindowFlags(Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
        show();
        animateGeometry(QRect(nScreenWidth - knStripWidth, nY, knStripWidth, knClosedHeight),
                        QRect(int(mfSavedX), nY, knWidth, knClosedHeight), knStripMs);
    } else {
        setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
        show();
        mfSavedX = x();
        animateGeometry(QRect(x(), nY, knWidth, knClosedHeight),
                        QRect(nScreenWidth - knStripWidth, nY, knStripWidth, knClosedHeight), knStripMs);
    }
}

void CMainWindow::onSlotMinimizeClicked(bool)
{
    onSlotNUVLogoClicked(true);
}

void CMainWindow::AnimationWhiteBoard()
{
    if (inEdgeStrip())
        return;
    mfSavedX = x();
    animateGeometry(QRect(x(), y(), knWidth, knClosedHeight),
                    QRect(screenZeroWidth() - knStripWidth, y(), knStripWidth, knClosedHeight),
                    knWhiteBoardStripMs);
}

void CMainWindow::AnimationOnDisplay()
{
    if (testAttribute(Qt::WA_UnderMouse))
        return;
    AnimationWhiteBoard();
}

void CMainWindow::OpenMinimizeClient(int nThenAct)
{
    setWindowFlags(Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    show();
    animateGeometry(QRect(screenZeroWidth() - knStripWidth, y(), knStripWidth, knClosedHeight),
                    QRect(int(mfSavedX), y(), knWidth, knClosedHeight), knQuickReturnMs,
                    nThenAct == 1 ? &CMainWindow::OnSlotlDropAnimationFinished : nullptr);
}

// ------------------------------------------------------------ close

void CMainWindow::onSlotCloseBtnClicked(bool)
{
    QString strQuestion;
    if (mpMaster->mbGateway) {
        strQuestion = tr("This will end the current running session. Do you want to reset?");
    } else if (!mpMaster->mbLoggedIn) {
        close();
        return;
    } else {
        strQuestion = tr("This will log you out from the system, Are you sure you want to logout?");
    }
    QMessageBox oBox;
    AlertBox::prepare(oBox, tr("ALERT"), strQuestion,
                      AlertBox::Placed | AlertBox::OnTop | AlertBox::Information | AlertBox::Picture,
                      QStringLiteral("CloseQuestion"));
    AlertBox::setButtons(oBox, {{QMessageBox::Yes, tr("Yes")}, {QMessageBox::Cancel, tr("Cancel")}},
                         QMessageBox::Yes);
    oBox.show();
    if (oBox.exec() == QMessageBox::Yes)
        close();
}

void CMainWindow::closeEvent(QCloseEvent *pEvent)
{
    CNUVFunc::WriteLog(QStringLiteral("CMWCLE"), QStringLiteral("CLE"));
    emit NUVAppClosed();
    PartCall::invoke(this, "CloseWhiteBoard");
    mpMaster->CloseAllProcess();
    pEvent->accept();
}

// ------------------------------------------------------------ logout

void CMainWindow::LogOutAnimation()
{
    if (!mbFilteringEvents) {
        installEventFilter(this);
        mbFilteringEvents = true;
    }
    if (mpMaster->mbGateway) {
        mcpushbtnDisplay->setIcon(QIcon(QStringLiteral(":/l/WHITEBOARD.png")));
        mcpushbtnDisplay->setText(tr("Whiteboard"));
        // The next login opens its own quick-launch window.
        if (mpFloatWindow)
            mpFloatWindow->CloseWindow();
    } else {
        mcpushbtnDisplay->setIcon(QIcon(QStringLiteral(":/l/PRESENT-OFF")));
        if (mstrGlbAppName == QLatin1String("Tessalo"))
            mcpushbtnDisplay->setText(tr("Display Me"));
        else if (mstrGlbAppName == QLatin1String("Oro"))
            mcpushbtnDisplay->setText(tr("Step-In"));
    }
    // The room-code field takes the focus once the login form is back
    // (OnSlotLoginFormBack): a field of the hidden form takes none.

    // What the engine made with itself as parent goes with the session; the
    // engine forgets every reference to it.
    mpMaster->ReleaseSessionChildren();
    // The session's chat model and XMPP session go with it; the next login
    // starts anew.
    if (mpMaster->mpChat) {
        CNUVFunc::WriteLog(QStringLiteral("CMWLOA"), QStringLiteral("CD"));
        mpMaster->mpChat->deleteLater();
        mpMaster->mpChat = nullptr;
    }
    if (mpMaster->mpLogin) {
        CNUVFunc::WriteLog(QStringLiteral("CMWLOA"), QStringLiteral("LD"));
        mpMaster->mpLogin.take()->deleteLater();
    }
    CNUVFunc::WriteLog(QStringLiteral("CMWLOA"), QString::number(mmapSidePanels.size()));
    const QList<QWidget *> lstPanels = mmapSidePanels.values();
    for (QWidget *pPanel : lstPanels)
        delete pPanel;
    mmapSidePanels = QMap<QString, QWidget *>();
    mstrCurrentWindow.clear();
    mstrPreviousWindow.clear();
    SetObjectToNull();

    if (inEdgeStrip()) {
        animateGeometry(QRect(screenZeroWidth() - knStripWidth, y(), knStripWidth, knClosedHeight),
                        QRect(int(mfSavedX), y(), knWidth, knClosedHeight), knStripMs,
                        &CMainWindow::OnSlotlOutAnimationFinished);
    } else {
        OnSlotlOutAnimationFinished();
    }
}

void CMainWindow::OnSlotlOutAnimationFinished()
{
    animateGeometry(QRect(x(), y(), knWidth, knOpenHeight), QRect(x(), y(), knWidth, 0), knAreaMs,
                    &CMainWindow::OnSlotlUpAnimationFinished);
}

void CMainWindow::OnSlotlUpAnimationFinished()
{
    mWidgetAfterLogin->hide();
    mwidgetLogin->show();
    // The room-code mark of the last attempt goes with the session.
    mclabelRCAvail->hide();
    animateGeometry(QRect(x(), y(), knWidth, 0), QRect(x(), y(), knWidth, 400), knAreaMs,
                    &CMainWindow::OnSlotLoginFormBack);
}

// At 0 pixels high the window cannot be shown: Qt took it off the screen
// and it lost the keyboard, which nothing gave back, so the empty room-code
// field, without focus, showed neither frame nor cursor (a label with no
// field beside it). Back at full height the form takes the keyboard again
// and the field the focus that the logout gave it while the form was
// hidden. Where the platform still counts the window as the one with the
// keyboard, asking for it changes nothing there, and the widgets are told.
void CMainWindow::OnSlotLoginFormBack()
{
    activateWindow();
    if (!isActiveWindow() && QGuiApplication::focusWindow() == windowHandle())
        QApplication::setActiveWindow(this);
    mcLineEditRoomCode->setFocus(Qt::OtherFocusReason);
}

void CMainWindow::SetObjectToNull()
{
    // Windows still open are only forgotten; the next request makes new ones.
    mpFloatWindow = nullptr;
    mpTeslDirWindow = nullptr;
    // The pairing dialog belongs to the session: it closes without a word
    // to the master.
    if (mpPairingWindow)
        mpPairingWindow->ClosePairWindow();
}

void CMainWindow::StopCollabration()
{
    CFeaturesWindow *pFeatures = qobject_cast<CFeaturesWindow *>(SidePanel(QStringLiteral("Feature_Window")));
    if (!pFeatures)
        return;
    QToolButton *pButton = pFeatures->mFeatureButtonMap.value(QStringLiteral("STOPCOLLAB"));
    if (!pButton)
        return;
    PanelSupport::setButtonIcon(pButton, QStringLiteral(":/l/startcollaboration.png"));
    pButton->setAccessibleName(QStringLiteral("STARTCOLLAB"));
    pButton->setText(tr("Start Collaboration"));
    // The panel finds its buttons by these keys.
    pFeatures->mFeatureButtonMap.remove(QStringLiteral("STOPCOLLAB"));
    pFeatures->mFeatureButtonMap.insert(QStringLiteral("STARTCOLLAB"), pButton);
    PartCall::invoke(mpMaster.data(), "SrtStpMouseServer", Q_ARG(QString, QStringLiteral("STOP")));
    mpMaster->mpData->mbMousePad = false;
}
