// PairFileServer [--address ADDRESS] [--port PORT] [--folder FOLDER]
//
// Serves the pair folder read-only over HTTP. The folder is [client]
// pair_folder of unit.ini (relative to the working folder, as the client
// takes it) unless --folder names one; the address is the unit's address
// (config/ipadd.txt, else 127.0.0.1, unless given), the port 9980.
#include "CPairFileServer.h"
#include "CConnectionLimit.h"
#include "CUnitConfig.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    CConnectionLimit::raiseDescriptorLimit();
    QCoreApplication oApp(argc, argv);
    std::signal(SIGTERM, [](int) { QCoreApplication::exit(0); });
    QCommandLineParser oParser;
    oParser.addHelpOption();
    // Other units fetch from the address the unit announces: its own.
    QString strUnit = CUnitConfig::readValueFile(QStringLiteral("ipadd.txt"));
    if (strUnit.isEmpty())
        strUnit = QStringLiteral("127.0.0.1");
    oParser.addOption({QStringLiteral("address"), QStringLiteral("Address to serve on."), QStringLiteral("address"),
                       strUnit});
    oParser.addOption({QStringLiteral("port"), QStringLiteral("Port to serve on."), QStringLiteral("port"),
                       QStringLiteral("9980")});
    oParser.addOption({QStringLiteral("folder"), QStringLiteral("Folder to serve."), QStringLiteral("folder")});
    oParser.process(oApp);
    QString strFolder = oParser.value(QStringLiteral("folder"));
    if (strFolder.isEmpty())
        strFolder = CUnitConfig::stringValue(QStringLiteral("client/pair_folder"), QStringLiteral("C:/TessaloMaster/"));
    QDir().mkpath(strFolder);
    CPairFileServer oServer(strFolder);
    const QHostAddress oAddress(oParser.value(QStringLiteral("address")));
    if (oAddress.isNull() || !oServer.listen(oAddress, quint16(oParser.value(QStringLiteral("port")).toUInt()))) {
        std::fprintf(stderr, "PairFileServer: cannot listen on %s:%s: %s\n",
                     qPrintable(oParser.value(QStringLiteral("address"))), qPrintable(oParser.value(QStringLiteral("port"))),
                     qPrintable(oServer.errorString()));
        return 1;
    }
    std::printf("serving %s on %s:%u\n", qPrintable(QDir(strFolder).absolutePath()), qPrintable(oAddress.toString()),
                unsigned(oServer.serverPort()));
    std::fflush(stdout);
    return oApp.exec();
}
