#include "CConnectionLimit.h"
#include "CStopSignal.h"
#include "cserver.h"
#include "logfile.h"

#include <QCoreApplication>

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
    // A stop signal writes the log's pending lines and ends the program as
    // a normal exit does.
    CStopSignal::install(&oApp, [&oApp]() {
        CLogFile::WriteLog(QStringLiteral("Server"), QStringLiteral("stopped by a signal"));
        CLogFile::Flush();
        oApp.quit();
    });
    CServer oServer;
    return oApp.exec();
}
