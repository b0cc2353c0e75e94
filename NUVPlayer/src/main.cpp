#include "Player.h"

#include "CConnectionLimit.h"
#include "CFontSubstitutes.h"
#include "CHeapTrim.h"
#include "CPlayerLog.h"
#include "CStopSignal.h"
#include "CUnitConfig.h"

#include <QApplication>
#include <QFile>
#include <QTextCodec>
#include <QTranslator>

namespace {

// The program's one Player, made for its whole life and never destroyed:
// its players and threads end with the process, and what it holds stays
// reachable to the end (the sanitizer build's leak check at exit).
Player *gpPlayer = nullptr;

} // namespace

int main(int argc, char *argv[])
{
    // Every connection holds a descriptor.
    CConnectionLimit::raiseDescriptorLimit();
    // Every play decodes its pictures on libvlc's threads: their memory goes
    // back to the system once the play is over.
    CHeapTrim::boundLargeBlocks();
    // Qt paints its own windows in software and libvlc draws into the
    // player's by itself: without this, Qt picks the windows' visual through
    // GLX, which loads the software OpenGL driver (tens of MB) for nothing.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication oApp(argc, argv);
    installFontSubstitutes();

    QString strLanguage = QStringLiteral("en");
    QFile oLanguage(CUnitConfig::configFile(QStringLiteral("language.txt")));
    if (oLanguage.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString strCode = QString::fromUtf8(oLanguage.readAll()).trimmed();
        if (!strCode.isEmpty())
            strLanguage = strCode;
    }
    QTranslator oTranslator;
    oTranslator.load(QCoreApplication::applicationDirPath() + QStringLiteral("/lang_") + strLanguage
                     + QStringLiteral(".qm"));
    oApp.installTranslator(&oTranslator);

    QCoreApplication::setApplicationName(QStringLiteral("NUV Player"));
    // Command texts, replies, records and log lines are UTF-8 throughout.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    gpPlayer = new Player;
    // A stop signal ends the program through its event loop: what it holds
    // on its servers is closed as a client leaves (the database sees no
    // aborted connection, the XMPP server a session that logged out), within
    // a few seconds at most.
    CStopSignal::install(&oApp, [&oApp]() {
        CPlayerLog::write(QStringLiteral("NUVPlayer stopped by a signal"), true);
        gpPlayer->stop(5000, [&oApp]() { oApp.quit(); });
    });
    return oApp.exec();
}
