#ifndef CMAINWINDOW_H
#define CMAINWINDOW_H

#include <QMap>
#include <QPointer>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

#include "CMoveEvent.h"
#include "CStyleLoad.h"
#include "ui_CMainWindow.h"

class CFloatWindow;
class CLanguageTrans;
class CNUVMaster;
class CPairFTWindow;
class CPairingWindow;
class CSettingAuthentication;
class CTeslDirWindow;
class WhiteBoardController;
class QDragEnterEvent;
class QDropEvent;
class CTransAlertWindow;
class QMovie;
class QToolButton;

// The client's one window. Built once by main: it settles the brand and the
// folders, loads the translation, builds the form and the engine, and then
// either logs in at once as the room unit's own client or waits at the login
// form for a participant.
class CMainWindow : public CMoveEvent, public Ui_CMainWindow
{
    Q_OBJECT
public:
    explicit CMainWindow(QWidget *pParent = nullptr);
    ~CMainWindow() override;

    // Folders and brand, settled by loadDeafultAppSetting.
    QString ApplicationFolder() const { return mstrAppPath; }
    QString DataFolder() const { return mstrDataPath; }
    QString ConfigFolder() const { return mstrConfigPath; }
    QString ApplicationName() const { return mstrGlbAppName; }
    CNUVMaster *Master() const { return mpMaster.data(); }
    // The code of the user-interface language ("en" when none is set).
    QString languageCode() const;
    const CStyleLoad &StyleLoader() const { return mcStyleLoad; }
    static QString VersionText() { return QStringLiteral("V-1.6.0215.332"); }

    void loadDeafultAppSetting();
    void CheckForCreateLog();
    void loadStyleSheet();
    void T7IsOld();

    // Login form.
    void CallLogin();
    bool checkPasswordMode() const;
    void setHiddenItems(int nGroup, bool bHide);
    void OnSlotInsValInCmbbox(int nIndex, const QString &strName);
    void setComBoCompleter(const QStringList &lstNames);
    void SetGuiValue(int nIndex, QString strUser, const QString &strPassword, int nLoginType, int nKeepSelection);
    void CallAutoLogin(int nState, int nStart);

    // Notices.
    void ShowErrorWindow(const QString &strText, int nSeconds);
    void ShowAlertWithSingleButton(const QString &strText, const QString &strButton, const QString &strName);
    void SetErrorMessage(const QString &strText, int nState);
    void SetLabelGifImage(int nState);
    void NUVShowMessage(const QString &strText);
    void ShowAlertMsg();

    // Back to the login form after a logout.
    void LogOutAnimation();
    void SetObjectToNull();
    void StopCollabration();

    // Side panels below the top bar. Each panel class registers how it is
    // built under its panel name ("Feature_Window", "Chat_Window", ...).
    using SidePanelFactory = std::function<QWidget *(QWidget *pArea, CMainWindow *pWindow)>;
    static void RegisterSidePanel(const QString &strName, const SidePanelFactory &fnFactory);
    // The same, unless a factory is registered under that name already.
    static void RegisterDefaultSidePanel(const QString &strName, const SidePanelFactory &fnFactory);
    Q_INVOKABLE QString CurrentWindow() const { return mstrCurrentWindow; }
    Q_INVOKABLE QWidget *SidePanel(const QString &strName) const { return mmapSidePanels.value(strName); }
    int SidePanelCount() const { return mmapSidePanels.size(); }
    void OnPairControlClicked();
    void HideAnimation(bool bUnused);
    void BottomToTopAnimation(bool bShowNext);
    void AnimationWhiteBoard();
    Q_INVOKABLE void AnimationOnDisplay();
    void OpenMinimizeClient(int nThenAct);

    CTransAlertWindow *mpTransAlert = nullptr;
    CFloatWindow *mpFloatWindow = nullptr;

