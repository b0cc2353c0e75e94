/*
 * Splits the argument at its first colon, checks the address half and then the port half, and
 * stores both only after both pass, so a refused argument leaves the target unchanged.
 */
#include "CSendTarget.h"

#include <QRegularExpression>

bool CSendTarget::parse(const QString &strArgument, QString &strError)
{
    const int nColon = strArgument.indexOf(QLatin1Char(':'));
    if (nColon < 0) {
        strError = QStringLiteral("\"%1\" has no \":\" between address and port").arg(strArgument);
        return false;
    }
    const QString strAddress = strArgument.left(nColon);
    const QString strPort = strArgument.mid(nColon + 1);
    static const QRegularExpression reDotted(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    const QHostAddress oAddress(strAddress);
    // The pattern insists on four groups of digits; the protocol test then refuses values out of
    // range, such as 300.1.1.1.
    if (!reDotted.match(strAddress).hasMatch() || oAddress.protocol() != QAbstractSocket::IPv4Protocol) {
        strError = QStringLiteral("\"%1\" is not a dotted IPv4 address").arg(strAddress);
        return false;
    }
    static const QRegularExpression rePort(QStringLiteral("^\\d{1,5}$"));
    const uint nPort = strPort.toUInt();
    // 65534 is the ceiling because RTCP uses port + 1, which must still fit in 16 bits.
    if (!rePort.match(strPort).hasMatch() || nPort < 1 || nPort > 65534) {
        strError = QStringLiteral("\"%1\" is not a port from 1 to 65534").arg(strPort);
        return false;
    }
    moAddress = oAddress;
    mnPort = quint16(nPort);
    return true;
}
