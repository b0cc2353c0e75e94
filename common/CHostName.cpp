#include "CHostName.h"

#include <QRegularExpression>

bool CHostName::isAddressOrName(const QString &strHost)
{
    // Dotted IPv4 addresses are names of this form as well.
    static const QRegularExpression s_oName(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    static const QRegularExpression s_oIpv6(QStringLiteral("^[0-9A-Fa-f]*:[0-9A-Fa-f:.]*$"));
    if (strHost.isEmpty() || strHost.size() > 253)
        return false;
    return s_oName.match(strHost).hasMatch() || s_oIpv6.match(strHost).hasMatch();
}
