// The room unit's own client shares the room display with the participants'
// viewers. Above version 13 it serves its screen on 9992 while it shares and
// the viewers connect out to it; for older units it pushes its screen to each
// viewer that reported its address. The real NUVPresentationServer captures
// the unit's display (this test's X server, a green and blue pattern) and a
// participant's real NUVViewer shows it on a second X server, whose screen is
// read back.
#include "CBuildTraits.h"
#include "TestEnv.h"
#include "CGatewayTraits.h"
#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVData.h"
#include "CNUVMaster.h"
#include "CollabXWindow.h"
#include "ShellTestMain.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QXmppMessage.h>
#include <QtTest>

namespace {

const quint16 knUnitStream = 9992;
const quint16 knViewerPort = 9990;
const char kViewerJid[] = "pia@127.0.0.1";

bool near(long nPixel, long nWant)
{
    for (int nShift : {0, 8, 16}) {
        const int nGot = int((nPixel >> nShift) & 0xff);
        const int nExpected = int((nWant >> nShift) & 0xff);
        if (qAbs(nGot - nExpected) > 60)
            return false;
    }
    return true;
}

// What the unit's stream sends a viewer from here within a few seconds; empty
// when it closes the connection first.
QByteArray streamOf(const QString &strFrom = QStringLiteral("127.0.0.1"))
{
    QTcpSocket oSocket;
    oSocket.bind(QHostAddress(strFrom));
    oSocket.connectToHost(QStringLiteral("127.0.0.1"), knUnitStream);
    if (!oSocket.waitForConnected(5000))
        return QByteArray();
    QByteArray baGot;
    QDeadlineTimer cDeadline(3000);
    while (!cDeadline.hasExpired() && oSocket.state() == QAbstractSocket::ConnectedState && baGot.isEmpty())
        if (oSocket.waitForReadyRead(200))
            baGot += oSocket.readAll();
    return baGot;
}

bool accepts(quint16 nPort)
{
    QTcpSocket oSocket;
    oSocket.connectToHost(QStringLiteral("127.0.0.1"), nPort);
    return oSocket.waitForConnected(1000);
}

} // namespace

