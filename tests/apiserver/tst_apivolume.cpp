// The unit's volume through NUVApiServer and the real NUVPlayer: the control
// server on 9982 keeps its link to the display program on 9984 (started
// after it, and restarted while it runs); the display program sets the
// level through a recording amixer stand-in and keeps it in audiolevel.txt.
#include "TestEnv.h"
#include "apipeer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <memory>

using namespace apitest;

class TestApiVolume : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void queryReachesTheRequester();
    void refusedLevels_data();
    void refusedLevels();
    void changeThenQuery();
    void requestersAtTheSameTime();
    void volumeNeedsASession();
    void linkIsMadeAgainAfterARestart();

private:
    QProcess *startPlayer();
    // Asks for the volume until the control server's link answers.
    QByteArray waitForLink(int nTimeoutMs = 30000);
    QStringList mixerRuns() const;

    std::unique_ptr<TestEnv> mpEnv;
    QProcess *mpPlayer = nullptr;
    QString mstrMixerRecord;
};

QProcess *TestApiVolume::startPlayer()
{
    QProcess *pPlayer = mpEnv->startProgram(QStringLiteral("NUVPlayer"));
    if (pPlayer->state() != QProcess::Running || !TestEnv::waitForPort(9984, 20000))
        return nullptr;
    return pPlayer;
}

QByteArray TestApiVolume::waitForLink(int nTimeoutMs)
{
    ControlPeer oPeer;
    oPeer.login(QStringLiteral("tessalosetting"));
    QElapsedTimer oTimer;
    oTimer.start();
    while (oTimer.elapsed() < nTimeoutMs) {
        // While the link is down a query gets no answer at all.
        oPeer.send(rec(QStringLiteral("tessalosetting"), QStringLiteral("Vol"), QStringLiteral("Get")));
        const QByteArray baReply = oPeer.readUntil("\r\n", 1500);
        if (baReply.startsWith("Vol|Get|"))
            return baReply;
    }
    return QByteArray();
}

QStringList TestApiVolume::mixerRuns() const
{
    QStringList lstRuns;
    QStringList lstCurrent;
    for (const QString &strLine : QString::fromUtf8(mpEnv->readFile(QStringLiteral("amixer.rec")))
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (strLine == QLatin1String("--")) {
            lstRuns << lstCurrent.join(QLatin1Char(' '));
            lstCurrent.clear();
        } else {
            lstCurrent << strLine;
        }
    }
    return lstRuns;
}

void TestApiVolume::initTestCase()
{
    mpEnv = std::make_unique<TestEnv>();
    QVERIFY2(mpEnv->servicesUp(), "run scripts/services.sh up first");
    QVERIFY2(!portAnswers(kApiPort), "something already listens on port 9982");
    QVERIFY2(!portAnswers(9984), "something already listens on port 9984");
    QVERIFY2(!mpEnv->startXvfb().isEmpty(), "Xvfb did not start");
    // Neither program needs the unit database or the XMPP server here.
    mpEnv->setIniValue(QStringLiteral("database/name"), QStringLiteral("ksb_absent_for_test"));
    mpEnv->setIniValue(QStringLiteral("xmpp/port"), QStringLiteral("1"));

    mstrMixerRecord = mpEnv->path(QStringLiteral("amixer.rec"));
    const QString strMixer = mpEnv->writeScript(
        QStringLiteral("bin/amixer"), QByteArray("for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '")
                                          + mstrMixerRecord.toUtf8() + "'\necho -- >> '" + mstrMixerRecord.toUtf8()
                                          + "'\n");
    mpEnv->setIniValue(QStringLiteral("programs/amixer"), strMixer);
    mpEnv->writeConfigFile(QStringLiteral("audiocard.txt"), "0");
    mpEnv->writeConfigFile(QStringLiteral("audiolevel.txt"), "50%");
    mpEnv->writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"), "exit 0\n");

    // The control server first: it links to the display program once that
    // opens its port.
    QProcess *pServer = mpEnv->startProgram(QStringLiteral("NUVApiServer"));
    QVERIFY(pServer->state() == QProcess::Running);
    QVERIFY(TestEnv::waitForPort(kApiPort, 15000));
    mpPlayer = startPlayer();
    QVERIFY2(mpPlayer, "NUVPlayer does not listen on 9984");
    QCOMPARE(waitForLink(), QByteArray("Vol|Get|50\r\n"));
}

void TestApiVolume::cleanupTestCase()
{
    mpEnv.reset();
}

void TestApiVolume::queryReachesTheRequester()
{
    ControlPeer oAsker;
    oAsker.login(QStringLiteral("tessalosetting"));
    ControlPeer oOther;
    oOther.login(QStringLiteral("tessaloadmin"));
    oAsker.send(rec(QStringLiteral("tessalosetting"), QStringLiteral("Vol"), QStringLiteral("get")));
    // Another connection's commands in between do not take the answer.
    QCOMPARE(oOther.ask(rec(QStringLiteral("tessaloadmin"), QStringLiteral("PIP"), QStringLiteral("Get"))),
             QByteArray("PIP|Get|0\r\n"));
    QCOMPARE(oAsker.readUntil("\r\n"), QByteArray("Vol|Get|50\r\n"));
    QCOMPARE(oOther.drain(), QByteArray());
}

