#ifndef CMOUSEPADWIDGET_H
#define CMOUSEPADWIDGET_H

#include "ui_CMousePadWidget.h"

#include <QMap>
#include <QPoint>
#include <QPushButton>
#include <QWidget>

class CMainWindow;
class CMouseParser;
class CWidgetMouseMove;
class QTcpSocket;

// The mouse pad side panel ("MousePad"): turns this computer, typically a
// tablet, into a touch pad for the room unit's desktop over a link of its own
// to the unit's pointer server (TCP 9989). The touch area (CWidgetMouseMove)
// relays finger and mouse movement and the two bars below it act as the
// buttons; keys typed on the panel go out as key records with the pad's own
// key codes (SetKeyValueMap).
//
// Every record is one pointer record padded with "-" to 65 characters and
// written as UTF-8 (GetXmlToSend); the server's handshake reply gives the
// desktop size, from which the touch area scales its movement.
class CMousePadWidget : public QWidget, public Ui::CMousePadWidget
{
    Q_OBJECT
public:
    static const quint16 snPort = 9989;

    explicit CMousePadWidget(CMainWindow *pMainWindow, QWidget *pParent = nullptr);
    static void RegisterPanel();
    ~CMousePadWidget() override;

    Q_INVOKABLE bool ConnectToServer(QString strAddress);
    Q_INVOKABLE void SendHandShakeCommand(QString strName);
    Q_INVOKABLE void DisconnectFrmServer();
    void SendKeyPressMessage(int nCode);
    void SendKeyUpMessage(int nCode);
    void SetKeyValueMap();
    // The wire code of a Qt key: from the key map, else the Qt code itself.
    int WireKeyCode(int nQtKey) const;

    QString GetXmlToSend(QString strType, QString strName, int nKey, double x, double y);
    void WriteDataOnSocket(QString strRecord);
    // While the user drags on the pad, the main window must not move.
    void SetMoveLock(bool bLock);

    CMainWindow *mpMainWindow = nullptr;
    CMouseParser *mpParser = nullptr;
    QTcpSocket *mpSocket = nullptr;
    CWidgetMouseMove *mpMouseMove = nullptr;
    QMap<int, int> mmapKeyValue;

public slots:
    void slotreadyRead();
    void slotdisconnected();

protected:
    void keyPressEvent(QKeyEvent *pEvent) override;
    void keyReleaseEvent(QKeyEvent *pEvent) override;
    // Tab and Backtab are keys for the unit, never focus moves.
    bool focusNextPrevChild(bool bNext) override;
};

// The pad's touch area: 520 by 400 pixels, with the left and right bars along
// its bottom. Moves are scaled to the unit's desktop (remote width / 520,
// remote height / 345) and accumulated; a move that would leave the desktop
// on the left or top is undone, and one beyond the right or bottom edge is
// not sent. A mouse move is relayed only once the area is move-ready (a
// press, a touch, or 300 ms after an earlier move).
class CWidgetMouseMove : public QWidget
{
    Q_OBJECT
public:
    CWidgetMouseMove(CMousePadWidget *pPad, QWidget *pParent = nullptr);

    void CalculateRatio(float fRemoteWidth, float fRemoteHeight, QString strK);
    void SendMouseMessage(QPoint oDelta);
    void SetInitalValue();

    QPushButton *mpLeftClick = nullptr;
    QPushButton *mpRightClick = nullptr;
    CMousePadWidget *mpPad = nullptr;
    QPoint mcCurrentPoint;
    QPoint mcLastPoint;
    float mfRatioX = 0;
    float mfRatioY = 0;
    float mfRemoteWidth = 0;
    float mfRemoteHeight = 0;
    int mnLeftEdge = 0;
    int mnTopEdge = 0;
    double mdRemoteX = 0;
    double mdRemoteY = 0;
    bool vMouseRightClickFlag = false;
    bool mbTouching = false;
    bool mbMoveReady = false;
    bool mbTwoFinger = false;

public slots:
    void slotdisconnected();
    void SlotLeftClickBtnPressed();
    void SlotLeftClickBtnReleased();
    void SlotRightClickBtn();
    void SlotOnTimer();

protected:
    bool event(QEvent *pEvent) override;

private:
    void send(const char *pcType, int nKey = 0, double x = 0, double y = 0);
};

#endif
