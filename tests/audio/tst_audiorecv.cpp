// The receiver program on real UDP: MP3 frames made by the sender's encoder
// go in as RTP packets, what libao's raw file driver writes is compared with
// what the same decoder makes of the packets that should play.
#include "audiotestutil.h"
#include "CRtcpPacket.h"
#include "CRtpPacket.h"

#include <QNetworkDatagram>
#include <QSysInfo>
#include <QUdpSocket>

using namespace audiotest;

namespace {

// RTCP goes to the next port up, knPort + 1 = 7012. portTaken() spells out both numbers in the
// message it expects, so a change here has to be made there too.
const quint16 knPort = 7011;
const quint32 knSsrc = 0x1234abcd;

// The two lists may differ in length: datagrams the receiver must discard stand only in
// lstDatagrams, and lstPlayed follows the order of playing, not of sending.
struct Sent {
    QList<QByteArray> lstDatagrams;
    QList<QByteArray> lstPlayed; // frame data the receiver should decode, in order
};

QByteArray rtp(const QByteArray &baPayload, quint16 nSeq, quint8 nType = 14, quint32 nSsrc = knSsrc,
               bool bMarker = false)
{
    CRtpPacket p;
    p.mbMarker = bMarker;
    p.mnPayloadType = nType;
    p.mnSequence = nSeq;
    // The timestamp follows from the sequence number alone, so a lost or swapped packet keeps the
    // time it had in the full stream. The largest value, 65535 * 7053 = 462218355, fits in 32
    // bits.
    p.mnTimestamp = quint32(nSeq) * 7053;
    p.mnSsrc = nSsrc;
    p.mbaPayload = baPayload;
    return p.serialize();
}

} // namespace

// The tests start receiver processes of their own, each in a fresh TestEnv, and share only
// mlstPayloads. The ports are fixed, so two runs of this program at the same time on one machine
// would collide.
class TestAudioRecv : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void arguments_data();
    void arguments();
    void portTaken();
    void defaultPort();
    void playsStream_data();
    void playsStream();
    void oversizedFrame();
    void rateChange();
    void rtcpReports();

private:
    // A receiver on knPort writing raw PCM to out.raw of the scratch home.
    Program *startReceiver(TestEnv &env);
    bool sendAll(const QList<QByteArray> &lstDatagrams);

    // Each entry still begins with the 4-byte payload header. It goes out with the packet but has
    // to be cut off before the data is given to decode().
    QList<QByteArray> mlstPayloads; // 3 s of 440 Hz at 44100 Hz, packed as the sender packs
};

void TestAudioRecv::initTestCase()
{
    QVERIFY(QFileInfo(TestEnv::binDir() + QStringLiteral("/audiorecv")).isExecutable());
    const QList<QByteArray> lstFrames = mp3Frames(44100, 440, 3.0);
    // 3 s are 132300 samples, at 1152 a frame about 115 frames. Fewer than 100 would mean the
    // encoder failed, and a failure here makes QtTest skip all the tests.
    QVERIFY(lstFrames.size() > 100);
    for (const CMpaPacketizer::Payload &p : CMpaPacketizer::pack(lstFrames))
        mlstPayloads << p.baData;
}

// The settings have to be written before the program starts. The caller owns the result. It gets a
// Program even when the start line never came, with only a warning printed, so a test that depends
// on a running receiver checks the state itself.
Program *TestAudioRecv::startReceiver(TestEnv &env)
{
    env.setIniValue(QStringLiteral("audio/output_driver"), QStringLiteral("raw"));
    env.setIniValue(QStringLiteral("audio/output_file"), env.path(QStringLiteral("out.raw")));
    Program *p = new Program(env, QStringLiteral("audiorecv"), {QString::number(knPort)});
    // UDP datagrams sent to a port nobody has opened yet are lost, so the tests send only after
    // this line has been seen.
    if (!p->waitForErr("Beginning receiving multicast stream...\n"))
        qWarning("receiver did not start: %s", p->err().constData());
    return p;
}

