#ifndef CFEATURESWINDOW_H
#define CFEATURESWINDOW_H

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

class CMainWindow;
class CNUVMaster;
class QGridLayout;
class QToolButton;
class QDragEnterEvent;
class QDropEvent;

// The feature panel ("Feature_Window"): one tool button per feature code of
// the room's list (engine's CNUVMaster::slstFeatures), read into a grid left
// to right, top to bottom. Every code takes a cell, so a code without a
// button leaves a gap. Buttons are keyed by their accessible name; two of
// them rename themselves while they run ("STARTCOLLAB"/"STOPCOLLAB",
// "SCREENSHARE"/"STOPSHARE").
class CFeaturesWindow : public QWidget
{
    Q_OBJECT
public:
    CFeaturesWindow(QWidget *pParent, CMainWindow *pMainWindow);
    ~CFeaturesWindow() override;

    void SetFeatureMap();
    Q_INVOKABLE void SetFeatures();
    Q_INVOKABLE void SetFeatButtonState();
    Q_INVOKABLE int ButtonCount() const { return mFeatureButtonMap.size(); }
    void SendCollabFile(const QString &strDescription, const QStringList &lstFiles);

    // Grid columns for this client and room.
    int columnCount() const;
    QToolButton *button(const QString &strName) const { return mFeatureButtonMap.value(strName); }

    QWidget *gridLayoutWidget = nullptr;
    QGridLayout *mcGridLayoutFeatures = nullptr;
    QMap<QString, int> mFeatureCodeMap;
    QMap<QString, QToolButton *> mFeatureButtonMap;
    CMainWindow *pmMainWindow = nullptr;
    QToolButton *mCurrentButton = nullptr;
    bool mButtonBusy = false;

public slots:
    void SlotMultimedia(bool bChecked);
    void SlotChat(bool bChecked);
    void SlotSettings(bool bChecked);
    void SlotSkype(bool bChecked);
    void SlotFileTransfer(bool bChecked);
    void SlotDeviceControl(bool bChecked);
    void SlotRemoteDesktop(bool bChecked);
    void SlotScreenShare(bool bChecked);
    void SlotWhiteBoard(bool bChecked);
    void SlotCloudConnect(bool bChecked);
    void gotoMeeting(bool bChecked);
    void SlotLoadBrowser(bool bChecked);
    void SlotGotoWebex(bool bChecked);
    void SlotGotoLync(bool bChecked);
    void SlotCollabClicked(bool bChecked);
    void SlotGrantControllClicked(bool bChecked);
    void SlotTouchControllClicked(bool bChecked);
    void dropEvent(QDropEvent *pEvent) override;
    void dragEnterEvent(QDragEnterEvent *pEvent) override;
    void SlotOpenCaptureCard(bool bChecked);
    void SlotOpenCaptureCard1(bool bChecked);
    void SlotPIPModeState(bool bChecked);
    void SlotShowIcons(bool bChecked);
    void SlotPowerOff(bool bChecked);
    void SlotReboot(bool bChecked);
    void SlotSetButtonValue();
    void SetShareScreenButtonState();

private:
    CNUVMaster *master() const;
    QToolButton *buildButton(int nValue);
    void setIcon(const QString &strName, const QString &strPath);
    void setVisibleButton(const QString &strName, bool bVisible);
    void setBusy();
    void notice(const QString &strText, int nSeconds);
    void clickCollabWhenIdle();
    void startMeeting(const QString &strKey, const QString &strDefault);
    QString brand() const;
};

#endif
