// The RTP/RTCP layer's wire records, the receiver's ordering and the
// stream's clock arithmetic, on bytes and numbers.
#include "CMpaFrame.h"
#include "CRtcpPacket.h"
#include "CRtpEndpoints.h"
#include "CRtpPacket.h"
#include "CRtpReorderBuffer.h"

#include <QTest>
#include <QUdpSocket>

namespace {

// Microseconds since 1970 of 2028-06-15 (1844674407 s): there microseconds
// times 90000 passes a multiple of 2^64, where a one-product clock jumps.
const qint64 knProductWrapUs = 1844674407370955LL;

} // namespace

// Each slot with a _data partner runs once per row of that table. No packet is sent: the sender
// test only asks CRtpSender for timestamps.
class TestRtpLayer : public QObject
{
    Q_OBJECT
private slots:
    void rtpParse_data();
    void rtpParse();
    void rtpRefused_data();
    void rtpRefused();
    void rtcpRoundTrip();
    void rtcpRefused_data();
    void rtcpRefused();
    void reorder_data();
    void reorder();
    void packetizer();
    void senderClock_data();
    void senderClock();
    void jitterAcrossWraps_data();
    void jitterAcrossWraps();
};

// fromHex() skips characters that aren't hex digits, so a typing error shortens the bytes without
// a warning. The tables split their literals at field borders; the compiler joins them again.
static QByteArray hex(const char *psz)
{
    return QByteArray::fromHex(psz);
}

void TestRtpLayer::rtpParse_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("marker");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sequence");
    QTest::addColumn<quint32>("timestamp");
    QTest::addColumn<quint32>("ssrc");
    QTest::addColumn<int>("csrcs");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("canonical"); // serialize() gives the same bytes back

    // 0x80 is version 2 without padding, extension or CSRCs; 0x8e is the marker bit plus type 14,
    // and 0x04d2 is 1234.
    QTest::newRow("mpa with marker") << hex("808e04d2000003e8deadbeef00000000fffb9064") << true << 14 << 1234
                                     << quint32(1000) << quint32(0xdeadbeef) << 0 << hex("00000000fffb9064") << true;
    QTest::newRow("type 15, sequence at wrap") << hex("800fffffffffffff00000001aa")
                                               << false << 15 << 65535 << quint32(0xffffffff) << quint32(1) << 0
                                               << hex("aa") << true;
    // The low four bits of 0x82 announce two CSRCs, 8 bytes between the fixed header and the
    // payload.
    QTest::newRow("two csrcs") << hex("826000010000000200000003" "0000000a0000000b" "bbcc") << false << 96 << 1
                               << quint32(2) << quint32(3) << 2 << hex("bbcc") << true;
    // 0x90 sets the extension bit. The extension's length of 1 counts 32-bit words after its own
    // 4-byte head, so 8 bytes are skipped and "cc" remains.
    QTest::newRow("extension skipped") << hex("900e000100000002" "00000003" "beef0001" "11223344" "cc") << false << 14
                                       << 1 << quint32(2) << quint32(3) << 0 << hex("cc") << false;
    // 0xa0 sets the padding bit. The last byte, 2, counts itself, so "0002" goes and "ddee" stays.
    QTest::newRow("padding stripped") << hex("a00e00010000000200000003" "ddee" "0002") << false << 14 << 1
                                      << quint32(2) << quint32(3) << 0 << hex("ddee") << false;
    // The fixed header of 12 bytes is a whole packet; an empty payload is no error.
    QTest::newRow("header only") << hex("800e00010000000200000003") << false << 14 << 1 << quint32(2) << quint32(3)
                                 << 0 << QByteArray() << true;
}

