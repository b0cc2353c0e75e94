#ifndef CUNITKEY_H
#define CUNITKEY_H

#include <QByteArray>

class QObject;
class QTcpSocket;

// The unit key: the proof the unit's own programs give each other.
//
// A connection's address says nothing about the program behind it: a web
// page in the room display's browser connects from the unit's own address
// too. The unit's programs therefore open every connection to one another
// with the key record, the first bytes they send:
//
//   <UnitKey>key</UnitKey>LF
//
// where the key is unit.ini [accounts] unit_key (a random secret that
// scripts/services.sh makes with the other secrets; unit.ini is the unit's
// alone, mode 0600). The key goes only to a peer on this machine, never on
// a command line and never into a log. A server gives what it keeps for the
// unit's own programs only to a connection that opened with the right key;
// every other connection, from whatever address, is a peer like any on the
// network and sends what peers always sent.
class CUnitKey
{
public:
    // The key, or an empty text when unit.ini has none (a machine that is
    // no room unit, or an installation that has not made one yet).
    static QByteArray key();
    // The key record for the current key; empty when there is no key.
    static QByteArray record();
    // Compares an offered key with the unit's in constant time; false when
    // the unit has no key.
    static bool matches(const QByteArray &baOffered);
    // Writes the key record on a connected socket whose peer is this
    // machine (the peer's address is the socket's own); false, and nothing
    // written, otherwise or when there is no key. Only for connections this
    // program opened: never on one a peer opened to it.
    static bool present(QTcpSocket *pSocket);
    // True when the connection opened with the right key (set by Gate).
    static bool isOwnProgram(const QObject *pSocket);

    // A first line "METHOD target HTTP/x" of an HTTP request. *pbMore, when
    // given, is set when the bytes so far may still become one.
    static bool isHttpRequest(const QByteArray &baFirst, bool *pbMore = nullptr);

    // The first bytes of one connection, for a server that is no web
    // server: what they say about the peer.
    class Gate
    {
    public:
        enum Verdict {
            Undecided, // too few bytes yet: they are kept here
            OwnProgram, // the right key record: it is taken off the input
            Peer,       // anything else: the input is read as before
            HttpRequest, // an HTTP request line: close the connection
            WrongKey     // a key record with another key: close the connection
        };
        // Takes the bytes just read from the connection. Until a verdict,
        // they are kept and baBytes comes back empty; with the verdict it
        // holds everything read so far, less the key record. Once decided,
        // the bytes of an OwnProgram or a Peer pass unchanged, those of a
        // connection to close never. An OwnProgram marks the socket
        // (isOwnProgram).
        Verdict take(QTcpSocket *pSocket, QByteArray &baBytes);
        Verdict verdict() const { return meVerdict; }
        bool decided() const { return meVerdict != Undecided; }

    private:
        QByteArray mbaHeld;
        Verdict meVerdict = Undecided;
    };

    // The longest key record, and the most bytes an undecided first line may
    // take before it counts as no HTTP request.
    enum { MaxKeyBytes = 256, MaxRequestLineBytes = 4096 };
};

#endif
