#ifndef CVIEWERLINK_H
#define CVIEWERLINK_H

#include "CUnitKey.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// The viewer link as the viewer serves it on 127.0.0.1:9991. It is the
// unit's own client's: a connection opens with the unit key record
// (CUnitKey), else it is closed before an item is read.
//
// In: items of a 4-byte little-endian signed integer; the codes 23 and 29
// are followed by a second integer, the length of a text in characters, and
// that many Latin-1 bytes. The client writes each item on its own, so an
// item may arrive split across reads or several in one read.
//   21 capture input 1 on/off    22 picture-in-picture on/off
//   23 <text> show a notice naming a user
//   24, 25 stop the capture inputs (full-screen grant)
//   28 the client logged in      29 <text> close the presentations of a user
//   31 <text> the addresses (separated by blanks) presentations are taken
//      from
// Out: two-character answers, one per write: "26" a capture input is shown,
// "27" none is.
//
// A text longer than MaxText ends the connection (the client never sends
// one). Unknown codes are skipped; a run of them is logged once, when it
// starts, and a connection that has sent nothing but unknown codes is closed
// after MaxJunkItems of them.
class CViewerLinkConnection : public QObject
{
    Q_OBJECT
public:
    enum { MaxText = 1024, MaxJunkItems = 64 };
    enum Code { CaptureCard = 21, PipMode = 22, PostMessage = 23, StopOne = 24, StopTwo = 25,
                CaptureOn = 26, CaptureOff = 27, LoggedIn = 28, CloseUser = 29, ShowRoomCode = 30,
                Presenters = 31 };
    static bool isKnownCode(int nCode);

    CViewerLinkConnection(QTcpSocket *pSocket, QObject *pParent = nullptr);

    void answer(const QByteArray &baTwo);

    // Splits complete items off baBuffer (what is left stays for the next
    // read). Returns false on a malformed item.
    struct Item { int nCode = 0; QString strText; };
    static bool takeItems(QByteArray &baBuffer, QList<Item> &lstItems);

signals:
    void command(CViewerLinkConnection *pFrom, int nCode, const QString &strText);

private slots:
    void onReadyRead();

private:
    QTcpSocket *mpSocket;
    CUnitKey::Gate mcGate;      // the connection's first bytes: the unit key
    QByteArray mbaBuffer;
    bool mbKnownSeen = false;   // a known code has come on this connection
    bool mbInJunk = false;      // the last item was an unknown code
    int mnJunkItems = 0;        // unknown codes in the current run
};

class CViewerLinkServer : public QTcpServer
{
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;

signals:
    void command(CViewerLinkConnection *pFrom, int nCode, const QString &strText);

protected:
    void incomingConnection(qintptr nDescriptor) override;
};

#endif
