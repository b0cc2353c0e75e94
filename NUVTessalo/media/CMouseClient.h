#ifndef CMOUSECLIENT_H
#define CMOUSECLIENT_H

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

class CMouseParser;
class CNUVMaster;
class QTcpSocket;

class CMouseClient;

// Where a build captures the local input for the collaboration mouse
// client. The room unit's own client has none (its hooks do nothing and
// nothing calls the send operations); the participant build installs one
// that feeds the client from the whole desktop's input (mac/).
class CMouseCapture
{
public:
    virtual ~CMouseCapture();
    virtual void InstallHooking(CMouseClient *pClient) = 0;
    virtual void UninstallHooking(CMouseClient *pClient) = 0;
    virtual void loadKeyTable(CMouseClient *pClient) = 0;
    virtual void ShowHideMouse(CMouseClient *pClient) = 0;
    virtual void SetCursorPosition(CMouseClient *pClient, int x, int y) = 0;
    virtual double getScrollSpeed(CMouseClient *pClient) = 0;
    // The capture's part of the start of control, after "MS" and the flag.
    virtual void StartCollaboration(CMouseClient *pClient) = 0;
    // Whether this computer lets the program capture its input at all.
    virtual bool accessibilityEnabled() = 0;
};

// The engine's link to the room unit's pointer server (TCP 9989) for mouse
// collaboration: a participant steers the unit's desktop with this
// computer's own mouse and keyboard. The client connects, sends the
// handshake ("R", key 1000, the user name) and "MH" (the user's overlay on
// the unit stays hidden), reads the unit's desktop size and edges from the
// reply and scales local movement by remote size / local primary screen.
//
// Control ("active") runs from "MS" until the remote pointer passes the
// unit's bottom edge ("MH" from the stop timer), StopCollaboration, the
// link's end, or - so that input is never left captured - knAckStallMs
// without any answer from the server to what was sent.
//
// Replies are collected until "</CMD>"; the server's bare "\r\n"
// acknowledgements change nothing.
class CMouseClient : public QObject
{
    Q_OBJECT
public:
    static const quint16 snPort = 9989;
    static const int knConnectWaitMs = 2000;
    static const int knAckStallMs = 5000;
    // A reply that grows past this without its end is dropped.
    static const int knMaxReplyBytes = 4096;

    // Made without a parent whatever is passed; the engine owns it.
    CMouseClient(CNUVMaster *pMaster, QObject *pParent = nullptr);
    ~CMouseClient() override;

    bool ConnectToServer(QString strAddress, QString strName);
    void CloseCollaborationSocket();
    void StartCollaboration();
    void StopCollaboration();
    // Gives this computer's input back and ends control, keeping the link
    // to the pointer server open (units that keep it between sessions).
    void EndCapture();

    void SendMouseMessage(QPoint cDelta);
    void SendLeftMouseDownMsg();
    void SendRightMouseDownMsg();
    void SendMouseUpMsg();
    void SendKeyPressMessage(int nKey);
    void SendKeyUpMessage(int nKey);
    void SendScrollMsg(int nAmount);

    QString GetXmlToSend(QString strType, QString strName, int nKey, double x, double y);
    void WriteDataOnSocket(QString strRecord);
    void CalculateRatio();
    QPoint CalculateDiffPoint(QPoint a, QPoint b);
    double getScrollSpeed();
    double getScrollSpeedFactor();

    // Capture hooks: the build's capture layer, or nothing.
    void InstallHooking();
    void UninstallHooking();
    void SetCursorPosition(int x, int y);
    void ShowHideMouse();
    void loadKeyTable();

    static CMouseClient *ReturnMouseClient();
    static void SetSelfObject(CMouseClient *pClient);
    // Installed once by the build before any client is made; owned here.
    static void SetCapture(CMouseCapture *pCapture);
    static CMouseCapture *Capture();
    // The build's check that collaboration may capture the input; true
    // where the build captures nothing.
    static bool AccessibilityEnabled();

    // Fields in the order the capture layer and the tests read them.
    CMouseParser *mpParser = nullptr;
    QPoint mcCurrentPoint;          // capture layer's current local point
    QPoint mcPreviousPoint;         // capture layer's previous local point
    double mdRemoteX = 0;
    double mdRemoteY = 0;
    int mnRemoteWidth = 0;
    int mnRemoteHeight = 0;
    int mnLeftEdge = 0;
    int mnTopEdge = 0;
    int mnCentreX = 0;
    int mnCentreY = 0;
    double mdRatioX = 0;
    double mdRatioY = 0;
    QByteArray mbaReceived;
    bool mbRightPressed = false;
    QTcpSocket *mpSocket = nullptr;
    QTimer mcShowTimer;
    QTimer mcStopTimer;
    bool mbActive = false;
    int mnPrimaryScreen = 0;
    int mnPrimaryWidth = 0;
    int mnScreens = 0;
    CNUVMaster *mpMaster = nullptr;
    int mnReturnX = 0;
    int mnReturnY = 0;
    QMap<int, int> mmapKeys;

    static CMouseClient *vCMCollabLocal;

signals:
    // Control began or ended (for the capture layer's and the tests' sake).
    void activeChanged(bool bActive);

public slots:
    void SlotReadyRead();
    void SlotDisconnected();
    void SlotOnInitTimer();
    void SlotOnStopTimer();

public:
    // Sets the active flag and tells activeChanged.
    void setActive(bool bActive);

private slots:
    void slotAckStalled();

private:
    void send(const char *pcType, int nKey = 0, double x = 0, double y = 0);
    void handleReply(const QByteArray &baReply);

    QTimer mcAckTimer;
};

#endif