void TestRtpLayer::rtpParse()
{
    QFETCH(QByteArray, datagram);
    CRtpPacket oPacket;
    QVERIFY(oPacket.parse(datagram));
    // QTEST compares with the column of that name in the current row. Value and column must have
    // the same type, hence the casts to int below.
    QTEST(oPacket.mbMarker, "marker");
    QTEST(int(oPacket.mnPayloadType), "type");
    QTEST(int(oPacket.mnSequence), "sequence");
    QTEST(oPacket.mnTimestamp, "timestamp");
    QTEST(oPacket.mnSsrc, "ssrc");
    QTEST(oPacket.mlstCsrc.size(), "csrcs");
    QTEST(oPacket.mbaPayload, "payload");
    // Extension and padding aren't kept by parse(), so those rows can't give their bytes back.
    // What serialize() writes must still parse to an equal packet, which is checked for each row.
    QFETCH(bool, canonical);
    if (canonical)
        QCOMPARE(oPacket.serialize(), datagram);
    CRtpPacket oAgain;
    QVERIFY(oAgain.parse(oPacket.serialize()));
    QVERIFY(oAgain == oPacket);
}

void TestRtpLayer::rtpRefused_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::newRow("empty") << QByteArray();
    // One byte short of the fixed header.
    QTest::newRow("11 bytes") << hex("800e000100000002000000");
    QTest::newRow("version 1") << hex("400e00010000000200000003ff");
    // Long enough for a header, so it is the version that rules it out.
    QTest::newRow("version 0 zeros") << QByteArray(40, '\0');
    // The count of 15 CSRCs needs 60 bytes, and 4 follow.
    QTest::newRow("csrc list past end") << hex("8f0e00010000000200000003" "00000004");
    QTest::newRow("extension header cut") << hex("900e00010000000200000003" "beef");
    // Announces 4 words, 16 bytes, with only 4 present.
    QTest::newRow("extension longer than packet") << hex("900e00010000000200000003" "beef0004" "00000000");
    QTest::newRow("padding count past payload") << hex("a00e00010000000200000003" "dd" "09");
    // The padding count includes its own byte, so it can't be less than 1.
    QTest::newRow("padding count zero") << hex("a00e00010000000200000003" "dd" "00");
    // "h" is 0x68, whose top two bits read as version 1.
    QTest::newRow("text") << QByteArray("hello, this is not RTP at all");
}

void TestRtpLayer::rtpRefused()
{
    QFETCH(QByteArray, datagram);
    CRtpPacket oPacket;
    QVERIFY(!oPacket.parse(datagram));
}

// Writes two compounds and reads them back: a sender report with a BYE, then a receiver report
// with one block.
void TestRtpLayer::rtcpRoundTrip()
{
    CRtcpCompound oSr;
    oSr.meReport = CRtcpCompound::SenderReport;
    oSr.mnSsrc = 0x11223344;
    oSr.mnNtpTime = 0xe0000000aabbccddULL;
    oSr.mnRtpTime = 90000;
    oSr.mnPacketCount = 7;
    oSr.mnOctetCount = 7000;
    oSr.mbaCname = "unit-ä"; // odd length: SDES padding
    oSr.mbBye = true;
    const QByteArray ba = oSr.serialize();
    QCOMPARE(ba.size() % 4, 0);
    // Version 2 with no report block, type 200 (sender report), and a length of 6, which is the 7
    // words of the report less one.
    QCOMPARE(ba.left(4), hex("80c80006"));
    CRtcpCompound oRead;
    QVERIFY(oRead.parse(ba));
    QCOMPARE(oRead.meReport, CRtcpCompound::SenderReport);
    QCOMPARE(oRead.mnSsrc, oSr.mnSsrc);
    QCOMPARE(oRead.mnNtpTime, oSr.mnNtpTime);
    QCOMPARE(oRead.mnRtpTime, oSr.mnRtpTime);
    QCOMPARE(oRead.mnPacketCount, 7u);
    QCOMPARE(oRead.mnOctetCount, 7000u);
    QCOMPARE(oRead.mbaCname, oSr.mbaCname);
    // On reading, a BYE shows up as the list of sources that leave; mbBye is what the writer sets.
    QCOMPARE(oRead.mlstByeSsrc, QList<quint32>{0x11223344});

    CRtcpCompound oRr;
    // meReport is left at its default, which the check after parsing shows to be the receiver
    // report.
    oRr.mnSsrc = 5;
    CRtcpReportBlock oBlock;
    oBlock.mnSsrc = 0x11223344;
    oBlock.mnFractionLost = 64;
    oBlock.mnCumulativeLost = -3; // duplicates make it negative
    // The upper 16 bits count the wraps of the sequence number: one wrap, then 65535.
    oBlock.mnHighestSequence = 0x1ffff;
    oBlock.mnJitter = 12;
    oBlock.mnLastSr = 0xaabb;
    // In units of 1/65536 s, so this is one second.
    oBlock.mnDelaySinceLastSr = 65536;
    oRr.mlstBlocks << oBlock;
    oRr.mbaCname = "abc"; // SDES chunk fills 32 bits exactly
    CRtcpCompound oRrRead;
    QVERIFY(oRrRead.parse(oRr.serialize()));
    QCOMPARE(oRrRead.meReport, CRtcpCompound::ReceiverReport);
    QCOMPARE(oRrRead.mlstBlocks.size(), 1);
    QVERIFY(oRrRead.mlstBlocks.first() == oBlock);
    QCOMPARE(oRrRead.mbaCname, QByteArray("abc"));
    QVERIFY(!oRrRead.mbBye);
}

