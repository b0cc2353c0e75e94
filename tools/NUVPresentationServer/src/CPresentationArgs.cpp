/*
 * Reads the option line in two stages: a single walk over its words collects the values, then the
 * host and the port are checked in that order, so a line with both wrong reports the host. A
 * missing user is no error and gets a default name. Unknown words are stepped over.
 */
#include "CPresentationArgs.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>

namespace {

bool isOption(const QString &str)
{
    return str.startsWith(QLatin1String("-ksb"));
}

} // namespace

bool CPresentationArgs::parse(const QString &strPlain, QString &strError)
{
    const QStringList lstWords = strPlain.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QString strPort;
    bool bHostSeen = false;
    for (int i = 0; i < lstWords.size(); ++i) {
        const QString &strWord = lstWords.at(i);
        // Empty at the end of the line or when another option follows: in "-ksbuser
        // -ksbdisablelog" the user stays empty and the flag is still read.
        const QString strNext = i + 1 < lstWords.size() && !isOption(lstWords.at(i + 1)) ? lstWords.at(i + 1) : QString();
        if (strWord == QLatin1String("-ksbconnecthost")) {
            strHost = strNext;
            bHostSeen = true;
        } else if (strWord == QLatin1String("-ksbconnectport")) {
            strPort = strNext;
        } else if (strWord == QLatin1String("-ksbuser")) {
            strUser = strNext;
        } else if (strWord == QLatin1String("-ksbquad")) {
            // A missing or non-numeric value gives 0 here, not an error.
            nQuad = strNext.toInt();
        } else if (strWord == QLatin1String("-ksbdisablelog")) {
            bDisableLog = true;
            continue;
        } else {
            continue;
        }
        // Step over the value, which belongs to the option just read.
        if (!strNext.isEmpty())
            ++i;
    }
    if (!bHostSeen || strHost.isEmpty()) {
        strError = QStringLiteral("no host after -ksbconnecthost");
        return false;
    }
    static const QRegularExpression reName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]{0,252})$"));
    if (QHostAddress(strHost).isNull() && !reName.match(strHost).hasMatch()) {
        strError = QStringLiteral("the host \"%1\" is neither an address nor a host name").arg(strHost);
        return false;
    }
    bool bOk = false;
    const uint n = strPort.toUInt(&bOk);
    // A missing port fails the conversion; 70000 converts but is out of range for the quint16
    // below.
    if (!bOk || n == 0 || n > 65535) {
        strError = QStringLiteral("no port from 1 to 65535 after -ksbconnectport");
        return false;
    }
    nPort = quint16(n);
    if (strUser.isEmpty())
        strUser = QStringLiteral("presenter");
    return true;
}