class TstCollabShare : public QObject
{
    Q_OBJECT
public:
    explicit TstCollabShare(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanupTestCase();

    void viewerShowsTheRoomDisplay_data();
    void viewerShowsTheRoomDisplay();
    void screenServedOnlyWhileShared();

private:
    // A message of the participant's client to the unit's, through the
    // client's dispatcher: "CommandIp" (viewing) or "CloseDisplay".
    void viewerSays(const QString &strSubject, const QString &strAddress);
    // The participant's screen shows the pattern: green left, blue right.
    bool participantShowsThePattern() const;
    // What the unit's presenting program said: the client keeps it unread,
    // and a picture that does not come needs it.
    QByteArray presenterSaid() const;

    TestEnv *mpEnv;
    TestEnv *mpParticipant = nullptr;
    CMainWindow *mpWindow = nullptr;
    CNUVMaster *mpMaster = nullptr;
    CollabXWindow *mpLeft = nullptr;
    CollabXWindow *mpRight = nullptr;
};

void TstCollabShare::initTestCase()
{
    // The participant's machine: its own X server. Its scratch folder is not
    // the unit's: the room unit's client reads the unit's settings.
    mpParticipant = new TestEnv;
    QVERIFY(!mpParticipant->startXvfb(QStringLiteral("640x480x24")).isEmpty());
    qputenv("TESSALO_HOME", mpEnv->home().toLocal8Bit());
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
    QDir().mkpath(mpEnv->path(QStringLiteral("user")));
    // Ending programs by name must not reach other programs of this machine.
    mpEnv->setIniValue(QStringLiteral("programs/killall"),
                       mpEnv->writeScript(QStringLiteral("standin/killall"), "exit 0\n"));
    mpEnv->setIniValue(QStringLiteral("programs/NUVPresentationServer"),
                       TestEnv::binDir() + QStringLiteral("/NUVPresentationServer"));

    // The display program registered the viewing participant from this
    // machine's address.
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    QSqlQuery oLogin(mpEnv->database());
    QVERIFY(oLogin.exec(QStringLiteral("INSERT INTO UserLoggedIn (UserName, Location, ProcessDateTime, Success) "
                                       "VALUES ('pia', '127.0.0.1', NOW(), 1)")));

    CBuildTraits::install(new CGatewayTraits);
    mpWindow = new CMainWindow;
    mpMaster = mpWindow->Master();
    QVERIFY(mpMaster->mbGateway);
    mpMaster->mstrUserName = QStringLiteral("tessaloadmin");
    // The viewing participant is in the room.
    participantDetails oViewer;
    oViewer.mstrBareJid = QLatin1String(kViewerJid);
    oViewer.mstrUserName = QStringLiteral("pia");
    oViewer.mnGroupId = 9;
    mpMaster->mpData->mmapParticipants.insert(oViewer.mstrBareJid, oViewer);

    // The room display: a pattern over the whole screen.
    const QSize oScreen = QGuiApplication::primaryScreen()->size();
    const QString strUnit = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    mpLeft = new CollabXWindow(strUnit, QSize(oScreen.width() / 2, oScreen.height()), 0x00ff00);
    mpRight = new CollabXWindow(strUnit, QSize(oScreen.width() - oScreen.width() / 2, oScreen.height()), 0x0000ff);
    QVERIFY(mpLeft->isOpen() && mpRight->isOpen());
    mpLeft->show(QPoint(0, 0));
    mpRight->show(QPoint(oScreen.width() / 2, 0));
}

void TstCollabShare::cleanupTestCase()
{
    delete mpWindow;
    delete mpLeft;
    delete mpRight;
    delete mpParticipant;
}

void TstCollabShare::viewerSays(const QString &strSubject, const QString &strAddress)
{
    CLogin oSession(mpMaster);
    QXmppMessage oMessage;
    oMessage.setFrom(QLatin1String(kViewerJid) + QStringLiteral("/laptop"));
    oMessage.setTo(QStringLiteral("tessaloadmin@127.0.0.1/Tessalo"));
    oMessage.setSubject(strSubject);
    oMessage.setBody(strAddress);
    oSession.onSlotMessagerecived(oMessage);
}

bool TstCollabShare::participantShowsThePattern() const
{
    // The viewer keeps the picture's shape: sample inside either half of it.
    const QString strDisplay = mpParticipant->display();
    return near(CollabXWindow::screenPixel(strDisplay, QPoint(192, 240)), 0x00ff00)
        && near(CollabXWindow::screenPixel(strDisplay, QPoint(448, 240)), 0x0000ff);
}

QByteArray TstCollabShare::presenterSaid() const
{
    QProcess *pProcess = mpMaster->mpPresentationProcess;
    if (!pProcess)
        return QByteArrayLiteral("(no presentation program)");
    QByteArray baSaid = pProcess->readAllStandardOutput() + pProcess->readAllStandardError();
    if (pProcess->state() == QProcess::NotRunning)
        baSaid += "(it ended with " + QByteArray::number(pProcess->exitCode()) + ")";
    return baSaid;
}

void TstCollabShare::viewerShowsTheRoomDisplay_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("above 13: the viewer fetches the screen from 9992") << 15;
    QTest::newRow("13: the unit pushes its screen to the viewer's 9990") << 13;
}