void TestRtpLayer::rtcpRefused_data()
{
    QTest::addColumn<QByteArray>("datagram");
    CRtcpCompound oRr;
    oRr.mnSsrc = 9;
    oRr.mbaCname = "host";
    // An empty receiver report of 8 bytes followed by the SDES packet with the CNAME; the next
    // rows damage copies of it.
    const QByteArray baGood = oRr.serialize();
    // The length field of the SDES packet now reaches past the end of the datagram.
    QTest::newRow("cut compound") << baGood.left(baGood.size() - 4);
    // Cuts off the report. A compound has to begin with a sender or receiver report.
    QTest::newRow("sdes first") << baGood.mid(8);
    QTest::newRow("version 1") << QByteArray(baGood).replace(0, 1, QByteArray(1, char(0x40)));
    // A length of 5 means 24 bytes, and only 8 are there.
    QTest::newRow("length past end") << hex("80c9000500000009");
    QTest::newRow("rtp packet") << hex("800e00010000000200000003fffb9064");
}

void TestRtpLayer::rtcpRefused()
{
    QFETCH(QByteArray, datagram);
    CRtcpCompound oRead;
    QVERIFY(!oRead.parse(datagram));
}

// The payload repeats the number as text, so packets differ in more than their header.
static CRtpPacket seqPacket(quint16 n)
{
    CRtpPacket p;
    p.mnSequence = n;
    p.mbaPayload = QByteArray::number(n);
    return p;
}

void TestRtpLayer::reorder_data()
{
    QTest::addColumn<QList<int>>("arrivals");   // sequence numbers, 1 ms apart; -1: wait past the threshold
    QTest::addColumn<QList<int>>("delivered");
    QTest::newRow("in order") << QList<int>{10, 11, 12} << QList<int>{10, 11, 12};
    QTest::newRow("swapped pair") << QList<int>{10, 12, 11, 13} << QList<int>{10, 11, 12, 13};
    QTest::newRow("duplicate dropped") << QList<int>{10, 11, 11, 12} << QList<int>{10, 11, 12};
    // The wait gives up on 11 and delivers 12; when 11 comes after all, it lies behind what was
    // delivered.
    QTest::newRow("late packet dropped") << QList<int>{10, 12, -1, 11, 13} << QList<int>{10, 12, 13};
    QTest::newRow("loss skipped after the wait") << QList<int>{10, 13, 14, -1} << QList<int>{10, 13, 14};
    // 0 is held as the successor of 65535, not taken for an old packet; 65535 then frees both.
    QTest::newRow("across the wrap") << QList<int>{65534, 0, 65535, 1} << QList<int>{65534, 65535, 0, 1};
}

