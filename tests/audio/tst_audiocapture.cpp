// The sender's capture, encode loop and stream state in-process, over a
// scripted endpoint: the messages of the capture read, how blocks are
// gathered around silent packets, and how the stream state reads the queue.
#include "CAudioCapture.h"
#include "ChunkQueue.h"
#include "CLoopbackEndpoint.h"
#include "CMpaFrame.h"
#include "MP3FileSource.h"

#include <QTemporaryFile>
#include <QThread>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

typedef QList<QPair<int, int>> PacketList; // frames, flags
Q_DECLARE_METATYPE(PacketList)

namespace {

// Hands out the scripted packets (frames, flags) at once, then fails.
class ScriptedEndpoint : public CLoopbackEndpoint
{
public:
    ScriptedEndpoint(const CWaveFormat &oMix, const QList<QPair<int, int>> &lstPackets)
        : moMix(oMix), mlstPackets(lstPackets) {}
    qint32 GetDevicePeriod(qint64 &n) override { n = 100000; return 0; }
    qint32 GetMixFormat(CWaveFormat &o) override { o = moMix; return 0; }
    qint32 Initialize(const CWaveFormat &o) override
    {
        moDelivered = o;
        if (mpDeliveredTo)
            *mpDeliveredTo = o;
        return 0;
    }
    qint32 Start() override { return 0; }
    qint32 Stop() override { return 0; }
    qint32 GetNextPacketSize(quint32 &n) override
    {
        if (mlstPackets.isEmpty())
            return ErrorFailed;
        n = quint32(mlstPackets.first().first);
        return 0;
    }
    qint32 GetBuffer(const uchar *&p, quint32 &nFrames, quint32 &nFlags) override
    {
        const QPair<int, int> oNext = mlstPackets.takeFirst();
        nFrames = quint32(oNext.first);
        nFlags = quint32(oNext.second);
        mbaData = QByteArray(int(nFrames) * moMix.nChannels * 2, char(nFlags == FlagSilent ? 0 : 0x11));
        p = reinterpret_cast<const uchar *>(mbaData.constData());
        return 0;
    }
    qint32 ReleaseBuffer(quint32) override { return 0; }

    CWaveFormat moMix;
    CWaveFormat moDelivered;
    // The capture deletes an endpoint it gives up: what a test reads after
    // a refusal goes here too.
    CWaveFormat *mpDeliveredTo = nullptr;
    QList<QPair<int, int>> mlstPackets;
    QByteArray mbaData;
};

CWaveFormat floatStereo(quint32 nRate)
{
    CWaveFormat o;
    o.wFormatTag = CWaveFormat::FormatExtensible;
    o.eSubFormat = CWaveFormat::SubFormatIeeeFloat;
    o.nChannels = 2;
    o.nSamplesPerSec = nRate;
    o.wBitsPerSample = 32;
    o.wValidBitsPerSample = 32;
    o.nBlockAlign = 8;
    o.nAvgBytesPerSec = 8 * nRate;
    return o;
}

// Runs f with standard output going to a file; returns what it printed.
template <typename F>
QByteArray captureStdout(F f)
{
    QTemporaryFile oFile;
    oFile.open();
    std::fflush(stdout);
    const int nSaved = ::dup(1);
    ::dup2(oFile.handle(), 1);
    f();
    std::fflush(stdout);
    ::dup2(nSaved, 1);
    ::close(nSaved);
    oFile.seek(0);
    return oFile.readAll();
}

void clearQueue()
{
    QByteArray ba;
    while (takeChunk(ba)) {
    }
}

} // namespace

class TestAudioCapture : public QObject
{
    Q_OBJECT
private slots:
    void init() { clearQueue(); }
    void coercion();
    void mixFormats_data();
    void mixFormats();
    void packetFlags();
    void blocks_data();
    void blocks();
    void streamState();
    void pauseGivesFreshBytes_data();
    void pauseGivesFreshBytes();
    void frameSource();
    void noFramesNoSource();
};

void TestAudioCapture::coercion()
{
    ScriptedEndpoint *pEndpoint = new ScriptedEndpoint(floatStereo(48000), {});
    CAudioCapture oCapture(pEndpoint);
    QVERIFY(oCapture.StartCapture());
    QCOMPARE(oCapture.sampleRate(), 48000);
    QVERIFY(pEndpoint->moDelivered.isInt16Pcm());
    QCOMPARE(int(pEndpoint->moDelivered.nBlockAlign), 4);
    QCOMPARE(pEndpoint->moDelivered.nAvgBytesPerSec, quint32(192000));
    QCOMPARE(int(pEndpoint->moDelivered.nChannels), 2);
}

