#ifndef CRTPENDPOINTS_H
#define CRTPENDPOINTS_H

#include "CRtcpPacket.h"
#include "CRtpPacket.h"
#include "CRtpReorderBuffer.h"

#include <QHostAddress>
#include <QObject>

class QTimer;
class QUdpSocket;

// Monotonic time in microseconds from an arbitrary start; RTP timestamps,
// arrival times and report intervals are taken from it, so a wall clock set
// back or forward never bends the stream's clock. (The NTP time of a sender
// report reads the wall clock itself.)
qint64 rtpNowUs();
// nUs microseconds in ticks of an nClockRate clock, exact for any nUs.
qint64 rtpTicks(qint64 nUs, quint32 nClockRate);
// A random 32-bit value for SSRCs and initial sequence numbers/timestamps.
quint32 rtpRandom32();

// The sending end of one RTP stream: fixed SSRC, payload type and 90 kHz
// clock, sequence numbers and the timestamp base start at random values; the
// timestamp of a time is the base plus the ticks since the sender was made.
// Datagrams go from a socket bound to an ephemeral local port, so a sender
// and a receiver on one host never compete for the stream's port.
class CRtpSender
{
public:
    CRtpSender(QUdpSocket *pSocket, const QHostAddress &oDestination, quint16 nPort, quint8 nPayloadType,
               quint32 nClockRate = 90000);

    bool send(const QByteArray &baPayload, bool bMarker, qint64 nPresentationUs);

    quint32 ssrc() const { return mnSsrc; }
    quint8 payloadType() const { return mnPayloadType; }
    // The RTP timestamp of a time on the rtpNowUs() clock.
    quint32 timestampAt(qint64 nTimeUs) const;
    quint32 packetCount() const { return mnPackets; }
    quint32 octetCount() const { return mnOctets; }
    bool hasSent() const { return mnPackets > 0; }

private:
    QUdpSocket *mpSocket;
    QHostAddress moDestination;
    quint16 mnPort;
    quint8 mnPayloadType;
    quint32 mnClockRate;
    quint32 mnSsrc;
    quint16 mnSequence;
    quint32 mnTimestampBase;
    qint64 mnStartUs;
    quint32 mnPackets = 0;
    quint32 mnOctets = 0;
};

// Reception statistics of one source (RFC 3550, appendix A.1, A.3, A.8).
class CRtpReceptionStats
{
public:
    void reset(quint32 nSsrc, quint16 nSequence);
    void update(quint16 nSequence, quint32 nTimestamp, qint64 nArrivalUs, quint32 nClockRate);
    void noteSenderReport(quint64 nNtpTime, qint64 nArrivalUs);
    CRtcpReportBlock reportBlock(qint64 nNowUs);
    bool active() const { return mbActive; }
    quint32 ssrc() const { return mnSsrc; }

private:
    bool mbActive = false;
    quint32 mnSsrc = 0;
    quint16 mnMaxSeq = 0;
    quint32 mnCycles = 0;
    quint32 mnBaseSeq = 0;
    quint32 mnReceived = 0;
    quint32 mnExpectedPrior = 0;
    quint32 mnReceivedPrior = 0;
    double mdJitter = 0;
    quint32 mnTransit = 0;
    bool mbHaveTransit = false;
    quint32 mnLastSr = 0;
    qint64 mnLastSrArrivalUs = 0;
};

// The receiving end of one RTP stream on a bound socket. Datagrams that are
// not valid RTP (CRtpPacket::parse) are dropped; every payload type is taken.
// When the SSRC changes (the sender was restarted) ordering and statistics
// start afresh, so the new stream is not held back as "too late"; what the
// old stream had queued is delivered first.
class CRtpReceiver : public QObject
{
    Q_OBJECT
public:
    explicit CRtpReceiver(QUdpSocket *pSocket, quint32 nClockRate = 90000, QObject *pParent = nullptr);

    // The next packet in order, when one may be delivered now.
    bool nextPacket(CRtpPacket &oPacket);
    // Payload type of the last valid packet read from the socket.
    quint8 lastPayloadType() const { return mnLastPayloadType; }
    CRtpReceptionStats &stats() { return moStats; }
    quint32 droppedDatagrams() const { return mnDropped; }

signals:
    void packetsReady();             // nextPacket() will give at least one

private slots:
    void SlotReadDatagrams();
    void SlotReleaseTimeout();

private:
    void announce();

    QUdpSocket *mpSocket;
    quint32 mnClockRate;
    CRtpReorderBuffer moBuffer;
    QList<CRtpPacket> mlstInOrder;   // of a previous SSRC, still to deliver
    CRtpReceptionStats moStats;
    QTimer *mpReleaseTimer;
    quint8 mnLastPayloadType = 0;
    quint32 mnDropped = 0;
};

// RTCP for one session member (RFC 3550, section 6): compound reports (SR
// when tied to a sender, RR when tied to a receiver, each with SDES CNAME) at
// the randomised interval of section 6.3 for the session bandwidth, and
// reading the peer's reports. A sender reports to its fixed destination; a
// receiver answers to the address its sender's reports come from.
class CRtcpInstance : public QObject
{
    Q_OBJECT
public:
    CRtcpInstance(QUdpSocket *pSocket, unsigned nSessionKbps, const QByteArray &baCname, CRtpSender *pSender,
                  CRtpReceiver *pReceiver, QObject *pParent = nullptr);
    ~CRtcpInstance() override;

    void setDestination(const QHostAddress &oAddress, quint16 nPort);
    quint32 ssrc() const;
    void sendBye();

    // The interval of RFC 3550, appendix A.7, in seconds.
    static double interval(int nMembers, int nSenders, double dRtcpBytesPerSecond, bool bWeSent,
                           double dAvgRtcpSize, bool bInitial);

private slots:
    void SlotReadReports();
    void SlotSendReport();

private:
    CRtcpCompound buildReport() const;
    void schedule();

    QUdpSocket *mpSocket;
    double mdRtcpBytesPerSecond;
    QByteArray mbaCname;
    CRtpSender *mpSender;
    CRtpReceiver *mpReceiver;
    quint32 mnOwnSsrc;
    QHostAddress moDestination;
    quint16 mnDestinationPort = 0;
    bool mbInitial = true;
    bool mbPeerSeen = false;
    double mdAvgSize = 128;
    QTimer *mpTimer;
};

#endif