// Sends without pauses, so a full stream of 3 s, about 48 KB at 128 kbit/s, arrives as one burst.
// True means only that the local socket took every datagram, not that the receiver got it.
bool TestAudioRecv::sendAll(const QList<QByteArray> &lstDatagrams)
{
    QUdpSocket s;
    for (const QByteArray &ba : lstDatagrams)
        if (s.writeDatagram(ba, QHostAddress::LocalHost, knPort) != ba.size())
            return false;
    return true;
}

void TestAudioRecv::arguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("message");
    const QByteArray baRange("is not a port from 1 to 65534");
    QTest::newRow("not a number") << QStringList{"abc"} << baRange;
    QTest::newRow("trailing text") << QStringList{"7005x"} << baRange;
    QTest::newRow("negative") << QStringList{"-7005"} << baRange;
    QTest::newRow("zero") << QStringList{"0"} << baRange;
    QTest::newRow("above 16 bits") << QStringList{"70000"} << baRange;
    // 65535 is a valid UDP port, but RTCP would need 65536.
    QTest::newRow("no room for RTCP") << QStringList{"65535"} << baRange;
}

void TestAudioRecv::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, message);
    TestEnv env;
    Program p(env, QStringLiteral("audiorecv"), args);
    QVERIFY(p.mp.waitForFinished(10000));
    // Bad arguments end with 2 and ports that cannot be opened with 3, so the two tests also tell
    // these causes apart.
    QCOMPARE(p.mp.exitCode(), 2);
    QVERIFY2(p.err().contains(message), p.err().constData());
    QVERIFY(!p.err().contains("Beginning receiving"));
}

void TestAudioRecv::portTaken()
{
    // Someone already has the RTCP port: the receiver says so and ends.
    QUdpSocket oSquatter;
    // Only the RTCP port is taken. The RTP port stays free, so the receiver has to notice the
    // failure of the second port by itself.
    QVERIFY(oSquatter.bind(QHostAddress(QHostAddress::AnyIPv4), knPort + 1));
    TestEnv env;
    Program p(env, QStringLiteral("audiorecv"), {QString::number(knPort)});
    QVERIFY(p.mp.waitForFinished(10000));
    QCOMPARE(p.mp.exitCode(), 3);
    QVERIFY2(p.err().contains("UDP ports 7011 and 7012 cannot be opened"), p.err().constData());
}

void TestAudioRecv::defaultPort()
{
    // Without an argument the receiver takes 6666 and 6667.
    TestEnv env;
    Program p(env, QStringLiteral("audiorecv"), {});
    QTRY_VERIFY_WITH_TIMEOUT(p.err().contains("Beginning receiving"), 10000);
    for (quint16 nPort : {quint16(6666), quint16(6667)}) {
        QUdpSocket oProbe;
        // Here a failed bind is the success: it shows that the receiver holds the port.
        // DontShareAddress matters, as a shared bind could succeed on a port in use.
        QVERIFY2(!oProbe.bind(QHostAddress(QHostAddress::AnyIPv4), nPort, QAbstractSocket::DontShareAddress),
                 qPrintable(QString::number(nPort)));
    }
}

