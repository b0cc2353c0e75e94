/*
 * Builds the sound source named in the unit configuration and hands it out as a CLoopbackEndpoint.
 * The file branch lets the WAV endpoint take its format from the file, while the tone branch first
 * assembles a CWaveFormat from the configured type, rate and channels. The caller owns the
 * returned object. A failure gives null with nError and strError filled; success leaves nError
 * untouched, so test the pointer.
 */
#include "CLoopbackEndpoint.h"

#include "CPacedEndpoint.h"
#include "CUnitConfig.h"

// An extensible tag does not tell the sample type, so the sub-format decides there.
bool CWaveFormat::isInt16Pcm() const
{
    if (wFormatTag == FormatPcm)
        return wBitsPerSample == 16;
    return wFormatTag == FormatExtensible && eSubFormat == SubFormatPcm && wBitsPerSample == 16;
}

CLoopbackEndpoint::~CLoopbackEndpoint() = default;

CLoopbackEndpoint *CLoopbackEndpoint::openDefault(qint32 &nError, QString &strError)
{
    const QString strSource = CUnitConfig::stringValue(QStringLiteral("audio/capture_source"), QStringLiteral("tone"));
    if (strSource == QLatin1String("file")) {
        const QString strFile = CUnitConfig::stringValue(QStringLiteral("audio/capture_file"));
        CWavFileEndpoint *pFile = new CWavFileEndpoint;
        // open() writes the reason itself; a malformed file gets the same error code as an absent
        // one.
        if (!pFile->open(strFile, strError)) {
            delete pFile;
            nError = ErrorNotFound;
            return nullptr;
        }
        return pFile;
    }
    if (strSource != QLatin1String("tone")) {
        nError = ErrorNotFound;
        strError = QStringLiteral("unknown capture source \"%1\" (tone or file)").arg(strSource);
        return nullptr;
    }
    const QString strMix = CUnitConfig::stringValue(QStringLiteral("audio/capture_mix_format"),
                                                    QStringLiteral("extensible-float"));
    CWaveFormat oMix;
    // The lower bound of 1 matters because the tone divides by the rate.
    oMix.nSamplesPerSec = quint32(qMax(1, CUnitConfig::intValue(QStringLiteral("audio/capture_rate"), 44100)));
    oMix.nChannels = quint16(qBound(1, CUnitConfig::intValue(QStringLiteral("audio/capture_channels"), 2), 8));
    if (strMix == QLatin1String("extensible-float") || strMix == QLatin1String("extensible-pcm")) {
        oMix.wFormatTag = CWaveFormat::FormatExtensible;
        oMix.eSubFormat = strMix == QLatin1String("extensible-pcm") ? CWaveFormat::SubFormatPcm
                                                                    : CWaveFormat::SubFormatIeeeFloat;
        oMix.wBitsPerSample = oMix.eSubFormat == CWaveFormat::SubFormatPcm ? 16 : 32;
    } else if (strMix == QLatin1String("float")) {
        oMix.wFormatTag = CWaveFormat::FormatIeeeFloat;
        oMix.wBitsPerSample = 32;
    } else if (strMix == QLatin1String("pcm16") || strMix == QLatin1String("pcm24")) {
        oMix.wFormatTag = CWaveFormat::FormatPcm;
        oMix.wBitsPerSample = strMix == QLatin1String("pcm16") ? 16 : 24;
    } else {
        nError = ErrorUnsupportedFormat;
        strError = QStringLiteral("unknown capture mix format \"%1\"").arg(strMix);
        return nullptr;
    }
    oMix.wValidBitsPerSample = oMix.wBitsPerSample;
    // Stereo float gives 2 * 32 / 8 = 8 bytes a frame, and 8 * 44100 = 352800 bytes a second.
    oMix.nBlockAlign = quint16(oMix.nChannels * oMix.wBitsPerSample / 8);
    oMix.nAvgBytesPerSec = oMix.nBlockAlign * oMix.nSamplesPerSec;
    const double dHz = CUnitConfig::value(QStringLiteral("audio/tone_frequency"), 440.0).toDouble();
    return new CToneEndpoint(oMix, dHz);
}