void TstCollabShare::viewerShowsTheRoomDisplay()
{
    QFETCH(int, version);
    mpMaster->mpData->SetT7Version(version);
    QVERIFY(!participantShowsThePattern());

    // The participant's viewer, started as its client starts it.
    const QStringList lstViewer = version > 13
        ? QStringList{QStringLiteral("--newConnect"), QStringLiteral("127.0.0.1:") + QString::number(knUnitStream)}
        : QStringList{QStringLiteral("--Listen"), QString::number(knViewerPort)};
    QProcess *pViewer = mpParticipant->startProgram(QStringLiteral("NUVViewer"), lstViewer);
    QVERIFY(pViewer->waitForStarted());

    mpMaster->StartStopScreenShare(QStringLiteral("Share"), true);
    QVERIFY(mpMaster->mpData->mbViewing);
    if (version > 13) {
        QVERIFY(mpMaster->mpScreenServerProcess);
        // The viewer reports its address: it is let in.
        viewerSays(QStringLiteral("CommandIp"), QStringLiteral("127.0.0.1"));
    } else {
        QVERIFY(!mpMaster->mpScreenServerProcess);
        // The viewer reports its address: the unit presents to it.
        QVERIFY(TestEnv::waitForPort(knViewerPort, 20000));
        viewerSays(QStringLiteral("CommandIp"), QStringLiteral("127.0.0.1"));
        QVERIFY(mpMaster->mpPresentationProcess);
        QVERIFY(!mpMaster->mbPresenting);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(participantShowsThePattern(), presenterSaid().constData(), 45000);

    // The end of the share ends the picture: the unit's server goes and the
    // viewer of a newer unit, whose stream it was, ends with it.
    mpMaster->StartStopScreenShare(QStringLiteral("Stop"), false);
    QVERIFY(!mpMaster->mpData->mbViewing);
    QVERIFY(!mpMaster->mpScreenServerProcess);
    if (version > 13) {
        QTRY_VERIFY_WITH_TIMEOUT(pViewer->state() == QProcess::NotRunning, 15000);
        QVERIFY(!accepts(knUnitStream));
    } else {
        mpMaster->StopDisplay(QString(), true);
        QTRY_VERIFY(!mpMaster->mpPresentationProcess
                    || mpMaster->mpPresentationProcess->state() == QProcess::NotRunning);
        pViewer->terminate();
        QVERIFY(TestEnv::waitEnded(*pViewer, 60000));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!participantShowsThePattern(), 10000);
}

// Nothing serves the room display while it is not shared, nor on a unit whose
// viewers wait for it, nor after the client's session ended.
void TstCollabShare::screenServedOnlyWhileShared()
{
    QVERIFY(!accepts(knUnitStream));
    mpMaster->mpData->SetT7Version(13);
    mpMaster->StartStopScreenShare(QStringLiteral("Share"), true);
    QVERIFY(!mpMaster->mpScreenServerProcess);
    QVERIFY(!accepts(knUnitStream));
    mpMaster->StartStopScreenShare(QStringLiteral("Stop"), false);

    mpMaster->mpData->SetT7Version(15);
    mpMaster->StartStopScreenShare(QStringLiteral("Share"), true);
    QVERIFY(TestEnv::waitForPort(knUnitStream, 20000));
    // A second share keeps the one server.
    QPointer<QProcess> pServer = mpMaster->mpScreenServerProcess;
    mpMaster->StartStopScreenShare(QStringLiteral("Share"), true);
    QCOMPARE(mpMaster->mpScreenServerProcess, pServer);

    // Only an address a participant reported as viewing is served: others
    // are closed before anything is sent, and so is one that stopped.
    QVERIFY(streamOf().isEmpty());
    // Not an address: nothing is admitted.
    viewerSays(QStringLiteral("CommandIp"), QStringLiteral("127.0.0.1\nallow 127.0.0.1"));
    QVERIFY(streamOf().isEmpty());
    // An address the participant did not register from (a host without an
    // account): not let in.
    viewerSays(QStringLiteral("CommandIp"), QStringLiteral("127.0.0.2"));
    QVERIFY(streamOf(QStringLiteral("127.0.0.2")).isEmpty());
    QVERIFY(mpMaster->mpData->mmapParticipants.value(QLatin1String(kViewerJid)).mstrIp != QStringLiteral("127.0.0.2"));
    viewerSays(QStringLiteral("CommandIp"), QStringLiteral("127.0.0.1"));
    // A viewer tries again until it is let in (the server reads the
    // admission beside the connections).
    QTcpSocket oViewer;
    QByteArray baGot;
    auto admitted = [&] {
        if (oViewer.state() == QAbstractSocket::UnconnectedState) {
            oViewer.connectToHost(QStringLiteral("127.0.0.1"), knUnitStream);
            oViewer.waitForConnected(2000);
        }
        baGot += oViewer.readAll();
        return !baGot.isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(admitted(), 20000);
    // It gets the header with the unit's user, then the transport stream.
    QTRY_VERIFY_WITH_TIMEOUT((baGot += oViewer.readAll()).size() > 40 + 188 * 4, 20000);
    const QByteArray baHeader = "TESSALO-PRESENT 1 tessaloadmin\n";
    QVERIFY(baGot.startsWith(baHeader));
    QCOMPARE(baGot.at(baHeader.size()), char(0x47));
    // Still only that address: the other one asks again and is refused.
    viewerSays(QStringLiteral("CommandIp"), QStringLiteral("127.0.0.2"));
    QVERIFY(streamOf(QStringLiteral("127.0.0.2")).isEmpty());
    // Its "CloseDisplay" ends its stream and lets it in no more.
    viewerSays(QStringLiteral("CloseDisplay"), QStringLiteral("127.0.0.1"));
    QTRY_VERIFY_WITH_TIMEOUT(oViewer.state() == QAbstractSocket::UnconnectedState, 10000);
    QVERIFY(streamOf().isEmpty());

    mpMaster->CloseAllProcess();
    QVERIFY(!mpMaster->mpScreenServerProcess);
    QTRY_VERIFY(!pServer || pServer->state() == QProcess::NotRunning);
    QVERIFY(!accepts(knUnitStream));
    mpMaster->mpData->mbViewing = false;
}

SHELL_TEST_MAIN(TstCollabShare)

#include "tst_collabshare.moc"
