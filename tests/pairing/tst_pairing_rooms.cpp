// Two room units on a LAN, each started by scripts/room-unit.sh in a network
// namespace of its own, with its own servers, NUVPlayer, PairFileServer,
// CallBridge and client (tests/pairing/rooms.sh starts them, then runs this
// program in the LAN's third namespace, where the room members' laptops and
// the pairing master are). The units are paired through the master with the
// code each one shows typed into its pairing dialog on its own display;
// then files go from each kind of sender to each kind of receiver in the
// other room:
//   - unit A's user drops files on its paired units panel (a drag from the
//     desktop, over the display's drag and drop): unit B stores them byte
//     for byte in its share folder and opens them, or its participants get
//     them; "|" and names taken at B give sound names;
//   - a laptop in room A shares from its participant list (the master row's
//     pair question);
//   - a laptop in room B sees the pair button and saves a file offered to
//     the participants of the paired rooms;
//   - what is over a unit's bounds (a member's offer, a pair download) is
//     refused, and nothing of it is left;
//   - a member who leaves while its file comes in does not come back in the
//     unit's participant list (asked from the LAN through the unit's control
//     server).
// Unit A's programs are known only through its display, its ports and its
// folders; the laptops are pairing_unit processes (the participant build's
// client on an X server of its own) that log in through the login form.

#include "PairingPrograms.h"
#include "RoomDisplayUser.h"
#include "TestEnv.h"
#include "XmppPeer.h"
#include "TransferPeer.h"
#include "cparser.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const int knWaitMs = 60000;

QString env(const char *pszName)
{
    return QString::fromLocal8Bit(qgetenv(pszName));
}

QByteArray contentOf(const QString &strPath)
{
    QFile oFile(strPath);
    return oFile.open(QIODevice::ReadOnly) ? oFile.readAll() : QByteArray();
}

QString sha(const QByteArray &baData)
{
    return QString::fromLatin1(QCryptographicHash::hash(baData, QCryptographicHash::Sha256).toHex());
}

