#ifndef CRTCPPACKET_H
#define CRTCPPACKET_H

#include <QByteArray>
#include <QList>

// RTCP compound packets (RFC 3550, section 6). Every packet of a compound
// starts with the common header
//
//   V(2)=2 P(1) count(5) | packet type(8) | length(16) in 32-bit words minus one
//
// and the compound begins with a sender report (200) or a receiver report
// (201). What the two audio programs send: SR or RR, then SDES (202) with one
// CNAME item for the own SSRC; BYE (203) when a session ends. Other packet
// types are skipped when read.
struct CRtcpReportBlock
{
    quint32 mnSsrc = 0;              // the source this block reports on
    quint8 mnFractionLost = 0;       // since the previous report, in 1/256
    qint32 mnCumulativeLost = 0;     // 24 bits, signed
    quint32 mnHighestSequence = 0;   // extended: cycles << 16 | highest
    quint32 mnJitter = 0;            // in timestamp units
    quint32 mnLastSr = 0;            // middle 32 bits of the last SR's NTP time
    quint32 mnDelaySinceLastSr = 0;  // in 1/65536 s

    bool operator==(const CRtcpReportBlock &o) const;
};

class CRtcpCompound
{
public:
    enum Type { SenderReport = 200, ReceiverReport = 201, SourceDescription = 202, Bye = 203 };

    bool parse(const QByteArray &baDatagram);
    QByteArray serialize() const;

    Type meReport = ReceiverReport;  // the first packet
    quint32 mnSsrc = 0;              // the reporter
    // Sender information (SR only).
    quint64 mnNtpTime = 0;           // 32.32 fixed point seconds since 1900
    quint32 mnRtpTime = 0;
    quint32 mnPacketCount = 0;
    quint32 mnOctetCount = 0;
    QList<CRtcpReportBlock> mlstBlocks; // at most 31
    QByteArray mbaCname;             // empty: no SDES packet
    bool mbBye = false;              // a BYE for mnSsrc follows
    QList<quint32> mlstByeSsrc;      // read: every SSRC a BYE named

    // Current wall-clock time as NTP 32.32.
    static quint64 ntpNow();
};

#endif
