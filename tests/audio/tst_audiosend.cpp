// The sender program on real UDP: its RTP and RTCP read from test sockets,
// and its stream played by the real receiver into libao's raw file driver.
#include "audiotestutil.h"
#include "CRtcpPacket.h"
#include "CRtpPacket.h"

#include <QNetworkDatagram>
#include <QSysInfo>
#include <QUdpSocket>
#include <QtEndian>

using namespace audiotest;

namespace {

const quint16 knPort = 7013;       // RTCP 7014
// playsAtReceiver() formats this constant into both programs' arguments, so a change here is
// enough.
const quint16 knPlayPort = 7015;   // RTCP 7016

// Returns at most nCount datagrams and fewer when the time runs out, so callers check the size.
// Further datagrams stay queued in the socket for the next call.
QList<QNetworkDatagram> readDatagrams(QUdpSocket &oSocket, int nCount, int nTimeoutMs)
{
    QList<QNetworkDatagram> lst;
    QElapsedTimer t;
    t.start();
    while (lst.size() < nCount && t.elapsed() < nTimeoutMs) {
        // Waiting in slices of 100 ms lets the loop look at the deadline again, so a silent sender
        // overruns nTimeoutMs by about one slice at most.
        if (!oSocket.hasPendingDatagrams())
            oSocket.waitForReadyRead(100);
        while (oSocket.hasPendingDatagrams() && lst.size() < nCount)
            lst << oSocket.receiveDatagram();
    }
    return lst;
}

// Writes the settings of a generated tone into the environment's ini file; the tests do this
// before they start a program with that environment.
void setCapture(TestEnv &env, int nRate, const QString &strMix, int nChannels, double dHz = 440)
{
    env.setIniValue(QStringLiteral("audio/capture_source"), QStringLiteral("tone"));
    env.setIniValue(QStringLiteral("audio/capture_rate"), QString::number(nRate));
    env.setIniValue(QStringLiteral("audio/capture_mix_format"), strMix);
    env.setIniValue(QStringLiteral("audio/capture_channels"), QString::number(nChannels));
    env.setIniValue(QStringLiteral("audio/tone_frequency"), QString::number(dHz));
}

// Builds a RIFF/WAVE file in memory: a 44-byte header and then the samples of tone(). The header
// declares 16-bit stereo, so the samples must be interleaved left and right.
QByteArray wavFile(int nRate, double dHz, double dSeconds)
{
    const std::vector<short> v = tone(nRate, dHz, dSeconds);
    // Size in bytes, two for each short.
    const quint32 nData = quint32(v.size() * 2);
    QByteArray ba("RIFF");
    // RIFF numbers are little-endian; converting them explicitly keeps the header the same
    // whatever the host's byte order.
    auto put32 = [&ba](quint32 n) { uchar a[4]; qToLittleEndian(n, a); ba.append(reinterpret_cast<char *>(a), 4); };
    auto put16 = [&ba](quint16 n) { uchar a[2]; qToLittleEndian(n, a); ba.append(reinterpret_cast<char *>(a), 2); };
    // The RIFF size leaves out its own field and the tag before it: 4 bytes "WAVE", 8 + 16 of the
    // format chunk and 8 of the data chunk's head make 36.
    put32(36 + nData);
    ba += "WAVEfmt ";
    put32(16);
    // Format tag 1 is plain PCM, the next field the number of channels.
    put16(1);
    put16(2);
    put32(quint32(nRate));
    // Bytes per second: 2 channels of 2 bytes make 4 per sample frame, so 44100 Hz gives 176400.
    // The block size that follows is the same 4.
    put32(quint32(nRate) * 4);
    put16(4);
    put16(16);
    ba += "data";
    put32(nData);
    ba.append(reinterpret_cast<const char *>(v.data()), int(nData));
    return ba;
}

} // namespace

class TestAudioSend : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void arguments_data();
    void arguments();
    void captureRefused_data();
    void captureRefused();
    void rtpStream_data();
    void rtpStream();
    void rateWithoutPayloadType();
    void playsAtReceiver_data();
    void playsAtReceiver();
};

void TestAudioSend::initTestCase()
{
    // A failure in initTestCase() makes Qt Test skip the other tests, so a missing program is
    // reported once.
    QVERIFY(QFileInfo(TestEnv::binDir() + QStringLiteral("/audiosend")).isExecutable());
}

