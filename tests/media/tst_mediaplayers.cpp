// Who plays media on the room display: the room unit's own client
// (build/bin/Tessalo) names to the real display program (NUVPlayer) the
// members who may. A staff member plays the files of its own relay and sets
// the volume from its own address (127.0.0.2) without presenting; a
// participant that does not present, a host that is no member, and the
// staff member once it left, are refused. Every member of a room that
// admits nick names plays as staff does.
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QtTest>

#include "TestEnv.h"
#include "XmppPeer.h"

namespace {

const QString kAdminJid = QStringLiteral("tessaloadmin@127.0.0.1");
const QString kPeerPassword = QStringLiteral("peerpw");
// A bound for what the programs must do, not a pause.
const int kDeadlineMs = 30000;

QByteArray playRecord(int nOperation, const QString &strLocalIp, const QString &strFile)
{
    return QStringLiteral("<Play><Commands><OSType>en</OSType><Operation>%1</Operation><UserHandle>1</UserHandle>"
                          "<UserNickName>member</UserNickName><LocalIP>%2</LocalIP><FileSelected><File>%3</File>"
                          "</FileSelected></Commands></Play>")
        .arg(nOperation)
        .arg(strLocalIp, strFile)
        .toUtf8();
}

} // namespace

class TestMediaPlayers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void membersPlay_data();
    void membersPlay();
    void nickNameMemberPlays();
    void leaverPlaysNoMore();

private:
    QString playerLog() const { return QString::fromUtf8(mpEnv->readFile(QStringLiteral("Tessalolog/PlayerLog.txt"))); }
    int mixerRuns() const { return mpEnv->readFile(QStringLiteral("amixer.rec")).count("--\n"); }
    // Sends baCommand to the display program from strFrom, on a connection of
    // its own, and returns what the display program's trace log said while
    // it handled it; the event loop runs meanwhile.
    QString sendFrom(const QString &strFrom, const QByteArray &baCommand);
    XmppPeer *member(const QString &strPrefix, int nGroup, const QString &strAddress);
    bool playersAre(const QString &strList, int nFrom);

    TestEnv *mpEnv = nullptr;
    QProcess *mpPlayer = nullptr;
    QProcess *mpGateway = nullptr;
    XmppPeer *mpStaff = nullptr;
    XmppPeer *mpParticipant = nullptr;
};

QString TestMediaPlayers::sendFrom(const QString &strFrom, const QByteArray &baCommand)
{
    const int nFrom = playerLog().size();
    const int nHandled = playerLog().count(QStringLiteral("coming to accept commands"));
    QTcpSocket oSocket;
    if (!oSocket.bind(QHostAddress(strFrom)))
        return QStringLiteral("<no bind>");
    oSocket.connectToHost(QStringLiteral("127.0.0.1"), 9984);
    if (!QTest::qWaitFor([&]() { return oSocket.state() == QAbstractSocket::ConnectedState; }, kDeadlineMs))
        return QStringLiteral("<not connected>");
    oSocket.write(baCommand);
    // The program takes one text at a time: once a question of the unit's
    // is answered after it, the command was handled.
    if (!QTest::qWaitFor([&]() { return playerLog().count(QStringLiteral("coming to accept commands")) > nHandled; },
                         kDeadlineMs))
        return QStringLiteral("<not handled>");
    QTcpSocket oMarker;
    oMarker.connectToHost(QStringLiteral("127.0.0.1"), 9984);
    QByteArray baReply;
    waitOrSay([&]() {
        if (oMarker.state() == QAbstractSocket::ConnectedState && baReply.isEmpty() && oMarker.bytesToWrite() == 0
            && !oMarker.property("asked").toBool()) {
            oMarker.write("getPlS");
            oMarker.setProperty("asked", true);
        }
        baReply += oMarker.readAll();
        return baReply.contains("getPlS|");
    }, kDeadlineMs, "the display program's answer to getPlS");
    return playerLog().mid(nFrom);
}

