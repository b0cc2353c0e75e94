// PairingMaster --unit ADDRESS[=NAME] [--unit ...] [--code CODE]
//
// Pairs the listed room units: logs in as the master account on the XMPP
// server of each unit address (port and certificate of [xmpp] in unit.ini,
// the master's password [pairing] master_xmpp_password, by default the
// unit's [accounts] admin_password with which the fixed accounts are made),
// sends each unit's own client a code and reports it on standard output.
// --code gives every unit that code in place of a random one.
#include "CPairingMaster.h"
#include "CUnitConfig.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication oApp(argc, argv);
    std::signal(SIGTERM, [](int) { QCoreApplication::exit(0); });
    QCommandLineParser oParser;
    oParser.addHelpOption();
    oParser.addOption({QStringLiteral("unit"), QStringLiteral("A unit to pair: its address, = and a name."),
                       QStringLiteral("address[=name]")});
    oParser.addOption({QStringLiteral("code"), QStringLiteral("The code for every unit."), QStringLiteral("code")});
    oParser.addOption({QStringLiteral("user"), QStringLiteral("The master account's name."), QStringLiteral("name"),
                       QStringLiteral("tessalomaster")});
    oParser.process(oApp);
    const QStringList lstUnits = oParser.values(QStringLiteral("unit"));
    if (lstUnits.isEmpty()) {
        std::fputs("PairingMaster: no --unit given\n", stderr);
        return 2;
    }
    const QString strPassword = CUnitConfig::stringValue(
        QStringLiteral("pairing/master_xmpp_password"),
        CUnitConfig::stringValue(QStringLiteral("accounts/admin_password"), QStringLiteral("v4rnish2qt7e")));
    CPairingMaster oMaster(oParser.value(QStringLiteral("user")), strPassword,
                           CUnitConfig::intValue(QStringLiteral("xmpp/port"), 5222),
                           CUnitConfig::stringValue(QStringLiteral("xmpp/ca_certificate")));
    const QString strCode = oParser.value(QStringLiteral("code")).trimmed();
    if (!strCode.isEmpty() && strCode.size() != 4) {
        std::fputs("PairingMaster: a code has 4 characters\n", stderr);
        return 2;
    }
    for (const QString &strUnit : lstUnits)
        oMaster.AddUnit(strUnit.section(QLatin1Char('='), 0, 0), strUnit.section(QLatin1Char('='), 1), strCode);
    oMaster.Start();
    return oApp.exec();
}
