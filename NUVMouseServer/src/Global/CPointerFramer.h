#ifndef CPOINTERFRAMER_H
#define CPOINTERFRAMER_H

#include <QByteArray>

// Splits one connection's byte stream into pointer records.
//
// The clients write each record as "<CMD>...</CMD>" padded with "-" to 65
// bytes, with nothing between records; a record with a long or non-ASCII
// name is longer than 65 bytes and has no padding. TCP may deliver a record
// in pieces or several records in one read, so records are cut from a
// buffer rather than taken one per read:
//
//   record  = "<CMD" ... "</CMD>"      handed out whole
//   filler  = "-", white space, NUL    between records, dropped unseen
//   fragment = anything else: bytes before a record start, a record start
//              that the next "<CMD" interrupts, or more than snMaxRecordBytes
//              without an end tag; handed out as a fragment to refuse
//
// Bytes that may still become a record stay buffered; whoever owns the
// framer decides how long to wait for the rest (takePending()).
class CPointerFramer
{
public:
    // Far above any record a client writes (a handshake with a name of a
    // hundred characters); a buffer that grows past it holds no record.
    static const int snMaxRecordBytes = 1024;

    enum Kind { Record, Fragment };

    void append(const QByteArray &baData);
    // The next complete record or fragment; false when none is complete.
    bool next(Kind &eKind, QByteArray &baPiece);
    // True while bytes other than filler wait for the rest of a record.
    bool hasPending();
    // Hands out what is buffered as one fragment and empties the buffer.
    QByteArray takePending();

private:
    void dropFiller();

    QByteArray mbaBuffer;
};

#endif
