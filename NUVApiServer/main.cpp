#include "CConnectionLimit.h"
#include "cserver.h"
#include "logfile.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A stop signal only writes a byte here; the event loop then writes the
// log's pending lines and ends the program as a normal exit does.
int gaStopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char c = 1;
    const ssize_t n = ::write(gaStopPipe[1], &c, 1);
    (void)n;
}

void catchStopSignals(QCoreApplication &oApp)
{
    if (::pipe2(gaStopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *pNotifier = new QSocketNotifier(gaStopPipe[0], QSocketNotifier::Read, &oApp);
    QObject::connect(pNotifier, &QSocketNotifier::activated, &oApp, [&oApp]() {
        char c;
        while (::read(gaStopPipe[0], &c, 1) > 0) {
        }
        CLogFile::WriteLog(QStringLiteral("Server"), QStringLiteral("stopped by a signal"));
        CLogFile::Flush();
        oApp.quit();
    });
    struct sigaction oAction {};
    oAction.sa_handler = onStopSignal;
    sigemptyset(&oAction.sa_mask);
    oAction.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &oAction, nullptr);
    ::sigaction(SIGINT, &oAction, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt's own event loop rather than GLib's: the server watches one socket
    // per connection, and GLib's loop costs far more per wake-up as their
    // number grows (it checks every source on every turn). Nothing here
    // needs GLib. Set from outside, the choice is left as it is.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    // Every connection holds a descriptor.
    CConnectionLimit::raiseDescriptorLimit();
    QCoreApplication oApp(argc, argv);
    catchStopSignals(oApp);
    CServer oServer;
    return oApp.exec();
}