// Which mix formats the capture takes, and the message of each refusal.
// Only the shared mixer's float formats are coerced; a mix that already is
// integer PCM is refused like any other the coercion does not know.
void TestAudioCapture::mixFormats_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("subFormat");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QByteArray>("out");
    const int nNone = CWaveFormat::SubFormatNone;
    const int nFloat = CWaveFormat::SubFormatIeeeFloat;
    const int nPcm = CWaveFormat::SubFormatPcm;
    QTest::newRow("float") << int(CWaveFormat::FormatIeeeFloat) << nNone << 32 << 44100 << true << QByteArray();
    QTest::newRow("extensible float 88200") << int(CWaveFormat::FormatExtensible) << nFloat << 32 << 88200 << true
                                            << QByteArray();
    QTest::newRow("extensible float 96000") << int(CWaveFormat::FormatExtensible) << nFloat << 32 << 96000 << true
                                            << QByteArray();
    QTest::newRow("extensible float 192000") << int(CWaveFormat::FormatExtensible) << nFloat << 32 << 192000 << true
                                             << QByteArray();
    QTest::newRow("32000 Hz: no message") << int(CWaveFormat::FormatExtensible) << nFloat << 32 << 32000 << false
                                          << QByteArray();
    QTest::newRow("16-bit PCM") << int(CWaveFormat::FormatPcm) << nNone << 16 << 44100 << false
                                << QByteArray("Don't know how to coerce WAVEFORMATEX with wFormatTag = 0x00000001 to int-16\n");
    QTest::newRow("24-bit PCM") << int(CWaveFormat::FormatPcm) << nNone << 24 << 48000 << false
                                << QByteArray("Don't know how to coerce WAVEFORMATEX with wFormatTag = 0x00000001 to int-16\n");
    QTest::newRow("other tag") << 0x55 << nNone << 16 << 44100 << false
                               << QByteArray("Don't know how to coerce WAVEFORMATEX with wFormatTag = 0x00000055 to int-16\n");
    QTest::newRow("extensible 16-bit PCM") << int(CWaveFormat::FormatExtensible) << nPcm << 16 << 44100 << false
                                           << QByteArray("Don't know how to coerce mix format to int-16\n");
}

void TestAudioCapture::mixFormats()
{
    QFETCH(int, tag);
    QFETCH(int, subFormat);
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(bool, starts);
    QFETCH(QByteArray, out);
    CWaveFormat oMix = floatStereo(quint32(rate));
    oMix.wFormatTag = quint16(tag);
    oMix.eSubFormat = CWaveFormat::SubFormat(subFormat);
    oMix.wBitsPerSample = quint16(bits);
    oMix.wValidBitsPerSample = quint16(bits);
    oMix.nBlockAlign = quint16(2 * bits / 8);
    oMix.nAvgBytesPerSec = oMix.nBlockAlign * quint32(rate);
    ScriptedEndpoint *pEndpoint = new ScriptedEndpoint(oMix, {});
    CWaveFormat oDelivered;
    pEndpoint->mpDeliveredTo = &oDelivered;
    CAudioCapture oCapture(pEndpoint);
    bool bStarted = false;
    QCOMPARE(captureStdout([&]() { bStarted = oCapture.StartCapture(); }), out);
    QCOMPARE(bStarted, starts);
    if (out.isEmpty()) {
        // Refused only for its rate, or started: the endpoint was asked
        // for 16-bit PCM at the mix's own rate.
        QVERIFY(oDelivered.isInt16Pcm());
        QCOMPARE(oDelivered.nSamplesPerSec, quint32(rate));
    }
}

void TestAudioCapture::packetFlags()
{
    CAudioCapture oCapture(new ScriptedEndpoint(floatStereo(44100), {{441, 0}, {441, 1}, {441, 1}, {441, 2},
                                                                     {441, 3}, {441, 4}}));
    QVERIFY(oCapture.StartCapture());
    const QByteArray baOut = captureStdout([&oCapture]() { oCapture.EncodeLoop(); });
    QCOMPARE(baOut,
             QByteArray("IAudioCaptureClient::discontinuity GetBuffer set flags to 0x00000001 after 441 frames\n"
                        "Probably spurious glitch reported on first packet, or two discontinuity errors occurred "
                        "before it read from the cached buffer\n"
                        "IAudioCaptureClient::unknown discontinuity GetBuffer set flags to 0x00000003 after 1764 frames\n"
                        "IAudioCaptureClient::unknown discontinuity GetBuffer set flags to 0x00000004 after 2205 frames\n"
                        "IAudioCaptureClient::GetNextPacketSize failed after 2646 frames: hr = 0x80004005\n"));
    // The failing read ended the loop before a whole block: nothing queued.
    QVERIFY(!chunkQueued());
}

void TestAudioCapture::blocks_data()
{
    QTest::addColumn<PacketList>("packets");
    QTest::addColumn<int>("chunks");
    QList<QPair<int, int>> lstPlain;
    for (int i = 0; i < 38; ++i)
        lstPlain << qMakePair(441, 0); // 38 x 1764 bytes: two blocks and 1496 bytes carried
    QTest::newRow("two blocks with carry") << lstPlain << 2;

    // Silence in a pass without carry drops what that pass had gathered.
    QList<QPair<int, int>> lstSilence;
    for (int i = 0; i < 39; ++i)
        lstSilence << qMakePair(441, i == 10 ? 2 : 0);
    QTest::newRow("silence restarts the block") << lstSilence << 1;

    // In a pass that began with carried bytes silence drops the surplus instead.
    QList<QPair<int, int>> lstLate;
    for (int i = 0; i < 38 + 18; ++i)
        lstLate << qMakePair(441, i == 25 ? 2 : 0);
    QTest::newRow("silence after carry drops the carry") << lstLate << 2;
}

