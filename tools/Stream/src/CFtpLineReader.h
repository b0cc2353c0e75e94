#ifndef CFTPLINEREADER_H
#define CFTPLINEREADER_H

#include <QByteArray>

// Cuts a control connection's bytes into command lines: each ends with LF,
// a CR before it is dropped. A line longer than the limit, or that many
// bytes without a line end, is refused, so the buffer never holds more than
// the limit plus the last piece appended.
class CFtpLineReader
{
public:
    enum Result { NeedMore, Line, TooLong };

    explicit CFtpLineReader(int nMaxLine) : mnMaxLine(nMaxLine) {}

    void append(const QByteArray &baData);
    Result next(QByteArray &baLine);
    int buffered() const { return mbaBuffer.size() - mnStart; }

    // "VERB[ argument]": the verb in capitals, the argument as it came.
    static void split(const QByteArray &baLine, QByteArray &baVerb, QByteArray &baArg);

private:
    int mnMaxLine;
    QByteArray mbaBuffer;
    int mnStart = 0; // bytes before it are handed out already
};

#endif
