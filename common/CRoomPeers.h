#ifndef CROOMPEERS_H
#define CROOMPEERS_H

#include <QSet>
#include <QString>
#include <QStringList>

// Who besides the unit's own programs may use the unit's call bridge: the
// units of its pairing group (while the unit is paired) and the members in
// its room, each by the address it registered from with the display program
// (the unit's own login table, never an address a member names). The room
// unit's client keeps them in config/roompeers.txt, mode 0600, one line
// each:
//
//     unit 10.0.0.6
//     member 10.0.0.23
//
// written again whenever the group or the room changes and emptied when the
// client logs out; the bridge reads the file for every new connection, so a
// member that left is refused from its next connection on.
namespace RoomPeers {

QString path();
// Replaces the file; false when it could not be written.
bool write(const QStringList &lstUnits, const QStringList &lstMembers);
// True when the address (in any spelling: "::ffff:a.b.c.d" too) is listed.
bool listed(const QString &strAddress);
// The addresses of the file, each spelt as normalised() spells it.
QSet<QString> addresses();
// One spelling of an address ("::ffff:a.b.c.d" becomes "a.b.c.d"); "" for
// what is not an address.
QString normalised(const QString &strAddress);

} // namespace RoomPeers

// The listed addresses for a server that asks for every connection it
// accepts: the file is read again only when it was replaced or changed.
class CRoomPeerList
{
public:
    bool listed(const QString &strAddress);
// The addresses of the file, each spelt as normalised() spells it.
QSet<QString> addresses();
// One spelling of an address ("::ffff:a.b.c.d" becomes "a.b.c.d"); "" for
// what is not an address.
QString normalised(const QString &strAddress);

private:
    QSet<QString> msetAddresses; // as RoomPeers::normalised() spells them
    QByteArray mbaStamp;         // the file's inode, size and time of change when read
};

#endif
