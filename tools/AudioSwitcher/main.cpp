// AudioSwitcher: makes a sound device the default output or input.
//
//   AudioSwitcher -t output|input -s <device name>
//
// On a Linux desktop the sound server is PulseAudio (or PipeWire's PulseAudio
// service); the switch goes through its tool pactl ([programs]/pactl). The
// device is found by its name or its description. Exit codes: 0 switched,
// 1 no such device or the switch failed, 2 bad arguments, 3 no sound server.
#include "CUnitConfig.h"
#include "CChildProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

namespace {

bool runPactl(const QString &strPactl, const QStringList &lstArgs, QByteArray *pOutput)
{
    CChildProcess oProcess;
    oProcess.start(strPactl, lstArgs);
    if (!oProcess.waitForFinished(5000)) {
        oProcess.kill();
        oProcess.waitForFinished(1000);
        return false;
    }
    if (pOutput)
        *pOutput = oProcess.readAllStandardOutput();
    return oProcess.exitStatus() == QProcess::NormalExit && oProcess.exitCode() == 0;
}

// "pactl list sinks" gives blocks with "Name: x" and "Description: y" lines.
QString findDevice(const QByteArray &baListing, const QString &strWanted)
{
    QString strName;
    for (const QByteArray &baRaw : baListing.split('\n')) {
        const QString strLine = QString::fromUtf8(baRaw).trimmed();
        if (strLine.startsWith(QLatin1String("Name: "))) {
            strName = strLine.mid(6);
            if (strName == strWanted)
                return strName;
        } else if (strLine.startsWith(QLatin1String("Description: ")) && strLine.mid(13) == strWanted) {
            return strName;
        }
    }
    return QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList lstArgs = app.arguments().mid(1);
    QString strType, strDevice;
    for (int i = 0; i + 1 < lstArgs.size(); i += 2) {
        if (lstArgs.at(i) == QLatin1String("-t"))
            strType = lstArgs.at(i + 1);
        else if (lstArgs.at(i) == QLatin1String("-s"))
            strDevice = lstArgs.at(i + 1);
    }
    if ((strType != QLatin1String("output") && strType != QLatin1String("input")) || strDevice.isEmpty() ||
        lstArgs.size() % 2) {
        std::fprintf(stderr, "AudioSwitcher: usage: AudioSwitcher -t output|input -s <device name>\n");
        return 2;
    }
    QString strPactl = CUnitConfig::programPath(QStringLiteral("pactl"), QString());
    if (strPactl.isEmpty())
        strPactl = QStandardPaths::findExecutable(QStringLiteral("pactl"));
    if (strPactl.isEmpty() || !QFileInfo(strPactl).isExecutable()) {
        std::fprintf(stderr, "AudioSwitcher: no sound server tool (pactl) on this system; "
                             "the %s device stays as it is\n", qPrintable(strType));
        return 3;
    }
    const bool bOutput = strType == QLatin1String("output");
    QByteArray baListing;
    if (!runPactl(strPactl, {QStringLiteral("list"), bOutput ? QStringLiteral("sinks") : QStringLiteral("sources")},
                  &baListing)) {
        std::fprintf(stderr, "AudioSwitcher: the sound server does not answer; the %s device stays as it is\n",
                     qPrintable(strType));
        return 3;
    }
    const QString strName = findDevice(baListing, strDevice);
    if (strName.isEmpty()) {
        std::fprintf(stderr, "AudioSwitcher: no %s device named \"%s\"\n", qPrintable(strType), qPrintable(strDevice));
        return 1;
    }
    if (!runPactl(strPactl, {bOutput ? QStringLiteral("set-default-sink") : QStringLiteral("set-default-source"), strName},
                  nullptr)) {
        std::fprintf(stderr, "AudioSwitcher: switching the %s to \"%s\" failed\n", qPrintable(strType), qPrintable(strDevice));
        return 1;
    }
    std::fprintf(stdout, "AudioSwitcher: %s is now \"%s\"\n", qPrintable(strType), qPrintable(strDevice));
    return 0;
}