    // Network-speed notice while this client presents (CMainWindowBandwidth.cpp).
    // The engine resets these when it starts presenting and closes the notice
    // when it stops.
    QToolButton *mtbNetworkIssue = nullptr;
    QString mstrNetworkState;
    int mnOpacityPhase = 0;      // 0 fading in, 1 shown (held or fading out)
    int mnCriticalCounter = 0;   // half-second ticks held in state "Critical"
    QTimer mtmrBandwidth;        // the notice's 500 ms fade timer
    static const int knCriticalTicks = 60;
    static QString ForcedStopText();
    // Closes the notice (if any) and starts its fading and counting afresh.
    void CloseNetworkNotice();

    // File drop (CMainWindowDrop.cpp).
    void SendFileforPlay();
    QString CheckForDesForFileTransfer();

    // Windows the main window opens for the engine and the panels, one of
    // each kind at a time (CMainWindowHooks.cpp). A window clears its
    // reference when it closes.
    Q_INVOKABLE void OpenWhiteBoard(bool bDesktop);
    Q_INVOKABLE void CloseWhiteBoard();
    Q_INVOKABLE bool IsWhiteBoardOpen() const;
    Q_INVOKABLE void OpenPairingWindow(const QString &strPeer, const QString &strDomain, bool bShowCode);
    void PassCodeForAuth(const QString &strPeer, const QString &strDomain, const QString &strCode, bool bShown);
    Q_INVOKABLE void OnPairUrlRecived(const QString &strUrl);
    Q_INVOKABLE void ClosePairFTWindow();
    Q_INVOKABLE void SetPairingDetails(int nPaired);
    void OpenTeslDir(const QString &strJid, int nMode);
    void FileForUser(const QString &strJid, const QString &strFile, int nMode);
    Q_INVOKABLE void RemovePatFromChat(const QString &strUser);
    Q_INVOKABLE void OpenCloseFlotWindow(int nOpen);
    void OpenFloatWindow();
    void ShowHideSetiingButton(bool bHide);

    WhiteBoardController *mpWhiteBoard = nullptr;
    CPairingWindow *mpPairingWindow = nullptr;
    CPairFTWindow *mpPairFTWindow = nullptr;
    CTeslDirWindow *mpTeslDirWindow = nullptr;
    QPointer<CSettingAuthentication> mpSettingAuthentication;

    // The whiteboard's hooks (whiteboard/CMainWindowWhiteBoard.cpp), so the
    // shell needs none of the whiteboard's headers.
    bool pendingCreateWhiteBoard(bool bDesktop);
    void pendingRaiseWhiteBoard();
    void pendingCloseWhiteBoardToolBar();
    // Display buttons, play state and request prompts (CMainWindowDisplay.cpp).
    void SetButtonEnbDis(bool bEnable);
    void RequestforShareScreen(const QString &strFrom);
    void RequestForAllowDisplay();
    void RequestForAllowControl();
    void RequestforAllowScreen(const QString &strUser, const QString &strName, bool bSelected, int nMode);
    QString UnitAddress() const { return mstrUnitAddress; }
    void SetUnitAddress(const QString &strAddress) { mstrUnitAddress = strAddress; }
    // The room unit's own client: the room's name as its participants see
    // it (roomnamevalueshow.txt, else the unit's address); empty otherwise.
    QString UnitRoomName() const { return mstrUnitRoomName; }
    // Why the pending "getPlS" was asked: 0 display button, 1 media panel,
    // 2 picture-in-picture.
    int mnPlsPurpose = 0;

public slots:
    void OnSlotDisplayMeClicked(bool bChecked);
    void OnSlotDisplayClicked(bool bChecked);
    void onSlotPlsRecived(int nState);
    void onSlotPauseClicked();
    void onSlotFullClicked();
    void SendFullCommand();
    void OnSlotLoggedInShowHideFullScreen(bool bHide);
    void onSlotMediaStatusChange(int nStatus);
    void SlotDisplayButtonState();
    void SlotCheckForAudio();
    void SlotAcceptRequest();
    void SlotRejectRequest();
    void SlotAcceptDisplayRequest();
    void SlotRejectDisplayRequest();
    void SlotAcceptControlRequest();
    void SlotRejectControlRequest();
    void SlotAllowOnFull();
    void SlotAllowOnFullTwo();
    void SlotAllowShare();

public:

signals:
    void NUVAppClosed();
    void SetCaptureCardState(bool);
    void SetMirroringState(bool);
    void FileToRemove();
    void ShowRcode();

public slots:
    void OnSlotLoggedIn(bool bOk);
    void SlotSetGatewayOnTop();
    void SlotAnimationForGatewayAtLogin();
    void onSlotLoginBtnClicked(bool bChecked);
    void SlotGetLocationIp();
    void onSlotAdvanceBtnClicked(bool bChecked);
    void onSlotConvertTextToLower(const QString &strText);
    void onSlotConvertUserTextToLower(const QString &strText);
    void onSlotConvertTextToUpper(const QString &strText);
    void SlotComboTextChange(const QString &strText);
    void SlotOnAlertButtonClicked();
    void ShwBandwidthMsg(const QString &strState, float fSpeed);
    void SlotSetBandwidthOpacity();
    void onSlotHelpClicked(bool bChecked);
    void onSlotCloseBtnClicked(bool bChecked);
    void animationFinished();
    void OnSlotTessaloSettingClicked();
    void OnSlotlDropAnimationFinished();

