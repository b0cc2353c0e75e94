#ifndef AUDIOTESTUTIL_H
#define AUDIOTESTUTIL_H

// Helpers of the audio tests: MP3 frames of a tone made with the same
// encoder the sender uses, a local decode with the decoder the receiver
// uses, a frequency estimate, and programs started with their output read.

#include "CMpaFrame.h"
#include "TestEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <lame/lame.h>
#include <mpg123.h>

#include <cmath>
#include <vector>

namespace audiotest {

// 16-bit stereo sine, half of full scale.
inline std::vector<short> tone(int nRate, double dHz, double dSeconds)
{
    const int nFrames = int(nRate * dSeconds);
    std::vector<short> v(size_t(nFrames) * 2);
    for (int i = 0; i < nFrames; ++i)
        v[size_t(2 * i)] = v[size_t(2 * i + 1)] = short(std::lround(16383.0 * std::sin(2 * M_PI * dHz * i / nRate)));
    return v;
}

inline QList<QByteArray> mp3Frames(int nRate, double dHz, double dSeconds)
{
    const std::vector<short> vPcm = tone(nRate, dHz, dSeconds);
    lame_global_flags *p = lame_init();
    lame_set_in_samplerate(p, nRate);
    lame_set_brate(p, 128);
    lame_init_params(p);
    const int nFrames = int(vPcm.size() / 2);
    std::vector<unsigned char> vOut(size_t(nFrames) * 5 / 4 + 7200 + 8192);
    int n = lame_encode_buffer_interleaved(p, const_cast<short *>(vPcm.data()), nFrames, vOut.data(), int(vOut.size()));
    QByteArray ba(reinterpret_cast<const char *>(vOut.data()), qMax(0, n));
    n = lame_encode_flush(p, vOut.data(), int(vOut.size()));
    ba.append(reinterpret_cast<const char *>(vOut.data()), qMax(0, n));
    lame_close(p);
    return CMpaFrameHeader::splitFrames(ba);
}

// What the receiver's decoder makes of the payloads (the frame data behind
// the 4-byte header), fed one payload at a time.
inline QByteArray decode(const QList<QByteArray> &lstFrameData)
{
    mpg123_init();
    mpg123_handle *mh = mpg123_new(nullptr, nullptr);
    mpg123_open_feed(mh);
    QByteArray baPcm;
    for (const QByteArray &ba : lstFrameData) {
        mpg123_feed(mh, reinterpret_cast<const unsigned char *>(ba.constData()), size_t(ba.size()));
        for (;;) {
            off_t nFrame = 0;
            unsigned char *pAudio = nullptr;
            size_t nBytes = 0;
            const int r = mpg123_decode_frame(mh, &nFrame, &pAudio, &nBytes);
            if (r == MPG123_OK && nBytes > 0)
                baPcm.append(reinterpret_cast<const char *>(pAudio), int(nBytes));
            else if (r != MPG123_NEW_FORMAT)
                break;
        }
    }
    mpg123_delete(mh);
    return baPcm;
}

// Left-channel rising zero crossings per second of 16-bit stereo PCM.
inline double frequency(const QByteArray &baPcm, int nRate)
{
    const qint16 *p = reinterpret_cast<const qint16 *>(baPcm.constData());
    const int nFrames = baPcm.size() / 4;
    int nCrossings = 0;
    for (int i = 1; i < nFrames; ++i)
        if (p[2 * (i - 1)] < 0 && p[2 * i] >= 0)
            ++nCrossings;
    return nFrames > 0 ? double(nCrossings) * nRate / nFrames : 0;
}

inline int peak(const QByteArray &baPcm)
{
    const qint16 *p = reinterpret_cast<const qint16 *>(baPcm.constData());
    int nPeak = 0;
    for (int i = 0; i < baPcm.size() / 2; ++i)
        nPeak = qMax(nPeak, qAbs(int(p[i])));
    return nPeak;
}

inline qint64 fileSize(const QString &strPath)
{
    return QFileInfo(strPath).size();
}

inline QByteArray readAll(const QString &strPath)
{
    QFile f(strPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program from build/bin with the scratch home, its output kept.
class Program
{
public:
    Program(TestEnv &env, const QString &strName, const QStringList &lstArgs)
    {
        mp.setProcessEnvironment(env.environment());
        mp.setWorkingDirectory(env.home());
        mp.start(TestEnv::binDir() + QLatin1Char('/') + strName, lstArgs);
        mp.waitForStarted(5000);
    }
    ~Program()
    {
        if (mp.state() != QProcess::NotRunning) {
            mp.kill();
            mp.waitForFinished(5000);
        }
    }
    QByteArray err()
    {
        mbaErr += mp.readAllStandardError();
        return mbaErr;
    }
    QByteArray out()
    {
        mbaOut += mp.readAllStandardOutput();
        return mbaOut;
    }
    bool waitForErr(const QByteArray &baText, int nMs = 15000)
    {
        QElapsedTimer t;
        t.start();
        while (!err().contains(baText)) {
            if (t.elapsed() > nMs || (mp.state() == QProcess::NotRunning && !mp.bytesAvailable()))
                return err().contains(baText);
            QTest::qWait(50);
        }
        return true;
    }
    QProcess mp;

private:
    QByteArray mbaErr;
    QByteArray mbaOut;
};

} // namespace audiotest

#endif
