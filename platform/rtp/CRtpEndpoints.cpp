/*
 * Runs both ends of an RTP stream and the RTCP reports about it. CRtpSender stamps payloads and
 * writes them to its socket; CRtpReceiver reads datagrams, puts them through the reorder buffer,
 * counts them in its CRtpReceptionStats and signals when nextPacket() has something to give.
 * CRtcpInstance is driven by a timer and its own socket: it builds reports from the sender's
 * counters and the receiver's statistics, and feeds the peer's sender reports back into those
 * statistics. Media times and intervals share the clock of rtpNowUs().
 */
#include "CRtpEndpoints.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QTimer>
#include <QUdpSocket>

#include <chrono>
#include <cmath>
#include <limits>

qint64 rtpNowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 rtpTicks(qint64 nUs, quint32 nClockRate)
{
    // Whole seconds and the rest apart: microseconds times 90000 in one
    // product leaves 64 bits once the time passes about 2.05e14 us.
    // The rest is taken from below (0 to 999999), so the ticks are rounded
    // down on both sides of 0 and a step of one second is always nClockRate.
    qint64 nSeconds = nUs / 1000000;
    qint64 nRest = nUs % 1000000;
    if (nRest < 0) {
        // For -1 us this gives second -1 and rest 999999; at 90000 Hz that is -90000 + 89999 = -1
        // tick.
        nSeconds -= 1;
        nRest += 1000000;
    }
    return nSeconds * qint64(nClockRate) + nRest * qint64(nClockRate) / 1000000;
}

quint32 rtpRandom32()
{
    return QRandomGenerator::system()->generate();
}

// ------------------------------------------------------------ sender

CRtpSender::CRtpSender(QUdpSocket *pSocket, const QHostAddress &oDestination, quint16 nPort, quint8 nPayloadType,
                       quint32 nClockRate)
    : mpSocket(pSocket)
    , moDestination(oDestination)
    , mnPort(nPort)
    , mnPayloadType(nPayloadType)
    , mnClockRate(nClockRate)
    , mnSsrc(rtpRandom32())
    , mnSequence(quint16(rtpRandom32()))
    , mnTimestampBase(rtpRandom32())
    , mnStartUs(rtpNowUs())
{
}

// Times before the sender's start work too, since the unsigned casts reduce negative ticks modulo
// 2^32. With base 4294967000, one second at 90000 Hz gives 90000 - 296 = 89704.
quint32 CRtpSender::timestampAt(qint64 nTimeUs) const
{
    // The random base stands for the stream's start; the clock counts from
    // there and wraps modulo 2^32 as RTP timestamps do.
    return mnTimestampBase + quint32(quint64(rtpTicks(nTimeUs - mnStartUs, mnClockRate)));
}

bool CRtpSender::send(const QByteArray &baPayload, bool bMarker, qint64 nPresentationUs)
{
    CRtpPacket oPacket;
    oPacket.mbMarker = bMarker;
    oPacket.mnPayloadType = mnPayloadType;
    oPacket.mnSequence = mnSequence++;
    oPacket.mnTimestamp = timestampAt(nPresentationUs);
    oPacket.mnSsrc = mnSsrc;
    oPacket.mbaPayload = baPayload;
    const QByteArray baDatagram = oPacket.serialize();
    // writeDatagram() returns -1 on an error, which makes the result false; the counters below
    // still advance, so hasSent() is true after the first attempt.
    const qint64 nWritten = mpSocket->writeDatagram(baDatagram, moDestination, mnPort);
    // A datagram the network refuses (no route, receiver not up yet) is lost
    // like one lost on the way; the sequence number still advances.
    ++mnPackets;
    // Payload bytes only, without the RTP header; the count wraps modulo 2^32.
    mnOctets += quint32(baPayload.size());
    return nWritten == baDatagram.size();
}

// ------------------------------------------------------------ statistics

void CRtpReceptionStats::reset(quint32 nSsrc, quint16 nSequence)
{
    *this = CRtpReceptionStats();
    mbActive = true;
    mnSsrc = nSsrc;
    mnMaxSeq = nSequence;
    mnBaseSeq = nSequence;
}

