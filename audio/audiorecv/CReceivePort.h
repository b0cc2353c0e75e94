#ifndef CRECEIVEPORT_H
#define CRECEIVEPORT_H

#include <QString>
#include <QStringList>

// The receiver's command line: "audiorecv <port>", the port between 1 and
// 65534 (RTCP takes the port above it). The room unit's client always gives
// the port; a missing port, or one that is not a plain number in that range,
// is refused with the reason rather than listening somewhere nobody sends.
struct CReceivePort
{
    quint16 mnPort = 0;
    quint16 mnRtcpPort = 0;

    bool parse(const QStringList &lstArguments, QString &strError);
};

#endif
