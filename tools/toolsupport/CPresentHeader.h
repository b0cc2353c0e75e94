#ifndef CPRESENTHEADER_H
#define CPRESENTHEADER_H

#include <QByteArray>
#include <QString>

// The first line a presentation server sends on its connection to the
// viewer (TCP 9990), before the picture itself (an MPEG transport stream of
// H.264 video):
//
//     "TESSALO-PRESENT 1 " user "\n"
//
// The user is the presenter's name as the client passed it (blanks already
// "_"), at most MaxUser characters of UTF-8; the viewer uses it to close the
// right presentation when the room unit asks for a user's display to end.
struct CPresentHeader
{
    enum { MaxLine = 256, MaxUser = 128 };

    QString strUser;

    QByteArray serialize() const;
    // Parses one line (without its "\n"); false for anything else.
    bool parse(const QByteArray &baLine);
};

#endif
