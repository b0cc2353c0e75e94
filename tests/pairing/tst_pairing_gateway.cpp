// The room unit's own client paired by our pairing master over the real
// XMPP server, and the files paired units offer fetched from our pair file
// server on port 9980. A second resource of the master account (a slixmpp
// peer) plays the parts of the group that one unit alone cannot: other
// gateways in the list and their announcements. Opening goes through the
// desktop's xdg-open, here a recorder first in PATH.

#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "CFileTrasfer.h"
#include "CPairControlWindow.h"
#include "CPairFTWindow.h"
#include "BoxAnswerer.h"
#include "CPairingWindow.h"
#include "PairingSupport.h"
#include "ShellTestMain.h"
#include "TestEnv.h"
#include "TrackingSession.h"
#include "TransferPeer.h"
#include "XmppPeer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

const int knWaitMs = 20000;
// A share's value (CPairShareName.h): the pair file server serves no name
// without one.
const char kValue[] = "~0123456789abcdef0123456789abcdef";

QString sha(const QByteArray &baData)
{
    return QString::fromLatin1(QCryptographicHash::hash(baData, QCryptographicHash::Sha256).toHex());
}

// A pair file server that misbehaves: "/cut.pdf" announces 100000 bytes and
// closes after 10, "/fail.pdf" answers 500 with a body.
class FaultyServer : public QTcpServer
{
public:
    int mnRequests = 0;

protected:
    void incomingConnection(qintptr nSocket) override
    {
        QTcpSocket *pSocket = new QTcpSocket(this);
        pSocket->setSocketDescriptor(nSocket);
        connect(pSocket, &QTcpSocket::readyRead, pSocket, [this, pSocket]() {
            const QByteArray baHead = pSocket->readAll();
            ++mnRequests;
            if (baHead.startsWith("GET /cut.pdf "))
                pSocket->write("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n0123456789");
            else
                pSocket->write("HTTP/1.0 500 Internal Server Error\r\nContent-Length: 5\r\n\r\noops!");
            pSocket->flush();
            pSocket->disconnectFromHost();
        });
        connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
    }
};

} // namespace

using TransferSupport::alertTexts;
using TransferSupport::randomBytes;

