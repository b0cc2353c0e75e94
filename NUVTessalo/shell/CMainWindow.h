#ifndef CMAINWINDOW_H
#define CMAINWINDOW_H

#include <QMap>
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
class CTransAlertWindow;
class QMovie;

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
    QString CurrentWindow() const { return mstrCurrentWindow; }
    QWidget *SidePanel(const QString &strName) const { return mmapSidePanels.value(strName); }
    int SidePanelCount() const { return mmapSidePanels.size(); }
    void OnPairControlClicked();
    void HideAnimation(bool bUnused);
    void BottomToTopAnimation(bool bShowNext);
    void AnimationWhiteBoard();
    void AnimationOnDisplay();
    void OpenMinimizeClient(int nThenAct);
    int mnPlsPurpose = 0;

    CTransAlertWindow *mpTransAlert = nullptr;
    CFloatWindow *mpFloatWindow = nullptr;

signals:
    void NUVAppClosed();
    void SetCaptureCardState(bool);
    void SetMirroringState(bool);
    void FileToRemove();
    void ShowRcode();

public slots:
    void OnSlotLoggedIn(bool bOk);
    void SlotSetGatewayOnTop();
    void onSlotLoginBtnClicked(bool bChecked);
    void SlotGetLocationIp();
    void onSlotAdvanceBtnClicked(bool bChecked);
    void onSlotConvertTextToLower(const QString &strText);
    void onSlotConvertUserTextToLower(const QString &strText);
    void onSlotConvertTextToUpper(const QString &strText);
    void SlotComboTextChange(const QString &strText);
    void SlotOnAlertButtonClicked();
    void onSlotHelpClicked(bool bChecked);
    void onSlotCloseBtnClicked(bool bChecked);
    void animationFinished();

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

protected:
    bool eventFilter(QObject *pObject, QEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;

private:
    void collapseAdvancePanel();
    void connectPanelButtons();
    enum class PanelPath { First, Same86, Same600, SameOther, Other };
    PanelPath switchPanel(const QString &strName);
    QWidget *createPanel(const QString &strName);
    void animateGeometry(const QRect &cFrom, const QRect &cTo, int nMs, void (CMainWindow::*pfnDone)() = nullptr);
    bool inEdgeStrip() const { return width() == 20; }
    int screenZeroWidth() const;

    QScopedPointer<CNUVMaster> mpMaster;   // deleted last (declared first)
    CLanguageTrans *mpLanguage = nullptr;
    CStyleLoad mcStyleLoad;
    QMap<QString, QWidget *> mmapSidePanels;
    QTimer mtmrBandwidth;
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
    QString mstrCurrentWindow;
    QString mstrPreviousWindow;
    QStringList mlstDroppedFiles;
    float mfSavedX = 0;
    QMovie *mpMovie = nullptr;
    bool mbFilteringEvents = false;
};

#endif
