// The small outside programs and the unit's scripts, run as programs: what
// they do where this machine lets them, and their clear refusal where it
// does not (no X display, no tool, bad arguments).
#include "TestEnv.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

class TestToolScripts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void scripts_data();
    void scripts();
    void wifiKeyNeverShown();
    void audioSwitcher_data();
    void audioSwitcher();
    void audioSwitcherSwitchesByDescription();
    void nuvAudArguments_data();
    void nuvAudArguments();
    void nuvAudStartsSender();
    void launchApp_data();
    void launchApp();
    void launchAppOpensBrowser();
    void gatewayClientArguments();

private:
    // nExit stays -1 when a program cannot be started or has to be killed, and no test expects
    // that code.
    struct Result { int nExit = -1; QByteArray baOut; QByteArray baErr; };
    Result run(const QString &strProgram, const QStringList &lstArgs, const QString &strEnvMode);

    TestEnv *mpEnv = nullptr;
    QString mstrEmptyBin;
};

void TestToolScripts::initTestCase()
{
    mpEnv = new TestEnv;
    QVERIFY(!mpEnv->startXvfb(QStringLiteral("640x480x24")).isEmpty());
    // A PATH with nothing on it: the scripts' tools (xset, nmcli, the
    // keyboards) are then missing for sure, and nothing touches the machine.
    mstrEmptyBin = mpEnv->path(QStringLiteral("emptybin"));
    QDir().mkpath(mstrEmptyBin);
}

void TestToolScripts::cleanupTestCase()
{
    delete mpEnv;
}

// strEnvMode: "x" own X display; "nox" no DISPLAY; "x-nopath" own display
// and an empty PATH; "nox-nopath" neither.
TestToolScripts::Result TestToolScripts::run(const QString &strProgram, const QStringList &lstArgs,
                                             const QString &strEnvMode)
{
    QProcessEnvironment oEnv = mpEnv->environment();
    // Prefix and suffix are tested separately: "nox-nopath" loses DISPLAY and gets the empty PATH,
    // while "x-nopath" keeps the display and gets the empty PATH.
    if (strEnvMode.startsWith(QLatin1String("nox")))
        oEnv.remove(QStringLiteral("DISPLAY"));
    if (strEnvMode.endsWith(QLatin1String("nopath")))
        oEnv.insert(QStringLiteral("PATH"), mstrEmptyBin);
    QProcess oProcess;
    oProcess.setProcessEnvironment(oEnv);
    oProcess.setWorkingDirectory(mpEnv->home());
    // sh and the programs are named by full path, because the child's PATH may point to the empty
    // folder. A script handed to sh needs no execute permission.
    if (strProgram.endsWith(QLatin1String(".sh")))
        oProcess.start(QStringLiteral("/usr/bin/sh"), QStringList{TestEnv::binDir() + QLatin1Char('/') + strProgram} + lstArgs);
    else
        oProcess.start(TestEnv::binDir() + QLatin1Char('/') + strProgram, lstArgs);
    Result oResult;
    if (!oProcess.waitForFinished(20000)) {
        // The wait after kill lets the process end before QProcess is destroyed. The untouched
        // Result then fails the caller's exit code check.
        oProcess.kill();
        oProcess.waitForFinished(1000);
        return oResult;
    }
    oResult.nExit = oProcess.exitCode();
    oResult.baOut = oProcess.readAllStandardOutput();
    oResult.baErr = oProcess.readAllStandardError();
    return oResult;
}