void TestAudioRecv::playsStream_data()
{
    QTest::addColumn<QList<QByteArray>>("datagrams");
    QTest::addColumn<QList<QByteArray>>("played");

    auto frameData = [](const QByteArray &baPayload) { return baPayload.mid(4); };
    // Numbers the packets from 1000 up and sets the marker on the first one. The other rows are
    // made by changing this stream, so their good packets keep these numbers.
    auto plain = [&](quint8 nType) {
        Sent o;
        for (int i = 0; i < mlstPayloads.size(); ++i) {
            o.lstDatagrams << rtp(mlstPayloads.at(i), quint16(1000 + i), nType, knSsrc, i == 0);
            o.lstPlayed << frameData(mlstPayloads.at(i));
        }
        return o;
    };
    const Sent oPlain = plain(14);
    QTest::newRow("in order") << oPlain.lstDatagrams << oPlain.lstPlayed;
    const Sent o15 = plain(15);
    QTest::newRow("payload type 15") << o15.lstDatagrams << o15.lstPlayed;
    const Sent o96 = plain(96);
    QTest::newRow("payload type 96") << o96.lstDatagrams << o96.lstPlayed;

    Sent oSwapped = oPlain;
    // Swaps 1 with 2, 5 with 6, 9 with 10 and so on. Packet 0 stays first, and the bound on i + 1
    // keeps the last swap inside the list. The expected sound is that of the unswapped stream.
    for (int i = 1; i + 1 < oSwapped.lstDatagrams.size(); i += 4)
        oSwapped.lstDatagrams.swapItemsAt(i, i + 1);
    QTest::newRow("reordered pairs") << oSwapped.lstDatagrams << oPlain.lstPlayed;

    Sent oLost;
    for (int i = 0; i < mlstPayloads.size(); ++i) {
        // Leaves out packets 3, 10, 17 and so on. The others keep their numbers, so the receiver
        // sees a gap from 1002 to 1004 and has to play on across it.
        if (i % 7 == 3)
            continue;
        oLost.lstDatagrams << oPlain.lstDatagrams.at(i);
        oLost.lstPlayed << oPlain.lstPlayed.at(i);
    }
    QTest::newRow("every seventh lost") << oLost.lstDatagrams << oLost.lstPlayed;

    QList<QByteArray> lstForeign;
    QList<QByteArray> lstCut;
    for (int i = 0; i < oPlain.lstDatagrams.size(); ++i) {
        const QByteArray &ba = oPlain.lstDatagrams.at(i);
        if (i % 5 == 2) {
            // The RTP version is in the top two bits of the first byte and must be 2. 'G' is 0x47,
            // which gives version 1, and a zero byte gives version 0. The good packet still
            // follows, so the expected sound is unchanged.
            lstForeign << QByteArray("GET / HTTP/1.0\r\n\r\n") << QByteArray(40, '\0')
                       << QByteArray(ba).replace(0, 1, QByteArray(1, char(0x40))); // version 1
            // The fixed RTP header has 12 bytes, so 8 are too few. 0x8f is version 2 with a CSRC
            // count of 15, which calls for 60 more bytes in a datagram that ends after 12.
            lstCut << ba.left(8)                                                     // header cut
                   << QByteArray(ba.left(12)).replace(0, 1, QByteArray(1, char(0x8f))) // 15 CSRCs missing
                   << QByteArray(ba).append(char(0x7f)).replace(0, 1, QByteArray(1, char(0xa0)))
                          .replace(2, 2, QByteArray("\x00\x01", 2)); // padding count past the packet
        }
        lstForeign << ba;
        lstCut << ba;
    }
    QTest::newRow("foreign datagrams") << lstForeign << oPlain.lstPlayed;
    QTest::newRow("cut headers") << lstCut << oPlain.lstPlayed;

    // The sender restarted: new SSRC, and sequence numbers that would count
    // as long overdue in the old stream.
    Sent oRestart;
    const int nHalf = mlstPayloads.size() / 2;
    for (int i = 0; i < mlstPayloads.size(); ++i) {
        const bool bSecond = i >= nHalf;
        // The second half counts from 500 while the first began at 1000. Judged by number alone it
        // would be dropped as late, so the new SSRC has to make the receiver start counting
        // afresh. All payloads are expected, without a gap.
        oRestart.lstDatagrams << rtp(mlstPayloads.at(i), quint16(bSecond ? 500 + i - nHalf : 1000 + i), 14,
                                     bSecond ? 0x77 : knSsrc, i == 0 || i == nHalf);
        oRestart.lstPlayed << frameData(mlstPayloads.at(i));
    }
    QTest::newRow("sender restarted") << oRestart.lstDatagrams << oRestart.lstPlayed;
}

