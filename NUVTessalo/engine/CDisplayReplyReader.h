#ifndef CDISPLAYREPLYREADER_H
#define CDISPLAYREPLYREADER_H

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QIODevice;

// Cuts the byte stream of the display link (TCP 9984) into the display
// program's replies. The program writes each reply as one write without a
// terminator, so how the replies fall into reads depends on the sender's and
// the network's timing: two replies may come in one read, one reply in two.
// This reader frames them by their grammar instead:
//
//   <Register>...</Register>      complete at its end tag
//   getPlS|D                      exactly 8 bytes (D one digit)
//   -1  -2                        2 bytes
//   -4|                           3 bytes
//   getVol|NUMBER[|tag]           the number (general format, 6 digits)
//   NUMBER                        a play position: a fraction 0 to 1 in the
//                                 same format, no trailing zero after its point
//   -3|[location]                 the location runs to the next reply
//   getFeature|list, other text   run to the next reply
//
// A location, a number and free text have no end of their own: they end where
// a reply with a fixed start ("-3|", "-4|", "getPlS|", "getVol|",
// "getFeature|", "<Register>") begins, where "-1" stands right before such a
// start or at the very end, or where a number cannot go on. When the bytes
// stop with such a reply still open, it is handed on after a short quiet
// time (knQuietMs): the display program writes each reply at once, so a gap
// means the reply is whole. The positions of an item follow its location,
// in a read of their own or in the same read: a location that ends like a
// file name (".mp4") and is followed only by play positions ends there
// ("-3|a.mp40.25" is "-3|a.mp4" and "0.25"), and positions one after another
// part where the format says ("0.250.5" is "0.25" and "0.5"). Known limits: a
// location whose name goes on after a file suffix with digits that read as
// positions ("a.mp40") is cut after the suffix, a location that itself ends
// in "-1" loses those two characters to a stop text (media files end in
// their suffix, so the panel never names such a file), and a position that
// could go on as the next one's start ("0.51" for "0.5", "1") stays one.
//
// White space and NUL bytes between replies are dropped, every reply is
// trimmed and read as Latin-1, as the engine always read them. The reader is
// a child of its device and forgets what it holds when the device closes.
class CDisplayReplyReader : public QObject
{
    Q_OBJECT
public:
    static const int knQuietMs = 50;
    // A Register reply is a few hundred bytes: more than this without its end
    // tag is no reply of the display program.
    static const int knMaxPending = 64 * 1024;

    explicit CDisplayReplyReader(QIODevice *pDevice);

    void setQuietMs(int nMs) { moQuiet.setInterval(nMs); }
    // Appends bytes read elsewhere; replies complete with them are emitted.
    void append(const QByteArray &baData);
    // Hands on an open reply at once, as the quiet time would.
    void flushQuiet();
    int pendingBytes() const { return mbaPending.size(); }

    // Length of the first reply of baData (which starts with no separator);
    // -1 while more bytes may still belong to it. bQuiet: no more bytes come
    // now, so an open reply ends with the data.
    static int frameLength(const QByteArray &baData, bool bQuiet);

signals:
    void replyReceived(const QString &strReply);

private:
    void readDevice();
    void frame(bool bQuiet);
    void clear();

    QIODevice *mpDevice = nullptr;
    QByteArray mbaPending;
    QTimer moQuiet;
};

#endif
