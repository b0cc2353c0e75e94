// LaunchApp.exe: the client's application launcher.
//
//   LaunchApp.exe ie [<web address>] <program folder>
//   LaunchApp.exe <application name words...> <program folder>
//
// "ie" opens the web browser ([programs]/browser, default
// /usr/bin/x-www-browser), with the address when one is given (http or
// https only). Any other name is looked up in [programs] of unit.ini (the
// words joined by blanks, e.g. "skype=/usr/bin/skypeforlinux"); a name
// without an entry is refused, so a launcher word never names a program by
// itself. The program starts detached in the program folder. Exit codes:
// 0 started, 1 it does not start, 2 bad arguments, 3 nothing set for the name.
#include "CUnitConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList lstWords = app.arguments().mid(1);
    if (lstWords.size() < 2) {
        std::fprintf(stderr, "LaunchApp.exe: usage: LaunchApp.exe <name> [<web address>] <program folder>\n");
        return 2;
    }
    const QString strFolder = lstWords.takeLast();
    const QString strWorkDir = QFileInfo(strFolder).isDir() ? strFolder : QDir::homePath();

    QString strProgram;
    QStringList lstArgs;
    if (lstWords.first() == QLatin1String("ie")) {
        if (lstWords.size() > 2) {
            std::fprintf(stderr, "LaunchApp.exe: \"ie\" takes at most one web address\n");
            return 2;
        }
        if (lstWords.size() == 2) {
            const QUrl oUrl(lstWords.at(1), QUrl::StrictMode);
            if (!oUrl.isValid() || (oUrl.scheme() != QLatin1String("http") && oUrl.scheme() != QLatin1String("https"))) {
                std::fprintf(stderr, "LaunchApp.exe: \"%s\" is not an http or https address\n", qPrintable(lstWords.at(1)));
                return 2;
            }
            lstArgs.append(oUrl.toString());
        }
        strProgram = CUnitConfig::programPath(QStringLiteral("browser"), QStringLiteral("/usr/bin/x-www-browser"));
    } else {
        const QString strName = lstWords.join(QLatin1Char(' '));
        static const QRegularExpression reName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9 _.+-]{0,63}$"));
        if (!reName.match(strName).hasMatch()) {
            std::fprintf(stderr, "LaunchApp.exe: \"%s\" is not an application name\n", qPrintable(strName));
            return 2;
        }
        strProgram = CUnitConfig::programPath(strName, QString());
        if (strProgram.isEmpty()) {
            std::fprintf(stderr, "LaunchApp.exe: no program is set for \"%s\" ([programs] in %s)\n",
                         qPrintable(strName), qPrintable(CUnitConfig::iniPath()));
            return 3;
        }
    }
    if (!QFileInfo(strProgram).isExecutable()) {
        std::fprintf(stderr, "LaunchApp.exe: %s is not installed\n", qPrintable(strProgram));
        return 1;
    }
    if (!QProcess::startDetached(strProgram, lstArgs, strWorkDir)) {
        std::fprintf(stderr, "LaunchApp.exe: %s does not start\n", qPrintable(strProgram));
        return 1;
    }
    std::fprintf(stdout, "LaunchApp.exe: started %s\n", qPrintable(strProgram));
    return 0;
}
