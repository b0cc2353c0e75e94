/*
 * Reads the port argument into a pair of UDP ports, the second one above the first, and leaves
 * both fields as they were when the argument is refused.
 */
#include "CReceivePort.h"

#include <QRegularExpression>

bool CReceivePort::parse(const QStringList &lstArguments, QString &strError)
{
    if (lstArguments.size() < 2) {
        mnPort = knDefaultPort;
        mnRtcpPort = knDefaultPort + 1;
        return true;
    }
    const QString strPort = lstArguments.at(1);
    static const QRegularExpression rePort(QStringLiteral("^\\d{1,5}$"));
    const uint nPort = strPort.toUInt();
    // The pattern refuses signs and spaces, which toUInt() would accept; 70000 matches it and
    // fails on the range.
    if (!rePort.match(strPort).hasMatch() || nPort < 1 || nPort > 65534) {
        strError = QStringLiteral("\"%1\" is not a port from 1 to 65534").arg(strPort);
        return false;
    }
    mnPort = quint16(nPort);
    mnRtcpPort = quint16(nPort + 1);
    return true;
}
