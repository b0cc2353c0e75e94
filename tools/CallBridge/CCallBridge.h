#ifndef CCALLBRIDGE_H
#define CCALLBRIDGE_H

#include "CUnitKey.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// The bridge side of the call panel's protocol. Commands arrive as Latin-1
// text without terminator, one per read: "users|", "getstatus|",
// "call|a,b", "answercall|", "endcall|". Replies go out in one write each:
// "usrlist|" + <users><user>..</user>..</users> (the first user is the
// bridge's own account), "cstatus|" + a call status, or "STATUS|NOTATT"
// when no contact list is set up. Events of the call client (an incoming
// call, its end) come from standard input in this form: "ring <name>",
// "progress", "finish", "refuse", "miss", or "say <text>" sent as it is.
// Every command received is reported as "got <command>" on standard output.
//
// Only the unit's own programs, the units of its pairing group and the
// members in its room (config/roompeers.txt, which the room unit's client
// keeps, CRoomPeers.h) are served: a connection from any other address is
// closed at once, and one from the unit itself that is not listed must be
// one of the unit's own programs: it opens with the unit key (CUnitKey). A
// connection that opens with an HTTP request line is closed.
//
// Connections are bounded (CConnectionLimit, [call] bridge_max_connections,
// bridge_max_connections_per_address, bridge_first_record_timeout_s): a
// peer elsewhere that sends no command in time is closed; a panel that has
// sent one stays. A panel that does not read is not read either once
// MaxQueuedBytes of replies wait, and is closed past QueuedCloseFactor times
// that (call events go to every panel).
class CConnectionLimit;

class CCallBridge : public QTcpServer
{
    Q_OBJECT
public:
    explicit CCallBridge(const QStringList &lstContacts, QObject *pParent = nullptr);

    enum {
        DefaultMaxConnections = 256,
        DefaultMaxConnectionsPerAddress = 8,
        DefaultFirstRecordS = 10,
        MaxQueuedBytes = 256 * 1024,
        QueuedCloseFactor = 4,
        MaxReportedChars = 256
    };

    void ClientEvent(const QString &strLine);
    QString ContactList() const;

protected:
    void incomingConnection(qintptr nSocket) override;

private:
    // Closes a connection that is none of the peers above.
    void refuse(QTcpSocket *pSocket, const char *pszWhy);
    void onReadable(QTcpSocket *pSocket);
    void onCommand(QTcpSocket *pSocket, const QByteArray &baCommand);
    void reply(const QString &strText);
    static void report(const QString &strLine);

    QStringList mlstContacts;
    QList<QPointer<QTcpSocket>> mlstPanels;
    QHash<QObject *, CUnitKey::Gate> mhashGates; // connections not yet past their first bytes
    CConnectionLimit *mpLimit = nullptr;
    QString mstrState = QStringLiteral("clsFinished");
    QString mstrPeer;
    qint64 mnLastRefusalMs = 0;
    int mnRefusalsUnreported = 0;
};

#endif