XmppPeer *TestMediaPlayers::member(const QString &strPrefix, int nGroup, const QString &strAddress)
{
    const QString strUser = XmppPeer::uniqueName(strPrefix);
    if (!XmppPeer::registerAccount(strUser, kPeerPassword) || !mpEnv->addAccount(strUser, kPeerPassword, nGroup)
        || !mpEnv->addLogin(strUser, strAddress))
        return nullptr;
    XmppPeer *pPeer = new XmppPeer;
    if (!pPeer->login(strUser, kPeerPassword, QStringLiteral("NotPresenting|%1").arg(nGroup), QStringLiteral("laptop"))) {
        delete pPeer;
        return nullptr;
    }
    return pPeer;
}

// Waits until the unit's client has named exactly these members to the
// display program (after the trace log's first nFrom characters).
bool TestMediaPlayers::playersAre(const QString &strList, int nFrom)
{
    const QString strLine = QStringLiteral("media players: [") + strList + QLatin1Char(']');
    if (QTest::qWaitFor([&]() { return playerLog().mid(nFrom).contains(strLine); }, kDeadlineMs))
        return true;
    const QString strLog = playerLog();
    qWarning("the last players named: %s", qPrintable(strLog.mid(strLog.lastIndexOf(QStringLiteral("media players:")), 60)));
    return false;
}

void TestMediaPlayers::initTestCase()
{
    mpEnv = new TestEnv;
    QVERIFY2(mpEnv->servicesUp(), "services.sh must be running");
    QVERIFY(!mpEnv->startXvfb(QStringLiteral("1280x800x24")).isEmpty());
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    mpEnv->writeConfigFile(QStringLiteral("ipadd.txt"), "127.0.0.1\n");
    // A room of database accounts: staff are the accounts of group 4.
    mpEnv->writeConfigFile(QStringLiteral("chkPresentationMode.txt"), "1\n");
    mpEnv->writeConfigFile(QStringLiteral("enabllog.txt"));
    mpEnv->writeConfigFile(QStringLiteral("audiocard.txt"), "0");
    mpEnv->writeConfigFile(QStringLiteral("audiolevel.txt"), "50");
    mpEnv->writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"), "exit 0\n");
    const QString strRecord = mpEnv->path(QStringLiteral("amixer.rec"));
    mpEnv->setIniValue(QStringLiteral("programs/amixer"),
                       mpEnv->writeScript(QStringLiteral("bin/amixer"),
                                          "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + strRecord.toUtf8()
                                              + "'\necho -- >> '" + strRecord.toUtf8() + "'\n"));
    QDir().mkpath(mpEnv->path(QStringLiteral("Tessalolog")));

    mpPlayer = mpEnv->startProgram(QStringLiteral("NUVPlayer"));
    QVERIFY2(TestEnv::waitForPort(9984, kDeadlineMs), "NUVPlayer does not listen on 9984");
    mpGateway = mpEnv->startProgram(QStringLiteral("Tessalo"));
    QVERIFY(mpGateway->waitForStarted(5000));

    mpParticipant = member(QStringLiteral("pia"), 9, QStringLiteral("127.0.0.3"));
    QVERIFY(mpParticipant);
    QTRY_COMPARE_WITH_TIMEOUT(mpParticipant->statusOf(kAdminJid), QStringLiteral("NotPresenting|4"), kDeadlineMs);
    const int nFrom = playerLog().size();
    mpStaff = member(QStringLiteral("sam"), 4, QStringLiteral("127.0.0.2"));
    QVERIFY(mpStaff);
    QVERIFY(playersAre(QStringLiteral("127.0.0.2"), nFrom));
}

void TestMediaPlayers::cleanupTestCase()
{
    delete mpParticipant;
    delete mpStaff;
    delete mpEnv;
}