void CRtpReceptionStats::update(quint16 nSequence, quint32 nTimestamp, qint64 nArrivalUs, quint32 nClockRate)
{
    // The unsigned 16-bit difference tells newer from older across the wrap. From 65535 to 2 it is
    // 3, so the packet is newer, and as 2 is below 65535 a cycle is added. An older packet leaves
    // the maximum alone but is still counted as received.
    const quint16 nDelta = quint16(nSequence - mnMaxSeq);
    if (nDelta < 0x8000) {
        if (nSequence < mnMaxSeq)
            mnCycles += 0x10000;
        mnMaxSeq = nSequence;
    }
    ++mnReceived;
    // Interarrival jitter in timestamp units (RFC 3550, A.8). Arrival and
    // transit are kept modulo 2^32 like the timestamps themselves, so the
    // difference of two transits stays right when either wraps.
    const quint32 nArrival = quint32(quint64(rtpTicks(nArrivalUs, nClockRate)));
    const quint32 nTransit = nArrival - nTimestamp;
    if (mbHaveTransit) {
        // The signed cast takes the short way round the circle, so a wrap does not show up as a
        // huge jump. A first change of 160 ticks moves the jitter from 0 to 160 / 16 = 10.
        qint64 nD = qint32(nTransit - mnTransit);
        if (nD < 0)
            nD = -nD;
        mdJitter += (double(nD) - mdJitter) / 16.0;
    }
    mnTransit = nTransit;
    mbHaveTransit = true;
}

void CRtpReceptionStats::noteSenderReport(quint64 nNtpTime, qint64 nArrivalUs)
{
    // These are the low 16 bits of the seconds and the high 16 bits of the fraction, which the
    // next report block returns to the sender.
    mnLastSr = quint32((nNtpTime >> 16) & 0xFFFFFFFF);
    mnLastSrArrivalUs = nArrivalUs;
}

// Each call closes a reporting interval: it stores the current totals as the start of the next
// one. An extra call therefore changes the loss fraction of the following report.
CRtcpReportBlock CRtpReceptionStats::reportBlock(qint64 nNowUs)
{
    CRtcpReportBlock oBlock;
    oBlock.mnSsrc = mnSsrc;
    const quint32 nExtendedMax = mnCycles + mnMaxSeq;
    // With base 65534 and packets up to number 1 after one wrap, the extended maximum is 65537 and
    // 65537 - 65534 + 1 = 4 packets were expected.
    const quint32 nExpected = nExtendedMax - mnBaseSeq + 1;
    const qint64 nLost = qint64(nExpected) - qint64(mnReceived);
    oBlock.mnCumulativeLost = qint32(qBound<qint64>(-0x800000, nLost, 0x7FFFFF));
    const quint32 nExpectedInterval = nExpected - mnExpectedPrior;
    const quint32 nReceivedInterval = mnReceived - mnReceivedPrior;
    mnExpectedPrior = nExpected;
    mnReceivedPrior = mnReceived;
    const qint64 nLostInterval = qint64(nExpectedInterval) - qint64(nReceivedInterval);
    // A packet counted as missing in one interval may arrive in the next, so the interval loss can
    // be negative and is then reported as 0. With 100 expected and 95 received the result is (5 <<
    // 8) / 100 = 12.
    oBlock.mnFractionLost = (nExpectedInterval == 0 || nLostInterval <= 0)
        ? 0 : quint8((nLostInterval << 8) / nExpectedInterval);
    oBlock.mnHighestSequence = nExtendedMax;
    oBlock.mnJitter = quint32(mdJitter);
    oBlock.mnLastSr = mnLastSr;
    // 0 means that no sender report has been noted, and the delay then stays 0 as well. A delay of
    // 1.5 s gives 98304.
    if (mnLastSr != 0)
        oBlock.mnDelaySinceLastSr = quint32((nNowUs - mnLastSrArrivalUs) * 65536 / 1000000);
    return oBlock;
}

// ------------------------------------------------------------ receiver

CRtpReceiver::CRtpReceiver(QUdpSocket *pSocket, quint32 nClockRate, QObject *pParent)
    : QObject(pParent)
    , mpSocket(pSocket)
    , mnClockRate(nClockRate)
    , mpReleaseTimer(new QTimer(this))
{
    mpReleaseTimer->setSingleShot(true);
    connect(mpReleaseTimer, &QTimer::timeout, this, &CRtpReceiver::SlotReleaseTimeout);
    connect(mpSocket, &QUdpSocket::readyRead, this, &CRtpReceiver::SlotReadDatagrams);
}

