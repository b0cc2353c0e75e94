#include "SettingsTestSupport.h"

#include "CMainWindow.h"
#include "CSettingAuthentication.h"
#include "TestEnv.h"
#include "UnitKeyPeer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

ControlListener::ControlListener()
    : mpServer(new QTcpServer(this))
{
    // The port is fixed, so listening fails while another process holds it. The result shows only
    // through isListening(), which a test can check first.
    mpServer->listen(QHostAddress::LocalHost, 9982);
    connect(mpServer, &QTcpServer::newConnection, this, [this]() {
        while (QTcpSocket *pSocket = mpServer->nextPendingConnection()) {
            connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket]() { onReadyRead(pSocket); });
            // Bytes that came in before readyRead was connected would raise no new signal, so they
            // are read at once.
            onReadyRead(pSocket);
        }
    });
}

ControlListener::~ControlListener() = default;

bool ControlListener::isListening() const
{
    return mpServer->isListening();
}

// The room unit's client of another test running beside this one dials the
// control server's port as well (the gateway's own link, as "tessaloadmin"):
// only connections whose records come from the settings program count, and
// the newest of those is the one answered.
void ControlListener::onReadyRead(QTcpSocket *pSocket)
{
    QByteArray &baPending = mmapPending[pSocket];
    // The settings program opens with the unit key, as the unit's own
    // programs do.
    QByteArray baIn = pSocket->readAll();
    takeUnitKeyOnce(pSocket, baIn);
    baPending += baIn;
    int nEnd;
    // TCP keeps no record boundaries: one read may hold several records or part of one. With
    // "A\r\nB" pending, A is taken out and B stays until its own CR LF arrives.
    while ((nEnd = baPending.indexOf("\r\n")) >= 0) {
        const QByteArray baRecord = baPending.left(nEnd + 2);
        baPending.remove(0, nEnd + 2);
        if (!baRecord.startsWith("<P><UN>tessalosetting</UN>"))
            continue;
        // A connection becomes the newest at its first record only, so an older one that sends
        // again does not take the answers back.
        if (!mlstOurs.contains(pSocket)) {
            mlstOurs.append(pSocket);
            mpLatest = pSocket;
        }
        mlstRecords.append(baRecord);
    }
}

// The closing tag is part of the search, so a command word that merely begins with strCmd does not
// match.
QList<QByteArray> ControlListener::recordsOf(const QString &strCmd) const
{
    QList<QByteArray> lstFound;
    const QByteArray baTag = "<Cmd>" + strCmd.toLatin1() + "</Cmd>";
    for (const QByteArray &baRecord : mlstRecords) {
        if (baRecord.contains(baTag))
            lstFound.append(baRecord);
    }
    return lstFound;
}

// Returns false if no settings connection shows up within five seconds or the bytes are not
// written in five more.
bool ControlListener::answer(const QByteArray &baReply)
{
    // The connection may still be waiting in the listener's queue.
    QElapsedTimer oTimer;
    oTimer.start();
    while (!mpLatest && oTimer.elapsed() < 5000)
        QTest::qWait(20);
    if (!mpLatest)
        return false;
    mpLatest->write(baReply);
    return mpLatest->waitForBytesWritten(5000);
}

// Counts what is already held, so records from before the call satisfy it unless clear() ran
// first.
bool ControlListener::waitFor(const QString &strCmd, int nCount, int nTimeoutMs)
{
    QElapsedTimer oTimer;
    oTimer.start();
    while (recordsOf(strCmd).size() < nCount && oTimer.elapsed() < nTimeoutMs)
        QTest::qWait(20);
    return recordsOf(strCmd).size() >= nCount;
}

// Ten parameter fields are written in every case: one value "a" gives <P1>a</P1> and then empty P2
// to P10. Values past the tenth are dropped.
QByteArray ControlListener::record(const QString &strCmd, const QStringList &lstParams)
{
    QByteArray ba = "<P><UN>tessalosetting</UN><Pwd></Pwd><Cmd>" + strCmd.toLatin1() + "</Cmd>";
    for (int n = 1; n <= 10; ++n) {
        const QByteArray baN = QByteArray::number(n);
        ba += "<P" + baN + ">" + (n <= lstParams.size() ? lstParams.at(n - 1).toLatin1() : QByteArray()) + "</P" +
              baN + ">";
    }
    return ba + "</P>\r\n";
}