QString firstLine(const QString &strPath)
{
    return QString::fromUtf8(contentOf(strPath)).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// One room unit as the LAN and the machine's folders see it.
struct Room
{
    QString mstrName;      // "A", "B"
    QString mstrAddress;
    QString mstrHome;      // its data folder
    QString mstrServices;  // its servers' folder
    QString mstrOpened;    // what its desktop opener was asked to open
    QString mstrNs;        // its network namespace
    std::unique_ptr<RoomDisplayUser> mpUser;

    QString share() const { return firstLine(mstrHome + QStringLiteral("/config/ShareDirPath.txt")) + QLatin1Char('/'); }
    QString pair() const { return mstrHome + QStringLiteral("/pair/"); }
    // The pair folder's file of a share stored as strStored: that name with
    // the share's value.
    QString pairFile(const QString &strStored) const
    {
        const QFileInfo oStored(strStored);
        const QRegularExpression oName(QLatin1Char('^') + QRegularExpression::escape(oStored.completeBaseName())
                                       + QStringLiteral("~[0-9a-f]{32}") + QRegularExpression::escape(QLatin1Char('.') + oStored.suffix())
                                       + QLatin1Char('$'));
        const QStringList lstNames = files(pair()).filter(oName);
        return lstNames.size() == 1 ? pair() + lstNames.first() : QString();
    }
    QString display() const { return firstLine(mstrServices + QStringLiteral("/xvfb/display")); }
    QString roomCode() const { return firstLine(mstrHome + QStringLiteral("/config/roomcodevalue.txt")); }
    QStringList opened() const
    {
        return QString::fromUtf8(contentOf(mstrOpened)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The files of a folder, hidden ones too.
    static QStringList files(const QString &strFolder)
    {
        return QDir(strFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

// A laptop of a room: pairing_unit laptop, its client logged in through
// the login form.
struct Laptop
{
    LineProcess mcProcess;
    QString mstrNick;

    bool start(TestEnv *pEnv, const Room &oRoom, const QString &strNick, const QString &strCa)
    {
        mstrNick = strNick;
        QProcessEnvironment oEnv = pEnv->environment();
        // Its own data folder and X server come from its own scratch unit.
        oEnv.remove(QStringLiteral("TESSALO_HOME"));
        oEnv.remove(QStringLiteral("DISPLAY"));
        mcProcess.setProcessEnvironment(oEnv);
        mcProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mcProcess.start(QCoreApplication::applicationDirPath() + QStringLiteral("/pairing_unit"),
                        {oRoom.mstrAddress, strCa, QStringLiteral("laptop"), strNick, oRoom.roomCode()});
        return mcProcess.waitForStarted(60000)
            && !mcProcess.waitFor(QStringLiteral("ready "), 0, 3 * knWaitMs).isEmpty();
    }
    void command(const QString &strLine) { mcProcess.write(strLine.toUtf8() + '\n'); }
    int mark() { return mcProcess.lines().size(); }
    QString waitFor(const QString &strPrefix, int nFrom) { return mcProcess.waitFor(strPrefix, nFrom, knWaitMs); }
    void quit()
    {
        if (mcProcess.state() != QProcess::Running)
            return;
        command(QStringLiteral("quit"));
        if (!mcProcess.waitForFinished(15000))
            mcProcess.stop();
    }
};

} // namespace

class TstPairingRooms : public QObject
{
    Q_OBJECT
public:
    explicit TstPairingRooms(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pairWithCodesTypedAtTheUnits();
    void laptopsLogIn();
    // (Unit A's panel stays open from the first drop on: the steps that
    // offer files to unit A, which brings its transfer panel forward, come
    // after the drops.)
    void dropOnUnitsPanel_data();
    void dropOnUnitsPanel();
    void participantOfPairedRoomSaves();
    void pairFileOverTheBound();
    void laptopSharesFromParticipantList_data();
    void laptopSharesFromParticipantList();
    void offerOverTheBound();
    void leaverNotBroughtBack();

private:
    Room &room(const QString &strName) { return strName == QLatin1String("A") ? mcA : mcB; }
    int masterMark() { return mcMaster.lines().size(); }
    QString masterWait(const QString &strPrefix, int nFrom) { return mcMaster.waitFor(strPrefix, nFrom, knWaitMs); }
    QString source(const QString &strName, const QByteArray &baContent);
    // The master's line that relays the file unit oFrom stored as strStored
    // to the unit at strTo in that form; strEnd, a pattern, follows the
    // file's address. "" when none came.
    QString masterRelayed(const QString &strTo, const QString &strForm, const Room &oFrom, const QString &strStored,
                          const QString &strEnd, int nFrom)
    {
        return mcMaster.waitMatching(
            QRegularExpression(QStringLiteral("^relayed ") + QRegularExpression::escape(strTo + QLatin1Char(' ') + strForm)
                               + QLatin1Char(' ') + pairUrlPattern(oFrom.mstrAddress, strStored) + strEnd
                               + QLatin1Char('$')),
            nFrom, knWaitMs);
    }
    // The room unit's main window at rest with its panel area open, the
    // paired units panel shown in it; its place on the display.
    QRect openPairPanel(Room &oRoom);
    // Files dragged from the desktop and dropped at a point of the display;
    // "" once the target took them, else why not.
    QString dropAt(Room &oRoom, const QPoint &cAt, const QStringList &lstFiles);
    // The unit's question box answered with its default button (Yes).
    QString answerQuestion(Room &oRoom);
    // What the unit's client answers its control server's "PList <what> 3"
    // (asked from the LAN as the settings login): "all", the member names
    // and the unit's own, each followed by "#"; "cnt", the room's records
    // and the unit. Null when it did not answer.
    QString unitPList(const Room &oRoom, const QString &strWhat);
    // The names of "all"; "?" when the unit did not answer.
    QStringList unitParticipants(const Room &oRoom);

    TestEnv *mpEnv;
    Room mcA;
    Room mcB;
    QString mstrCa;
    LineProcess mcMaster;
    Laptop mcAnna;   // in room A
    Laptop mcCarl;   // in room B
    QRect mcPanelA;  // unit A's main window with the paired units panel open
    bool mbPaired = false;
    bool mbLaptopsIn = false;
};

// A step after a failed one it needs fails at once, saying so.
#define NEEDS(bDone, strWhat) QVERIFY2(bDone, "skipped: " strWhat " failed")

void TstPairingRooms::initTestCase()
{
    if (env("PAIR_UNIT_A").isEmpty())
        QSKIP("run by tests/pairing/rooms.sh, which starts the two room units");
    int n = 0;
    for (Room *pRoom : {&mcA, &mcB}) {
        const char cName = n++ ? 'B' : 'A';
        auto var = [cName](const char *pszPrefix) { return env((QByteArray(pszPrefix) + cName).constData()); };
        pRoom->mstrName = QString(QLatin1Char(cName));
        pRoom->mstrAddress = var("PAIR_UNIT_");
        pRoom->mstrHome = var("PAIR_HOME_");
        pRoom->mstrServices = var("PAIR_SERVICES_");
        pRoom->mstrOpened = var("PAIR_OPENED_");
        pRoom->mstrNs = var("PAIR_NS_");
        pRoom->mpUser.reset(new RoomDisplayUser(pRoom->display(), pRoom->mstrNs));
        QVERIFY2(pRoom->mpUser->displaySize().isValid(), qPrintable(pRoom->mstrName + QStringLiteral(": no display")));
        QVERIFY(QDir(pRoom->share()).exists());
    }
    mstrCa = mpEnv->iniValue(QStringLiteral("xmpp/ca_certificate"));
    QVERIFY(QFileInfo::exists(mstrCa));
}

void TstPairingRooms::cleanupTestCase()
{
    mcAnna.quit();
    mcCarl.quit();
    mcMaster.stop();
}

QString TstPairingRooms::source(const QString &strName, const QByteArray &baContent)
{
    return writeSourceFile(mpEnv->path(QStringLiteral("out/%1/").arg(QDateTime::currentMSecsSinceEpoch()) + strName),
                           baContent);
}

// The master prints a code for each unit; its user types it (in lower case)
// into the pairing dialog on the room display. The unit's client raises its
// main window now and then, which takes the keyboard: a code that did not
// pair the unit is typed again.
void TstPairingRooms::pairWithCodesTypedAtTheUnits()
{
    QVERIFY(startPairingMaster(mcMaster, mpEnv->environment(), TestEnv::binDir(), mcA.mstrAddress + QStringLiteral("=Room A"),
                               mcB.mstrAddress + QStringLiteral("=Room B")));
    for (Room *pRoom : {&mcA, &mcB}) {
        const QString strLine = masterWait(QStringLiteral("code ") + pRoom->mstrAddress + QLatin1Char(' '), 0);
        QVERIFY(!strLine.isEmpty());
        const QString strCode = strLine.section(QLatin1Char(' '), 2).toLower();
        const QString strPaired = QStringLiteral("paired ") + pRoom->mstrAddress;
        auto paired = [&]() { return mcMaster.lines().contains(strPaired); };
        for (int nTry = 0; nTry < 5 && !paired(); ++nTry) {
            QString strDialog;
            QRect cDialog;
            auto dialogShown = [&]() {
                return (cDialog = pRoom->mpUser->window(QStringLiteral("PAIR"), &strDialog)).isValid();
            };
            QVERIFY2(QTest::qWaitFor([&]() { return paired() || dialogShown(); }, knWaitMs),
                     qPrintable(pRoom->mstrName + QStringLiteral(": no pairing dialog on the room display")));
            if (paired())
                break;
            // The code field, then what it holds replaced by the code. The
            // dialog closes once the code matched; while it stays, the keys
            // went elsewhere and the code is typed again.
            // (A notice over the field goes after a few seconds.)
            QString strWhy;
            if (!QTest::qWaitFor([&]() {
                    return (strWhy = pRoom->mpUser->clickOn(strDialog, cDialog.topLeft() + QPoint(230, 100))).isEmpty();
                }, 15000)) {
                qInfo("%s: %s", qPrintable(pRoom->mstrName), qPrintable(strWhy));
                continue;
            }
            pRoom->mpUser->run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a")});
            QVERIFY(pRoom->mpUser->type(strCode));
            pRoom->mpUser->run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
            waitOrSay([&]() { return paired() || !dialogShown(); }, 15000, "the code dialog to pair or close");
        }
        QVERIFY2(QTest::qWaitFor(paired, knWaitMs),
                 qPrintable(pRoom->mstrName + QStringLiteral(": the typed code did not pair the unit")));
        QVERIFY(QTest::qWaitFor([&]() { return !pRoom->mpUser->window(QStringLiteral("PAIR")).isValid(); }, knWaitMs));
    }
    mbPaired = true;
}

// A laptop in each room logs in with the room code shown on its display.
void TstPairingRooms::laptopsLogIn()
{
    const QString strTag = QString::number(QCoreApplication::applicationPid());
    QVERIFY2(mcAnna.start(mpEnv, mcA, QStringLiteral("anna") + strTag, mstrCa), "the laptop in room A did not log in");
    QVERIFY2(mcCarl.start(mpEnv, mcB, QStringLiteral("carl") + strTag, mstrCa), "the laptop in room B did not log in");
    QTRY_VERIFY_WITH_TIMEOUT(unitParticipants(mcA).contains(mcAnna.mstrNick), knWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(unitParticipants(mcB).contains(mcCarl.mstrNick), knWaitMs);
    mbLaptopsIn = true;
}

QRect TstPairingRooms::openPairPanel(Room &oRoom)
{
    RoomDisplayUser &oUser = *oRoom.mpUser;
    QString strMain;
    QRect cMain;
    // At rest: the same place over most of a second (it slides in 200 ms
    // each way, or 700 ms to and from the screen's edge).
    auto restsAt = [&](const std::function<bool(const QRect &)> &fnSize) {
        QElapsedTimer oStill;
        QRect cLast;
        return QTest::qWaitFor([&]() {
            cMain = oUser.window(QStringLiteral("Tessalo"), &strMain);
            if (!cMain.isValid() || cMain != cLast || !fnSize(cMain)) {
                cLast = cMain;
                oStill.start();
                return false;
            }
            return oStill.elapsed() >= 900;
        }, knWaitMs);
    };
    auto sized = [](int nWidth, int nHeight) {
        return [nWidth, nHeight](const QRect &c) { return c.width() == nWidth && c.height() == nHeight; };
    };
    if (mcPanelA.isValid() && &oRoom == &mcA && restsAt(sized(569, 600)) && cMain == mcPanelA)
        return mcPanelA;
    if (!restsAt([](const QRect &c) { return c.height() == 86 && (c.width() == 20 || c.width() == 569); }))
        return QRect();
    // The strip at the screen's edge opens the bar.
    if (cMain.width() == 20 && (!oUser.clickOn(strMain, cMain.center()).isEmpty() || !restsAt(sized(569, 86))))
        return QRect();
    // "Participants", then the pair button of the list: the panel asks the
    // master for the paired units.
    if (!oUser.clickOn(strMain, cMain.topLeft() + QPoint(472, 40)).isEmpty() || !restsAt(sized(569, 600)))
        return QRect();
    const int nFrom = masterMark();
    if (!oUser.clickOn(strMain, cMain.topLeft() + QPoint(22 + 10 + 485, 87 + 2 + 65)).isEmpty()
        || masterWait(QStringLiteral("list ") + oRoom.mstrAddress, nFrom).isEmpty())
        return QRect();
    // The area closes, the panels swap and it opens again.
    if (!restsAt(sized(569, 600)))
        return QRect();
    if (&oRoom == &mcA)
        mcPanelA = cMain;
    return cMain;
}

QString TstPairingRooms::dropAt(Room &oRoom, const QPoint &cAt, const QStringList &lstFiles)
{
    RoomDisplayUser &oUser = *oRoom.mpUser;
    LineProcess oSource;
    QProcessEnvironment oEnv = QProcessEnvironment::systemEnvironment();
    oEnv.insert(QStringLiteral("DISPLAY"), oRoom.display());
    oEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    oSource.setProcessEnvironment(oEnv);
    oSource.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QPoint cFrom(60, 500);
    // A program of the unit's desktop: in the unit's namespace, on its display.
    const QStringList lstCommand =
        oUser.command(QCoreApplication::applicationDirPath() + QStringLiteral("/drag_source"),
                      QStringList{QString::number(cFrom.x()), QString::number(cFrom.y())} + lstFiles);
    oSource.start(lstCommand.first(), lstCommand.mid(1));
    const QString strReady = oSource.waitFor(QStringLiteral("ready "), 0, knWaitMs);
    if (strReady.isEmpty())
        return QStringLiteral("the drag source did not come up");
    QString strWhy;
    // A drop the target had not answered yet when the button went up is
    // cancelled (nothing happens): the drag is made again.
    for (int nTry = 0; nTry < 4; ++nTry) {
        const int nFrom = oSource.lines().size();
        QList<QPoint> lstPath{cFrom + QPoint(20, 20)};
        for (int i = 1; i <= 10; ++i)
            lstPath << lstPath.first() + (cAt - lstPath.first()) * i / 10;
        // Small moves at the target: each one is answered by the target.
        for (int i = 0; i < 6; ++i)
            lstPath << cAt + QPoint(i % 2, 0);
        if (!oUser.stroke(lstPath))
            return QStringLiteral("xdotool could not drag");
        const int nAt = oSource.waitIndex({QStringLiteral("dropped ")}, nFrom, knWaitMs);
        if (nAt < 0)
            return QStringLiteral("the drag did not end");
        if (oSource.mlstLines.at(nAt) == QLatin1String("dropped copy")) {
            oSource.write("quit\n");
            TestEnv::waitEnded(oSource, 60000, QStringLiteral("the drag source"));
            return QString();
        }
        strWhy = QStringLiteral("the target did not take the drop");
    }
    oSource.stop();
    return strWhy;
}

QString TstPairingRooms::answerQuestion(Room &oRoom)
{
    QString strBox;
    QRect cBox;
    if (!QTest::qWaitFor([&]() { return (cBox = oRoom.mpUser->window(QStringLiteral("ALERT"), &strBox)).isValid(); },
                         knWaitMs))
        return QStringLiteral("no question on the room display");
    // A click on the box gives it the keyboard; Return is its default button.
    const QString strWhy = oRoom.mpUser->clickOn(strBox, cBox.topLeft() + QPoint(20, 20));
    if (!strWhy.isEmpty())
        return strWhy;
    oRoom.mpUser->run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    if (!QTest::qWaitFor([&]() { return !oRoom.mpUser->window(QStringLiteral("ALERT")).isValid(); }, knWaitMs))
        return QStringLiteral("the question stays on the room display");
    return QString();
}

QString TstPairingRooms::unitPList(const Room &oRoom, const QString &strWhat)
{
    QTcpSocket oSocket;
    oSocket.connectToHost(oRoom.mstrAddress, 9982);
    if (!oSocket.waitForConnected(10000))
        return QString();
    const QString strPassword = firstLine(oRoom.mstrServices + QStringLiteral("/settings.secret"));
    oSocket.write(CCommandParser::CreateRecord(QStringLiteral("su"), strPassword, QStringLiteral("Login")).toLatin1());
    oSocket.write(CCommandParser::CreateRecord(QStringLiteral("su"), QString(), QStringLiteral("PList"), strWhat,
                                               QStringLiteral("3"))
                      .toLatin1());
    QByteArray baIn;
    const QByteArray baStart = "PList|" + strWhat.toLatin1() + "|3|";
    const bool bAnswered = waitOrSay([&]() {
        if (oSocket.waitForReadyRead(100))
            baIn += oSocket.readAll();
        return baIn.contains(baStart) && baIn.indexOf("\r\n", baIn.indexOf(baStart)) > 0;
    }, 20000, "the unit's PList answer");
    if (!bAnswered)
        qWarning("unit %s's control server, asked for PList %s from %s: the connection is %s and sent \"%s\"",
                 qPrintable(oRoom.mstrName), qPrintable(strWhat), qPrintable(oSocket.localAddress().toString()),
                 oSocket.state() == QAbstractSocket::ConnectedState ? "open" : "closed",
                 baIn.left(300).toPercentEncoding(" |<>/:.").constData());
    const int nAt = baIn.indexOf(baStart);
    if (nAt < 0)
        return QString();
    const int nFrom = nAt + baStart.size();
    return QString::fromUtf8(baIn.mid(nFrom, baIn.indexOf("\r\n", nAt) - nFrom));
}

QStringList TstPairingRooms::unitParticipants(const Room &oRoom)
{
    const QString strList = unitPList(oRoom, QStringLiteral("all"));
    return strList.isNull() ? QStringList{QStringLiteral("?")} : strList.split(QLatin1Char('#'), Qt::SkipEmptyParts);
}

void TstPairingRooms::dropOnUnitsPanel_data()
{
    QTest::addColumn<QString>("where");    // on the panel: all (units), row (the first unit's row)
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("form");     // as the master relays it
    QTest::addColumn<QString>("stored");   // at A, in the announced address
    QTest::addColumn<QString>("taken");    // a file of that name in B's share folder already
    QTest::addColumn<QString>("atB");      // the name B stores it under
    QTest::newRow("every paired unit") << "all" << "Budget Q4.pdf" << "PairOpenOnly" << "Budget_Q4.pdf" << ""
                                       << "Budget_Q4.pdf";
    QTest::newRow("the unit of the row, a bar in the name")
        << "row" << "north|south.txt" << "PairOpenSelected" << "north_south.txt" << "" << "north_south.txt";
    QTest::newRow("a name taken at B") << "all" << "taken.txt" << "PairOpenOnly" << "taken.txt" << "taken.txt"
                                       << "taken_1.txt";
}

// Unit A's user drops a file from the desktop on its paired units panel:
// the unit stores it in its pair folder and announces it; unit B fetches
// it byte for byte into its share folder and opens it. A file already in
// B's share folder stays as it was.
void TstPairingRooms::dropOnUnitsPanel()
{
    NEEDS(mbPaired && mbLaptopsIn, "pairing the units or the laptops' login");
    QFETCH(QString, where);
    QFETCH(QString, name);
    QFETCH(QString, form);
    QFETCH(QString, stored);
    QFETCH(QString, taken);
    QFETCH(QString, atB);
    if (!taken.isEmpty()) {
        QFile oTaken(mcB.share() + taken);
        QVERIFY(oTaken.open(QIODevice::WriteOnly));
        oTaken.write("B's own file");
    }
    const QRect cMain = openPairPanel(mcA);
    QVERIFY2(cMain.isValid(), "unit A's paired units panel did not open");
    const QByteArray baContent = TransferSupport::randomBytes(250000);
    const int nFrom = masterMark();
    const int nOpened = mcB.opened().size();
    // "File transfer to all ..." on the panel, or its first row.
    const QPoint cAt = cMain.topLeft() + (where == QLatin1String("all") ? QPoint(22 + 272, 87 + 22) : QPoint(22 + 272, 87 + 150));
    const QString strWhy = dropAt(mcA, cAt, {source(name, baContent)});
    QVERIFY2(strWhy.isEmpty(), qPrintable(strWhy));
    if (where == QLatin1String("row")) {
        const QString strAnswer = answerQuestion(mcA);
        QVERIFY2(strAnswer.isEmpty(), qPrintable(strAnswer));
    }
    QVERIFY(!masterRelayed(mcB.mstrAddress, form, mcA, stored, QStringLiteral(" 1"), nFrom).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(mcB.opened().size(), nOpened + 1, knWaitMs);
    QCOMPARE(QUrl(mcB.opened().last()).toLocalFile(), mcB.share() + atB);
    QCOMPARE(sha(contentOf(mcB.share() + atB)), sha(baContent));
    if (!taken.isEmpty())
        QCOMPARE(contentOf(mcB.share() + taken), QByteArray("B's own file"));
    // The forms that open the file leave a copy in A's own share folder.
    QCOMPARE(sha(contentOf(mcA.share() + stored)), sha(baContent));
    QCOMPARE(sha(contentOf(mcA.pairFile(stored))), sha(baContent));
}

// A laptop in room B sees the pair button while its room is paired, and
// saves, with Save, a file that unit A's user offers to the participants of
// the paired rooms.
void TstPairingRooms::participantOfPairedRoomSaves()
{
    NEEDS(mbPaired && mbLaptopsIn, "pairing the units or the laptops' login");
    int nFrom = mcCarl.mark();
    mcCarl.command(QStringLiteral("list"));
    QVERIFY(!mcCarl.waitFor(QStringLiteral("pairbutton visible"), nFrom).isEmpty());
    const QRect cMain = openPairPanel(mcA);
    QVERIFY2(cMain.isValid(), "unit A's paired units panel did not open");
    const QByteArray baContent = TransferSupport::randomBytes(200000);
    const int nMaster = masterMark();
    nFrom = mcCarl.mark();
    const QString strWhy = dropAt(mcA, cMain.topLeft() + QPoint(22 + 272, 87 + 62), {source(QStringLiteral("agenda.txt"), baContent)});
    QVERIFY2(strWhy.isEmpty(), qPrintable(strWhy));
    QVERIFY(!masterRelayed(mcB.mstrAddress, QStringLiteral("PairOpenAll"), mcA, QStringLiteral("agenda.txt"),
                           QStringLiteral(" \\d+"), nMaster)
                 .isEmpty());
    QVERIFY(!mcCarl.waitFor(QStringLiteral("pairrow agenda.txt"), nFrom).isEmpty());
    const QString strFolder = mpEnv->path(QStringLiteral("carl-saved"));
    QDir().mkpath(strFolder);
    mcCarl.command(QStringLiteral("save ") + strFolder);
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(strFolder + QStringLiteral("/agenda.txt")).size(), qint64(baContent.size()), knWaitMs);
    QCOMPARE(sha(contentOf(strFolder + QStringLiteral("/agenda.txt"))), sha(baContent));
    // Nothing of the download is left beside it, and unit B kept nothing.
    QCOMPARE(Room::files(strFolder), QStringList{QStringLiteral("agenda.txt")});
    QVERIFY(!QFileInfo::exists(mcB.share() + QStringLiteral("agenda.txt")));
}

void TstPairingRooms::laptopSharesFromParticipantList_data()
{
    QTest::addColumn<QString>("answer");   // to the pair question
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("form");
    QTest::newRow("open on the paired units") << "Yes" << "plan.txt" << "PairOpenOnly";
    QTest::newRow("offer to their participants") << "YesToAll" << "notes.txt" << "PairOpenAll";
}

// A laptop in room A shares with the paired rooms from its participant
// list: the master row's file cell asks whether to open the file on the
// paired units or offer it to their participants. Unit A takes the offer
// into its pair folder and announces it; unit B opens it, or the laptop in
// room B saves it.
void TstPairingRooms::laptopSharesFromParticipantList()
{
    NEEDS(mbPaired && mbLaptopsIn, "pairing the units or the laptops' login");
    QFETCH(QString, answer);
    QFETCH(QString, name);
    QFETCH(QString, form);
    const QByteArray baContent = TransferSupport::randomBytes(180000);
    const int nMaster = masterMark();
    const int nOpened = mcB.opened().size();
    const int nCarl = mcCarl.mark();
    int nFrom = mcAnna.mark();
    mcAnna.command(QStringLiteral("share ") + answer + QLatin1Char(' ') + source(name, baContent));
    QVERIFY(!mcAnna.waitFor(QStringLiteral("shared"), nFrom).isEmpty());
    QVERIFY(!masterRelayed(mcB.mstrAddress, form, mcA, name, QStringLiteral(" 1"), nMaster).isEmpty());
    QCOMPARE(sha(contentOf(mcA.pairFile(name))), sha(baContent));
    if (form == QLatin1String("PairOpenOnly")) {
        QTRY_COMPARE_WITH_TIMEOUT(mcB.opened().size(), nOpened + 1, knWaitMs);
        QCOMPARE(QUrl(mcB.opened().last()).toLocalFile(), mcB.share() + name);
        QCOMPARE(sha(contentOf(mcB.share() + name)), sha(baContent));
    } else {
        QVERIFY(!mcCarl.waitFor(QStringLiteral("pairrow ") + name, nCarl).isEmpty());
        const QString strFolder = mpEnv->path(QStringLiteral("carl-saved-") + name);
        QDir().mkpath(strFolder);
        mcCarl.command(QStringLiteral("save ") + strFolder);
        QTRY_COMPARE_WITH_TIMEOUT(sha(contentOf(strFolder + QLatin1Char('/') + name)), sha(baContent), knWaitMs);
    }
}

// A file of unit A over unit B's bound for pair downloads (3 MB): unit B
// says why it does not take it and keeps nothing of it.
void TstPairingRooms::pairFileOverTheBound()
{
    NEEDS(mbPaired && mbLaptopsIn, "pairing the units or the laptops' login");
    const QByteArray baContent = TransferSupport::randomBytes(3500000);
    const QStringList lstShareB = Room::files(mcB.share());
    const int nOpenedB = mcB.opened().size();
    const int nMaster = masterMark();
    const QString strLog = mcB.mstrHome + QStringLiteral("/Tessalolog/tessaloclient.txt");
    const int nLogB = int(QFileInfo(strLog).size());
    const QRect cMain = openPairPanel(mcA);
    QVERIFY2(cMain.isValid(), "unit A's paired units panel did not open");
    const QString strWhy = dropAt(mcA, cMain.topLeft() + QPoint(22 + 272, 87 + 22),
                                  {source(QStringLiteral("big-pair.pdf"), baContent)});
    QVERIFY2(strWhy.isEmpty(), qPrintable(strWhy));
    QVERIFY(!masterRelayed(mcB.mstrAddress, QStringLiteral("PairOpenOnly"), mcA, QStringLiteral("big-pair.pdf"),
                           QStringLiteral(" \\d+"), nMaster)
                 .isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(contentOf(strLog).mid(nLogB).contains("The file is larger than this unit takes."), knWaitMs);
    QCOMPARE(Room::files(mcB.share()), lstShareB);
    QCOMPARE(mcB.opened().size(), nOpenedB);
}

// A member's offer over its unit's bound (unit B takes at most 3 MB from
// its members): the member is told why, unit B keeps nothing of it and
// announces nothing.
void TstPairingRooms::offerOverTheBound()
{
    NEEDS(mbPaired && mbLaptopsIn, "pairing the units or the laptops' login");
    const QByteArray baContent = TransferSupport::randomBytes(3500000);
    const QStringList lstShareB = Room::files(mcB.share());
    const QStringList lstPairB = Room::files(mcB.pair());
    const int nMaster = masterMark();
    int nFrom = mcCarl.mark();
    mcCarl.command(QStringLiteral("share Yes ") + source(QStringLiteral("big-offer.pdf"), baContent));
    QVERIFY(!mcCarl.waitFor(QStringLiteral("alert big-offer.pdf: "), nFrom).isEmpty());
    QCOMPARE(Room::files(mcB.share()), lstShareB);
    QCOMPARE(Room::files(mcB.pair()), lstPairB);
    // The next file of room B is the first one the master relays from it.
    nFrom = mcCarl.mark();
    mcCarl.command(QStringLiteral("share Yes ") + source(QStringLiteral("small.txt"), "small"));
    QVERIFY(!mcCarl.waitFor(QStringLiteral("shared"), nFrom).isEmpty());
    const QString strFirst = masterWait(QStringLiteral("relayed ") + mcA.mstrAddress + QLatin1Char(' '), nMaster);
    QVERIFY2(QRegularExpression(QStringLiteral("^relayed ") + QRegularExpression::escape(mcA.mstrAddress)
                                + QStringLiteral(" PairOpenOnly ") + pairUrlPattern(mcB.mstrAddress, QStringLiteral("small.txt"))
                                + QStringLiteral(" 1$"))
                 .match(strFirst)
                 .hasMatch(),
             qPrintable(strFirst));
}

// A member of room A offers a file for the paired rooms and leaves (its
// presence ends) while the file is half-way; the rest comes after. The
// unit's room never has it again, also once the transfer ended and the
// unit announced the file: not in the list, no record of it (the count),
// and a later offer of that account is refused as from someone not in the
// room. The member is a peer written apart from the client (slixmpp), so
// that its sending can wait at half-way.
void TstPairingRooms::leaverNotBroughtBack()
{
    NEEDS(mbPaired && mbLaptopsIn, "pairing the units or the laptops' login");
    const QString strUser = QStringLiteral("leaver") + QString::number(QCoreApplication::applicationPid());
    const QString strPassword = QStringLiteral("leaver-pw");
    // Made on unit A's server as its display program makes accounts.
    XmppPeer::AccountServer oServerA;
    oServerA.strHost = QStringLiteral("127.0.0.1");
    oServerA.strDomain = mcA.mstrAddress;
    oServerA.lstCa << mcA.mstrServices + QStringLiteral("/ejabberd/etc/c.pem");
    oServerA.strServicePassword = firstLine(mcA.mstrServices + QStringLiteral("/service.secret"));
    oServerA.lstPrefix << QStringLiteral("ip") << QStringLiteral("netns") << QStringLiteral("exec") << mcA.mstrNs;
    QVERIFY(XmppPeer::registerAccount(oServerA, strUser, strPassword));
    // Admitted by the room (the unit lists only members its display program
    // admitted): the row of its handshake from the laptops' address.
    QProcess oAdmit;
    oAdmit.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + mcA.mstrServices
                      + QStringLiteral("/mysql/mysqld.sock"), QStringLiteral("-uroot"), QStringLiteral("ksb"),
                  QStringLiteral("-e"), QStringLiteral("INSERT INTO UserLoggedIn (UserName, Location, "
                                                       "ProcessDateTime, Success) VALUES ('%1', '%2', now(), 1)")
                                            .arg(strUser, env("PAIR_LAPTOPS"))});
    QVERIFY(TestEnv::waitEnded(oAdmit, 60000));
    QCOMPARE(oAdmit.exitCode(), 0);
    TransferPeer oPeer(strUser, strPassword, mpEnv->path(QStringLiteral("in/leaver")),
                       {QStringLiteral("--host"), mcA.mstrAddress});
    QVERIFY(oPeer.start());
    QTRY_VERIFY_WITH_TIMEOUT(unitParticipants(mcA).contains(strUser), knWaitMs);
    // The unit's own session, as the master row's presence names it.
    QString strUnit;
    QVERIFY(QTest::qWaitFor([&]() {
        for (const QJsonObject &o : oPeer.mlstEvents)
            if (o.value("ev").toString() == QLatin1String("presence")
                && o.value("jid").toString().startsWith(QStringLiteral("tessaloadmin@") + mcA.mstrAddress + QLatin1Char('/')))
                strUnit = o.value("jid").toString();
        return !strUnit.isEmpty();
    }, knWaitMs));
    const QByteArray baContent = TransferSupport::randomBytes(2000000);
    const int nMaster = masterMark();
    const QString strSid = oPeer.sendFile(strUnit, source(QStringLiteral("late-report.pdf"), baContent),
                                          QStringLiteral("PairOpenOnly"), QJsonObject{{"hold", true}});
    QVERIFY(!oPeer.waitForSid(QStringLiteral("holding"), strSid, knWaitMs).isEmpty());
    oPeer.command(QJsonObject{{"cmd", "unavailable"}});
    QTRY_VERIFY_WITH_TIMEOUT(!unitParticipants(mcA).contains(strUser) && !unitParticipants(mcA).contains(QStringLiteral("?")),
                             knWaitMs);
    const QString strCount = unitPList(mcA, QStringLiteral("cnt"));
    QVERIFY(!strCount.isEmpty());
    oPeer.command(QJsonObject{{"cmd", "release"}, {"sid", strSid}});
    QVERIFY(!oPeer.waitForSid(QStringLiteral("sent"), strSid, knWaitMs).isEmpty());
    // The unit took the whole file and announced it: its transfer ended.
    QVERIFY(!masterRelayed(mcB.mstrAddress, QStringLiteral("PairOpenOnly"), mcA, QStringLiteral("late-report.pdf"),
                           QStringLiteral(" \\d+"), nMaster)
                 .isEmpty());
    const QStringList lstNow = unitParticipants(mcA);
    QVERIFY2(!lstNow.contains(QStringLiteral("?")), "unit A's control server did not answer");
    QVERIFY2(!lstNow.contains(strUser), qPrintable(lstNow.join(QLatin1Char(' '))));
    QVERIFY(lstNow.contains(mcAnna.mstrNick));
    QCOMPARE(unitPList(mcA, QStringLiteral("cnt")), strCount);
    const QString strAgain = oPeer.sendFile(strUnit, source(QStringLiteral("again.pdf"), "again"),
                                            QStringLiteral("PairOpenOnly"));
    const auto ofAgain = [&strAgain](const QJsonObject &o) { return o.value("sid").toString() == strAgain; };
    QVERIFY(QTest::qWaitFor([&]() { return oPeer.has(QStringLiteral("declined"), ofAgain) || oPeer.has(QStringLiteral("accepted"), ofAgain); },
                            knWaitMs));
    QVERIFY2(oPeer.has(QStringLiteral("declined"), ofAgain), "unit A took an offer of the member who left");
}

int main(int argc, char **argv)
{
    QCoreApplication oApp(argc, argv);
    TestEnv oEnv;
    TstPairingRooms oTest(&oEnv);
    return QTest::qExec(&oTest, argc, argv);
}

#include "tst_pairing_rooms.moc"
