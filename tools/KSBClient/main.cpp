// KSBClient-Linux.exe: gateway control client of the room unit.
//
//   KSBClient-Linux.exe -ksbcontrolapp -ksbdisconnect <address>
//
// Disconnects the viewer at <address>: every NUVPresentationServer of this
// machine whose (scrambled) option line names that host is asked to end
// (SIGTERM); its connection to the viewer closes with it. Exit codes: 0 at
// least one presentation ended, 1 none was sending there, 2 bad arguments.
#include "CNUVFunc.h"
#include "CProcTable.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>
#include <sys/types.h>

namespace {

QString targetHost(const QString &strScrambled)
{
    const QStringList lstWords = CNUVFunc::Decryption(strScrambled, true)
                                     .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const int n = lstWords.indexOf(QStringLiteral("-ksbconnecthost"));
    return n >= 0 ? lstWords.value(n + 1) : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList lstArgs = app.arguments().mid(1);
    if (lstArgs.size() != 3 || lstArgs.at(0) != QLatin1String("-ksbcontrolapp") ||
        lstArgs.at(1) != QLatin1String("-ksbdisconnect") || lstArgs.at(2).isEmpty()) {
        std::fprintf(stderr, "KSBClient-Linux.exe: usage: KSBClient-Linux.exe -ksbcontrolapp -ksbdisconnect <address>\n");
        return 2;
    }
    const QString strAddress = lstArgs.at(2).trimmed();
    int nEnded = 0;
    for (const ProcEntry &oEntry : CProcTable::byName(QStringLiteral("NUVPresentationServer"))) {
        if (oEntry.lstArgs.size() != 2 || targetHost(oEntry.lstArgs.at(1)) != strAddress)
            continue;
        if (::kill(pid_t(oEntry.nPid), SIGTERM) == 0)
            ++nEnded;
    }
    if (nEnded == 0) {
        std::fprintf(stderr, "KSBClient-Linux.exe: no presentation is being sent to %s\n", qPrintable(strAddress));
        return 1;
    }
    std::fprintf(stdout, "KSBClient-Linux.exe: disconnected %s (%d presentation(s) ended)\n",
                 qPrintable(strAddress), nEnded);
    return 0;
}