void TestRtpLayer::reorder()
{
    QFETCH(QList<int>, arrivals);
    QFETCH(QList<int>, delivered);
    // A gap is waited for 100000 us. The 150000 us of a -1 exceed that, while the 1 ms steps of
    // the other rows stay far below.
    CRtpReorderBuffer oBuffer(100000);
    qint64 nNow = 1000000;
    QList<int> lstOut;
    for (int n : arrivals) {
        if (n < 0)
            nNow += 150000;
        else
            oBuffer.store(seqPacket(quint16(n)), nNow);
        nNow += 1000;
        CRtpPacket p;
        // Drained after each step, waits included, since one arrival or the mere passing of time
        // can release several packets.
        while (oBuffer.takeNext(nNow, p))
            lstOut << p.mnSequence;
    }
    QCOMPARE(lstOut, delivered);
}

void TestRtpLayer::packetizer()
{
    // MPEG-1 layer III, 128 kbit/s, 44100 Hz: 417 or 418 bytes a frame.
    CMpaFrameHeader oHeader;
    QVERIFY(oHeader.parse(reinterpret_cast<const uchar *>("\xff\xfb\x90\x64")));
    // 144 x 128000 / 44100 is 417.96, rounded down because the header's padding bit is clear.
    QCOMPARE(oHeader.frameSize(), 417);
    // 1152 samples at 44100 Hz last 26122.4 us.
    QCOMPARE(oHeader.durationUs(), qint64(26122));
    // 4 + 413 bytes, the size the header announces.
    QByteArray baFrame = hex("fffb9064") + QByteArray(413, 'x');

    const QList<CMpaPacketizer::Payload> lst = CMpaPacketizer::pack({baFrame, baFrame, baFrame, baFrame});
    QCOMPARE(lst.size(), 2);
    QCOMPARE(lst.at(0).nFrames, 3); // 12 + 4 + 3 x 417 passes the preferred 1000 bytes
    QCOMPARE(lst.at(0).baData.left(4), hex("00000000"));
    // Index into the list given to pack(): frames 0 to 2 went into the first payload.
    QCOMPARE(lst.at(1).nFirstFrame, 3);

    // A frame larger than one packet goes out in fragments with their offsets.
    const QByteArray baBig = hex("fffb9064") + QByteArray(2996, 'y');
    const QList<CMpaPacketizer::Payload> lstBig = CMpaPacketizer::pack({baBig});
    const int nRoom = CMpaPacketizer::maxFrameBytes();
    QCOMPARE(lstBig.size(), 3);
    // The second fragment's offset is the number of frame bytes in the first.
    QCOMPARE(lstBig.at(1).baData.left(4), CMpaPayloadHeader::make(quint16(nRoom)));
    QByteArray baJoined;
    for (const CMpaPacketizer::Payload &p : lstBig) {
        // Leaves room for the 12-byte RTP header.
        QVERIFY(p.baData.size() <= CMpaPacketizer::MaxPacketSize - 12);
        baJoined += p.baData.mid(4);
    }
    QCOMPARE(baJoined, baBig);
    // Junk before the first header is skipped, and the 100 bytes of a cut frame at the end aren't
    // returned.
    QCOMPARE(CMpaFrameHeader::splitFrames(QByteArray("junk") + baFrame + baFrame + baFrame.left(100)).size(), 2);
}

void TestRtpLayer::senderClock_data()
{
    QTest::addColumn<qint64>("startUs"); // a time on the sender's clock
    QTest::newRow("the clock now") << rtpNowUs();
    // The start lies half a second before the wrap, so the steps of a second and of an hour both
    // cross it.
    QTest::newRow("just before 2028-06-15") << knProductWrapUs - 500000;
    QTest::newRow("2100") << qint64(4102444800LL) * 1000000;
    // Times earlier than the sender's construction must follow the same 90 kHz line.
    QTest::newRow("before the sender was made") << rtpNowUs() - qint64(3600) * 1000000;
}

