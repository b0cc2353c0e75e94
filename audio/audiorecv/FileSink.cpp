/*
 * Decodes MPEG audio frames and plays them, one request to the source at a time. startPlaying()
 * asks for a frame, the source calls afterGettingFrame() from the event loop, and that decodes the
 * data and asks again through continuePlaying(). The decoder decides when the output is opened:
 * its format report closes the old device and opens one to match. A missing decoder or device does
 * not stop the cycle; the frames are then taken and their sound is lost.
 */
#include "FileSink.h"

#include "CUnitConfig.h"

#include <QDebug>
#include <QFile>

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// While libao looks for and opens the audio device, the sound libraries
// below it (ALSA above all) print their own complaints on standard error, a
// dozen lines when the unit has no sound card; the receiver's one line below
// says whether the output opened. Standard error is back once the object
// goes (the receiver has one thread).
class QuietStandardError
{
public:
    QuietStandardError()
        : mnSaved(::dup(STDERR_FILENO))
    {
        // Text still buffered goes to the real standard error before the descriptor is switched.
        std::fflush(stderr);
        const int nNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Without a saved descriptor standard error could not be put back, so it is then left as
        // it is.
        if (mnSaved >= 0 && nNull >= 0)
            ::dup2(nNull, STDERR_FILENO);
        if (nNull >= 0)
            ::close(nNull);
    }
    ~QuietStandardError()
    {
        // When dup() failed nothing was redirected, so there is nothing to restore.
        if (mnSaved < 0)
            return;
        ::dup2(mnSaved, STDERR_FILENO);
        ::close(mnSaved);
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietStandardError(const QuietStandardError &) = delete;
    QuietStandardError &operator=(const QuietStandardError &) = delete;

private:
    int mnSaved;
};

} // namespace

// Returns null when the file does not open; otherwise the caller owns the sink. The names "stdout"
// and "stderr" stand for the process's own streams, which the destructor leaves open.
FileSink *FileSink::createNew(const char *pszFileName, unsigned nBufferSize, unsigned char bOneFilePerFrame)
{
    // One file per frame is never asked for: frames are decoded, not stored.
    if (bOneFilePerFrame)
        return nullptr;
    FILE *pOut = nullptr;
    if (std::strcmp(pszFileName, "stdout") == 0)
        pOut = stdout;
    else if (std::strcmp(pszFileName, "stderr") == 0)
        pOut = stderr;
    else
        pOut = std::fopen(pszFileName, "wb");
    if (!pOut)
        return nullptr;
    return new FileSink(pOut, nBufferSize);
}

FileSink::FileSink(FILE *pOut, unsigned nBufferSize)
    : fOutFid(pOut)
    , fBuffer(new unsigned char[nBufferSize])
    , fBufferSize(nBufferSize)
{
    mpg123_init();
    // With no decoder named, the library picks one for the processor. If this fails mh stays null
    // and MPG123Conversion() drops the data.
    mh = mpg123_new(nullptr, nullptr);
    if (mh)
        mpg123_open_feed(mh);
    ao_initialize();
}

// Each handle is closed before its library is shut down. A request still pending at the source is
// not withdrawn here, although it points to fBuffer and this object; stopPlaying() withdraws it.
FileSink::~FileSink()
{
    delete[] fBuffer;
    if (fOutFid && fOutFid != stdout && fOutFid != stderr)
        std::fclose(fOutFid);
    if (mh) {
        mpg123_close(mh);
        mpg123_delete(mh);
    }
    mpg123_exit();
    if (dev)
        ao_close(dev);
    ao_shutdown();
}

// Returns once the first frame has been requested, before it arrives. The source stays the
// caller's.
bool FileSink::startPlaying(MPEG1or2AudioRTPSource *pSource, afterPlayingFunc *pAfter, void *pClientData)
{
    if (!pSource)
        return false;
    mpSource = pSource;
    mpAfter = pAfter;
    mpAfterData = pClientData;
    return continuePlaying();
}

// Withdraws the pending request and forgets the source, so continuePlaying() refuses from then on.
// The after-playing function is not run.
void FileSink::stopPlaying()
{
    if (mpSource)
        mpSource->stopGettingFrames();
    mpSource = nullptr;
}

bool FileSink::continuePlaying()
{
    if (!mpSource)
        return false;
    mpSource->getNextFrame(fBuffer, fBufferSize, afterGettingFrame, this, onSourceClosure, this);
    return true;
}

// MPEG1or2AudioRTPSource does not use the close function it is given, so this runs only from the
// failed flush in afterGettingFrame().
void FileSink::onSourceClosure(void *pClientData)
{
    FileSink *pSink = static_cast<FileSink *>(pClientData);
    pSink->mpSource = nullptr;
    if (pSink->mpAfter)
        pSink->mpAfter(pSink->mpAfterData);
}

void FileSink::afterGettingFrame(void *pClientData, unsigned nFrameSize, unsigned nNumTruncatedBytes,
                                 timeval oPresentationTime, unsigned, unsigned char nRtpPayload)
{
    static_cast<FileSink *>(pClientData)->afterGettingFrame(nFrameSize, nNumTruncatedBytes, oPresentationTime,
                                                            nRtpPayload);
}