void TestAudioCapture::blocks()
{
    QFETCH(PacketList, packets);
    QFETCH(int, chunks);
    CAudioCapture oCapture(new ScriptedEndpoint(floatStereo(44100), packets));
    QVERIFY(oCapture.StartCapture());
    captureStdout([&oCapture]() { oCapture.EncodeLoop(); });
    QCOMPARE(m_listSize.size(), m_listBuffer.size());
    QCOMPARE(m_listSize.size(), chunks);
    QByteArray baAll;
    for (int i = 0; i < m_listBuffer.size(); ++i) {
        QCOMPARE(int(m_listSize.at(i).Size), m_listBuffer.at(i).size());
        baAll += m_listBuffer.at(i);
    }
    const QList<QByteArray> lstFrames = CMpaFrameHeader::splitFrames(baAll);
    QVERIFY(!lstFrames.isEmpty());
    CMpaFrameHeader oHeader;
    QVERIFY(CMpaFrameHeader::parse(lstFrames.first(), 0, oHeader));
    QCOMPARE(oHeader.mnBitrate, 128);
    QCOMPARE(oHeader.mnSampleRate, 44100);
}

void TestAudioCapture::streamState()
{
    queueChunk("AAAA");
    queueChunk("BBBBBB");
    queueChunk("CCCCCCCC");
    MP3StreamState oState;
    oState.assignStream();
    unsigned char ac[8] = {0};
    QCOMPARE(oState.readFromStream(ac, 2), 2u);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(ac), 2), QByteArray("AA"));
    // Exactly the wanted bytes left: the tail, nothing of the new chunk.
    QCOMPARE(oState.readFromStream(ac, 2), 2u);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(ac), 2), QByteArray("AA"));
    // Then the next chunks in their order, across a chunk boundary.
    QCOMPARE(oState.readFromStream(ac, 7), 7u);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(ac), 7), QByteArray("BBBBBBC"));
    QVERIFY(!chunkQueued());
}

void TestAudioCapture::pauseGivesFreshBytes_data()
{
    QTest::addColumn<unsigned>("pauses");      // of the reader, before the new chunk comes
    QTest::addColumn<QByteArray>("read");
    // The PC plays nothing for more than five seconds: only fresh bytes.
    QTest::newRow("251 pauses") << 251u << QByteArray("NEWN");
    // A shorter pause: the stream goes on where it stopped.
    QTest::newRow("50 pauses") << 50u << QByteArray("LDNE");
}

void TestAudioCapture::pauseGivesFreshBytes()
{
    QFETCH(unsigned, pauses);
    QFETCH(QByteArray, read);
    queueChunk("OLDOLD");
    MP3StreamState oState;
    oState.assignStream();
    unsigned char ac[8] = {0};
    QCOMPARE(oState.readFromStream(ac, 4), 4u);
    // The new chunk comes once the reader has paused that often, however
    // long its pauses take on a busy machine.
    QThread *pLater = QThread::create([&oState, pauses]() {
        while (oState.pausesInRefill() < pauses)
            QThread::msleep(2);
        queueChunk("NEWNEWNEW");
    });
    pLater->start();
    QCOMPARE(oState.readFromStream(ac, 4), 4u);
    pLater->wait();
    delete pLater;
    QCOMPARE(QByteArray(reinterpret_cast<char *>(ac), 4), read);
}

void TestAudioCapture::frameSource()
{
    // Frames, bytes that are no frame, more frames: the source resynchronises.
    const QByteArray baFrame = QByteArray::fromHex("fffb9064") + QByteArray(413, '\x55');
    queueChunk(baFrame + baFrame);
    queueChunk(QByteArray("junk") + baFrame);
    queueChunk(baFrame + baFrame);
    MP3FileSource *pSource = MP3FileSource::createNew("test.mp3");
    QVERIFY(pSource);
    qint64 nFirst = 0;
    for (int i = 0; i < 4; ++i) {
        QByteArray ba;
        qint64 nTime = 0;
        qint64 nDuration = 0;
        QVERIFY(pSource->getNextFrame(ba, nTime, nDuration));
        QCOMPARE(ba, baFrame);
        QCOMPARE(nDuration, qint64(26122));
        if (i == 0)
            nFirst = nTime;
        QCOMPARE(nTime, nFirst + i * nDuration);
    }
    delete pSource;
    clearQueue();
}

void TestAudioCapture::noFramesNoSource()
{
    queueChunk(QByteArray(70000, '\0'));
    queueChunk(QByteArray(70000, '\0'));
    QVERIFY(MP3FileSource::createNew("test.mp3") == nullptr);
}

QTEST_GUILESS_MAIN(TestAudioCapture)
#include "tst_audiocapture.moc"