void CRtpReceiver::SlotReadDatagrams()
{
    bool bStored = false;
    while (mpSocket->hasPendingDatagrams()) {
        const QNetworkDatagram oDatagram = mpSocket->receiveDatagram();
        CRtpPacket oPacket;
        if (!oDatagram.isValid() || !oPacket.parse(oDatagram.data())) {
            ++mnDropped;
            continue;
        }
        mnLastPayloadType = oPacket.mnPayloadType;
        const qint64 nNow = rtpNowUs();
        // The first packet of a stream takes this path as well. The old packets must leave the
        // buffer before its reset, which would discard them.
        if (!moStats.active() || moStats.ssrc() != oPacket.mnSsrc) {
            CRtpPacket oOld;
            // Far in the future: everything waiting may go, gaps or not.
            while (moBuffer.takeNext(std::numeric_limits<qint64>::max() / 2, oOld))
                mlstInOrder.append(oOld);
            moBuffer.reset();
            moStats.reset(oPacket.mnSsrc, oPacket.mnSequence);
        }
        // Late and duplicate packets are refused here, before the statistics, so they count as
        // dropped and not as received. The first packet after a reset is always accepted, so
        // packets moved to mlstInOrder are announced below.
        if (!moBuffer.store(oPacket, nNow)) {
            ++mnDropped;
            continue;
        }
        moStats.update(oPacket.mnSequence, oPacket.mnTimestamp, nNow, mnClockRate);
        bStored = true;
    }
    // One call for the whole batch, after the socket is empty, lets packets that arrived together
    // be put in order first.
    if (bStored)
        announce();
}

void CRtpReceiver::SlotReleaseTimeout()
{
    announce();
}

// Signals at once when a packet can be delivered, or else sets the timer for the moment the gap
// before the first waiting packet is given up. With nothing waiting it does neither.
void CRtpReceiver::announce()
{
    if (!mlstInOrder.isEmpty()) {
        emit packetsReady();
        return;
    }
    const qint64 nWait = moBuffer.usUntilRelease(rtpNowUs());
    if (nWait < 0)
        return;
    if (nWait == 0) {
        emit packetsReady();
        return;
    }
    // Rounded up to whole milliseconds, so the timer is not set for a moment before the release:
    // 1500 us become 2 ms.
    mpReleaseTimer->start(int((nWait + 999) / 1000));
}

// Packets of the previous SSRC go first. A listener should call this until it returns false, since
// one signal can stand for several packets and the failing call arms the timer for those still
// held back.
bool CRtpReceiver::nextPacket(CRtpPacket &oPacket)
{
    if (!mlstInOrder.isEmpty()) {
        oPacket = mlstInOrder.takeFirst();
        return true;
    }
    const bool bTaken = moBuffer.takeNext(rtpNowUs(), oPacket);
    // announce() reads the clock again, so packetsReady() can be emitted from inside this call if
    // the wait has just run out.
    if (!bTaken && !moBuffer.isEmpty() && !mpReleaseTimer->isActive())
        announce();
    return bTaken;
}

// ------------------------------------------------------------ RTCP

CRtcpInstance::CRtcpInstance(QUdpSocket *pSocket, unsigned nSessionKbps, const QByteArray &baCname,
                             CRtpSender *pSender, CRtpReceiver *pReceiver, QObject *pParent)
    : QObject(pParent)
    , mpSocket(pSocket)
    // RTCP takes 5 % of the session bandwidth (kbit/s to bytes per second).
    , mdRtcpBytesPerSecond(nSessionKbps * 1000.0 / 8.0 * 0.05)
    , mbaCname(baCname)
    , mpSender(pSender)
    , mpReceiver(pReceiver)
    , mnOwnSsrc(pSender ? pSender->ssrc() : rtpRandom32())
    , mpTimer(new QTimer(this))
{
    // Single shot, because schedule() draws a new interval after each timeout. The sender and
    // receiver are plain pointers used from the slots, so they must outlive this object. The RTCP
    // socket must not be the receiver's, as both read slots empty their socket.
    mpTimer->setSingleShot(true);
    connect(mpTimer, &QTimer::timeout, this, &CRtcpInstance::SlotSendReport);
    connect(mpSocket, &QUdpSocket::readyRead, this, &CRtcpInstance::SlotReadReports);
    schedule();
}

CRtcpInstance::~CRtcpInstance() = default;

quint32 CRtcpInstance::ssrc() const
{
    return mnOwnSsrc;
}

void CRtcpInstance::setDestination(const QHostAddress &oAddress, quint16 nPort)
{
    moDestination = oAddress;
    mnDestinationPort = nPort;
}