void TestMediaPlayers::membersPlay_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("said");      // in the display program's trace log
    QTest::addColumn<int>("volumeSet");    // runs of the mixer it made
    QTest::newRow("staff plays its own file")
        << "127.0.0.2" << playRecord(14, QStringLiteral("127.0.0.2"), QStringLiteral("ftp://127.0.0.2:9954//m/talk.mp4"))
        << "Coming to play file" << 0;
    QTest::newRow("staff stops it") << "127.0.0.2" << playRecord(12, QStringLiteral("127.0.0.2"), QString())
                                    << "Coming to stop media." << 0;
    QTest::newRow("staff sets the volume") << "127.0.0.2" << QByteArray("setVol|40") << "" << 1;
    QTest::newRow("staff plays another host's file")
        << "127.0.0.2" << playRecord(14, QStringLiteral("127.0.0.2"), QStringLiteral("ftp://127.0.0.9:9954//m/x.mp4"))
        << "media location refused: not the sender's own relay" << 0;
    QTest::newRow("participant that does not present plays")
        << "127.0.0.3" << playRecord(14, QStringLiteral("127.0.0.3"), QStringLiteral("ftp://127.0.0.3:9954//m/a.mp4"))
        << "Play record refused: the sender does not present" << 0;
    QTest::newRow("participant that does not present sets the volume")
        << "127.0.0.3" << QByteArray("setVol|5") << "setVol refused: not from the unit" << 0;
    QTest::newRow("host that is no member plays")
        << "127.0.0.4" << playRecord(14, QStringLiteral("127.0.0.4"), QStringLiteral("ftp://127.0.0.4:9954//m/a.mp4"))
        << "Play record refused: the sender does not present" << 0;
}

void TestMediaPlayers::membersPlay()
{
    QFETCH(QString, from);
    QFETCH(QByteArray, command);
    QFETCH(QString, said);
    QFETCH(int, volumeSet);
    const int nRuns = mixerRuns();
    const QString strSaid = sendFrom(from, command);
    QVERIFY2(strSaid.contains(said), qPrintable(strSaid.left(400)));
    QTRY_COMPARE_WITH_TIMEOUT(mixerRuns(), nRuns + volumeSet, kDeadlineMs);
    if (said.contains(QLatin1String("refused")))
        QVERIFY(!strSaid.contains(QLatin1String("Coming to play file")));
}

// In a room that admits nick names every member is staff: it plays at once.
void TestMediaPlayers::nickNameMemberPlays()
{
    QScopedPointer<XmppPeer> oNick;
    mpEnv->writeConfigFile(QStringLiteral("chkPresentationMode.txt"), "0\n");
    // The client reads the mode when it takes the member in, which on a busy
    // machine comes after the login: the mode goes back once the member is
    // named a player (or the test gave up).
    {
        const auto oPutBack = qScopeGuard([&]() {
            mpEnv->writeConfigFile(QStringLiteral("chkPresentationMode.txt"), "1\n");
        });
        const int nFrom = playerLog().size();
        oNick.reset(member(QStringLiteral("nick"), 0, QStringLiteral("127.0.0.5")));
        QVERIFY(oNick);
        QVERIFY(playersAre(QStringLiteral("127.0.0.2 127.0.0.5"), nFrom));
    }
    const QString strSaid =
        sendFrom(QStringLiteral("127.0.0.5"),
                 playRecord(14, QStringLiteral("127.0.0.5"), QStringLiteral("ftp://127.0.0.5:9954//m/talk.mp4")));
    QVERIFY2(strSaid.contains(QLatin1String("Coming to play file")), qPrintable(strSaid.left(400)));
    sendFrom(QStringLiteral("127.0.0.5"), playRecord(12, QStringLiteral("127.0.0.5"), QString()));
}

// A member that left is a host like any other.
void TestMediaPlayers::leaverPlaysNoMore()
{
    const int nFrom = playerLog().size();
    mpStaff->logout();
    QVERIFY(playersAre(QString(), nFrom));
    const QString strSaid =
        sendFrom(QStringLiteral("127.0.0.2"),
                 playRecord(14, QStringLiteral("127.0.0.2"), QStringLiteral("ftp://127.0.0.2:9954//m/talk.mp4")));
    QVERIFY2(strSaid.contains(QLatin1String("Play record refused: the sender does not present")), qPrintable(strSaid));
}

QTEST_GUILESS_MAIN(TestMediaPlayers)
#include "tst_mediaplayers.moc"
