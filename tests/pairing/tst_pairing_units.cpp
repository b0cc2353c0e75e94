// Two room units on one machine paired through our pairing master: unit A
// on the XMPP server of 127.0.0.1, unit B on that of 127.0.0.2 (services.sh
// up --second-host), each its own process with its own data folder, X server
// and pair file server (pairing_unit). The codes the master hands out are
// typed into each unit's dialog with xdotool; files that participants of one
// room share with the paired rooms reach the other unit over its peer's
// port 9980 and open there; the master relays each announcement only where
// its form says; stopping the pairing on one unit ends it on both. The
// unit's own user shares from its participant list's master row, and a
// participant's client (the participant build, pairing_unit participant)
// sees the pair button while its room is paired and saves a file shared
// with it. (pairing_rooms runs the units as room-unit.sh starts them, each
// in a namespace of its own, with drops from the desktop on the unit's
// panel and laptops that log in through the login form.)

#include "PairingPrograms.h"
#include "ShellTestMain.h"
#include "TestEnv.h"
#include "XmppPeer.h"
#include "TransferPeer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtTest>

namespace {

const int knWaitMs = 30000;
const QString kHostA = QStringLiteral("127.0.0.1");
const QString kHostB = QStringLiteral("127.0.0.2");

QString sha(const QByteArray &baData)
{
    return QString::fromLatin1(QCryptographicHash::hash(baData, QCryptographicHash::Sha256).toHex());
}

// One room unit (pairing_unit) and what it reported at its start.
struct Unit
{
    LineProcess mcProcess;
    QString mstrAddress;
    QString mstrDisplay;
    QString mstrHome;
    QString mstrJid;   // the client's full JID