// out and err hold the beginning of the expected text, not all of it. An empty out demands
// silence, while an empty err accepts whatever is written there.
void TestToolScripts::scripts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("env");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("energy saving without X") << "SetDisplayConf.sh" << QStringList() << "nox" << 1 << QByteArray()
                                             << QByteArray("SetDisplayConf.sh: no X display");
    // With a display but no tools the script gets past the display check and has to stop at the
    // next one.
    QTest::newRow("energy saving without xset") << "SetDisplayConf.sh" << QStringList() << "x-nopath" << 1 << QByteArray()
                                                << QByteArray("SetDisplayConf.sh: xset is not installed");
    QTest::newRow("energy saving on an X display") << "SetDisplayConf.sh" << QStringList() << "x" << 0
                                                   << QByteArray("SetDisplayConf.sh: display ") << QByteArray();
    QTest::newRow("display on without X") << "UnSetDisplayConf.sh" << QStringList() << "nox" << 1 << QByteArray()
                                          << QByteArray("UnSetDisplayConf.sh: no X display");
    // It runs at every arrival in the room: silent when it worked.
    QTest::newRow("display on, on an X display") << "UnSetDisplayConf.sh" << QStringList() << "x" << 0
                                                 << QByteArray() << QByteArray();
    QTest::newRow("keyboard without X") << "CheckKeyboard.sh" << QStringList() << "nox" << 1 << QByteArray()
                                        << QByteArray("CheckKeyboard.sh: no X display");
    QTest::newRow("no keyboard installed") << "CheckKeyboard.sh" << QStringList() << "x-nopath" << 1 << QByteArray()
                                           << QByteArray("CheckKeyboard.sh: no on-screen keyboard is installed");
    // The network name has a blank and must reach the script as one argument, to come back whole
    // in the message. Standard output carries just the 0; the explanation goes to the error
    // output.
    QTest::newRow("wifi without NetworkManager") << "setwifi.sh" << QStringList{"Office 5G", "k3y"} << "nox-nopath" << 1
                                                 << QByteArray("0\n")
                                                 << QByteArray("setwifi.sh: NetworkManager (nmcli) is not installed; cannot join \"Office 5G\"");
    // nmcli is missing here as well, yet the usage text and code 2 are expected, so the arguments
    // have to be judged before the tool is looked for.
    QTest::newRow("wifi without a name") << "setwifi.sh" << QStringList{"", "k3y"} << "nox-nopath" << 2
                                         << QByteArray("0\n") << QByteArray("setwifi.sh: usage");
}

void TestToolScripts::scripts()
{
    QFETCH(QString, script);
    QFETCH(QStringList, args);
    QFETCH(QString, env);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    const Result oResult = run(script, args, env);
    QCOMPARE(oResult.nExit, exitCode);
    // No output expected is none at all.
    QVERIFY2(out.isEmpty() ? oResult.baOut.isEmpty() : oResult.baOut.startsWith(out), oResult.baOut.constData());
    QVERIFY2(oResult.baErr.startsWith(err), oResult.baErr.constData());
}

// Takes the refusal for want of nmcli, where the script prints a message naming the network: the
// key must show up in neither stream.
void TestToolScripts::wifiKeyNeverShown()
{
    const Result oResult = run(QStringLiteral("setwifi.sh"), {QStringLiteral("Net"), QStringLiteral("s3cr3t-key")},
                               QStringLiteral("nox-nopath"));
    QVERIFY(!oResult.baOut.contains("s3cr3t-key"));
    QVERIFY(!oResult.baErr.contains("s3cr3t-key"));
}

void TestToolScripts::audioSwitcher_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("no sound server tool") << QStringList{"-t", "output", "-s", "Soundflower (2ch)"} << 3
                                          << QByteArray("AudioSwitcher: no sound server tool (pactl) on this system");
    // pactl is missing in the two usage rows too, so code 2 shows that type and device are checked
    // before the search for the tool.
    QTest::newRow("unknown type") << QStringList{"-t", "speaker", "-s", "x"} << 2 << QByteArray("AudioSwitcher: usage");
    QTest::newRow("no device") << QStringList{"-t", "input"} << 2 << QByteArray("AudioSwitcher: usage");
}

void TestToolScripts::audioSwitcher()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);
    const Result oResult = run(QStringLiteral("AudioSwitcher"), args, QStringLiteral("nox-nopath"));
    QCOMPARE(oResult.nExit, exitCode);
    QVERIFY2(oResult.baErr.startsWith(err), oResult.baErr.constData());
}

