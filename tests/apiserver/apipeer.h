#ifndef APIPEER_H
#define APIPEER_H

// Records for NUVApiServer on its real port 9982, for the tests of the unit's
// settings and system commands; the peer is tests/support/ControlPeer.h
// (logins from 127.0.0.1 are the unit's own programs, without a password).

#include "ControlPeer.h"
#include "cparser.h"

namespace apitest {

const quint16 kApiPort = knControlPort;

inline QByteArray rec(const QString &strUN, const QString &strCmd, const QString &strP1 = QString(),
                      const QString &strP2 = QString(), const QString &strP3 = QString(),
                      const QString &strP4 = QString(), const QString &strP5 = QString())
{
    return CCommandParser::CreateRecord(strUN, QString(), strCmd, strP1, strP2, strP3, strP4, strP5).toLatin1();
}

} // namespace apitest

#endif