void TestApiVolume::refusedLevels_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("above 100") << "Set" << "101" << QByteArray("Vol|Set|Error1\r\n");
    QTest::newRow("letters") << "Set" << "abc" << QByteArray("Vol|Set|Error1\r\n");
    QTest::newRow("zero") << "set" << "0" << QByteArray("Vol|Set|Error1\r\n");
    QTest::newRow("negative") << "Set" << "-5" << QByteArray("Vol|Set|Error1\r\n");
    QTest::newRow("shell text") << "Set" << "5;reboot" << QByteArray("Vol|Set|Error1\r\n");
    QTest::newRow("empty") << "Set" << "" << QByteArray("Vol|Set|Error2\r\n");
    QTest::newRow("other verb") << "Mute" << "10" << QByteArray();
}

void TestApiVolume::refusedLevels()
{
    QFETCH(QString, verb);
    QFETCH(QString, level);
    QFETCH(QByteArray, reply);
    QFile::remove(mstrMixerRecord);
    ControlPeer oPeer;
    oPeer.login(QStringLiteral("tessalosetting"));
    QCOMPARE(oPeer.ask(rec(QStringLiteral("tessalosetting"), QStringLiteral("Vol"), verb, level)), reply);
    // The level is unchanged and the mixer was not touched.
    oPeer.send(rec(QStringLiteral("tessalosetting"), QStringLiteral("Vol"), QStringLiteral("Get")));
    QCOMPARE(oPeer.readUntil("\r\n"), QByteArray("Vol|Get|50\r\n"));
    QCOMPARE(mixerRuns(), QStringList());
}

void TestApiVolume::changeThenQuery()
{
    QFile::remove(mstrMixerRecord);
    ControlPeer oPeer;
    oPeer.login(QStringLiteral("tessalosetting"));
    // Sent back to back: the change has no answer, and the query behind it
    // sees the new level.
    oPeer.send(rec(QStringLiteral("tessalosetting"), QStringLiteral("Vol"), QStringLiteral("Set"), QStringLiteral("075")));
    oPeer.send(rec(QStringLiteral("tessalosetting"), QStringLiteral("Vol"), QStringLiteral("Get")));
    QCOMPARE(oPeer.readUntil("\r\n"), QByteArray("Vol|Get|75\r\n"));
    QCOMPARE(mixerRuns(), QStringList{QStringLiteral("-q set Master 75%")});
    QCOMPARE(mpEnv->readFile(QStringLiteral("config/audiolevel.txt")), QByteArray("75%"));

    oPeer.send(rec(QStringLiteral("tessalosetting"), QStringLiteral("Vol"), QStringLiteral("Set"), QStringLiteral("100")));
    oPeer.send(rec(QStringLiteral("tessalosetting"), QStringLiteral("Vol"), QStringLiteral("Set"), QStringLiteral("50")));
    oPeer.send(rec(QStringLiteral("tessalosetting"), QStringLiteral("Vol"), QStringLiteral("Get")));
    QCOMPARE(oPeer.readUntil("\r\n"), QByteArray("Vol|Get|50\r\n"));
    QCOMPARE(mixerRuns(), (QStringList{QStringLiteral("-q set Master 75%"), QStringLiteral("-q set Master 100%"),
                                       QStringLiteral("-q set Master 50%")}));
}

void TestApiVolume::requestersAtTheSameTime()
{
    std::vector<std::unique_ptr<ControlPeer>> lstPeers;
    for (int n = 0; n < 5; ++n) {
        lstPeers.push_back(std::make_unique<ControlPeer>());
        lstPeers.back()->login(QStringLiteral("tessalosetting"));
    }
    for (auto &pPeer : lstPeers)
        pPeer->send(rec(QStringLiteral("tessalosetting"), QStringLiteral("Vol"), QStringLiteral("Get")));
    // Each gets exactly its own answer.
    for (auto &pPeer : lstPeers) {
        QCOMPARE(pPeer->readUntil("\r\n"), QByteArray("Vol|Get|50\r\n"));
        QCOMPARE(pPeer->drain(), QByteArray());
    }
}

void TestApiVolume::volumeNeedsASession()
{
    QFile::remove(mstrMixerRecord);
    ControlPeer oPeer;
    QCOMPARE(oPeer.ask(rec(QStringLiteral("nobody"), QStringLiteral("Vol"), QStringLiteral("Set"), QStringLiteral("90"))),
             QByteArray("Error12\r\n"));
    QCOMPARE(oPeer.ask(rec(QStringLiteral("nobody"), QStringLiteral("Vol"), QStringLiteral("Get"))),
             QByteArray("Error12\r\n"));
    QCOMPARE(waitForLink(), QByteArray("Vol|Get|50\r\n"));
    QCOMPARE(mixerRuns(), QStringList());
}

void TestApiVolume::linkIsMadeAgainAfterARestart()
{
    mpPlayer->kill();
    QVERIFY(mpPlayer->waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!portAnswers(9984), 10000);

    // While the display program is gone a query has no answer and the
    // server goes on serving.
    ControlPeer oPeer;
    oPeer.login(QStringLiteral("tessalosetting"));
    oPeer.send(rec(QStringLiteral("tessalosetting"), QStringLiteral("Vol"), QStringLiteral("Get")));
    QCOMPARE(oPeer.ask(rec(QStringLiteral("tessalosetting"), QStringLiteral("PIP"), QStringLiteral("Get"))),
             QByteArray("PIP|Get|0\r\n"));

    mpEnv->writeConfigFile(QStringLiteral("audiolevel.txt"), "64%");
    mpPlayer = startPlayer();
    QVERIFY2(mpPlayer, "NUVPlayer did not come back on 9984");
    QCOMPARE(waitForLink(), QByteArray("Vol|Get|64\r\n"));
    QCOMPARE(oPeer.drain(), QByteArray());
}

QTEST_GUILESS_MAIN(TestApiVolume)
#include "tst_apivolume.moc"