void TestAudioSend::arguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("none") << QStringList() << QByteArray("expects one argument");
    QTest::newRow("no colon") << QStringList{"127.0.0.1"} << QByteArray("has no \":\"");
    QTest::newRow("host name") << QStringList{"unit.local:7013"} << QByteArray("is not a dotted IPv4 address");
    QTest::newRow("shell text") << QStringList{"$(reboot):7013"} << QByteArray("is not a dotted IPv4 address");
    QTest::newRow("port above 16 bits") << QStringList{"127.0.0.1:70000"} << QByteArray("is not a port from 1 to 65534");
    QTest::newRow("port 0") << QStringList{"127.0.0.1:0"} << QByteArray("is not a port");
    // The port itself fits 16 bits, but RTCP needs the one above it, so 65534 is the highest
    // accepted.
    QTest::newRow("no room for RTCP") << QStringList{"127.0.0.1:65535"} << QByteArray("is not a port");
    QTest::newRow("port text") << QStringList{"127.0.0.1:abc"} << QByteArray("is not a port");
}

void TestAudioSend::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, message);
    TestEnv env;
    Program p(env, QStringLiteral("audiosend"), args);
    QVERIFY(p.mp.waitForFinished(10000));
    // Bad arguments end with 2 and a capture that can't start with 3, see captureRefused(), so the
    // code tells the two apart.
    QCOMPARE(p.mp.exitCode(), 2);
    QVERIFY2(p.err().contains(message), p.err().constData());
}

void TestAudioSend::captureRefused_data()
{
    QTest::addColumn<QStringList>("settings"); // key=value in [audio]
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("16-bit PCM mix") << QStringList{"capture_mix_format=pcm16"}
                                    << QByteArray("Don't know how to coerce WAVEFORMATEX with wFormatTag = 0x00000001 to int-16\n");
    QTest::newRow("24-bit PCM mix") << QStringList{"capture_mix_format=pcm24"}
                                    << QByteArray("Don't know how to coerce WAVEFORMATEX with wFormatTag = 0x00000001 to int-16\n");
    QTest::newRow("extensible PCM mix") << QStringList{"capture_mix_format=extensible-pcm"}
                                        << QByteArray("Don't know how to coerce mix format to int-16\n");
    // An empty text means that standard output must stay empty, not that it goes unchecked.
    QTest::newRow("32000 Hz mix") << QStringList{"capture_rate=32000"} << QByteArray();
    QTest::newRow("missing capture file") << QStringList{"capture_source=file", "capture_file=/nonexistent/x.wav"}
                                          << QByteArray("GetDefaultAudioEndpoint failed (cannot read the capture file");
    QTest::newRow("unknown source") << QStringList{"capture_source=microphone"}
                                    << QByteArray("unknown capture source \"microphone\"");
}

void TestAudioSend::captureRefused()
{
    QFETCH(QStringList, settings);
    QFETCH(QByteArray, out);
    TestEnv env;
    // Splits at the first "=" only: "capture_rate=32000" sets audio/capture_rate to 32000, and a
    // value could hold a "=" of its own.
    for (const QString &str : settings)
        env.setIniValue(QStringLiteral("audio/") + str.section(QLatin1Char('='), 0, 0), str.section(QLatin1Char('='), 1));
    QUdpSocket oRtp;
    // Bound before the program starts, so a packet sent at any moment of its run would be waiting
    // here at the end.
    QVERIFY(oRtp.bind(QHostAddress(QHostAddress::LocalHost), knPort));
    Program p(env, QStringLiteral("audiosend"), {QStringLiteral("127.0.0.1:7013")});
    QVERIFY(p.mp.waitForFinished(10000));
    QCOMPARE(p.mp.exitCode(), 3);
    QVERIFY2(p.err().contains("audio capture does not start"), p.err().constData());
    if (out.isEmpty())
        QCOMPARE(p.out(), QByteArray());
    else
        QVERIFY2(p.out().contains(out), p.out().constData());
    QVERIFY(!oRtp.hasPendingDatagrams());
}

void TestAudioSend::rtpStream_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("mix");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("payloadType");
    QTest::newRow("44100 Hz float stereo") << 44100 << "extensible-float" << 2 << 14;
    QTest::newRow("48000 Hz float stereo") << 48000 << "float" << 2 << 15;
    // The payload type follows the rate, not the channels; a mono source still has to come out as
    // stereo frames.
    QTest::newRow("44100 Hz float mono") << 44100 << "extensible-float" << 1 << 14;
}