// AudioSwitcher is given a device's description, while the switch itself is made by sink name. The
// two runs cover a description that is listed and one that is not.
void TestToolScripts::audioSwitcherSwitchesByDescription()
{
    // A stand-in for pactl that lists two sinks and records the switch.
    const QString strRecord = mpEnv->path(QStringLiteral("pactl.calls"));
    // The doubled backslashes leave escapes in the script for its own printf to expand; the single
    // ones end a script line. A list call prints the sinks and stops, and other calls append their
    // arguments to the record.
    const QString strPactl = mpEnv->writeScript(
        QStringLiteral("fake/pactl"),
        QByteArray("if [ \"$1\" = list ]; then\n"
                   "  printf 'Sink #0\\n\\tName: alsa_output.pci\\n\\tDescription: Built-in Output\\n'\n"
                   "  printf 'Sink #1\\n\\tName: virtual_out\\n\\tDescription: Soundflower (2ch)\\n'\n"
                   "  exit 0\nfi\n"
                   "echo \"$@\" >> '") + strRecord.toUtf8() + "'\n");
    mpEnv->setIniValue(QStringLiteral("programs/pactl"), strPactl);
    const Result oFound = run(QStringLiteral("AudioSwitcher"),
                              {QStringLiteral("-t"), QStringLiteral("output"), QStringLiteral("-s"), QStringLiteral("Soundflower (2ch)")},
                              QStringLiteral("nox"));
    const Result oMissing = run(QStringLiteral("AudioSwitcher"),
                                {QStringLiteral("-t"), QStringLiteral("output"), QStringLiteral("-s"), QStringLiteral("Nothing")},
                                QStringLiteral("nox"));
    mpEnv->setIniValue(QStringLiteral("programs/pactl"), QString());
    QCOMPARE(oFound.nExit, 0);
    // "Soundflower (2ch)" describes sink 1, whose name is virtual_out. Read after both runs, the
    // exact match also shows that the unknown device caused no switch.
    QCOMPARE(mpEnv->readFile(QStringLiteral("pactl.calls")), QByteArray("set-default-sink virtual_out\n"));
    QCOMPARE(oMissing.nExit, 1);
    QVERIFY(oMissing.baErr.contains("no output device named \"Nothing\""));
}

void TestToolScripts::nuvAudArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("no port") << QStringList{"127.0.0.1"} << QByteArray("does not start with a unit address");
    // Ports end at 65535, so 70000 has the form of a port but not the range.
    QTest::newRow("port out of range") << QStringList{"127.0.0.1:70000"} << QByteArray("does not end with a port");
    QTest::newRow("shell text as host") << QStringList{"$(reboot):7001"} << QByteArray("does not start with a unit address");
    QTest::newRow("two arguments") << QStringList{"127.0.0.1:7001", "x"} << QByteArray("expects one argument");
}

// The rows share exit code 2, so the message is what tells the reasons apart.
void TestToolScripts::nuvAudArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, err);
    const Result oResult = run(QStringLiteral("NuvAud"), args, QStringLiteral("nox"));
    QCOMPARE(oResult.nExit, 2);
    QVERIFY2(oResult.baErr.contains(err), oResult.baErr.constData());
}

void TestToolScripts::nuvAudStartsSender()
{
    // Nothing is written at this path, so the setting names a program that is not there.
    mpEnv->setIniValue(QStringLiteral("programs/audiosend"), mpEnv->path(QStringLiteral("no-audiosend")));
    const Result oMissing = run(QStringLiteral("NuvAud"), {QStringLiteral("127.0.0.1:7001")}, QStringLiteral("nox"));
    QCOMPARE(oMissing.nExit, 3);
    QVERIFY(oMissing.baErr.contains("no audio sender at"));

    const QString strRecord = mpEnv->path(QStringLiteral("audiosend.args"));
    // printf puts a bar after each argument, so the record shows where one ends. Code 4 differs
    // from the 2 and 3 expected of NuvAud's own refusals and so can be traced to the sender.
    const QString strSender = mpEnv->writeScript(QStringLiteral("fake/audiosend"),
                                                 "printf '%s|' \"$@\" > '" + strRecord.toUtf8() + "'\nexit 4\n");
    mpEnv->setIniValue(QStringLiteral("programs/audiosend"), strSender);
    const Result oResult = run(QStringLiteral("NuvAud"), {QStringLiteral("127.0.0.1:7003")}, QStringLiteral("nox"));
    QCOMPARE(oResult.nExit, 4); // the sender's own exit code
    // NuvAud has passed on the sender's exit code, so the sender has ended and its record can be
    // read without waiting. One bar means one argument.
    QCOMPARE(mpEnv->readFile(QStringLiteral("audiosend.args")), QByteArray("127.0.0.1:7003|"));
}

