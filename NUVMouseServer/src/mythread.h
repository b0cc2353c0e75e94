#ifndef MYTHREAD_H
#define MYTHREAD_H

#include "CUnitKey.h"
#include "CPointerFramer.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QThread>
#include <QTimer>

class CConnectionLimit;
class CMouseParser;
class Label;
class QTcpSocket;

// One connection of the pointer server. A QThread that is never started: it
// is a plain object of the GUI thread, so its slots and the overlay's slots
// (reached through its signals, direct calls here) run one record at a time
// in the event loop, and every X call comes from that one thread.
//
// Wire grammar, client to server (UTF-8, no delimiter):
//   record = "<CMD><T>" type "</T><K>" key "</K><X>" x "</X><Y>" y "</Y>"
//            "<N>" name "</N></CMD>", padded with "-" to 65 bytes
// server to client:
//   "\r\n" after every record handled or fragment refused;
//   before it, for a handshake ("R"), the reply
//   <CMD I="R"><T>"R"</T><K></K><X>width</X><Y>height</Y></CMD> and "\n".
// Records are cut from the stream by CPointerFramer, so split and joined
// writes give the same records. A piece that never becomes a whole record
// (cut off by the next record, too long, or stalled for snStalledRecordMs)
// is refused: logged, acknowledged, and not acted on. The parser's fields
// carry over from record to record; a record acts only when it carries its
// own type, so a broken one never repeats the previous record's action.
//
// The connection object, its socket and its parser are released when the
// peer goes; the overlay is hidden at once and released with them.
class MyThread : public QThread
{
    Q_OBJECT
public:
    // How long the start of a record may wait for its end.
    static const int snStalledRecordMs = 3000;

    MyThread(Label *pLabel, int nDeskTopWidth, int nDeskTopHeight, qintptr socketDescriptor,
             QObject *parent = nullptr);
    // Takes over a socket that is connected already (and deletes it).
    MyThread(Label *pLabel, int nDeskTopWidth, int nDeskTopHeight, QTcpSocket *pTaken, QObject *parent = nullptr);

    // The connection's first whole record is reported to it.
    void setLimit(CConnectionLimit *pLimit) { mpLimit = pLimit; }

    // Acknowledgements a peer may leave unread before its records wait.
    static const int snMaxQueuedBytes = 64 * 1024;
    ~MyThread() override;

    static void loadKeyTable();

    void ParsingXml(QString strText);

    QByteArray data;                 // the last record, trimmed
    QTcpSocket *pSocket = nullptr;
    qintptr socketDescriptor = 0;
    int vnDeskTopHeight = 0;
    int vnDeskTopWidth = 0;
    CMouseParser *pObj = nullptr;
    Label *pmLabelObj = nullptr;

signals:
    void error(QAbstractSocket::SocketError socketError);
    void signalLabelPointer(QString strName);
    void signalMouseMove(Label *pLabel, double x, double y);
    void signalMouseMoveHide(Label *pLabel);
    void signalPressOrReleaseMouseButton(bool bLeft, bool bPress, int, int);
    void signalSendKeyStroke(int nKeycode);
    void signalSendKeyStrokeUp(int nKeycode);
    void signalSetMouseCursor();
    void signalGetMouseCursor();
    void signalSetOriginalMouseCursor();
    void signalSendMouseWheel(double dAmount);
    void signalMouseShowHide(int nHide);

public slots:
    void slotreadyRead();
    void slotdisconnected();

private slots:
    void slotStalledRecord();

private:
    // Reads and serves what the connection holds; false where the socket
    // is to read for itself (records held back, or the end of the stream).
    bool readRecords();
    void handleRecord(const QByteArray &baRecord);
    void refuseFragment(const QByteArray &baFragment, const char *pcWhy);
    void acknowledge();
    void setUp();
    void resumeIfDrained();

    CPointerFramer mcFramer;
    QByteArray mbaRead;
    CUnitKey::Gate mcGate; // the connection's first bytes
    QTimer mcStallTimer;
    bool mbGone = false;
    bool mbPaused = false;
    CConnectionLimit *mpLimit = nullptr; // until the first record
};

#endif