void TestRtpLayer::senderClock()
{
    QFETCH(qint64, startUs);
    QUdpSocket oSocket;
    CRtpSender oSender(&oSocket, QHostAddress(QHostAddress::LocalHost), 9, 14);
    // The starting value is random, so only differences from it can be checked.
    const quint32 nStart = oSender.timestampAt(startUs);
    // 90 kHz from any start, modulo 2^32: one MP3 frame (2350.98 ticks,
    // rounded down at both ends), a second, an hour.
    const quint32 nFrame = quint32(oSender.timestampAt(startUs + 26122) - nStart);
    QVERIFY2(nFrame == 2350 || nFrame == 2351, qPrintable(QString::number(nFrame)));
    QCOMPARE(quint32(oSender.timestampAt(startUs + 1000000) - nStart), quint32(90000));
    QCOMPARE(quint32(oSender.timestampAt(startUs + qint64(3600) * 1000000) - nStart), quint32(324000000));
    // Two senders start at unrelated random timestamps.
    CRtpSender oOther(&oSocket, QHostAddress(QHostAddress::LocalHost), 9, 14);
    // Fails only if timestamp and SSRC both agree; a chance match in one of them is allowed.
    QVERIFY(oOther.timestampAt(startUs) != nStart || oOther.ssrc() != oSender.ssrc());
}

void TestRtpLayer::jitterAcrossWraps_data()
{
    QTest::addColumn<quint32>("firstTimestamp");
    QTest::addColumn<qint64>("firstArrivalUs");
    QTest::addColumn<int>("wobbleUs");       // every other packet arrives this much late
    QTest::addColumn<int>("jitter");         // in 90 kHz ticks, after 200 packets
    const qint64 nNow = rtpNowUs();
    QTest::newRow("steady") << quint32(12345) << nNow << 0 << 0;
    // Packet 20 carries 0xFFFFFFFF itself, packet 21 is the first past the wrap.
    QTest::newRow("timestamps wrap") << quint32(0xFFFFFFFFu - 20 * 1800) << nNow << 0 << 0;
    // With 20 ms between packets, the arrival time reaches the wrap at packet 50.
    QTest::newRow("arrival clock past 2028-06-15") << quint32(777) << knProductWrapUs - 1000000 << 0 << 0;
    // Both reach their limit at packet 5: 5 x 1800 ticks and 5 x 20000 us.
    QTest::newRow("both wrap") << quint32(0xFFFFFFFFu - 5 * 1800) << knProductWrapUs - 100000 << 0 << 0;
    // Transit alternating by 1 ms (90 ticks): the estimate settles at 90.
    QTest::newRow("1 ms wobble across the wrap") << quint32(0xFFFFFFFFu - 20 * 1800) << nNow << 1000 << 90;
}

void TestRtpLayer::jitterAcrossWraps()
{
    QFETCH(quint32, firstTimestamp);
    QFETCH(qint64, firstArrivalUs);
    QFETCH(int, wobbleUs);
    QFETCH(int, jitter);
    CRtpReceptionStats oStats;
    // The first sequence number given here must be that of packet 0 in the loop, or the block
    // would report losses.
    oStats.reset(0x1234, 100);
    // 20 ms packets: 1800 ticks of the 90 kHz clock apart.
    for (int i = 0; i < 200; ++i) {
        const qint64 nArrival = firstArrivalUs + qint64(i) * 20000 + (i % 2 ? wobbleUs : 0);
        // The sum wraps modulo 2^32 on purpose, as a sender's timestamps do.
        oStats.update(quint16(100 + i), firstTimestamp + quint32(i) * 1800, nArrival, 90000);
    }
    const CRtcpReportBlock oBlock = oStats.reportBlock(firstArrivalUs + 200 * 20000);
    // One tick of slack for the rounding of the running estimate.
    QVERIFY2(qAbs(int(oBlock.mnJitter) - jitter) <= 1, qPrintable(QString::number(oBlock.mnJitter)));
    // Sequence numbers 100 to 299 arrive without a gap or a duplicate.
    QCOMPARE(oBlock.mnCumulativeLost, 0);
}

QTEST_GUILESS_MAIN(TestRtpLayer)
#include "tst_rtplayer.moc"
