#ifndef CRECEIVEPORT_H
#define CRECEIVEPORT_H

#include <QString>
#include <QStringList>

// The receiver's command line: "audiorecv [port]", the port between 1 and
// 65534 (RTCP takes the port above it), 6666 when none is given. The room
// unit's client always gives the port; one that is not a plain number in
// that range is refused with the reason rather than listening somewhere
// nobody sends.
struct CReceivePort
{
    static const quint16 knDefaultPort = 6666;
    quint16 mnPort = 0;
    quint16 mnRtcpPort = 0;

    bool parse(const QStringList &lstArguments, QString &strError);
};

#endif
