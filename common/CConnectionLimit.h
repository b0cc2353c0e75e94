#ifndef CCONNECTIONLIMIT_H
#define CCONNECTIONLIMIT_H

#include <QHash>
#include <QObject>
#include <QString>

class QAbstractSocket;
class QTcpServer;
class QTimer;
class CRoomPeerList;

// What the peers of one listening port may hold: how many connections one
// address and all addresses together keep open, and how long a connection
// may take to send its first whole record (its login, its handshake). A
// connection over a limit is closed at once; one that never completes its
// first record is closed when its time runs out. Once a connection is in
// use (the server calls inUse()) it stays open as long as its peer keeps it.
//
// Connections from the machine itself (the peer's address is the one it
// reached us on: the unit's own programs) count against their own address
// only, so peers elsewhere that fill the total never lock them out, and
// have no first-record time-out (the unit's own links may open long before
// they are first used).
//
// Peers elsewhere count against one of two pools, each as large as the
// total: the room's peers (the members in the room and the paired units, by
// the addresses the room unit's client lists in roompeers.txt) against one,
// every other address against the other, so that hosts outside the room
// never take the room's places. One address
// holds at most a 1/MinAddressesToFill share of its pool (or the
// per-address limit, when lower): no handful of addresses fills either.
//
// The limits come from unit.ini, with the server's defaults: the keys
// <prefix>max_connections, <prefix>max_connections_per_address and
// <prefix>first_record_timeout_s (0 there: no time-out). Both pools
// together are kept below the process's descriptor limit.
//
// When the process runs out of descriptors, QTcpServer stops accepting for
// good; watch() resumes it after a short pause.
class CConnectionLimit : public QObject
{
    Q_OBJECT
public:
    struct Limits
    {
        int nTotal = 256;
        int nPerAddress = 16;
        int nFirstRecordS = 0; // 0: no time-out
    };

    // strName names the server in its log lines.
    CConnectionLimit(const QString &strName, const QString &strKeyPrefix, const Limits &oDefaults,
                     QObject *pParent = nullptr);
    ~CConnectionLimit() override;

    // Resumes accepting on pServer after the descriptors ran out.
    void watch(QTcpServer *pServer);

    // Counts a new connection; false when it is over a limit: the socket
    // is then aborted and deleted later, and must not be used again.
    // strWhat names the server in the log line of a refusal.
    bool admit(QAbstractSocket *pSocket);
    // The connection has sent its first whole record: no time-out from now.
    void inUse(QAbstractSocket *pSocket);

    // Connections from elsewhere, in both pools.
    int connectionCount() const { return mnOpen[Outside] + mnOpen[Room]; }
    const Limits &limits() const { return mcLimits; }
    // What one address elsewhere may hold: the per-address limit, at most
    // the pool's share of one address.
    int perAddressLimit() const;

    // Raises the soft limit of open descriptors to the hard one; the new
    // soft limit.
    static long raiseDescriptorLimit();

    enum { ResumeAfterMs = 250, DescriptorReserve = 64, MinAddressesToFill = 32 };

private:
    enum Pool { Outside, Room, Own };
    struct SEntry
    {
        QString strAddress;
        bool bLocal = false;
        Pool ePool = Outside;
        QTimer *pFirstRecord = nullptr;
    };
    void release(QObject *pSocket);
    void logRefusal(const QString &strAddress, const char *pcWhy);
    bool inRoom(const QString &strAddress);

    QString mstrName;
    Limits mcLimits;
    QHash<QObject *, SEntry> mmapOpen;
    QHash<QString, int> mmapPerAddress;
    int mnOpen[2] = {0, 0}; // connections of peers elsewhere, by pool
    CRoomPeerList *mpRoom;
    bool mbResumeQueued = false;
    qint64 mnLastRefusalLogMs = 0;
    int mnRefusalsUnlogged = 0;
};

#endif
