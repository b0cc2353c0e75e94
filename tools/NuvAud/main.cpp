// NuvAud: the client's audio-sender wrapper.
//
//   NuvAud <unit address>:<port>
//
// Starts the audio sender ([programs]/audiosend, default "audiosend" beside
// this program) with the same one argument and lives as long as it does.
// The client stops the sound with "killall -9 NuvAud"; the sender is killed
// with it.
#include "CChildProcess.h"
#include "CUnitConfig.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <cstdio>

// Checks the one argument, finds the sender program, runs it as a child process and then waits in
// the event loop. The sender's end stops that loop, and its exit code becomes this program's own.
// Failures before that return 2 for a bad argument and 3 when the sender is not executable or does
// not start.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList lstArgs = app.arguments();
    if (lstArgs.size() != 2) {
        std::fprintf(stderr, "NuvAud: expects one argument, <unit address>:<port>\n");
        return 2;
    }
    const QString strTarget = lstArgs.at(1);
    const int nColon = strTarget.lastIndexOf(QLatin1Char(':'));
    // The last colon splits the argument, so "fe80::1:9000" gives the host "fe80::1" and the port
    // 9000. With no colon, or one in first place, the host stays empty and is refused below.
    const QString strHost = nColon > 0 ? strTarget.left(nColon) : QString();
    bool bOk = false;
    const uint nPort = nColon > 0 ? strTarget.mid(nColon + 1).toUInt(&bOk) : 0;
    static const QRegularExpression reName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]{0,252})$"));
    if (strHost.isEmpty() || (QHostAddress(strHost).isNull() && !reName.match(strHost).hasMatch())) {
        std::fprintf(stderr, "NuvAud: \"%s\" does not start with a unit address\n", qPrintable(strTarget));
        return 2;
    }
    if (!bOk || nPort == 0 || nPort > 65535) {
        std::fprintf(stderr, "NuvAud: \"%s\" does not end with a port from 1 to 65535\n", qPrintable(strTarget));
        return 2;
    }

    const QString strSender = CUnitConfig::programPath(
        QStringLiteral("audiosend"), QCoreApplication::applicationDirPath() + QStringLiteral("/audiosend"));
    if (!QFileInfo(strSender).isExecutable()) {
        std::fprintf(stderr, "NuvAud: no audio sender at %s; the presentation goes on without sound\n",
                     qPrintable(strSender));
        return 3;
    }
    CChildProcess oSender;
    oSender.setProcessChannelMode(QProcess::ForwardedChannels);
    // A sender that crashed has no exit code of its own to pass on, so it counts as 1.
    QObject::connect(&oSender, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &app,
                     [&app](int nCode, QProcess::ExitStatus eStatus) {
                         app.exit(eStatus == QProcess::NormalExit ? nCode : 1);
                     });
    // The argument is put together again from the checked parts: "unit:09000" is passed on as
    // "unit:9000".
    oSender.start(strSender, {strHost + QLatin1Char(':') + QString::number(nPort)});
    if (!oSender.waitForStarted(5000)) {
        std::fprintf(stderr, "NuvAud: the audio sender %s does not start: %s\n", qPrintable(strSender),
                     qPrintable(oSender.errorString()));
        return 3;
    }
    std::fprintf(stdout, "NuvAud: sending audio to %s:%u\n", qPrintable(strHost), nPort);
    // Standard output into a pipe or file is buffered, and a kill with -9 would lose the line.
    std::fflush(stdout);
    return app.exec();
}