// Time for the group's reports to fit the bandwidth, but at least the minimum, then randomised and
// divided by the compensation. At the 5 s minimum the result lies between about 2.05 and 6.16 s,
// and for the first report between half of those.
double CRtcpInstance::interval(int nMembers, int nSenders, double dRtcpBytesPerSecond, bool bWeSent,
                               double dAvgRtcpSize, bool bInitial)
{
    const double kdMinTime = 5.0;
    const double kdSenderFraction = 0.25;
    const double kdCompensation = 2.71828 - 1.5;
    const double dMin = bInitial ? kdMinTime / 2 : kdMinTime;
    double dBandwidth = dRtcpBytesPerSecond;
    int n = nMembers;
    // When senders are at most a quarter of the members, they share a quarter of the bandwidth and
    // the others share the rest; otherwise all members share the whole.
    if (nSenders <= nMembers * kdSenderFraction) {
        if (bWeSent) {
            dBandwidth *= kdSenderFraction;
            n = nSenders;
        } else {
            dBandwidth *= 1 - kdSenderFraction;
            n -= nSenders;
        }
    }
    // Without bandwidth the minimum is used, which avoids a division by zero.
    double t = dBandwidth > 0 ? dAvgRtcpSize * n / dBandwidth : dMin;
    if (t < dMin)
        t = dMin;
    // Randomised to [0.5, 1.5] times, so members do not report in step.
    t *= 0.5 + QRandomGenerator::global()->generateDouble();
    return t / kdCompensation;
}

void CRtcpInstance::schedule()
{
    // The session is counted as this member plus at most one peer, and one sender at most.
    const int nMembers = mbPeerSeen ? 2 : 1;
    const int nSenders = (mpSender && mpSender->hasSent()) || (mpReceiver && mpReceiver->stats().active()) ? 1 : 0;
    const double dSeconds = interval(nMembers, nSenders, mdRtcpBytesPerSecond, mpSender && mpSender->hasSent(),
                                     mdAvgSize, mbInitial);
    mpTimer->start(int(dSeconds * 1000));
}

// Although const, this closes the receiver's reporting interval through reportBlock(), so it
// should be called only for a report that will be sent.
CRtcpCompound CRtcpInstance::buildReport() const
{
    CRtcpCompound oReport;
    oReport.mnSsrc = mnOwnSsrc;
    oReport.mbaCname = mbaCname;
    const qint64 nNow = rtpNowUs();
    if (mpSender && mpSender->hasSent()) {
        oReport.meReport = CRtcpCompound::SenderReport;
        oReport.mnNtpTime = CRtcpCompound::ntpNow();
        oReport.mnRtpTime = mpSender->timestampAt(nNow);
        oReport.mnPacketCount = mpSender->packetCount();
        oReport.mnOctetCount = mpSender->octetCount();
    }
    if (mpReceiver && mpReceiver->stats().active())
        oReport.mlstBlocks.append(mpReceiver->stats().reportBlock(nNow));
    return oReport;
}

void CRtcpInstance::SlotSendReport()
{
    // Until a destination is known nothing is built or sent, but the timer keeps running and
    // mbInitial keeps the shorter first interval.
    if (!moDestination.isNull() && mnDestinationPort != 0) {
        const QByteArray baReport = buildReport().serialize();
        mpSocket->writeDatagram(baReport, moDestination, mnDestinationPort);
        // Average compound size with the UDP and IP headers (28 bytes).
        mdAvgSize = mdAvgSize * 15.0 / 16.0 + (baReport.size() + 28) / 16.0;
        mbInitial = false;
    }
    schedule();
}

void CRtcpInstance::sendBye()
{
    if (moDestination.isNull() || mnDestinationPort == 0)
        return;
    CRtcpCompound oReport = buildReport();
    oReport.mbBye = true;
    mpSocket->writeDatagram(oReport.serialize(), moDestination, mnDestinationPort);
}

void CRtcpInstance::SlotReadReports()
{
    while (mpSocket->hasPendingDatagrams()) {
        const QNetworkDatagram oDatagram = mpSocket->receiveDatagram();
        CRtcpCompound oReport;
        // Reports under the own SSRC are ignored, so a member does not take itself for its peer.
        if (!oDatagram.isValid() || !oReport.parse(oDatagram.data()) || oReport.mnSsrc == mnOwnSsrc)
            continue;
        mbPeerSeen = true;
        mdAvgSize = mdAvgSize * 15.0 / 16.0 + (oDatagram.data().size() + 28) / 16.0;
        if (oReport.meReport != CRtcpCompound::SenderReport || !mpReceiver)
            continue;
        // A receiver answers to where its sender reports from.
        setDestination(oDatagram.senderAddress(), quint16(oDatagram.senderPort()));
        // Only a report from the source being received may set the last SR time, as the block sent
        // back names that source.
        if (mpReceiver->stats().active() && mpReceiver->stats().ssrc() == oReport.mnSsrc)
            mpReceiver->stats().noteSenderReport(oReport.mnNtpTime, rtpNowUs());
    }
}