void TestAudioRecv::playsStream()
{
    QFETCH(QList<QByteArray>, datagrams);
    QFETCH(QList<QByteArray>, played);
    const QByteArray baExpected = decode(played);
    // 44100 * 4 * 2 bytes are two seconds of 16-bit stereo. The row with losses stays above that
    // too. Without this check an empty decode would make the comparisons below meaningless.
    QVERIFY(baExpected.size() > 44100 * 4 * 2);

    TestEnv env;
    // Declared after env, so the receiver is killed before its scratch home goes away.
    QScopedPointer<Program> pRecv(startReceiver(env));
    QVERIFY(pRecv->mp.state() == QProcess::Running);
    QVERIFY(sendAll(datagrams));

    // libao's raw driver writes through stdio, so the last few kilobytes stay
    // in its buffer while the receiver runs.
    const QString strOut = env.path(QStringLiteral("out.raw"));
    // 32768 bytes are about 0.19 s of sound. The file may still grow before it is read, so the
    // comparison below takes its length from the bytes actually read.
    QTRY_VERIFY_WITH_TIMEOUT(fileSize(strOut) >= baExpected.size() - 32768, 30000);
    const QByteArray baOut = readAll(strOut);
    // More bytes than expected would mean that a discarded or repeated packet was played.
    QVERIFY(baOut.size() <= baExpected.size());
    QVERIFY2(baOut == baExpected.left(baOut.size()), "decoded sound differs");
    if (played.size() == mlstPayloads.size()) // gaps would shift the crossings
        QVERIFY(qAbs(frequency(baOut, 44100) - 440) < 5);

    // The format lines go out before the first sound, but through another
    // pipe, which the test may not have read yet.
    QVERIFY2(pRecv->waitForErr("channels :  2 \n"), pRecv->err().constData());
    const QByteArray baErr = pRecv->err();
    QCOMPARE(baErr.count("Beginning receiving multicast stream...\n"), 1);
    // The start line and one format block must come first, in this order and with nothing in
    // between.
    QVERIFY2(baErr.startsWith("Beginning receiving multicast stream...\nbits :  16 \nrate :  44100 \nchannels :  2 \n"),
             baErr.constData());
    QVERIFY(pRecv->mp.state() == QProcess::Running);
}

void TestAudioRecv::oversizedFrame()
{
    TestEnv env;
    QScopedPointer<Program> pRecv(startReceiver(env));
    QByteArray baBig = CMpaPayloadHeader::make(0);
    // Strings frame data together, starting over when the payloads run out, and then cuts it to
    // exactly 25000 bytes behind the 4-byte header. With a limit of 20000 this gives the 5000
    // dropped bytes named in the message.
    for (int i = 0; baBig.size() < 4 + 25000; ++i)
        baBig += mlstPayloads.at(i % mlstPayloads.size()).mid(4);
    baBig.truncate(4 + 25000);
    QList<QByteArray> lst{rtp(baBig, 1, 14, knSsrc, true)};
    for (int i = 0; i < 40; ++i)
        lst << rtp(mlstPayloads.at(i % mlstPayloads.size()), quint16(2 + i));
    QVERIFY(sendAll(lst));
    QVERIFY2(pRecv->waitForErr("FileSink::afterGettingFrame(): The input frame data was too large for our buffer size "
                               "(20000).  5000 bytes of trailing data was dropped!  Correct this by increasing the "
                               "\"bufferSize\" parameter in the \"createNew()\" call to at least 25000\n"),
             pRecv->err().constData());
    // The kept part and the packets after it still play.
    QTRY_VERIFY_WITH_TIMEOUT(fileSize(env.path(QStringLiteral("out.raw"))) > 44100 * 4, 20000);
    QVERIFY(pRecv->mp.state() == QProcess::Running);
}