void FileSink::afterGettingFrame(unsigned nFrameSize, unsigned nNumTruncatedBytes, timeval oPresentationTime,
                                 unsigned char nRtpPayload)
{
    // The part that did fit is still decoded. With a buffer of 20000, a frame of 20100 bytes loses
    // 100 and the message suggests 20100.
    if (nNumTruncatedBytes > 0) {
        std::fprintf(stderr,
                     "FileSink::afterGettingFrame(): The input frame data was too large for our buffer size (%u).  "
                     "%u bytes of trailing data was dropped!  Correct this by increasing the \"bufferSize\" "
                     "parameter in the \"createNew()\" call to at least %u\n",
                     fBufferSize, nNumTruncatedBytes, fBufferSize + nNumTruncatedBytes);
        std::fflush(stderr);
    }
    // The decoder takes the format from the MPEG audio data, so the payload
    // type changes nothing in decoding.
    if (nRtpPayload != frtpPayloadType)
        frtpPayloadType = nRtpPayload;
    addData(fBuffer, nFrameSize, oPresentationTime);
    if (!fOutFid || std::fflush(fOutFid) != 0) {
        // The request is withdrawn before the after-playing function runs, and the return keeps a
        // new one from being made.
        stopPlaying();
        onSourceClosure(this);
        return;
    }
    continuePlaying();
}

void FileSink::addData(const unsigned char *pData, unsigned nDataSize, timeval)
{
    MPG123Conversion(pData, nDataSize);
}

// Overwrites dev, so the caller must have closed the old device. Leaves dev null when nothing
// opens.
void FileSink::openOutput(const ao_sample_format &oFormat)
{
    // libao takes the format through a non-const pointer.
    ao_sample_format oCopy = oFormat;
    const QString strDriver = CUnitConfig::stringValue(QStringLiteral("audio/output_driver"));
    {
        QuietStandardError oQuiet;
        // Both lookups give -1 when there is no such driver, which ends in a null dev below.
        const int nDriver =
            strDriver.isEmpty() ? ao_default_driver_id() : ao_driver_id(strDriver.toLatin1().constData());
        ao_info *pInfo = nDriver >= 0 ? ao_driver_info(nDriver) : nullptr;
        if (!pInfo) {
            dev = nullptr;
        } else if (pInfo->type == AO_TYPE_FILE) {
            // A file driver with no file configured counts as an output that does not open. The 1
            // lets an existing file be overwritten.
            const QString strFile = CUnitConfig::stringValue(QStringLiteral("audio/output_file"));
            dev = strFile.isEmpty()
                ? nullptr
                : ao_open_file(nDriver, QFile::encodeName(strFile).constData(), 1, &oCopy, nullptr);
        } else {
            dev = ao_open_live(nDriver, &oCopy, nullptr);
        }
    }
    if (!dev) {
        // Decoded sound is dropped until the next format report.
        std::fprintf(stderr, "audiorecv: the audio output (%s) does not open; the sound is dropped\n",
                     strDriver.isEmpty() ? "default driver" : qPrintable(strDriver));
        std::fflush(stderr);
    }
}

void FileSink::MPG123Conversion(const unsigned char *pData, unsigned nDataSize)
{
    if (!mh)
        return;
    // The decoder keeps its own copy, so fBuffer is free for the next frame, and a frame split
    // over several feeds is put together there.
    mpg123_feed(mh, pData, nDataSize);
    off_t nFrameNumber = 0;
    unsigned char *pAudio = nullptr;
    size_t nBytes = 0;
    do {
        // Cleared before each call, so that the loop ends on the first one that yields no PCM, as
        // when the decoder needs more input.
        nBytes = 0;
        const int nResult = mpg123_decode_frame(mh, &nFrameNumber, &pAudio, &nBytes);
        if (nResult == MPG123_NEW_FORMAT) {
            long nRate = 0;
            int nChannels = 0;
            int nEncoding = 0;
            mpg123_getformat(mh, &nRate, &nChannels, &nEncoding);
            ao_sample_format oFormat;
            std::memset(&oFormat, 0, sizeof(oFormat));
            // The size is in bytes per sample: 16-bit output gives 2 * 8 = 16.
            oFormat.bits = mpg123_encsize(nEncoding) * 8;
            oFormat.rate = int(nRate);
            oFormat.channels = nChannels;
            oFormat.byte_format = AO_FMT_LITTLE;
            oFormat.matrix = nullptr;
            if (dev) {
                ao_close(dev);
                dev = nullptr;
            }
            openOutput(oFormat);
            qDebug().nospace() << "bits :  " << oFormat.bits << " ";
            qDebug().nospace() << "rate :  " << oFormat.rate << " ";
            qDebug().nospace() << "channels :  " << oFormat.channels << " ";
        } else if (nResult == MPG123_OK) {
            if (dev && nBytes > 0)
                ao_play(dev, reinterpret_cast<char *>(pAudio), uint_32(nBytes));
        }
    } while (nBytes != 0);
}
