#ifndef CSKYPEWINDOW_H
#define CSKYPEWINDOW_H

#include "IView.h"

#include <QAbstractSocket>
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTime>
#include <QWidget>

class CMainWindow;
class CNUVAlertWindow;
class Delegate;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class QTableWidget;
class QTimer;
class QXmlStreamReader;

// The side panel "Skype_Window": voice calls through the call bridge on the
// room unit, which drives the unit's call client. The panel speaks the
// bridge's text protocol over its own TCP link (commands "users|",
// "getstatus|", "call|a,b", "answercall|", "endcall|"; replies
// "usrlist" + separator + XML contact list, "cstatus" + separator + call
// status, "STATUS|NOTATT", "STATUS|NOTONLINE"), one reply per read. The call
// button's accessible name carries the call state: "StartCall" or "EndCall".
class CSkypeWindow : public QWidget, public IView
{
    Q_OBJECT
public:
    CSkypeWindow(QWidget *pParent, CMainWindow *pMainWindow);
    ~CSkypeWindow() override;

    static void RegisterPanel();
    // Longest bridge text the panel shows (names, callers).
    static const int knMaxText = 128;

    void ConnectToServer(const QString &strAddress, quint16 nPort);
    void SendSkypeCommand(const QString &strCommand);
    void WriteCallCmd();
    void ShowUsersInTbl();
    void disableMouseOver();
    void setMouseOver(int nRow, int, int) override;
    Q_INVOKABLE void CloseSocket();

    QWidget *mcCentralWidget;
    QWidget *mcWidgetVolumeBar;
    QFrame *mcVolumeFrame;
    QSlider *mcSliderVolume;
    QWidget *mcWidgetBtnsHolder;
    QPushButton *mcPushBtnForVolume;
    QPushButton *mcPushBtnCalling;
    QPushButton *mcPushBtnCallHold;
    QComboBox *mccomboboxlist;
    QLabel *mclabelTo;
    QLabel *mclabelTime;
    QLabel *mclabelCurrentCall;
    QLabel *mclabelMyName;
    QTableWidget *mcTblWidgetUsersName;
    QLabel *mlabelWait;

    QPointer<CNUVAlertWindow> mpIncomingAlert;
    QList<QString> mlstContacts;

public slots:
    void SlotWriteCmdOnServer();
    void SlotChkState(QAbstractSocket::SocketState eState);
    void SlotReadXMLFromServer();
    void SlotSetupACall();
    void SlotPopupMenu(const QModelIndex &oIndex);
    void SlotSetupOrEndCall();
    void SlotAnswerACall();
    void SlotRejectACall();
    void SlotCallProgress();
    void SlotShowVolumeBar();
    void onSlotVolumeSliderReleased();
    void onSlotGetVolume(int nVolume);

protected:
    bool eventFilter(QObject *pObject, QEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;

private:
    void setCallButton(bool bInCall);
    void closeAlert();
    void handleCallStatus(const QString &strStatus);
    void readContacts(const QByteArray &baDocument);
    static QString shown(const QString &strText);

    QTcpSocket mcSocket;
    Delegate *mpDelegate;
    CMainWindow *mpMainWindow;
    QByteArray mbaLastRead;
    QXmlStreamReader *mpReader = nullptr;
    QString mstrCaller;
    int mnHighlighted = -1;
    int mnCounter = -1;
    QString mstrLastCommand;
    QString mstrCallStatus;
    bool mbOwnCall = false;
    QTime mcCallTime;
    QTimer *mpCallTimer;
};

#endif