void TestAudioRecv::rateChange()
{
    TestEnv env;
    QScopedPointer<Program> pRecv(startReceiver(env));
    QList<QByteArray> lst;
    quint16 nSeq = 1;
    for (const CMpaPacketizer::Payload &p : CMpaPacketizer::pack(mp3Frames(44100, 440, 1.0)))
        lst << rtp(p.baData, nSeq++, 14);
    // The sequence numbers run on and the SSRC stays the same, so for the receiver this is one
    // stream whose sample rate changes midway.
    for (const CMpaPacketizer::Payload &p : CMpaPacketizer::pack(mp3Frames(48000, 440, 1.5)))
        lst << rtp(p.baData, nSeq++, 15);
    QVERIFY(sendAll(lst));
    const QByteArray baFormat48("bits :  16 \nrate :  48000 \nchannels :  2 \n");
    QVERIFY2(pRecv->waitForErr(baFormat48), pRecv->err().constData());
    const QByteArray baErr = pRecv->err();
    // A missing 44100 block would give -1 and still pass this order test, so the count of two
    // below is needed beside it. The count also shows that the format is printed on a change, not
    // for every frame.
    QVERIFY(baErr.indexOf("bits :  16 \nrate :  44100 \nchannels :  2 \n") < baErr.indexOf(baFormat48));
    QCOMPARE(baErr.count("bits :  "), 2);
}

void TestAudioRecv::rtcpReports()
{
    TestEnv env;
    QScopedPointer<Program> pRecv(startReceiver(env));
    QList<QByteArray> lst;
    for (int i = 0; i < 10; ++i)
        lst << rtp(mlstPayloads.at(i), quint16(100 + i), 14, knSsrc, i == 0);
    QVERIFY(sendAll(lst));

    QUdpSocket oRtcp;
    // Bound before anything is sent, so that the report can come back to the port the sender
    // report came from. Port 0 lets the system choose a free one.
    QVERIFY(oRtcp.bind(QHostAddress(QHostAddress::LocalHost), 0));
    CRtcpCompound oSr;
    oSr.meReport = CRtcpCompound::SenderReport;
    oSr.mnSsrc = knSsrc;
    oSr.mnNtpTime = CRtcpCompound::ntpNow();
    oSr.mnPacketCount = 10;
    oSr.mbaCname = "sender";
    // Garbage first: the receiver keeps listening.
    oRtcp.writeDatagram(QByteArray("not rtcp"), QHostAddress::LocalHost, knPort + 1);
    oRtcp.writeDatagram(oSr.serialize(), QHostAddress::LocalHost, knPort + 1);

    CRtcpCompound oRr;
    bool bGot = false;
    // 300 rounds of 50 ms make the 15 s named in the failure message. A datagram that does not
    // parse leaves bGot false and the wait goes on. The first report that parses ends both loops,
    // so a later one cannot overwrite it.
    for (int n = 0; n < 300 && !bGot; ++n) {
        QTest::qWait(50);
        while (oRtcp.hasPendingDatagrams() && !bGot)
            bGot = oRr.parse(oRtcp.receiveDatagram().data());
    }
    QVERIFY2(bGot, "no receiver report within 15 s");
    QCOMPARE(oRr.meReport, CRtcpCompound::ReceiverReport);
    // The cut at 100 counts bytes of the local encoding, not characters.
    QCOMPARE(oRr.mbaCname, QSysInfo::machineHostName().toLocal8Bit().left(100));
    QCOMPARE(oRr.mlstBlocks.size(), 1);
    const CRtcpReportBlock &b = oRr.mlstBlocks.first();
    QCOMPARE(b.mnSsrc, knSsrc);
    // The ten packets were numbered 100 to 109 with no wrap, so the extended number is plain 109
    // and nothing counts as lost.
    QCOMPARE(b.mnHighestSequence, quint32(109));
    QCOMPARE(b.mnCumulativeLost, 0);
    // A report block returns the middle 32 bits of the sender's 64-bit NTP time.
    // 0x1122334455667788, for example, comes back as 0x33445566.
    QCOMPARE(b.mnLastSr, quint32((oSr.mnNtpTime >> 16) & 0xFFFFFFFF));
}

QTEST_GUILESS_MAIN(TestAudioRecv)
#include "tst_audiorecv.moc"
