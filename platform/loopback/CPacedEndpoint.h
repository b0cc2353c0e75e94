#ifndef CPACEDENDPOINT_H
#define CPACEDENDPOINT_H

#include "CLoopbackEndpoint.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

// An endpoint that makes its sound itself and hands it out at the pace a
// real endpoint would: 10 ms packets as their time comes. Like a real
// endpoint it keeps one second of sound; a reader that falls further behind
// loses the oldest and gets the next packet flagged as a discontinuity.
class CPacedEndpoint : public CLoopbackEndpoint
{
public:
    explicit CPacedEndpoint(const CWaveFormat &oMix);

    qint32 GetDevicePeriod(qint64 &nPeriod100ns) override;
    qint32 GetMixFormat(CWaveFormat &oFormat) override;
    qint32 Initialize(const CWaveFormat &oFormat) override;
    qint32 Start() override;
    qint32 Stop() override;
    qint32 GetNextPacketSize(quint32 &nFrames) override;
    qint32 GetBuffer(const uchar *&pData, quint32 &nFrames, quint32 &nFlags) override;
    qint32 ReleaseBuffer(quint32 nFrames) override;

protected:
    // Fills nFrames interleaved 16-bit frames of the mix's channel count;
    // sets FlagSilent in nFlags for a packet of silence.
    virtual void produce(qint16 *pOut, quint32 nFrames, quint32 &nFlags) = 0;

    CWaveFormat moMix;

private:
    quint32 packetFrames() const;

    bool mbInitialized = false;
    bool mbStarted = false;
    bool mbLostSound = false;
    QElapsedTimer moClock;
    quint64 mnDelivered = 0;
    QByteArray mbaPacket;
};

// A sine tone on every channel at half of full scale.
class CToneEndpoint : public CPacedEndpoint
{
public:
    CToneEndpoint(const CWaveFormat &oMix, double dFrequency);

protected:
    void produce(qint16 *pOut, quint32 nFrames, quint32 &nFlags) override;

private:
    double mdFrequency;
    quint64 mnFrame = 0;
};

// The sound of a WAV file (16-bit PCM or 32-bit float), then silence. Its
// mix format is the shared mixer's, 32-bit float extensible, at the file's
// rate and channel count.
class CWavFileEndpoint : public CPacedEndpoint
{
public:
    CWavFileEndpoint();
    bool open(const QString &strPath, QString &strError);

protected:
    void produce(qint16 *pOut, quint32 nFrames, quint32 &nFlags) override;

private:
    QFile moFile;
    qint64 mnDataLeft = 0;
    bool mbFloat = false;
};

#endif