// The name, each argument after a space, then a newline: scp with -r, a and b logs "scp -r a b".
// An argument containing spaces cannot be told from several.
static QByteArray recorder(const char *pszName, const QString &strCalls)
{
    return "printf '%s' '" + QByteArray(pszName) + "' >> '" + strCalls.toLocal8Bit() +
           "'\nfor a in \"$@\"; do printf ' %s' \"$a\" >> '" + strCalls.toLocal8Bit() + "'; done\necho >> '" +
           strCalls.toLocal8Bit() + "'\n";
}

void installStandIns(TestEnv *pEnv)
{
    const QString strCalls = pEnv->path(QStringLiteral("calls.txt"));
    const QString strHome = pEnv->home();
    // Recording precedes each body, so a copy that fails is still logged. For "scp -r a b dir",
    // the shift drops -r, t becomes dir, and a and b are copied there.
    struct { const char *pszName; QByteArray baBody; } aPrograms[] = {
        {"shutdown", {}},
        {"sh", {}},
        {"killall", {}},
        {"gnome-control-center", {}},
        {"lxrandr", {}},
        {"sudo", {}},
        {"lxtask", {}},
        {"gnome-system-monitor", {}},
        // Copies like the real program: "-r" first, the target last.
        {"scp", "[ -f '" + strHome.toLocal8Bit() + "/scp.fail' ] && exit 1\n"
                "[ \"$1\" = -r ] && shift\n"
                "n=$#; t=$(eval echo \\${$n}); s=0; i=1\n"
                "for a in \"$@\"; do [ $i -lt $n ] && { cp -r \"$a\" \"$t\" || s=1; }; i=$((i+1)); done\n"
                "exit $s\n"},
        {"ps", "cat '" + strHome.toLocal8Bit() + "/ps.out'\n"},
        {"netstat", "cat '" + strHome.toLocal8Bit() + "/netstat.out'\n"},
        {"service", "cat '" + strHome.toLocal8Bit() + "/service-'\"$1\"'.out'\n"},
    };
    for (const auto &oProgram : aPrograms) {
        const QString strName = QLatin1String(oProgram.pszName);
        const QString strPath = pEnv->writeScript(QStringLiteral("standins/") + strName,
                                                  recorder(oProgram.pszName, strCalls) + oProgram.baBody);
        pEnv->setIniValue(QStringLiteral("programs/") + strName, strPath);
    }
    // No script is written for this one; just its path is set.
    pEnv->setIniValue(QStringLiteral("programs/system-config-date"), QStringLiteral("/usr/bin/system-config-date"));
}

QStringList recordedCalls(TestEnv *pEnv)
{
    const QString strText = QString::fromLocal8Bit(pEnv->readFile(QStringLiteral("calls.txt")));
    return strText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The scripts append with >>, which creates the file again at the next call.
void clearCalls(TestEnv *pEnv)
{
    QFile::remove(pEnv->path(QStringLiteral("calls.txt")));
}

void prepareScratchUnit(TestEnv *pEnv, const QString &strDesktop)
{
    QDir().mkpath(pEnv->path(QStringLiteral("user/Tessalo")));
    QDir().mkpath(pEnv->path(QStringLiteral("tmp")));
    QDir().mkpath(pEnv->path(QStringLiteral("sys/tmp")));
    QDir().mkpath(pEnv->configDir() + QStringLiteral("/wifi"));
    qputenv("HOME", pEnv->path(QStringLiteral("user")).toLocal8Bit());
    qputenv("TMPDIR", pEnv->path(QStringLiteral("tmp")).toLocal8Bit());
    qputenv("TESSALO_SYSROOT", pEnv->path(QStringLiteral("sys")).toLocal8Bit());
    qputenv("DESKTOP_SESSION", strDesktop.toLocal8Bit());
}

// Only the parent folder is made by prepareScratchUnit(); a test that needs this folder creates
// it.
QString usbFolder(TestEnv *pEnv)
{
    return pEnv->path(QStringLiteral("sys/tmp/tessalolic"));
}

// The window has no parent, so the caller deletes it. One that fails to appear gives a warning and
// is still returned.
CMainWindow *openSettingsWindow()
{
    CMainWindow *pWindow = new CMainWindow(nullptr);
    pWindow->init();
    if (pWindow->mpSettingAuthentication)
        pWindow->mpSettingAuthentication->close();
    if (!QTest::qWaitForWindowExposed(pWindow, knTestWaitMs))
        qWarning("the settings window was not shown within %d ms", knTestWaitMs);
    return pWindow;
}