class TstPairingGateway : public QObject
{
    Q_OBJECT
public:
    explicit TstPairingGateway(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pairThroughMaster();
    void groupWordsOnlyFromThePairingSession();
    void listRowsInAddressOrder();
    void downloadStoredAndOpened_data();
    void downloadStoredAndOpened();
    void downloadRefused_data();
    void downloadRefused();
    void ownPrivateFileServed();
    void unpairedUnitTakesNoFile();

private:
    bool masterSaid(const QString &strLine);
    QStringList opened() const;
    QStringList shareFiles() const;

    TestEnv *mpEnv;
    CMainWindow *mpWindow = nullptr;
    CNUVMaster *mpMaster = nullptr;
    QProcess *mpPairingMaster = nullptr;
    QByteArray mbaMasterOut;
    TransferPeer *mpGroup = nullptr;   // the master's second resource
    FaultyServer mcFaulty;
    QString mstrShare;
    QString mstrServed;
    QString mstrOpened;
};

void TstPairingGateway::initTestCase()
{
    if (!mpEnv->servicesUp())
        QSKIP("services are not running (scripts/services.sh up)");
    mstrShare = mpEnv->path(QStringLiteral("share"));
    mstrServed = mpEnv->path(QStringLiteral("pair"));
    QDir().mkpath(mstrShare);
    QDir().mkpath(mstrServed);
    mpEnv->writeConfigFile(QStringLiteral("ShareDirPath.txt"), mstrShare.toUtf8());
    mpEnv->setIniValue(QStringLiteral("client/pair_folder"), mstrServed + QLatin1Char('/'));
    mpEnv->writeConfigFile(QStringLiteral("enabllog.txt"));
    QDir().mkpath(mpEnv->path(QStringLiteral("Tessalolog")));
    mstrOpened = mpEnv->path(QStringLiteral("opened.txt"));
    mpEnv->writeScript(QStringLiteral("bin/xdg-open"),
                       QByteArray("#!/bin/sh\necho \"$1\" >> '") + mstrOpened.toUtf8() + "'\n");
    qputenv("PATH", mpEnv->path(QStringLiteral("bin")).toUtf8() + ':' + qgetenv("PATH"));

    QVERIFY(mcFaulty.listen(QHostAddress(QStringLiteral("127.0.0.3")), 9980));
    QProcess *pServer = mpEnv->startProgram(QStringLiteral("PairFileServer"),
                                            {QStringLiteral("--address"), QStringLiteral("127.0.0.1")});
    QVERIFY(pServer);
    QVERIFY(TestEnv::waitForPort(9980));

    mpWindow = TrackingSession::createWindow(true);
    mpMaster = mpWindow->Master();
    QVERIFY(TrackingSession::login(mpMaster, mpMaster->mpData->GetAppAdminName(), QStringLiteral("4")));
    QCOMPARE(QDir(mpMaster->mpData->mstrSharePath).canonicalPath(), QDir(mstrShare).canonicalPath());

    mpGroup = new TransferPeer(mpMaster->mpData->GetAppMasterName(), mpEnv->iniValue(QStringLiteral("accounts/admin_password")),
                               mpEnv->path(QStringLiteral("in/group")), {QStringLiteral("--status"), QStringLiteral("NotPresenting|4")});
    QVERIFY(mpGroup->start());
}

void TstPairingGateway::cleanupTestCase()
{
    if (mpPairingMaster) {
        mpPairingMaster->terminate();
        if (!mpPairingMaster->waitForFinished(5000))
            mpPairingMaster->kill();
        mpPairingMaster->waitForFinished(5000);
    }
    delete mpGroup;
    delete mpWindow;
}

bool TstPairingGateway::masterSaid(const QString &strLine)
{
    QElapsedTimer oClock;
    oClock.start();
    while (oClock.elapsed() < knWaitMs) {
        if (PairingSupport::linesOf(mpPairingMaster, mbaMasterOut).contains(strLine))
            return true;
        QTest::qWait(50);
    }
    qWarning() << "master said" << PairingSupport::linesOf(mpPairingMaster, mbaMasterOut);
    return false;
}

QStringList TstPairingGateway::opened() const
{
    return QString::fromUtf8(mpEnv->readFile(QStringLiteral("opened.txt"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList TstPairingGateway::shareFiles() const
{
    return QDir(mstrShare).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The master hands out the code; typed in lower case it still pairs, and
// the list the master answers afterwards fills the panel.
void TstPairingGateway::pairThroughMaster()
{
    // Its report lines are read here, so it is not one of the environment's
    // programs (their output goes to the test's).
    mpPairingMaster = new QProcess(this);
    mpPairingMaster->setProcessEnvironment(mpEnv->environment());
    mpPairingMaster->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mpPairingMaster->start(TestEnv::binDir() + QStringLiteral("/PairingMaster"),
                           {QStringLiteral("--unit"), QStringLiteral("127.0.0.1=Room A"), QStringLiteral("--code"),
                            QStringLiteral("AB3X")});
    QVERIFY(mpPairingMaster->waitForStarted(10000));
    QVERIFY(masterSaid(QStringLiteral("code 127.0.0.1 AB3X")));
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->mpPairingWindow, knWaitMs);
    CPairingWindow *pDialog = mpWindow->mpPairingWindow;
    QTest::keyClicks(pDialog->mLineEditPassCode, QStringLiteral("ab3x"));
    QCOMPARE(pDialog->mLineEditPassCode->text(), QStringLiteral("AB3X"));
    QTest::keyClick(pDialog->mLineEditPassCode, Qt::Key_Return);
    QVERIFY(masterSaid(QStringLiteral("paired 127.0.0.1")));
    QCOMPARE(mpMaster->mpData->GetPairingJid(), mpMaster->mpData->GetAppMasterName() + QStringLiteral("@127.0.0.1"));
    QVERIFY(!mpWindow->mpPairingWindow);
    // Every opening of the panel asks the master again.
    QSignalSpy oLists(mpMaster, &CNUVMaster::PairUserListRecived);
    mpWindow->OnPairControlClicked();
    QVERIFY(masterSaid(QStringLiteral("list 127.0.0.1")));
    QTRY_COMPARE_WITH_TIMEOUT(oLists.count(), 1, knWaitMs);
    mpWindow->OnPairControlClicked();
    QTRY_COMPARE_WITH_TIMEOUT(oLists.count(), 2, knWaitMs);
    QVERIFY(qobject_cast<CPairControlWindow *>(mpWindow->SidePanel(QStringLiteral("PairControlWindow"))));
}

// The group's words count only from the master's session the unit paired
// through: another login of the master account is not heard, neither its
// list nor its files. Then the group pairs the unit through that other
// session, which plays the group's other units from here on.
void TstPairingGateway::groupWordsOnlyFromThePairingSession()
{
    const QString strUnit = mpMaster->mpData->mstrOwnJid;
    const QString strMaster = mpMaster->mpData->GetAppMasterName() + QStringLiteral("@127.0.0.1");
    QFile oServed(mstrServed + QStringLiteral("/early") + QLatin1String(kValue) + QStringLiteral(".txt"));
    QVERIFY(oServed.open(QIODevice::WriteOnly));
    oServed.write("early");
    oServed.close();
    TrackingSession::Log oLog(mpEnv->path(QStringLiteral("Tessalolog/tessaloclient.txt")));
    oLog.mark();
    QSignalSpy oLists(mpMaster, &CNUVMaster::PairUserListRecived);
    const int nOpened = opened().size();
    mpGroup->message(strUnit, QStringLiteral("UserList"),
                     QStringLiteral("<UserList><Location><LocatioIp>10.0.0.77</LocatioIp><LocationName>Other</LocationName>"
                                    "</Location></UserList>"));
    mpGroup->message(strUnit, QStringLiteral("PairOpenAll"),
                     QStringLiteral("http://127.0.0.1:9980/early") + QLatin1String(kValue) + QStringLiteral(".txt"));
    QVERIFY(oLog.waitFor(QStringLiteral("CLMRX-UserList ") + strMaster, knWaitMs));
    QVERIFY(oLog.waitFor(QStringLiteral("CLMRX-PairOpenAll ") + strMaster, knWaitMs));
    QCOMPARE(oLists.count(), 0);
    QVERIFY(!mpMaster->mpData->mmapLocations.contains(QStringLiteral("10.0.0.77")));
    QVERIFY(!mpWindow->mpPairFTWindow);
    QCOMPARE(opened().size(), nOpened);
    QVERIFY(!QFileInfo::exists(mstrShare + QStringLiteral("/early.txt")));

    mpMaster->OnPairingCloseRecive(QString(), QString(), false);
    // (Both sessions of the master account got the pairing word before.)
    auto passes = [this]() {
        int n = 0;
        for (const QJsonObject &o : qAsConst(mpGroup->mlstEvents))
            n += o.value("ev").toString() == QLatin1String("message")
                && o.value("body").toString() == QLatin1String("PassCodePass");
        return n;
    };
    const int nPasses = passes();
    mpGroup->message(strUnit, QStringLiteral("PassCode"), QStringLiteral("GR7P"));
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->mpPairingWindow, knWaitMs);
    QTest::keyClicks(mpWindow->mpPairingWindow->mLineEditPassCode, QStringLiteral("gr7p"));
    QTest::keyClick(mpWindow->mpPairingWindow->mLineEditPassCode, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(passes() > nPasses, knWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!mpWindow->mpPairingWindow, knWaitMs);
    QVERIFY(mpMaster->IsPaired());
}

void TstPairingGateway::listRowsInAddressOrder()
{
    auto *pPanel = qobject_cast<CPairControlWindow *>(mpWindow->SidePanel(QStringLiteral("PairControlWindow")));
    QVERIFY(pPanel);
    const QString strUnit = mpMaster->mpData->mstrOwnJid;
    QSignalSpy oLists(mpMaster, &CNUVMaster::PairUserListRecived);
    mpGroup->message(strUnit, QStringLiteral("UserList"),
                     QStringLiteral("<UserList><Location><LocatioIp>10.0.0.9</LocatioIp><LocationName>Nine</LocationName>"
                                    "</Location><Location><LocatioIp>10.0.0.10</LocatioIp><LocationName>Ten &lt;b&gt;"
                                    "</LocationName></Location><Location><LocatioIp>127.0.0.3</LocatioIp>"
                                    "<LocationName>Faulty</LocationName></Location></UserList>"));
    QTRY_COMPARE_WITH_TIMEOUT(oLists.count(), 1, knWaitMs);
    QCOMPARE(pPanel->mcTblWidgetCollabList->rowCount(), 3);
    QCOMPARE(pPanel->mcTblWidgetCollabList->item(0, 1)->text(), QStringLiteral("Ten <b> 10.0.0.10"));
    QCOMPARE(pPanel->mcTblWidgetCollabList->item(1, 1)->text(), QStringLiteral("Nine 10.0.0.9"));
    QCOMPARE(pPanel->mcTblWidgetCollabList->item(2, 1)->text(), QStringLiteral("Faulty 127.0.0.3"));
    QCOMPARE(pPanel->mcTblWidgetCollabList->rowHeight(0), 50);
    QVERIFY(pPanel->mcTblWidgetCollabList->cellWidget(0, 0));
    // A list cut off in the middle neither crashes nor loses the rows.
    mpGroup->message(strUnit, QStringLiteral("UserList"), QStringLiteral("<UserList><Location><LocatioIp>10.0"));
    QTRY_COMPARE_WITH_TIMEOUT(oLists.count(), 2, knWaitMs);
    QCOMPARE(pPanel->mcTblWidgetCollabList->rowCount(), 3);
    QCOMPARE(pPanel->mcTblWidgetCollabList->item(0, 1)->text(), QStringLiteral("Ten <b> 10.0.0.10"));
}

void TstPairingGateway::downloadStoredAndOpened_data()
{
    QTest::addColumn<QString>("served");     // the name in the pair folder
    QTest::addColumn<QString>("url");        // after "http://127.0.0.1:9980/"
    QTest::addColumn<QString>("present");    // a file already in the share folder
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("size");
    // The share's value is taken off the name the file is stored under.
    const QString strValue = QLatin1String(kValue);
    QTest::newRow("blanks") << "Plan Q3" + strValue + ".pdf" << "Plan%20Q3" + strValue + ".pdf" << ""
                            << "Plan_Q3.pdf" << 300000;
    QTest::newRow("target gateway named") << "sel" + strValue + ".txt" << "sel" + strValue + ".txt|10.0.0.10" << ""
                                          << "sel.txt" << 1000;
    QTest::newRow("name taken") << "dup" + strValue + ".txt" << "dup" + strValue + ".txt" << "dup.txt" << "dup_1.txt"
                                << 2000;
    QTest::newRow("empty file") << "empty" + strValue + ".txt" << "empty" + strValue + ".txt" << "" << "empty.txt" << 0;
}

// On the room unit each offered file arrives in the share folder whole,
// readable by all and writable by its owner only, and is opened; its row
// goes and the window with the last row.
void TstPairingGateway::downloadStoredAndOpened()
{
    QFETCH(QString, served);
    QFETCH(QString, url);
    QFETCH(QString, present);
    QFETCH(QString, stored);
    QFETCH(int, size);
    const QByteArray baContent = randomBytes(size);
    QFile oServed(mstrServed + QLatin1Char('/') + served);
    QVERIFY(oServed.open(QIODevice::WriteOnly));
    oServed.write(baContent);
    oServed.close();
    const QByteArray baOld("kept as it was");
    if (!present.isEmpty()) {
        QFile oPresent(mstrShare + QLatin1Char('/') + present);
        QVERIFY(oPresent.open(QIODevice::WriteOnly));
        oPresent.write(baOld);
    }
    const int nOpened = opened().size();
    mpGroup->message(mpMaster->mpData->mstrOwnJid, QStringLiteral("PairOpenAll"),
                     QStringLiteral("http://127.0.0.1:9980/") + url);
    const QString strStored = mstrShare + QLatin1Char('/') + stored;
    QTRY_COMPARE_WITH_TIMEOUT(opened().size(), nOpened + 1, knWaitMs);
    QCOMPARE(QUrl(opened().last()).toLocalFile(), strStored);
    QCOMPARE(sha(mpEnv->readFile(QStringLiteral("share/") + stored)), sha(baContent));
    QCOMPARE(QFileInfo(strStored).permissions() & 0x7777,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                 | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (!present.isEmpty())
        QCOMPARE(mpEnv->readFile(QStringLiteral("share/") + present), baOld);
    // No temporary file stays behind.
    for (const QString &strName : shareFiles())
        QVERIFY2(!strName.startsWith(QLatin1Char('.')), qPrintable(strName));
    QTRY_VERIFY_WITH_TIMEOUT(!mpWindow->mpPairFTWindow, knWaitMs);
}

void TstPairingGateway::downloadRefused_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("alert");
    QTest::addColumn<int>("requests");   // what the faulty server gets
    QTest::newRow("404") << "http://127.0.0.1:9980/missing.txt" << "could not be downloaded" << 0;
    QTest::newRow("a name without its share's value") << "http://127.0.0.1:9980/run.txt" << "could not be downloaded"
                                                      << 0;
    QTest::newRow("outside the folder") << "http://127.0.0.1:9980/%2e%2e%2fconfig%2funit.ini" << "not offered" << 0;
    QTest::newRow("cut body") << "http://127.0.0.3:9980/cut.pdf" << "could not be downloaded" << 1;
    QTest::newRow("server error") << "http://127.0.0.3:9980/fail.pdf" << "could not be downloaded" << 1;
    QTest::newRow("unlisted host") << "http://127.0.0.4:9980/a.txt" << "not offered" << 0;
    QTest::newRow("other port") << "http://127.0.0.3:9981/a.txt" << "not offered" << 0;
    QTest::newRow("runnable name") << "http://127.0.0.1:9980/run.desktop" << "can not be stored" << 0;
    QTest::newRow("web page") << "http://127.0.0.1:9980/run.html" << "can not be stored" << 0;
}

// A failed download leaves nothing in the share folder, opens nothing and
// says so.
void TstPairingGateway::downloadRefused()
{
    QFETCH(QString, url);
    QFETCH(QString, alert);
    QFETCH(int, requests);
    for (const QString &strName : {QStringLiteral("run.desktop"), QStringLiteral("run.txt")}) {
        QFile oRunnable(mstrServed + QLatin1Char('/') + strName);
        QVERIFY(oRunnable.open(QIODevice::WriteOnly));
        oRunnable.write("[Desktop Entry]\nExec=touch /tmp/x\n");
    }
    const QStringList lstBefore = shareFiles();
    const int nOpened = opened().size();
    const int nRequests = mcFaulty.mnRequests;
    QVERIFY(!mpWindow->mpPairFTWindow);
    mpGroup->message(mpMaster->mpData->mstrOwnJid, QStringLiteral("PairOpenAll"), url);
    // The failed row stays with Remove only and says why.
    auto failedRow = [this]() -> CPairFTProgWindow * {
        if (!mpWindow->mpPairFTWindow || mpWindow->mpPairFTWindow->mWidgetList->count() != 1)
            return nullptr;
        QListWidget *pList = mpWindow->mpPairFTWindow->mWidgetList;
        auto *pRow = qobject_cast<CPairFTProgWindow *>(pList->itemWidget(pList->item(0)));
        return pRow && pRow->mbtnCancel->text() == QLatin1String("Remove") ? pRow : nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(failedRow(), knWaitMs);
    CPairFTProgWindow *pRow = failedRow();
    QVERIFY2(pRow->mcplblFrom->text().contains(alert), qPrintable(pRow->mcplblFrom->text()));
    QVERIFY(alertTexts().contains(pRow->mcplblFrom->text()));
    QVERIFY(pRow->mbtnAccept->isHidden());
    QCOMPARE(mcFaulty.mnRequests, nRequests + requests);
    QCOMPARE(shareFiles(), lstBefore);
    QCOMPARE(opened().size(), nOpened);
    pRow->mbtnCancel->click();
    QTRY_VERIFY_WITH_TIMEOUT(!mpWindow->mpPairFTWindow, knWaitMs);
}

// A file of the unit's own user that only its owner may read (0600) is
// still shared: the pair folder's copy is served by the real pair file
// server to a unit elsewhere (127.0.0.2), and the share folder's copy of
// the form that opens it is readable too.
void TstPairingGateway::ownPrivateFileServed()
{
    const QByteArray baContent = randomBytes(50000);
    const QString strSource = mpEnv->path(QStringLiteral("own/minutes.pdf"));
    QDir().mkpath(QFileInfo(strSource).absolutePath());
    {
        QFile oSource(strSource);
        QVERIFY(oSource.open(QIODevice::WriteOnly));
        oSource.write(baContent);
    }
    QVERIFY(QFile::setPermissions(strSource, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    CFileTrasfer *pTransfer = CFileTrasfer::OfSession(mpMaster);
    QVERIFY(pTransfer);
    QCOMPARE(pTransfer->SharePairFiles({strSource}, QStringLiteral("PairOpenOnly")), 1);
    // Served under its name with the share's value.
    const QStringList lstServed = QDir(mstrServed).entryList({QStringLiteral("minutes~*.pdf")}, QDir::Files);
    QCOMPARE(lstServed.size(), 1);
    const QString strServedName = lstServed.first();
    for (const QString &strCopy : {mstrServed + QLatin1Char('/') + strServedName, mstrShare + QStringLiteral("/minutes.pdf")}) {
        QVERIFY2(QFileInfo(strCopy).permissions() & QFileDevice::ReadOther, qPrintable(strCopy));
        QCOMPARE(sha(mpEnv->readFile(strCopy.mid(mpEnv->home().size() + 1))), sha(baContent));
    }

    QTcpSocket oPeer;
    QVERIFY(oPeer.bind(QHostAddress(QStringLiteral("127.0.0.2"))));
    oPeer.connectToHost(QStringLiteral("127.0.0.1"), 9980);
    QVERIFY(QTest::qWaitFor([&]() { return oPeer.state() == QAbstractSocket::ConnectedState; }, knWaitMs));
    oPeer.write("GET /" + strServedName.toLatin1() + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray baAnswer;
    QVERIFY(QTest::qWaitFor([&]() {
        baAnswer += oPeer.readAll();
        return oPeer.state() == QAbstractSocket::UnconnectedState;
    }, knWaitMs));
    baAnswer += oPeer.readAll();
    QVERIFY2(baAnswer.startsWith("HTTP/1.0 200"), baAnswer.left(80).constData());
    QCOMPARE(sha(baAnswer.mid(baAnswer.indexOf("\r\n\r\n") + 4)), sha(baContent));
}

// Once the pairing ended the unit takes no announcements (and the master
// tells the room's participants, a participant with two sessions too).
void TstPairingGateway::unpairedUnitTakesNoFile()
{
    auto *pPanel = qobject_cast<CPairControlWindow *>(mpWindow->SidePanel(QStringLiteral("PairControlWindow")));
    QVERIFY(pPanel);

    // A participant of the unit logs in again while its earlier session
    // lingers; the earlier one ends: the master still counts it online, so
    // a change of its status is no new arrival, and the end of the pairing
    // reaches it.
    const QString strUser = XmppPeer::uniqueName(QStringLiteral("twin"));
    QVERIFY(XmppPeer::registerAccount(strUser, QStringLiteral("peerpw")));
    XmppPeer oEarlier;
    QVERIFY(oEarlier.login(strUser, QStringLiteral("peerpw"), QStringLiteral("NotPresenting|9"), QStringLiteral("earlier")));
    QTRY_VERIFY_WITH_TIMEOUT(oEarlier.count(QStringLiteral("UserList")) == 1, knWaitMs);
    XmppPeer oNewer;
    QVERIFY(oNewer.login(strUser, QStringLiteral("peerpw"), QStringLiteral("NotPresenting|9"), QStringLiteral("newer")));
    oEarlier.logout();
    oNewer.setStatus(QStringLiteral("Waiting|9"));

    QFile oServed(mstrServed + QStringLiteral("/late") + QLatin1String(kValue) + QStringLiteral(".txt"));
    QVERIFY(oServed.open(QIODevice::WriteOnly));
    oServed.write("late");
    oServed.close();
    QTimer::singleShot(0, this, [this]() {
        // Owned by the test object too, so it goes when the test ends first.
        BoxAnswerer *pAnswer = new BoxAnswerer(QMessageBox::Yes);
        pAnswer->setParent(this);
        QTimer::singleShot(knWaitMs, pAnswer, &QObject::deleteLater);
    });
    pPanel->mbtnStopPair->click();
    QVERIFY(masterSaid(QStringLiteral("closed 127.0.0.1")));
    QVERIFY(mpMaster->mpData->GetPairingJid().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(oNewer.count(QStringLiteral("UserList")) >= 1, knWaitMs);
    // (Its change of status got none.)
    QCOMPARE(oNewer.withSubject(QStringLiteral("UserList")).size(), 1);
    const int nOpened = opened().size();
    TrackingSession::Log oLog(mpEnv->path(QStringLiteral("Tessalolog/tessaloclient.txt")));
    oLog.mark();
    mpGroup->message(mpMaster->mpData->mstrOwnJid, QStringLiteral("PairOpenAll"),
                     QStringLiteral("http://127.0.0.1:9980/late") + QLatin1String(kValue) + QStringLiteral(".txt"));
    QVERIFY(oLog.waitFor(QStringLiteral("CLMRX-PairOpenAll ") + mpMaster->mpData->GetAppMasterName()
                             + QStringLiteral("@127.0.0.1"),
                         knWaitMs));
    QVERIFY(!mpWindow->mpPairFTWindow);
    QCOMPARE(opened().size(), nOpened);
    QVERIFY(!QFileInfo::exists(mstrShare + QStringLiteral("/late.txt")));
}

SHELL_TEST_MAIN(TstPairingGateway)
#include "tst_pairing_gateway.moc"