    void onSlotFeatureClicked(bool bChecked);
    void OnSlotParticipantClicked(bool bChecked);
    void OnChatClicked(bool bChecked);
    void OnMultimediaClicked(bool bChecked);
    void OnFileTranferClicked(bool bChecked);
    void OnSystemPrefClicked(bool bChecked);
    void OnSkypeClicked(bool bChecked);
    void OnMousePadClicked(bool bChecked);
    void OnThirdPartyClicked(bool bChecked);
    void TopToBottomAnimation();
    void WidgetHideShow();
    void OnSlotUpAnimationFinished();
    void CloseMousePadWidget(int nCloseArea);
    void onSlotNUVLogoClicked(bool bChecked);
    void onSlotMinimizeClicked(bool bChecked);
    void OnSlotlOutAnimationFinished();
    void OnSlotlUpAnimationFinished();
    void OnSlotLoginFormBack();

protected:
    bool eventFilter(QObject *pObject, QEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;
    void dragEnterEvent(QDragEnterEvent *pEvent) override;
    void dropEvent(QDropEvent *pEvent) override;

private:
    void collapseAdvancePanel();
    void connectPanelButtons();
    enum class PanelPath { First, Same86, Same600, SameOther, Other };
    PanelPath switchPanel(const QString &strName);
    QWidget *createPanel(const QString &strName);
    void animateGeometry(const QRect &cFrom, const QRect &cTo, int nMs, void (CMainWindow::*pfnDone)() = nullptr);
    bool inEdgeStrip() const { return width() == 20; }
    int screenZeroWidth() const;
    void connectDisplayButtons();
    void setDisplayButtonOff();
    void answerAllowWindow(const char *pszWord);

    QScopedPointer<CNUVMaster> mpMaster;   // deleted last (declared first)
    CLanguageTrans *mpLanguage = nullptr;
    CStyleLoad mcStyleLoad;
    QMap<QString, QWidget *> mmapSidePanels;
    QString mstrAppPath;
    QString mstrDataPath;
    QString mstrConfigPath;
    QString mstrGlbAppName;
    QString mstrVersion;
    QString mstrLocationAddress;
    QString mstrUser;
    QString mstrRoomCode;
    QString mstrJid;
    QString mstrPassword;
    QString mstrUnitAddress;
    QString mstrUnitRoomName;
    QString mstrCurrentWindow;
    QString mstrPreviousWindow;
    QStringList mlstDroppedFiles;
    // What the dropped items are for: 1 play in the media panel, 2 send as
    // files, 3 send as links, 4 only open the panel area.
    int mnDropMode = 1;
    float mfSavedX = 0;
    QMovie *mpMovie = nullptr;
    bool mbFilteringEvents = false;
};

#endif