void TestAudioSend::rtpStream()
{
    QFETCH(int, rate);
    QFETCH(QString, mix);
    QFETCH(int, channels);
    QFETCH(int, payloadType);
    TestEnv env;
    setCapture(env, rate, mix, channels);
    QUdpSocket oRtp;
    QUdpSocket oRtcp;
    QVERIFY(oRtp.bind(QHostAddress(QHostAddress::LocalHost), knPort));
    // Both sockets are bound before the start: the first packet carries the marker, and losing it
    // would fail the check on i == 0.
    QVERIFY(oRtcp.bind(QHostAddress(QHostAddress::LocalHost), knPort + 1));
    Program p(env, QStringLiteral("audiosend"), {QStringLiteral("127.0.0.1:7013")});

    const QList<QNetworkDatagram> lst = readDatagrams(oRtp, 15, 20000);
    QVERIFY2(lst.size() == 15, p.err().constData());
    QList<CRtpPacket> lstPackets;
    for (const QNetworkDatagram &d : lst) {
        CRtpPacket o;
        QVERIFY(o.parse(d.data()));
        QVERIFY(d.data().size() <= CMpaPacketizer::MaxPacketSize);
        lstPackets << o;
    }
    for (int i = 0; i < lstPackets.size(); ++i) {
        const CRtpPacket &o = lstPackets.at(i);
        QCOMPARE(int(o.mnPayloadType), payloadType);
        QCOMPARE(o.mbMarker, i == 0); // the start of the talk spurt only
        QCOMPARE(o.mnSsrc, lstPackets.first().mnSsrc);
        QVERIFY(o.mlstCsrc.isEmpty());
        QCOMPARE(o.mbaPayload.left(4), QByteArray(4, '\0')); // whole frames: offset 0
        // The frames start behind the 4-byte MPEG audio payload header.
        const QList<QByteArray> lstFrames = CMpaFrameHeader::splitFrames(o.mbaPayload.mid(4));
        QVERIFY(!lstFrames.isEmpty());
        int nBytes = 0;
        for (const QByteArray &f : lstFrames) {
            CMpaFrameHeader h;
            QVERIFY(CMpaFrameHeader::parse(f, 0, h));
            QCOMPARE(h.mnSampleRate, rate);
            QCOMPARE(h.mnBitrate, 128);
            QCOMPARE(h.mnChannels, 2);
            nBytes += f.size();
        }
        // Were there bytes between or behind the frames, the sum of the frame sizes would fall
        // short of the payload.
        QCOMPARE(nBytes, o.mbaPayload.size() - 4); // nothing but frames
        if (i > 0) {
            const CRtpPacket &oPrev = lstPackets.at(i - 1);
            // The subtraction is done in int; the cast brings it back to 16 bits, so 0 after 65535
            // still counts as a step of 1.
            QCOMPARE(quint16(o.mnSequence - oPrev.mnSequence), quint16(1));
            // 90 kHz clock: the previous packet's frames of 1152 samples.
            const int nPrevFrames = CMpaFrameHeader::splitFrames(oPrev.mbaPayload.mid(4)).size();
            // A timestamp marks the start of its packet, so the step is the length of the previous
            // one: 3 frames at 44100 Hz give 7053.06 ticks, at 48000 Hz exactly 6480.
            const double dTicks = nPrevFrames * 1152.0 * 90000.0 / rate;
            // Subtracted modulo 2^32 before widening, so a timestamp that wraps between two
            // packets gives the small true step.
            const qint64 nDelta = qint64(quint32(o.mnTimestamp - oPrev.mnTimestamp));
            // Two ticks of slack cover the rounding of the two timestamps.
            QVERIFY2(qAbs(nDelta - qRound64(dTicks)) <= 2, qPrintable(QString::number(nDelta)));
        }
    }

    // Sender reports on the port above, for the same SSRC.
    CRtcpCompound oSr;
    // Up to three reads of one datagram each, so an RTCP packet that is no sender report doesn't
    // end the search.
    bool bGot = false;
    for (int n = 0; n < 3 && !bGot; ++n)
        for (const QNetworkDatagram &d : readDatagrams(oRtcp, 1, 15000))
            bGot = oSr.parse(d.data()) && oSr.meReport == CRtcpCompound::SenderReport;
    QVERIFY2(bGot, "no sender report within 15 s");
    QCOMPARE(oSr.meReport, CRtcpCompound::SenderReport);
    QCOMPARE(oSr.mnSsrc, lstPackets.first().mnSsrc);
    QCOMPARE(oSr.mbaCname, QSysInfo::machineHostName().toLocal8Bit().left(100));
    QVERIFY(oSr.mnPacketCount > 0);
    QVERIFY(p.waitForErr("Beginning streaming...\n"));
    // Counted after packets and a report have gone out, so a message repeated for each packet
    // would show.
    QCOMPARE(p.err().count("Beginning streaming...\n"), 1);
}