void TestToolScripts::launchApp_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err");
    // The last argument is a folder, not something to open. A well-formed name with no program set
    // gives 3, while malformed arguments give 2.
    QTest::newRow("nothing set for the name") << QStringList{"skype", "/home/Tessalo"} << 3
                                              << QByteArray("LaunchApp.exe: no program is set for \"skype\"");
    QTest::newRow("not a web address") << QStringList{"ie", "javascript:alert(1)", "/home/Tessalo"} << 2
                                       << QByteArray("is not an http or https address");
    QTest::newRow("shell text as a name") << QStringList{"a;reboot", "/home/Tessalo"} << 2
                                          << QByteArray("is not an application name");
    QTest::newRow("only the folder") << QStringList{"/home/Tessalo"} << 2 << QByteArray("LaunchApp.exe: usage");
}

void TestToolScripts::launchApp()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);
    const Result oResult = run(QStringLiteral("LaunchApp.exe"), args, QStringLiteral("nox"));
    QCOMPARE(oResult.nExit, exitCode);
    QVERIFY2(oResult.baErr.contains(err), oResult.baErr.constData());
}

void TestToolScripts::launchAppOpensBrowser()
{
    const QString strRecord = mpEnv->path(QStringLiteral("browser.args"));
    // The shell creates the output file before printf fills it. Writing to a .tmp name and moving
    // it makes the final name appear with its content complete, which the wait below relies on.
    const QString strBrowser = mpEnv->writeScript(QStringLiteral("fake/browser"),
                                                  "printf '%s|' \"$@\" > '" + strRecord.toUtf8() + "'.tmp\n"
                                                  "mv '" + strRecord.toUtf8() + "'.tmp '" + strRecord.toUtf8() + "'\n");
    mpEnv->setIniValue(QStringLiteral("programs/browser"), strBrowser);
    // The name "ie" leads to the programs/browser setting. The address, question mark and all, has
    // to arrive unchanged as one argument.
    const Result oResult = run(QStringLiteral("LaunchApp.exe"),
                               {QStringLiteral("ie"), QStringLiteral("https://meet.example.com/room?id=1"), mpEnv->home()},
                               QStringLiteral("nox"));
    QCOMPARE(oResult.nExit, 0);
    // Started detached: wait (bounded) for the stand-in to write.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(strRecord), 10000);
    QCOMPARE(mpEnv->readFile(QStringLiteral("browser.args")), QByteArray("https://meet.example.com/room?id=1|"));
}

// Both calls ask for a disconnect. Without -ksbcontrolapp the arguments are incomplete and give
// the usage text with code 2; with it they are accepted, and code 1 reports that there was nothing
// to end.
void TestToolScripts::gatewayClientArguments()
{
    const Result oBad = run(QStringLiteral("KSBClient-Linux.exe"), {QStringLiteral("-ksbdisconnect"), QStringLiteral("10.0.0.5")},
                            QStringLiteral("nox"));
    QCOMPARE(oBad.nExit, 2);
    QVERIFY(oBad.baErr.contains("usage"));
    const Result oNone = run(QStringLiteral("KSBClient-Linux.exe"),
                             {QStringLiteral("-ksbcontrolapp"), QStringLiteral("-ksbdisconnect"), QStringLiteral("10.254.254.254")},
                             QStringLiteral("nox"));
    QCOMPARE(oNone.nExit, 1);
    QVERIFY(oNone.baErr.contains("no presentation is being sent to 10.254.254.254"));
}

// The test itself runs on QCoreApplication and needs no display; the virtual one is for the
// programs it starts.
QTEST_GUILESS_MAIN(TestToolScripts)
#include "tst_toolscripts.moc"