    // A room unit, or with strUser a participant's client of its room.
    bool start(const QString &strAddress, const QString &strCa, const QString &strUser = QString())
    {
        mstrAddress = strAddress;
        mcProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList lstArgs{strAddress, strCa};
        if (!strUser.isEmpty())
            lstArgs << QStringLiteral("participant") << strUser;
        mcProcess.start(QCoreApplication::applicationDirPath() + QStringLiteral("/pairing_unit"), lstArgs);
        if (!mcProcess.waitForStarted(10000))
            return false;
        const QStringList lst = mcProcess.waitFor(QStringLiteral("ready "), 0, 60000).split(QLatin1Char(' '));
        if (lst.size() != 4)
            return false;
        mstrDisplay = lst.at(1);
        mstrHome = lst.at(2);
        mstrJid = lst.at(3);
        return true;
    }
    void command(const QString &strLine) { mcProcess.write(strLine.toUtf8() + '\n'); }
    QStringList opened() const
    {
        QFile oFile(mstrHome + QStringLiteral("/opened.txt"));
        if (!oFile.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(oFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString share() const { return mstrHome + QStringLiteral("/share/"); }
    QStringList pairFiles() const { return QDir(mstrHome + QStringLiteral("/pair")).entryList(QDir::Files); }
    // Keys typed on this unit's X server, to the focused window, and Return.
    bool type(const QString &strText)
    {
        QProcessEnvironment oEnv = QProcessEnvironment::systemEnvironment();
        oEnv.insert(QStringLiteral("DISPLAY"), mstrDisplay);
        QProcess oType;
        oType.setProcessEnvironment(oEnv);
        oType.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                                                strText});
        if (!oType.waitForFinished(20000) || oType.exitCode() != 0)
            return false;
        oType.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        return oType.waitForFinished(20000) && oType.exitCode() == 0;
    }
    // The code typed into the pairing dialog as its user does. The unit's
    // client raises and activates its own window at times, and keys typed
    // then go to that window: once the dialog has the focus again, the code
    // is typed anew. True once the dialog closed.
    bool enterCode(const QString &strCode)
    {
        int nFrom = 0;
        for (int nTry = 0; nTry < 5; ++nTry) {
            const int nFocused = mcProcess.waitIndex({QStringLiteral("dialog focused")}, nFrom);
            if (nFocused < 0 || !type(strCode))
                return false;
            const int nEnd = mcProcess.waitIndex({QStringLiteral("dialog-closed"), QStringLiteral("dialog unfocused")},
                                                 nFocused + 1);
            if (nEnd < 0)
                return false;
            if (mcProcess.mlstLines.at(nEnd) == QLatin1String("dialog-closed"))
                return true;
            qInfo("%s: %s while the code was typed; typing it again", qPrintable(mstrAddress),
                  qPrintable(mcProcess.mlstLines.at(nEnd)));
            nFrom = nEnd + 1;
        }
        return false;
    }
};

} // namespace

class TstPairingUnits : public QObject
{
    Q_OBJECT
public:
    explicit TstPairingUnits(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pairBothUnits();
    void panelsListEachOther();
    void fileSharedInOneRoomOpensInTheOther_data();
    void fileSharedInOneRoomOpensInTheOther();
    void relayFollowsTheForm_data();
    void relayFollowsTheForm();
    void announcementsOnlyFromTheUnitForItsOwnServer();
    void unitsOwnParticipantListShares();
    void participantOfPairedRoomSavesFile();
    void stopOnOneEndsItOnBoth();

private:
    QString masterWait(const QString &strPrefix, int nFrom = 0) { return mcMaster.waitFor(strPrefix, nFrom); }
    // A "relayed" line of the master for a file the unit at strFrom stored;
    // strEnd, a pattern, follows the file's address (the count of those it
    // went to).
    QString masterRelayed(const QString &strTo, const QString &strForm, const QString &strFrom,
                          const QString &strStored, const QString &strEnd, int nFrom = 0)
    {
        return mcMaster.waitMatching(
            QRegularExpression(QStringLiteral("^relayed ") + QRegularExpression::escape(strTo + QLatin1Char(' ') + strForm)
                               + QLatin1Char(' ') + pairUrlPattern(strFrom, strStored) + strEnd + QLatin1Char('$')),
            nFrom);
    }
    int masterLines() { return mcMaster.lines().size(); }
    QString source(const QString &strName, const QByteArray &baContent);
    TransferPeer *newPeer(const QString &strHost);

    TestEnv *mpEnv;
    Unit mcA;
    Unit mcB;
    Unit mcCarl;   // a participant's client in room B
    LineProcess mcMaster;
    QString mstrPassword;
    TransferPeer *mpAnna = nullptr;   // a participant in room A
    TransferPeer *mpBert = nullptr;   // a participant in room B
    QList<TransferPeer *> mlstPeers;
    QStringList mlstAccountsB;
};

void TstPairingUnits::initTestCase()
{
    if (!mpEnv->servicesUp())
        QSKIP("services are not running (scripts/services.sh up --second-host)");
    const QString strEtc = TestEnv::varDir() + QStringLiteral("/services/ejabberd/etc/");
    {
        QTcpSocket oProbe;
        oProbe.connectToHost(kHostB, 5222);
        if (!oProbe.waitForConnected(3000) || !QFileInfo::exists(strEtc + QStringLiteral("c2.pem")))
            QSKIP("the XMPP server does not serve 127.0.0.2 (scripts/services.sh up --second-host)");
    }
    // The master reaches both servers: it trusts both certificates.
    QByteArray baBoth;
    for (const QString &strName : {QStringLiteral("c.pem"), QStringLiteral("c2.pem")}) {
        QFile oCert(strEtc + strName);
        QVERIFY(oCert.open(QIODevice::ReadOnly));
        baBoth += oCert.readAll();
    }
    QFile oBundle(mpEnv->path(QStringLiteral("both.pem")));
    QVERIFY(oBundle.open(QIODevice::WriteOnly));
    oBundle.write(baBoth);
    oBundle.close();
    mpEnv->setIniValue(QStringLiteral("xmpp/ca_certificate"), oBundle.fileName());

    QVERIFY(mcA.start(kHostA, strEtc + QStringLiteral("c.pem")));
    QVERIFY(mcB.start(kHostB, strEtc + QStringLiteral("c2.pem")));

    mstrPassword = QStringLiteral("peer-pw-%1").arg(QCoreApplication::applicationPid());
    mpAnna = newPeer(kHostA);
    QVERIFY(mpAnna);
    mpBert = newPeer(kHostB);
    QVERIFY(mpBert);
}

void TstPairingUnits::cleanupTestCase()
{
    qDeleteAll(mlstPeers);
    mlstPeers.clear();
    mcMaster.stop();
    for (Unit *pUnit : {&mcCarl, &mcA, &mcB}) {
        if (pUnit->mcProcess.state() == QProcess::Running) {
            pUnit->command(QStringLiteral("quit"));
            if (!pUnit->mcProcess.waitForFinished(15000))
                pUnit->mcProcess.stop();
        }
    }
    for (const QString &strUser : qAsConst(mlstAccountsB))
        TestEnv::ejabberdctl({QStringLiteral("unregister"), strUser, kHostB});
}

TransferPeer *TstPairingUnits::newPeer(const QString &strHost)
{
    const QString strUser = XmppPeer::uniqueName(QStringLiteral("room"));
    if (!XmppPeer::registerAccount(XmppPeer::servicesServer(strHost), strUser, mstrPassword))
        return nullptr;
    if (strHost != kHostA)
        mlstAccountsB << strUser;
    // Admitted into its room, as that unit's display program records it.
    if (!mpEnv->addLogin(strUser))
        return nullptr;
    TransferPeer *pPeer = new TransferPeer(strUser, mstrPassword, mpEnv->path(QStringLiteral("in/") + strUser),
                                           {QStringLiteral("--host"), strHost});
    mlstPeers << pPeer;
    return pPeer->start() ? pPeer : nullptr;
}

QString TstPairingUnits::source(const QString &strName, const QByteArray &baContent)
{
    return writeSourceFile(mpEnv->path(QStringLiteral("out/") + strName), baContent);
}

// Each unit gets its own code; typed in lower case at that unit it pairs
// the unit, and the dialog closes.
void TstPairingUnits::pairBothUnits()
{
    QVERIFY(startPairingMaster(mcMaster, mpEnv->environment(), TestEnv::binDir(), kHostA + QStringLiteral("=Room A"),
                               kHostB + QStringLiteral("=Room B")));
    for (Unit *pUnit : {&mcA, &mcB}) {
        const QString strLine = masterWait(QStringLiteral("code ") + pUnit->mstrAddress + QLatin1Char(' '));
        QVERIFY(!strLine.isEmpty());
        const QString strCode = strLine.section(QLatin1Char(' '), 2);
        QCOMPARE(strCode.size(), 4);
        QVERIFY2(pUnit->enterCode(strCode.toLower()), qPrintable(pUnit->mcProcess.lines().join(QLatin1String(" / "))));
        QVERIFY(!masterWait(QStringLiteral("paired ") + pUnit->mstrAddress).isEmpty());
        QCOMPARE(pUnit->mcProcess.waitFor(QStringLiteral("paired ")),
                 QStringLiteral("paired tessalomaster@") + pUnit->mstrAddress);
    }
}

// (The master also sends each unit its list when the group changes: rows
// are reported before the panel exists too.)
void TstPairingUnits::panelsListEachOther()
{
    const int nFromA = mcA.mcProcess.lines().size();
    mcA.command(QStringLiteral("panel"));
    QVERIFY(!mcA.mcProcess.waitFor(QStringLiteral("rows Room B 127.0.0.2"), nFromA).isEmpty());
    const int nFromB = mcB.mcProcess.lines().size();
    mcB.command(QStringLiteral("panel"));
    QVERIFY(!mcB.mcProcess.waitFor(QStringLiteral("rows Room A 127.0.0.1"), nFromB).isEmpty());
}

void TstPairingUnits::fileSharedInOneRoomOpensInTheOther_data()
{
    QTest::addColumn<bool>("fromA");        // shared in room A (else in room B)
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("form");      // "|" and the other unit are added to the selected form
    QTest::addColumn<QString>("stored");
    QTest::newRow("A to every paired unit") << true << "Plan Q3.pdf" << "PairOpenOnly" << "Plan_Q3.pdf";
    QTest::newRow("B to unit A by name") << false << "minutes.txt" << "PairOpenSelected" << "minutes.txt";
}

// The participant's file reaches its own unit, which announces it; the
// other unit fetches it from the first unit's pair file server and opens it.
void TstPairingUnits::fileSharedInOneRoomOpensInTheOther()
{
    QFETCH(bool, fromA);
    QFETCH(QString, name);
    QFETCH(QString, form);
    QFETCH(QString, stored);
    Unit &oFrom = fromA ? mcA : mcB;
    Unit &oTo = fromA ? mcB : mcA;
    TransferPeer *pSender = fromA ? mpAnna : mpBert;
    const QString strForm = form == QLatin1String("PairOpenSelected") ? form + QLatin1Char('|') + oTo.mstrAddress : form;
    const QByteArray baContent = TransferSupport::randomBytes(300000);
    const int nOpened = oTo.opened().size();
    const QString strSid = pSender->sendFile(oFrom.mstrJid, source(name, baContent), strForm);
    QVERIFY(!pSender->waitForSid(QStringLiteral("sent"), strSid).isEmpty());
    QVERIFY(!masterRelayed(oTo.mstrAddress, form, oFrom.mstrAddress, stored, QStringLiteral(" 1")).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(oTo.opened().size(), nOpened + 1, knWaitMs);
    QCOMPARE(QUrl(oTo.opened().last()).toLocalFile(), oTo.share() + stored);
    QFile oStored(oTo.share() + stored);
    QVERIFY(oStored.open(QIODevice::ReadOnly));
    QCOMPARE(sha(oStored.readAll()), sha(baContent));
}

void TstPairingUnits::relayFollowsTheForm_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("target");   // after "|"
    QTest::addColumn<bool>("toUnit");      // B's own client takes it (else B's participants)
    QTest::addColumn<bool>("relayed");
    QTest::newRow("all participants") << "PairOpenAll" << "" << false << true;
    QTest::newRow("participants of B") << "PairOpenSelectedAll" << "127.0.0.2" << false << true;
    QTest::newRow("participants of a unit not paired") << "PairOpenSelectedAll" << "10.0.0.99" << false << false;
    QTest::newRow("a unit not paired") << "PairOpenSelected" << "10.0.0.99" << true << false;
}

// The forms for participants go to the participants online in room B, not
// to its unit; a form naming another unit reaches nobody in room B.
void TstPairingUnits::relayFollowsTheForm()
{
    QFETCH(QString, form);
    QFETCH(QString, target);
    QFETCH(bool, toUnit);
    QFETCH(bool, relayed);
    static int s_nFile = 0;
    const QString strName = QStringLiteral("relay%1.txt").arg(++s_nFile);
    const int nFrom = masterLines();
    const int nOpened = mcB.opened().size();
    const int nBertMessages = mpBert->mlstEvents.size();
    const QString strSid = mpAnna->sendFile(mcA.mstrJid, source(strName, "relayed words"),
                                            target.isEmpty() ? form : form + QLatin1Char('|') + target);
    QVERIFY(!mpAnna->waitForSid(QStringLiteral("sent"), strSid).isEmpty());
    // The file's address up to its share's value.
    const QString strUrl = QStringLiteral("http://127.0.0.1:9980/") + QFileInfo(strName).completeBaseName()
        + QLatin1Char('~');
    if (relayed) {
        const QString strLine = masterWait(QStringLiteral("relayed 127.0.0.2 "), nFrom);
        QVERIFY2(QRegularExpression(QStringLiteral("^relayed 127\\.0\\.0\\.2 ") + QRegularExpression::escape(form)
                                    + QLatin1Char(' ') + pairUrlPattern(kHostA, strName) + QStringLiteral(" 1$"))
                     .match(strLine)
                     .hasMatch(),
                 qPrintable(strLine));
        const QJsonObject oGot = mpBert->waitFor(QStringLiteral("message"), [&](const QJsonObject &o) {
            return o.value("subject").toString() == form && o.value("body").toString().startsWith(strUrl);
        });
        QVERIFY(!oGot.isEmpty());
        QVERIFY(oGot.value("jid").toString().startsWith(QStringLiteral("tessalomaster@127.0.0.2/")));
    }
    // What the master did with it shows once a later announcement of the
    // same unit is through: nothing else for this file.
    const QString strMark = QStringLiteral("mark%1.txt").arg(s_nFile);
    const QString strMarkSid = mpAnna->sendFile(mcA.mstrJid, source(strMark, "mark"), QStringLiteral("PairOpenAll"));
    QVERIFY(!mpAnna->waitForSid(QStringLiteral("sent"), strMarkSid).isEmpty());
    QVERIFY(!masterRelayed(kHostB, QStringLiteral("PairOpenAll"), kHostA, strMark, QStringLiteral(" \\d+"), nFrom).isEmpty());
    int nRelayed = 0;
    for (const QString &strLine : mcMaster.lines().mid(nFrom))
        nRelayed += strLine.contains(strUrl);
    QCOMPARE(nRelayed, relayed ? 1 : 0);
    if (!toUnit || !relayed)
        QCOMPARE(mcB.opened().size(), nOpened);
    int nBertGot = 0;
    for (const QJsonObject &o : mpBert->mlstEvents.mid(nBertMessages))
        nBertGot += o.value("ev").toString() == QLatin1String("message") && o.value("body").toString().startsWith(strUrl);
    QCOMPARE(nBertGot, relayed && !toUnit ? 1 : 0);
}

// A unit announces only files on its own server, and only the unit's own
// client speaks for it: a participant writing to the master is not heard.
void TstPairingUnits::announcementsOnlyFromTheUnitForItsOwnServer()
{
    const int nFrom = masterLines();
    const int nOpened = mcB.opened().size();
    mcA.command(QStringLiteral("say PairOpenOnly http://127.0.0.2:9980/minutes.txt"));
    QCOMPARE(masterWait(QStringLiteral("refused "), nFrom), QStringLiteral("refused 127.0.0.1 PairOpenOnly"));
    mpAnna->message(QStringLiteral("tessalomaster@127.0.0.1"), QStringLiteral("PairOpenOnly"),
                    QStringLiteral("http://127.0.0.1:9980/relay1.txt"));
    mpAnna->message(QStringLiteral("tessalomaster@127.0.0.1"), QStringLiteral("Command"), QStringLiteral("GetUserLsit"));
    // Through once the unit's own words after them are.
    mcA.command(QStringLiteral("say Command GetUserLsit"));
    QVERIFY(!masterWait(QStringLiteral("list 127.0.0.1"), nFrom).isEmpty());
    const QStringList lstSaid = mcMaster.lines().mid(nFrom);
    QCOMPARE(lstSaid.filter(QStringLiteral("relayed")).size(), 0);
    QCOMPARE(lstSaid.filter(QStringLiteral("list ")).size(), 1);
    QCOMPARE(mcB.opened().size(), nOpened);
}

// The master row of the unit's own participant list asks the pair question;
// "Yes" and a chosen file open it on every paired unit.
void TstPairingUnits::unitsOwnParticipantListShares()
{
    const QByteArray baContent = TransferSupport::randomBytes(180000);
    const int nFrom = masterLines();
    const int nOpened = mcB.opened().size();
    const int nFromA = mcA.mcProcess.lines().size();
    mcA.command(QStringLiteral("share Yes ") + source(QStringLiteral("list/plan.txt"), baContent));
    QVERIFY(!mcA.mcProcess.waitFor(QStringLiteral("shared"), nFromA).isEmpty());
    QVERIFY(!masterRelayed(kHostB, QStringLiteral("PairOpenOnly"), kHostA, QStringLiteral("plan.txt"), QStringLiteral(" 1"),
                           nFrom)
                 .isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(mcB.opened().size(), nOpened + 1, knWaitMs);
    QFile oStored(mcB.share() + QStringLiteral("plan.txt"));
    QVERIFY(oStored.open(QIODevice::ReadOnly));
    QCOMPARE(sha(oStored.readAll()), sha(baContent));
}

// A participant of room B sees the pair button while the room is paired,
// and saves a file that unit A's user shares with all participants.
void TstPairingUnits::participantOfPairedRoomSavesFile()
{
    const QString strEtc = TestEnv::varDir() + QStringLiteral("/services/ejabberd/etc/");
    QVERIFY(mcCarl.start(kHostB, strEtc + QStringLiteral("c2.pem"), XmppPeer::uniqueName(QStringLiteral("carl"))));
    mcCarl.command(QStringLiteral("list"));
    QVERIFY(!mcCarl.mcProcess.waitFor(QStringLiteral("pairbutton visible")).isEmpty());
    const QByteArray baContent = TransferSupport::randomBytes(200000);
    const int nFrom = masterLines();
    mcA.command(QStringLiteral("drop pat ") + source(QStringLiteral("panel/agenda.txt"), baContent));
    QVERIFY(!masterRelayed(kHostB, QStringLiteral("PairOpenAll"), kHostA, QStringLiteral("agenda.txt"), QStringLiteral(" \\d+"),
                           nFrom)
                 .isEmpty());
    QVERIFY(!mcCarl.mcProcess.waitFor(QStringLiteral("pairrow agenda.txt")).isEmpty());
    const QString strFolder = mpEnv->path(QStringLiteral("carl-saved"));
    QDir().mkpath(strFolder);
    mcCarl.command(QStringLiteral("save ") + strFolder);
    QFile oSaved(strFolder + QStringLiteral("/agenda.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(oSaved.exists() && oSaved.size() == baContent.size(), knWaitMs);
    QVERIFY(oSaved.open(QIODevice::ReadOnly));
    QCOMPARE(sha(oSaved.readAll()), sha(baContent));
    // Nothing of the download is left beside it.
    QCOMPARE(QDir(strFolder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("agenda.txt")});
}

// Stopping on A ends the pairing of B, now alone, too; neither unit's
// files reach the other afterwards.
void TstPairingUnits::stopOnOneEndsItOnBoth()
{
    const int nFrom = masterLines();
    const int nFromB = mcB.mcProcess.lines().size();
    const int nFromA = mcA.mcProcess.lines().size();
    const int nFromCarl = mcCarl.mcProcess.lines().size();
    mcA.command(QStringLiteral("stop"));
    QVERIFY(!mcA.mcProcess.waitFor(QStringLiteral("unpaired"), nFromA).isEmpty());
    QVERIFY(!masterWait(QStringLiteral("closed 127.0.0.1"), nFrom).isEmpty());
    QVERIFY(!masterWait(QStringLiteral("closed 127.0.0.2"), nFrom).isEmpty());
    QVERIFY(!mcB.mcProcess.waitFor(QStringLiteral("unpaired"), nFromB).isEmpty());
    // The participant's client hides the pair button.
    if (mcCarl.mcProcess.state() == QProcess::Running)
        QVERIFY(!mcCarl.mcProcess.waitFor(QStringLiteral("pairbutton hidden"), nFromCarl).isEmpty());
    const int nOpenedA = mcA.opened().size();
    const int nOpenedB = mcB.opened().size();
    // A unit paired with nobody takes no file for paired rooms: each member
    // is told so, and nothing is announced.
    for (TransferPeer *pSender : {mpAnna, mpBert}) {
        const QString strSid = pSender->sendFile(pSender == mpAnna ? mcA.mstrJid : mcB.mstrJid,
                                                 source(QStringLiteral("late.txt"), "late"), QStringLiteral("PairOpenOnly"));
        QVERIFY(!pSender->waitForSid(QStringLiteral("declined"), strSid).isEmpty());
        const QJsonObject oRefused = pSender->waitFor(QStringLiteral("message"), [&strSid](const QJsonObject &o) {
            return o.value("subject").toString() == QLatin1String("FileRefused")
                && o.value("body").toString().startsWith(strSid + QStringLiteral("|pair|"));
        });
        QVERIFY(!oRefused.isEmpty());
    }
    QCOMPARE(mcMaster.lines().mid(nFrom).filter(QStringLiteral("relayed")).size(), 0);
    QCOMPARE(mcA.pairFiles().filter(QStringLiteral("late")).size(), 0);
    QCOMPARE(mcA.opened().size(), nOpenedA);
    QCOMPARE(mcB.opened().size(), nOpenedB);
}

SHELL_TEST_MAIN(TstPairingUnits)
#include "tst_pairing_units.moc"