void TestAudioSend::rateWithoutPayloadType()
{
    TestEnv env;
    // A rate outside the two that rtpStream() maps to payload types 14 and 15.
    setCapture(env, 96000, QStringLiteral("extensible-float"), 2);
    QUdpSocket oRtp;
    QVERIFY(oRtp.bind(QHostAddress(QHostAddress::LocalHost), knPort));
    Program p(env, QStringLiteral("audiosend"), {QStringLiteral("127.0.0.1:7013")});
    QVERIFY2(p.waitForErr("the stream has no payload type for 96000 Hz; nothing is sent\n"), p.err().constData());
    // Capture goes on; the stream stays silent.
    QVERIFY(readDatagrams(oRtp, 1, 1500).isEmpty());
    // Without this a program that had exited would pass the silence check as well.
    QVERIFY(p.mp.state() == QProcess::Running);
}

void TestAudioSend::playsAtReceiver_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<double>("hz");
    QTest::addColumn<int>("minimumBytes"); // of 16-bit stereo at 44100 Hz
    // 44100 x 4 bytes are one second: this row waits for 2.5 s of sound, the next for 1 s, which
    // its 2 s file can supply.
    QTest::newRow("generated tone") << false << 1000.0 << 44100 * 4 * 5 / 2;
    QTest::newRow("WAV file") << true << 600.0 << 44100 * 4;
}

void TestAudioSend::playsAtReceiver()
{
    QFETCH(bool, fromFile);
    QFETCH(double, hz);
    QFETCH(int, minimumBytes);
    TestEnv env;
    const QString strOut = env.path(QStringLiteral("out.raw"));
    env.setIniValue(QStringLiteral("audio/output_driver"), QStringLiteral("raw"));
    env.setIniValue(QStringLiteral("audio/output_file"), strOut);
    if (fromFile) {
        const QString strWav = env.path(QStringLiteral("play.wav"));
        QFile f(strWav);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(wavFile(44100, hz, 2.0));
        // Closing flushes the file, which must be complete before the sender opens it.
        f.close();
        env.setIniValue(QStringLiteral("audio/capture_source"), QStringLiteral("file"));
        env.setIniValue(QStringLiteral("audio/capture_file"), strWav);
    } else {
        setCapture(env, 44100, QStringLiteral("extensible-float"), 2, hz);
    }

    Program oRecv(env, QStringLiteral("audiorecv"), {QString::number(knPlayPort)});
    // The receiver has to be listening before the sender starts, or the beginning of the stream
    // would be lost.
    QVERIFY2(oRecv.waitForErr("Beginning receiving multicast stream...\n"), oRecv.err().constData());
    Program oSend(env, QStringLiteral("audiosend"), {QStringLiteral("127.0.0.1:%1").arg(knPlayPort)});

    // The raw file grows while the receiver plays, so its size shows how much sound has come
    // through.
    QTRY_VERIFY_WITH_TIMEOUT(fileSize(strOut) >= minimumBytes, 30000);
    const QByteArray baOut = readAll(strOut);
    QVERIFY(oRecv.err().contains("bits :  16 \nrate :  44100 \nchannels :  2 \n"));
    // Skip the encoder's lead-in.
    const QByteArray baSound = baOut.mid(44100 * 4 / 5);
    // One percent of tolerance: 990 to 1010 Hz for the tone, 594 to 606 Hz for the file.
    QVERIFY2(qAbs(frequency(baSound, 44100) - hz) < hz / 100, qPrintable(QString::number(frequency(baSound, 44100))));
    // The lower bound catches silence or a lost level, the upper one clipping, which would come
    // near 32767.
    QVERIFY(peak(baSound) > 12000 && peak(baSound) < 20000);
    QVERIFY(oSend.mp.state() == QProcess::Running);
}

QTEST_GUILESS_MAIN(TestAudioSend)
#include "tst_audiosend.moc"
