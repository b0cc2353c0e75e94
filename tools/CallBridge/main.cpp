// CallBridge [--address ADDRESS] [--port PORT] [--contacts FILE]
//
// The call bridge of the room unit. Address and port are [call] bridge_host
// and bridge_port of unit.ini (unless set: the unit's address of
// config/ipadd.txt, else 127.0.0.1, and 9979); the contact
// list is the file of [call] contacts_file or --contacts, one name a line,
// the bridge's own account first. Events of the call client are read from
// standard input (see CCallBridge.h).
#include "CCallBridge.h"
#include "CConnectionLimit.h"
#include "CUnitConfig.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    CConnectionLimit::raiseDescriptorLimit();
    QCoreApplication oApp(argc, argv);
    std::signal(SIGTERM, [](int) { QCoreApplication::exit(0); });
    QCommandLineParser oParser;
    oParser.addHelpOption();
    // The call panel of a participant's laptop dials the unit's address.
    QString strUnit = CUnitConfig::readValueFile(QStringLiteral("ipadd.txt"));
    if (strUnit.isEmpty())
        strUnit = QStringLiteral("127.0.0.1");
    oParser.addOption({QStringLiteral("address"), QStringLiteral("Address to listen on."), QStringLiteral("address"),
                       CUnitConfig::stringValue(QStringLiteral("call/bridge_host"), strUnit)});
    oParser.addOption({QStringLiteral("port"), QStringLiteral("Port to listen on."), QStringLiteral("port"),
                       QString::number(CUnitConfig::intValue(QStringLiteral("call/bridge_port"), 9979))});
    oParser.addOption({QStringLiteral("contacts"), QStringLiteral("The contact list file."), QStringLiteral("file"),
                       CUnitConfig::stringValue(QStringLiteral("call/contacts_file"))});
    oParser.process(oApp);

    QStringList lstContacts;
    const QString strFile = oParser.value(QStringLiteral("contacts"));
    if (!strFile.isEmpty()) {
        QFile oFile(strFile);
        if (!oFile.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "CallBridge: cannot read %s\n", qPrintable(strFile));
            return 1;
        }
        for (const QByteArray &baLine : oFile.readAll().split('\n'))
            if (!baLine.trimmed().isEmpty())
                lstContacts << QString::fromUtf8(baLine.trimmed());
    }
    CCallBridge oBridge(lstContacts);
    const QHostAddress oAddress(oParser.value(QStringLiteral("address")));
    if (oAddress.isNull() || !oBridge.listen(oAddress, quint16(oParser.value(QStringLiteral("port")).toUInt()))) {
        std::fprintf(stderr, "CallBridge: cannot listen on %s:%s: %s\n", qPrintable(oParser.value(QStringLiteral("address"))),
                     qPrintable(oParser.value(QStringLiteral("port"))), qPrintable(oBridge.errorString()));
        return 1;
    }
    QSocketNotifier oInput(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray baPending;
    QObject::connect(&oInput, &QSocketNotifier::activated, [&]() {
        char acBuffer[4096];
        const ssize_t nRead = ::read(STDIN_FILENO, acBuffer, sizeof acBuffer);
        if (nRead <= 0) {
            oInput.setEnabled(false);
            return;
        }
        baPending.append(acBuffer, int(nRead));
        int nEnd;
        while ((nEnd = baPending.indexOf('\n')) >= 0) {
            oBridge.ClientEvent(QString::fromUtf8(baPending.left(nEnd)).trimmed());
            baPending.remove(0, nEnd + 1);
        }
    });
    std::printf("listening on %s:%u\n", qPrintable(oAddress.toString()), unsigned(oBridge.serverPort()));
    std::fflush(stdout);
    return oApp.exec();
}
