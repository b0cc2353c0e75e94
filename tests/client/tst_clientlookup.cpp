// A newcomer mistypes the unit's address in "Room Name" ("127.0.0.19896",
// a name to the resolver): the participant's window (in-process, on an X
// server of its own) answers within its login's own wait, with the login's
// error text, although the system's resolver holds the name for a minute
// and more; the corrected address logs in at once. The resolver of this
// process alone asks a name server of the test's own that never answers
// (the program runs in a mount namespace of its own, with its own
// resolv.conf).
#include <QElapsedTimer>
#include <QPushButton>
#include <QtTest>

#include "CMainWindow.h"
#include "ClientTestSupport.h"
#include "ShellTestMain.h"
#include "TestEnv.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Set by main when the silent resolver could not be arranged.
QString s_strNoSilentResolver;
// The resolver gives a name up only after 90 s (timeout x attempts): the
// window must have answered long before, within a bound for a busy machine.
const int knBoundMs = 30000;

// In a mount namespace of this process's own, /etc/resolv.conf names
// 127.0.0.1, where a UDP socket takes the queries and never answers.
QString arrangeSilentResolver()
{
    if (::unshare(CLONE_NEWNS) != 0)
        return QStringLiteral("no mount namespace of its own (unshare)");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("the mounts cannot be made private");
    char szPath[] = "/tmp/tessalo-resolv-XXXXXX";
    const int nFile = ::mkstemp(szPath);
    if (nFile < 0)
        return QStringLiteral("no file for resolv.conf");
    const QByteArray baConf = "nameserver 127.0.0.1\noptions timeout:30 attempts:3\n";
    const bool bWritten = ::write(nFile, baConf.constData(), size_t(baConf.size())) == baConf.size();
    ::close(nFile);
    const bool bMounted = bWritten && ::mount(szPath, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
    ::unlink(szPath);   // the mount keeps it
    if (!bMounted)
        return QStringLiteral("resolv.conf cannot be replaced");
    const int nSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in oAddress{};
    oAddress.sin_family = AF_INET;
    oAddress.sin_port = htons(53);
    oAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (nSocket < 0 || ::bind(nSocket, reinterpret_cast<sockaddr *>(&oAddress), sizeof oAddress) != 0)
        return QStringLiteral("port 53 on 127.0.0.1 is taken");
    return QString();   // the socket stays open, unread, for the program's life
}

} // namespace

class TestClientLookup : public QObject
{
    Q_OBJECT
public:
    explicit TestClientLookup(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void mistypedAddressAnsweredInTime();
    void correctedAddressLogsIn();

private:
    void typeLogin(const QString &strRoom);

    TestEnv *mpEnv;
    FakeDisplay *mpDisplay = nullptr;
    CMainWindow *mpWindow = nullptr;
};

void TestClientLookup::initTestCase()
{
    if (!s_strNoSilentResolver.isEmpty())
        QSKIP(qPrintable(s_strNoSilentResolver));
    QVERIFY2(mpEnv->servicesUp(), "services.sh must be running (unit.ini missing)");
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
    qputenv("USER", "deskuser");
    CBuildTraits::install(new TestParticipantTraits(QStringLiteral("Tessalo")));
    mpDisplay = new FakeDisplay;
    QVERIFY2(mpDisplay->start(), "port 9984 is taken");
    mpWindow = new CMainWindow;
    mpWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mpWindow));
}

void TestClientLookup::cleanupTestCase()
{
    closeAllAlerts();
    delete mpWindow;
    delete mpDisplay;
}

void TestClientLookup::typeLogin(const QString &strRoom)
{
    mpWindow->mcCmbboxLocation->setEditText(strRoom);
    mpWindow->mcLineEditNickName->setText(QStringLiteral("anna"));
    mpWindow->mcpushBtnLogin->click();
}

void TestClientLookup::mistypedAddressAnsweredInTime()
{
    QElapsedTimer oClock;
    oClock.start();
    typeLogin(QStringLiteral("127.0.0.19896"));
    QTRY_VERIFY_WITH_TIMEOUT(openAlertTexts().contains(QStringLiteral("Network timed out.")), knBoundMs);
    // (A blocked event loop counts as one step of the wait above.)
    QVERIFY2(oClock.elapsed() < knBoundMs, qPrintable(QString::number(oClock.elapsed())));
    QCOMPARE(mpWindow->mcpushBtnLogin->text(), QStringLiteral("Login"));
    QCOMPARE(mpDisplay->registerCount(), 0);
    closeAllAlerts();
}

void TestClientLookup::correctedAddressLogsIn()
{
    QElapsedTimer oClock;
    oClock.start();
    typeLogin(QStringLiteral("127.0.0.1"));
    QTRY_COMPARE_WITH_TIMEOUT(mpDisplay->registerCount(), 1, knBoundMs);
    QVERIFY2(oClock.elapsed() < knBoundMs, qPrintable(QString::number(oClock.elapsed())));
}

int main(int argc, char **argv)
{
    // Before any thread: a namespace is a process's while it has one thread.
    s_strNoSilentResolver = arrangeSilentResolver();
    if (!s_strNoSilentResolver.isEmpty())
        std::fprintf(stderr, "no silent resolver: %s\n", qPrintable(s_strNoSilentResolver));
    return runWithOwnXServer(argc, argv, [argc, argv](TestEnv *pEnv) {
        TestClientLookup oTest(pEnv);
        return QTest::qExec(&oTest, argc, argv);
    });
}

#include "tst_clientlookup.moc"
