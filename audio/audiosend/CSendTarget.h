#ifndef CSENDTARGET_H
#define CSENDTARGET_H

#include <QHostAddress>
#include <QString>

// The sender's one argument: the room unit's dotted IPv4 address, ":" and
// the audio port (RTCP goes to the port above it). Host names are not looked
// up. An argument without ":", an address that is not dotted IPv4 or a port
// outside 1..65534 is refused with the reason, rather than sending to an
// address or port nobody asked for.
struct CSendTarget
{
    QHostAddress moAddress;
    quint16 mnPort = 0;

    bool parse(const QString &strArgument, QString &strError);
};

#endif
