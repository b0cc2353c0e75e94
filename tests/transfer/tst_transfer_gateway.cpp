// The room unit's own client taking and sending files over the real XMPP
// server and its SOCKS5 proxy. The participants and the pairing master are
// slixmpp peers (xmpp_file_peer.py); the share and pair folders are folders
// of the scratch unit. Observed: the stored files (sha256), the messages the
// peers receive, the offers they see declined, the panel's rows and the
// proxy's own log; and the unit's call bridge, which serves whom the client
// lists.

#include "CFileTransferWindow.h"
#include "CFileTrasfer.h"
#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVAlertWindow.h"
#include "CNUVMaster.h"
#include "CPairingWindow.h"
#include "CRoomPeers.h"
#include "HostilePeer.h"
#include "ShellTestMain.h"
#include "TestEnv.h"
#include "XmppPeer.h"
#include "TrackingSession.h"
#include "TransferPeer.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QtTest>

#include <QXmppClient.h>

namespace {

// An upper bound in milliseconds, not a delay: the polling checks go on as soon as their condition
// holds.
const int knWaitMs = 30000;

// Creates the parent folders and replaces an older file of that name. QVERIFY returns from this
// helper alone, so after a failed open the test is marked as failed while the calling function
// still goes on. The content is flushed when oFile goes out of scope, before the caller uses the
// path.
void writeFile(const QString &strPath, const QByteArray &baContent)
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile oFile(strPath);
    QVERIFY(oFile.open(QIODevice::WriteOnly));
    oFile.write(baContent);
}



// What the unit's client opens with the desktop, recorded in place of
// opening it.
class OpenRecorder : public QObject
{
    Q_OBJECT
public:
    // QDesktopServices keeps one handler per scheme for the whole process. A test therefore
    // creates the recorder before it triggers anything that could open, and keeps it in scope
    // until its last check on mlstOpened.
    OpenRecorder()
    {
        for (const char *pszScheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(pszScheme), this, "open");
    }
    ~OpenRecorder() override
    {
        // Without this the process-wide handlers would still name an object that is gone, and the
        // next test could not start from a clean state with its own recorder.
        for (const char *pszScheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(pszScheme));
    }
    QList<QUrl> mlstOpened;
public slots:
    // Called by its name through the meta-object, which is why it has to be a slot that takes one
    // QUrl.
    void open(const QUrl &oUrl) { mlstOpened << oUrl; }
};

} // namespace

using TransferSupport::alertTexts;
using TransferSupport::randomBytes;

// Qt Test runs the private slots in the order they are declared, and the tests build on one
// another. initTestCase logs in the unit's client and the standing peers. pairFormsOnlyWhilePaired
// needs an unpaired unit and leaves it paired, the pair form tests and
// callBridgeOnlyForTheRoomAndTheGroup need that pairing, and the latter ends it again. Stored
// files stay in the folders from test to test, so a new test needs file names of its own, and
// limits set in the ini must be put back.
class TstTransferGateway : public QObject
{
    Q_OBJECT
public:
    explicit TstTransferGateway(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanupTestCase();

    void names_data();
    void names();
    void freeNames();
    void openAllReachesShareThroughProxy();
    void clashGetsTheTime();
    void pairFormsOnlyWhilePaired();
    void pairSelectedAllAnnouncedAndCopied();
    void pairOpenAllStaysInPairFolder();
    void offeredPathKeptInside();
    void runnableNameDeclined();
    void refusedOffers_data();
    void refusedOffers();
    void moreThanAnnouncedIsCut();
    void openOnlyWaitsForTheRoom();
    void openOnlyFromStaffOpensAtOnce();
    void webAddressWaitsForTheRoom_data();
    void webAddressWaitsForTheRoom();
    void memberShareOfTheQuota();
    void fullDiskRefusesAndCuts();
    void waitingOffersBounded();
    void leaverNotBroughtBack();
    void offerFromStrangerDeclined();
    void cutTransferLeavesNothing();
    void unitSendsNormalFile();
    void callBridgeOnlyForTheRoomAndTheGroup();
    void pairingCode();

private:
    TransferPeer *newPeer(const QString &strPrefix, const QStringList &lstArgs = QStringList());
    QString unitJid() const;
    int proxyActivations() const;
    QString source(const QString &strName, const QByteArray &baContent);
    CFTProgressWindow *row(const QString &strSid) const;
    // The panel's row of a waiting web address, or null.
    CHeldAddressRow *addressRow(const QString &strAddress) const;
    // The pair folder's name of the file announced at that address (the
    // address ends in the stored name with the share's value).
    QString announcedFile(const QString &strUrl, const QString &strStored) const;
    // The "FileRefused" body the peer got for that stream id ("" when none came).
    QString refusalFor(TransferPeer *pPeer, const QString &strSid);
    QString sha(const QByteArray &baData) const
    {
        return QString::fromLatin1(QCryptographicHash::hash(baData, QCryptographicHash::Sha256).toHex());
    }

    TestEnv *mpEnv;
    // Stays null when initTestCase ends before the window is created; the delete in
    // cleanupTestCase then does nothing.
    CMainWindow *mpWindow = nullptr;
    CNUVMaster *mpMaster = nullptr;
    // mstrShare and mstrPair both end in a slash, so the tests append a file name directly.
    QString mstrShare;
    QString mstrPair;
    // Shared by the accounts that newPeer registers, and so it has to be set before the first call
    // of newPeer. The master peer logs in with the admin password from the ini instead.
    QString mstrPassword;
    TransferPeer *mpAnna = nullptr;
    TransferPeer *mpMasterPeer = nullptr;
    TransferPeer *mpStranger = nullptr;
    TransferPeer *mpStaff = nullptr;   // staff in the unit database
    // Owns the peers, those that failed to start included; the named pointers above refer to
    // entries of this list and must not be deleted on their own.
    QList<TransferPeer *> mlstPeers;
    // Rows of the panel seen while an offer was being handled.
    QList<int> mlstRowsAtOffer;
};

// The folders, the ini key and the scratch database are prepared before the window is created and
// the client logs in. The comparisons after the login prove that the client took up the test's own
// folders, since later tests look for files there and would otherwise watch the wrong place.
void TstTransferGateway::initTestCase()
{
    if (!mpEnv->servicesUp())
        QSKIP("services are not running (scripts/services.sh up)");
    mstrShare = mpEnv->path(QStringLiteral("share/"));
    mstrPair = mpEnv->path(QStringLiteral("pair/"));
    QDir().mkpath(mstrShare);
    mpEnv->writeConfigFile(QStringLiteral("ShareDirPath.txt"), mpEnv->path(QStringLiteral("share")).toUtf8());
    mpEnv->setIniValue(QStringLiteral("client/pair_folder"), mstrPair);
    mpEnv->writeConfigFile(QStringLiteral("enabllog.txt"));
    QDir().mkpath(mpEnv->path(QStringLiteral("Tessalolog")));

    // The unit's client looks staff up in a database of the test's own.
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    mpWindow = TrackingSession::createWindow(true);
    mpMaster = mpWindow->Master();
    QVERIFY(TrackingSession::login(mpMaster, mpMaster->mpData->GetAppAdminName(), QStringLiteral("4")));
    // The config file names the share folder without the final slash that mstrShare has. Canonical
    // paths make the two spellings equal.
    QCOMPARE(QDir(mpMaster->mpData->mstrSharePath).canonicalPath(), QDir(mstrShare).canonicalPath());
    QCOMPARE(mpMaster->mpData->mstrMasterPath, mstrPair);
    CFileTrasfer *pTransfer = CFileTrasfer::OfSession(mpMaster);
    QVERIFY(pTransfer);
    // The queued connection runs the count after control has returned to the event loop, so that
    // handlers called directly by the signal have had their chance to add the row. The number goes
    // into mlstRowsAtOffer because a short transfer can be over, and its row removed, before a
    // test could look at the panel.
    connect(pTransfer, &CFileTrasfer::ClientFileRecived, this, [this]() {
        auto *pPanel = qobject_cast<CFileTransferWindow *>(mpWindow->SidePanel(QStringLiteral("FileTransfer_Window")));
        int nRows = 0;
        // The panel's list also holds rows of waiting web addresses, so the rows are told apart by
        // their type and only transfers add to the count.
        if (pPanel)
            for (int i = 0; i < pPanel->mWidgetList->count(); ++i)
                nRows += qobject_cast<CFTProgressWindow *>(pPanel->mWidgetList->itemWidget(pPanel->mWidgetList->item(i))) ? 1 : 0;
        mlstRowsAtOffer << nRows;
    }, Qt::QueuedConnection);

    mstrPassword = QStringLiteral("peer-pw-%1").arg(QCoreApplication::applicationPid());
    mpAnna = newPeer(QStringLiteral("anna"));
    QVERIFY(mpAnna);
    // Both directions are awaited. The unit must list Anna, since an offer from somebody it does
    // not list is refused with the code "room", and Anna must have seen the presence of the very
    // session that she will offer files to.
    QTRY_VERIFY_WITH_TIMEOUT(mpMaster->mpData->mmapParticipants.contains(mpAnna->bareJid()), knWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(mpAnna->has(QStringLiteral("presence"),
                                         [this](const QJsonObject &o) { return o.value("jid").toString() == unitJid(); }),
                             knWaitMs);

    // Built by hand instead of through newPeer, because its name and password come from the unit's
    // own settings and no account is registered for it here. The wait below ends when the client
    // reports this peer's bare JID as the T7 master, which the pairing tests rely on.
    mpMasterPeer = new TransferPeer(mpMaster->mpData->GetAppMasterName(),
                                    mpEnv->iniValue(QStringLiteral("accounts/admin_password")),
                                    mpEnv->path(QStringLiteral("in/master")), {QStringLiteral("--status"), QStringLiteral("NotPresenting|4")});
    mlstPeers << mpMasterPeer;
    QVERIFY(mpMasterPeer->start());
    QTRY_COMPARE_WITH_TIMEOUT(mpMaster->mpData->GetT7MasterJid(), mpMasterPeer->bareJid(), knWaitMs);

    // Has an account and a login like the others but announces no presence, which keeps it out of
    // the client's participants. offerFromStrangerDeclined checks that first.
    mpStranger = newPeer(QStringLiteral("stranger"), {QStringLiteral("--no-presence")});
    QVERIFY(mpStranger);

    // Staff by the unit database; its presence claims nothing.
    mpStaff = newPeer(QStringLiteral("sam"));
    QVERIFY(mpStaff);
    {
        QSqlDatabase oDb = mpEnv->database();
        QSqlQuery oQuery(oDb);
        QVERIFY(oQuery.prepare(QStringLiteral("INSERT INTO AppUserList (AppLoginName, Password) VALUES (?, MD5(?))")));
        // The login name in the table is the part of the JID before the "@", without the server's
        // domain.
        oQuery.addBindValue(mpStaff->bareJid().section('@', 0, 0));
        oQuery.addBindValue(mstrPassword);
        QVERIFY(oQuery.exec());
        // Read before the query object is prepared again, because the next prepare discards the
        // result that holds the new row's id.
        const QVariant vId = oQuery.lastInsertId();
        QVERIFY(oQuery.prepare(QStringLiteral("INSERT INTO AppUserGroups (AppuserID, AppGroupID) VALUES (?, 4)")));
        oQuery.addBindValue(vId);
        QVERIFY(oQuery.exec());
    }
    // The database rows are in place before the client is seen to list this peer, so the tests
    // that follow find both conditions met.
    QTRY_VERIFY_WITH_TIMEOUT(mpMaster->mpData->mmapParticipants.contains(mpStaff->bareJid()), knWaitMs);
}

void TstTransferGateway::cleanupTestCase()
{
    // The destructor of a peer asks its script to quit and waits for it, for at most about 6 s
    // with the kill included. The window is deleted after the peers, so the unit's client still
    // runs while they leave.
    qDeleteAll(mlstPeers);
    mlstPeers.clear();
    delete mpWindow;
}

// Registers an account with a unique name, adds its login and starts a peer on it. Null stands for
// a failure of any of the three steps, so callers check the result. Each peer receives its files
// in a folder of its own under "in/".
TransferPeer *TstTransferGateway::newPeer(const QString &strPrefix, const QStringList &lstArgs)
{
    const QString strUser = XmppPeer::uniqueName(strPrefix);
    if (!XmppPeer::registerAccount(strUser, mstrPassword) || !mpEnv->addLogin(strUser))
        return nullptr;
    TransferPeer *pPeer = new TransferPeer(strUser, mstrPassword, mpEnv->path(QStringLiteral("in/") + strUser), lstArgs);
    // Listed before it is started, so that a peer whose login fails is cleaned up with the rest.
    mlstPeers << pPeer;
    return pPeer->start() ? pPeer : nullptr;
}

// QXmpp's configured JID includes the resource. A file offer is addressed to one session and needs
// that full form, whereas the tests send plain messages to mstrOwnJid.
QString TstTransferGateway::unitJid() const
{
    return mpMaster->mpLogin->client()->configuration().jid();
}

// The log is shared with earlier runs and grows, so the absolute number means nothing: a test
// takes it before and after a transfer and compares the two. The value -1 marks an unreadable log,
// as distinct from a readable one with no activation yet.
int TstTransferGateway::proxyActivations() const
{
    QFile oLog(TestEnv::varDir() + QStringLiteral("/services/ejabberd/log/ejabberd.log"));
    if (!oLog.open(QIODevice::ReadOnly))
        return -1;
    return oLog.readAll().count("Activated bytestream");
}

// Source files live under "out/", apart from the share and pair folders, so a file found in one of
// those must have come through the client. A second call with the same name overwrites the first
// file.
QString TstTransferGateway::source(const QString &strName, const QByteArray &baContent)
{
    const QString strPath = mpEnv->path(QStringLiteral("out/") + strName);
    writeFile(strPath, baContent);
    return strPath;
}

// Finds a transfer's row by its stream id. Null covers a panel that does not exist yet, a row not
// added yet, a row already removed and a row without a job, so tests can poll it for the arrival
// as well as for the removal. The pointer is good only while the row stays in the panel, so it
// should be looked up again after the event loop has run.
CFTProgressWindow *TstTransferGateway::row(const QString &strSid) const
{
    auto *pPanel = qobject_cast<CFileTransferWindow *>(mpWindow->SidePanel(QStringLiteral("FileTransfer_Window")));
    if (!pPanel)
        return nullptr;
    for (int i = 0; i < pPanel->mWidgetList->count(); ++i)
        if (auto *pRow = qobject_cast<CFTProgressWindow *>(pPanel->mWidgetList->itemWidget(pPanel->mWidgetList->item(i))))
            if (pRow->Job() && pRow->Job()->sid() == strSid)
                return pRow;
    return nullptr;
}

CHeldAddressRow *TstTransferGateway::addressRow(const QString &strAddress) const
{
    auto *pPanel = qobject_cast<CFileTransferWindow *>(mpWindow->SidePanel(QStringLiteral("FileTransfer_Window")));
    if (!pPanel)
        return nullptr;
    // The label is compared by its end, which allows for text in front of the address. A hidden
    // row counts as gone, even if its widget still exists.
    for (int i = 0; i < pPanel->mWidgetList->count(); ++i)
        if (auto *pRow = qobject_cast<CHeldAddressRow *>(pPanel->mWidgetList->itemWidget(pPanel->mWidgetList->item(i))))
            if (pRow->mcplblFileName->text().endsWith(strAddress) && pRow->isVisible())
                return pRow;
    return nullptr;
}

// The body has the form "sid|code|text". Callers take section 1 for the code, for example "quota",
// and section 2 for the text meant for the sender. When no refusal comes in time the result is
// empty, and so is each section of it, which makes the comparison with a code fail.
QString TstTransferGateway::refusalFor(TransferPeer *pPeer, const QString &strSid)
{
    return pPeer->waitFor(QStringLiteral("message"), [strSid](const QJsonObject &o) {
                    return o.value("subject").toString() == QLatin1String("FileRefused")
                        && o.value("body").toString().startsWith(strSid + QLatin1Char('|'));
                })
        .value("body")
        .toString();
}

// ------------------------------------------------------------ names

void TstTransferGateway::names_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("stored");
    // True when the unit must turn the offer down, either because no name is left to store or
    // because the stored name is of a refused kind.
    QTest::addColumn<bool>("refused");
    QTest::newRow("plain") << "Plan Q3.pdf" << "Plan_Q3.pdf" << false;
    // The quote, double quote, question mark, dollar and percent signs each turn into one
    // underscore, which gives five of them.
    QTest::newRow("quotes and signs") << "a'b\"c?d$e%f.txt" << "a_b_c_d_e_f.txt" << false;
    // Both dots and the slash are replaced one for one, hence three underscores. The dot before
    // "txt" is the last one in the name and stays.
    QTest::newRow("parent") << "../x.txt" << "___x.txt" << false;
    QTest::newRow("folders") << "/etc/passwd" << "_etc_passwd" << true;
    QTest::newRow("empty") << "" << "" << true;
    QTest::newRow("dot") << "." << "" << true;
    // The single dot is also the last one, so the name is stored unchanged and it is the check for
    // refused names that has to catch it.
    QTest::newRow("hidden") << ".bashrc" << ".bashrc" << true;
    // The zero width space is dropped rather than replaced. What is left is ".x.pdf", whose first
    // dot is no longer the last one and becomes an underscore, so the stored file is not hidden.
    QTest::newRow("hidden behind a format character") << QString::fromUtf8("\u200b.x.pdf") << "_x.pdf" << false;
    QTest::newRow("picture") << "Photo.JPG" << "Photo.JPG" << false;
    QTest::newRow("video") << "talk.mp4" << "talk.mp4" << false;
    QTest::newRow("audio") << "jingle.ogg" << "jingle.ogg" << false;
    // An inner dot becomes an underscore, which leaves "pdf" as the single suffix. The row "php
    // inside" is the reverse case: there "php" comes last and the name is refused.
    QTest::newRow("inner suffix") << "x.php.pdf" << "x_php.pdf" << false;
    QTest::newRow("version in name") << "report.v2.docx" << "report_v2.docx" << false;
    // The case of the name is kept when it is stored, so the check of the suffix must ignore case.
    QTest::newRow("php") << "shell.PHP" << "shell.PHP" << true;
    QTest::newRow("php5") << "a.php5" << "a.php5" << true;
    QTest::newRow("pht") << "a.pht" << "a.pht" << true;
    QTest::newRow("shtml") << "a.shtml" << "a.shtml" << true;
    QTest::newRow("html") << "index.html" << "index.html" << true;
    QTest::newRow("python") << "tool.py" << "tool.py" << true;
    QTest::newRow("picture with script") << "logo.svg" << "logo.svg" << true;
    QTest::newRow("macros") << "sheet.xlsm" << "sheet.xlsm" << true;
    QTest::newRow("php inside") << "x.pdf.php" << "x_pdf.php" << true;
    QTest::newRow("desktop") << "run.desktop" << "run.desktop" << true;
    // A format character behind or inside the suffix must not hide it. Both this row and the next
    // come out as "x.desktop", and the refusal is judged by that cleaned name.
    QTest::newRow("desktop and zero width space") << QString::fromUtf8("x.desktop\u200b") << "x.desktop" << true;
    QTest::newRow("desktop and word joiner") << QString::fromUtf8("x.desk\u2060top") << "x.desktop" << true;
    QTest::newRow("sh") << "a.Sh" << "a.Sh" << true;
    QTest::newRow("exe") << "setup.exe" << "setup.exe" << true;
    QTest::newRow("no suffix") << "README" << "README" << true;
    // The letters "sh" at the start of the base name must not be mistaken for the suffix "sh".
    QTest::newRow("shell word in name") << "sharp.txt" << "sharp.txt" << false;
}

void TstTransferGateway::names()
{
    QFETCH(QString, offered);
    QFETCH(QString, stored);
    QFETCH(bool, refused);
    const QString strStored = CFileTrasfer::UnitStoredName(offered);
    QCOMPARE(strStored, stored);
    // An empty stored name counts as refused by itself, without asking IsRefusedName, just as the
    // empty name and the single dot expect.
    QCOMPARE(strStored.isEmpty() || CFileTrasfer::IsRefusedName(strStored), refused);
}

// Builds up one clash after another in two folders and checks which name comes next. A name is
// free only if neither folder holds it, so a file shared through both keeps one name.
void TstTransferGateway::freeNames()
{
    const QString strA = mpEnv->path(QStringLiteral("names/a/"));
    const QString strB = mpEnv->path(QStringLiteral("names/b/"));
    QDir().mkpath(strA);
    QDir().mkpath(strB);
    // A fixed time makes the stamped names predictable: 14:25:07 appears as "142507".
    const QTime oNow(14, 25, 7);
    QCOMPARE(CFileTrasfer::FreeName({strA, strB}, QStringLiteral("Agenda.docx"), oNow), QStringLiteral("Agenda.docx"));
    writeFile(strA + QStringLiteral("Agenda.docx"), "1");
    QCOMPARE(CFileTrasfer::FreeName({strA, strB}, QStringLiteral("Agenda.docx"), oNow), QStringLiteral("Agenda142507.docx"));
    // A second clash in the same second, here in the other folder.
    writeFile(strB + QStringLiteral("Agenda142507.docx"), "2");
    // The plain name is taken in the first folder and the stamped one in the second, so a counter
    // is added, starting at 1. With "_1" taken as well, the next call gives "_2".
    QCOMPARE(CFileTrasfer::FreeName({strA, strB}, QStringLiteral("Agenda.docx"), oNow), QStringLiteral("Agenda142507_1.docx"));
    writeFile(strA + QStringLiteral("Agenda142507_1.docx"), "3");
    QCOMPARE(CFileTrasfer::FreeName({strA, strB}, QStringLiteral("Agenda.docx"), oNow), QStringLiteral("Agenda142507_2.docx"));
    writeFile(strA + QStringLiteral("a.b.c"), "4");
    // The stamp goes behind the part before the first dot, and the last suffix follows it; the
    // middle part "b" drops out.
    QCOMPARE(CFileTrasfer::FreeName({strA}, QStringLiteral("a.b.c"), oNow), QStringLiteral("a142507.c"));
    writeFile(strA + QStringLiteral("README"), "5");
    // A name without a suffix still gets the dot behind the stamp, so the result ends in one.
    QCOMPARE(CFileTrasfer::FreeName({strA}, QStringLiteral("README"), oNow), QStringLiteral("README142507."));
}

// ------------------------------------------------------------ offers to the unit

void TstTransferGateway::openAllReachesShareThroughProxy()
{
    const int nActivated = proxyActivations();
    QVERIFY(nActivated >= 0);
    // Clears the counts left by earlier offers, so that the first entry below belongs to this one.
    mlstRowsAtOffer.clear();
    const QByteArray baContent = randomBytes(300000);
    const QString strSid = mpAnna->sendFile(unitJid(), source(QStringLiteral("notes.txt"), baContent), QStringLiteral("openAll"));
    QVERIFY(!strSid.isEmpty());
    QVERIFY(!mpAnna->waitForSid(QStringLiteral("sent"), strSid).isEmpty());
    const QString strStored = mstrShare + QStringLiteral("notes.txt");
    // "sent" is the peer's view, and the unit may still be writing. A partly written file has
    // another sum, so the poll ends only when the stored copy is complete.
    QTRY_COMPARE_WITH_TIMEOUT(TransferPeer::sha256Of(strStored),
                              QString::fromLatin1(QCryptographicHash::hash(baContent, QCryptographicHash::Sha256).toHex()),
                              knWaitMs);
    // Shared with everybody: the participants get the cloud address.
    QVERIFY(!mpAnna->waitFor(QStringLiteral("message"), [this](const QJsonObject &o) {
                        return o.value("subject").toString() == QLatin1String("OPENURL")
                            && o.value("body").toString() == mpMaster->DownloadAddress(QStringLiteral("notes.txt")) + QLatin1Char('|') + mpAnna->bareJid().section('@', 0, 0);
                    }).isEmpty());
    // The panel showed the transfer while it ran; the unit removes each finished row.
    QTRY_VERIFY_WITH_TIMEOUT(!mlstRowsAtOffer.isEmpty(), knWaitMs);
    // Just one transfer row was there when the offer was handled, so the row was added once and
    // none was left over.
    QCOMPARE(mlstRowsAtOffer.first(), 1);
    QVERIFY(mpWindow->SidePanel(QStringLiteral("FileTransfer_Window")));
    // The bytes went through the server's proxy (the only way offered).
    QTRY_VERIFY_WITH_TIMEOUT(proxyActivations() > nActivated, knWaitMs);
}

void TstTransferGateway::clashGetsTheTime()
{
    // These 14 bytes are compared by size at the end, to show that the clash left the older file
    // alone.
    writeFile(mstrShare + QStringLiteral("agenda.docx"), "the old agenda");
    const QByteArray baContent = randomBytes(5000);
    const QString strSid = mpAnna->sendFile(unitJid(), source(QStringLiteral("agenda.docx"), baContent), QStringLiteral("openAll"));
    QVERIFY(!mpAnna->waitForSid(QStringLiteral("sent"), strSid).isEmpty());
    // The time of the clash is not known here, so six digits stand for it. The pattern does not
    // match the plain name, which belongs to the old file.
    const QRegularExpression oStamped(QStringLiteral("^agenda\\d{6}\\.docx$"));
    QString strStored;
    // The folder is listed anew on each try and the name found is kept for the sum that follows.
    // value(0) gives an empty string as long as nothing matches, and then the sum is not taken.
    QTRY_VERIFY_WITH_TIMEOUT(!(strStored = QDir(mstrShare).entryList(QDir::Files).filter(oStamped).value(0)).isEmpty()
                                 && TransferPeer::sha256Of(mstrShare + strStored)
                                     == QString::fromLatin1(QCryptographicHash::hash(baContent, QCryptographicHash::Sha256).toHex()),
                             knWaitMs);
    QCOMPARE(QFile(mstrShare + QStringLiteral("agenda.docx")).size(), qint64(14));
}

// Picks the served file name out of an announced address. For "Plan_Q3.pdf" the name must read
// "Plan_Q3~", 32 hexadecimal digits and ".pdf"; a "|" with the chosen units may follow and is not
// part of the result. An address of another host, port or shape gives an empty string. The base
// name and suffix are escaped, so a dot in them matches only a dot.
QString TstTransferGateway::announcedFile(const QString &strUrl, const QString &strStored) const
{
    const QFileInfo oStored(strStored);
    const QRegularExpression oServed(QStringLiteral("^http://127\\.0\\.0\\.1:9980/(")
                                     + QRegularExpression::escape(oStored.completeBaseName())
                                     + QStringLiteral("~[0-9a-f]{32}\\.") + QRegularExpression::escape(oStored.suffix())
                                     + QStringLiteral(")(\\|.*)?$"));
    const QRegularExpressionMatch oMatch = oServed.match(strUrl);
    return oMatch.hasMatch() ? oMatch.captured(1) : QString();
}

// Files for paired rooms only while the unit is paired: before, the offer
// is refused and nothing is kept. Then the master's session pairs the unit
// (the tests after this one share with paired rooms).
void TstTransferGateway::pairFormsOnlyWhilePaired()
{
    // The whole test rests on the unit not being paired yet. If an earlier test were to pair it,
    // the offers below would be taken and the check of the refusals would say nothing.
    QVERIFY(mpMaster->mpData->GetPairingJid().isEmpty());
    // Hidden files are included, so that a temporary file left behind by a refused offer would
    // show up in the comparison as well.
    const QStringList lstShareBefore = QDir(mstrShare).entryList(QDir::Files | QDir::Hidden);
    const QStringList lstPairBefore = QDir(mstrPair).entryList(QDir::Files | QDir::Hidden);
    // One form without a list of units and one with an address behind the bar, because the part
    // behind the bar must not change how the form is recognised.
    for (const QString &strForm : {QStringLiteral("PairOpenOnly"), QStringLiteral("PairOpenSelectedAll|127.0.0.7")}) {
        const QString strSid = mpAnna->sendFile(unitJid(), source(QStringLiteral("early.pdf"), randomBytes(3000)), strForm);
        QVERIFY(!mpAnna->waitForSid(QStringLiteral("declined"), strSid).isEmpty());
        const QString strBody = refusalFor(mpAnna, strSid);
        QCOMPARE(strBody.section(QLatin1Char('|'), 1, 1), QStringLiteral("pair"));
        QCOMPARE(strBody.section(QLatin1Char('|'), 2), CFileTrasfer::RefusalText(QStringLiteral("pair"), false));
    }
    QCOMPARE(QDir(mstrShare).entryList(QDir::Files | QDir::Hidden), lstShareBefore);
    QCOMPARE(QDir(mstrPair).entryList(QDir::Files | QDir::Hidden), lstPairBefore);
    // The unit's own user cannot share with paired rooms either.
    QCOMPARE(CFileTrasfer::OfSession(mpMaster)->SharePairFiles({source(QStringLiteral("own.pdf"), "own")},
                                                             QStringLiteral("PairOpenAll")),
             0);
    QCOMPARE(QDir(mstrPair).entryList(QDir::Files | QDir::Hidden), lstPairBefore);

    // The master's code makes the client open the pairing dialog. It is typed in small letters on
    // purpose, as the dialog turns them into capitals, and the master then gets the word
    // "PassCodePass" back.
    mpMasterPeer->message(mpMaster->mpData->mstrOwnJid, QStringLiteral("PassCode"), QStringLiteral("PQ7R"));
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->mpPairingWindow, knWaitMs);
    QTest::keyClicks(mpWindow->mpPairingWindow->mLineEditPassCode, QStringLiteral("pq7r"));
    QTest::keyClick(mpWindow->mpPairingWindow->mLineEditPassCode, Qt::Key_Return);
    QVERIFY(!mpMasterPeer->waitFor(QStringLiteral("message"), [](const QJsonObject &o) {
        return o.value("body").toString() == QLatin1String("PassCodePass");
    }).isEmpty());
    // The dialog may close some time after the word has gone to the master, so its end is awaited
    // before the pairing is checked.
    QTRY_VERIFY_WITH_TIMEOUT(!mpWindow->mpPairingWindow, knWaitMs);
    QVERIFY(mpMaster->IsPaired());
    // The pairing test at the end waits for its own pairing word: one of
    // like content here would be taken for it.
    mpMasterPeer->mlstEvents.clear();
}

// This form has three results: the master is told the address with the chosen unit, the file lies
// in the pair folder under its served name, and a copy lies in the share folder. Both copies must
// have the sum of the source.
void TstTransferGateway::pairSelectedAllAnnouncedAndCopied()
{
    const QByteArray baContent = randomBytes(20000);
    const QString strSid = mpAnna->sendFile(unitJid(), source(QStringLiteral("Plan Q3.pdf"), baContent),
                                            QStringLiteral("PairOpenSelectedAll|127.0.0.7"));
    QVERIFY(!mpAnna->waitForSid(QStringLiteral("sent"), strSid).isEmpty());
    const QJsonObject oAnnounced = mpMasterPeer->waitFor(QStringLiteral("message"), [](const QJsonObject &o) {
        return o.value("subject").toString() == QLatin1String("PairOpenSelectedAll");
    });
    const QString strUrl = oAnnounced.value("body").toString();
    const QString strServed = announcedFile(strUrl, QStringLiteral("Plan_Q3.pdf"));
    // The list of units given in the offer must come through unchanged at the end of the announced
    // body.
    QVERIFY2(!strServed.isEmpty() && strUrl.endsWith(QLatin1String("|127.0.0.7")), qPrintable(strUrl));
    const QString strSha = QString::fromLatin1(QCryptographicHash::hash(baContent, QCryptographicHash::Sha256).toHex());
    QCOMPARE(TransferPeer::sha256Of(mstrPair + strServed), strSha);
    // The copy in the share folder has the name without the share's value.
    QCOMPARE(TransferPeer::sha256Of(mstrShare + QStringLiteral("Plan_Q3.pdf")), strSha);
}

void TstTransferGateway::pairOpenAllStaysInPairFolder()
{
    const QByteArray baContent = randomBytes(7000);
    const QString strSid = mpAnna->sendFile(unitJid(), source(QStringLiteral("budget.xlsx"), baContent), QStringLiteral("PairOpenAll"));
    QVERIFY(!mpAnna->waitForSid(QStringLiteral("sent"), strSid).isEmpty());
    const QJsonObject oAnnounced = mpMasterPeer->waitFor(QStringLiteral("message"), [](const QJsonObject &o) {
        return o.value("subject").toString() == QLatin1String("PairOpenAll");
    });
    const QString strServed = announcedFile(oAnnounced.value("body").toString(), QStringLiteral("budget.xlsx"));
    QVERIFY2(!strServed.isEmpty(), qPrintable(oAnnounced.value("body").toString()));
    QCOMPARE(TransferPeer::sha256Of(mstrPair + strServed),
             QString::fromLatin1(QCryptographicHash::hash(baContent, QCryptographicHash::Sha256).toHex()));
    // Checked after the announcement has come, when the client has handled the finished transfer.
    // Unlike "PairOpenSelectedAll", this form makes no copy in the share folder.
    QVERIFY(!QFile::exists(mstrShare + QStringLiteral("budget.xlsx")));
}

void TstTransferGateway::offeredPathKeptInside()
{
    // The source file is plainly "x.txt"; the extra field makes the peer announce "../x.txt"
    // instead, which a caller could not get from a real file name.
    const QByteArray baContent = randomBytes(3000);
    const QString strSid = mpAnna->sendFile(unitJid(), source(QStringLiteral("x.txt"), baContent), QStringLiteral("openAll"),
                                            QJsonObject{{"name", "../x.txt"}});
    QVERIFY(!mpAnna->waitForSid(QStringLiteral("sent"), strSid).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(TransferPeer::sha256Of(mstrShare + CFileTrasfer::UnitStoredName(QStringLiteral("../x.txt"))),
                              QString::fromLatin1(QCryptographicHash::hash(baContent, QCryptographicHash::Sha256).toHex()),
                              knWaitMs);
    // Taken literally, "share/../x.txt" would be this path in the scratch unit's own folder.
    QVERIFY(!QFile::exists(mpEnv->path(QStringLiteral("x.txt"))));
}

void TstTransferGateway::runnableNameDeclined()
{
    // By the naming rule ".a.php" would be stored as "_a.php", which still ends in a refused
    // suffix. The second offer shows that a pair form is held to the same rule.
    const QString strSid = mpAnna->sendFile(unitJid(), source(QStringLiteral("a.php"), "<?php ?>"), QStringLiteral("openAll"),
                                            QJsonObject{{"name", ".a.php"}});
    QVERIFY(!mpAnna->waitForSid(QStringLiteral("declined"), strSid).isEmpty());
    const QString strSid2 = mpAnna->sendFile(unitJid(), source(QStringLiteral("run.sh"), "echo"), QStringLiteral("PairOpenAll"));
    QVERIFY(!mpAnna->waitForSid(QStringLiteral("declined"), strSid2).isEmpty());
    // Filters by a part of the name, so a file stored under a changed name would be found too.
    QVERIFY(QDir(mstrShare).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("php")).isEmpty());
    QVERIFY(QDir(mstrPair).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("run")).isEmpty());
}

// Each refused offer is answered at once, by its announced name and size:
// the sender gets the refusal and its reason, nothing is written.
void TstTransferGateway::refusedOffers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("key");      // unit.ini key set for the case
    QTest::addColumn<qint64>("value");     // -1: the bytes the folders hold now + 100000
    QTest::addColumn<QString>("code");
    QTest::newRow("web page") << "page.html" << "openAll" << 100 << "" << qint64(0) << "type";
    QTest::newRow("script to open") << "tool.py" << "openOnly" << 100 << "" << qint64(0) << "type";
    QTest::newRow("server page") << "a.php5" << "openAll" << 100 << "" << qint64(0) << "type";
    QTest::newRow("server include") << "a.shtml" << "PairOpenAll" << 100 << "" << qint64(0) << "type";
    QTest::newRow("launcher behind a format character") << QString::fromUtf8("x.desktop\u200b") << "PairOpenOnly"
                                                        << 100 << "" << qint64(0) << "type";
    QTest::newRow("over the offer bound") << "big.pdf" << "openAll" << 200000 << "client/offer_max_bytes"
                                          << qint64(100000) << "size";
    // The mode carries a list of units, so this row also shows that the size rule applies to a
    // form with a part behind the bar.
    QTest::newRow("pair form over the offer bound") << "big2.pdf" << "PairOpenSelected|127.0.0.7" << 200000
                                                    << "client/offer_max_bytes" << qint64(100000) << "size";
    QTest::newRow("over the quota") << "fill.pdf" << "openAll" << 200000 << "client/share_quota_bytes" << qint64(-1)
                                    << "quota";
    QTest::newRow("pair form over the quota") << "fill2.mp4" << "PairOpenAll" << 200000 << "client/share_quota_bytes"
                                              << qint64(-1) << "quota";
}

void TstTransferGateway::refusedOffers()
{
    QFETCH(QString, name);
    QFETCH(QString, mode);
    QFETCH(int, size);
    QFETCH(QString, key);
    QFETCH(qint64, value);
    QFETCH(QString, code);
    // Kept so that the key can be put back after the offer. For rows without a key no setting is
    // touched.
    const QString strOld = key.isEmpty() ? QString() : mpEnv->iniValue(key);
    if (!key.isEmpty()) {
        qint64 nValue = value;
        // The quota is derived from what the folders hold at this moment. With 700000 bytes stored
        // it becomes 800000, so an offer of 200000 goes 100000 over it, whatever earlier tests
        // left behind.
        if (nValue < 0) {
            nValue = 100000;
            for (const QString &strFolder : {mstrShare, mstrPair}) {
                QDirIterator it(strFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
                while (it.hasNext()) {
                    it.next();
                    nValue += it.fileInfo().size();
                }
            }
        }
        mpEnv->setIniValue(key, QString::number(nValue));
    }
    const QStringList lstShareBefore = QDir(mstrShare).entryList(QDir::Files | QDir::Hidden);
    const QStringList lstPairBefore = QDir(mstrPair).entryList(QDir::Files | QDir::Hidden);
    // The content comes from "refused.bin", and the name under test is only announced. Names that
    // would be awkward as local files can be tried this way.
    const QString strSid = mpAnna->sendFile(unitJid(), source(QStringLiteral("refused.bin"), randomBytes(size)), mode,
                                            QJsonObject{{"name", name}});
    const QJsonObject oDeclined = mpAnna->waitForSid(QStringLiteral("declined"), strSid);
    // Put back before the first check, because a failing check returns from the function and would
    // leave the tight limit in force for the tests that follow.
    if (!key.isEmpty())
        mpEnv->setIniValue(key, strOld);   // empty: the default
    QVERIFY(!oDeclined.isEmpty());
    const QString strBody = refusalFor(mpAnna, strSid);
    QCOMPARE(strBody.section(QLatin1Char('|'), 1, 1), code);
    QCOMPARE(strBody.section(QLatin1Char('|'), 2), CFileTrasfer::RefusalText(code, false));
    // Refused after an acceptance would be too late: the peer must not have been told to go ahead
    // at all.
    QVERIFY(!mpAnna->has(QStringLiteral("accepted"), [&strSid](const QJsonObject &o) { return o.value("sid").toString() == strSid; }));
    QCOMPARE(QDir(mstrShare).entryList(QDir::Files | QDir::Hidden), lstShareBefore);
    QCOMPARE(QDir(mstrPair).entryList(QDir::Files | QDir::Hidden), lstPairBefore);
}

// An offer that announces nothing and sends bytes anyway is cut at the
// first of them; nothing stays.
void TstTransferGateway::moreThanAnnouncedIsCut()
{
    // The announced size of 0 passes the checks made at the offer, so the unit accepts it and has
    // to notice the surplus while the bytes come in.
    const QString strSid = mpAnna->sendFile(unitJid(), source(QStringLiteral("sneaky.pdf"), randomBytes(300000)),
                                            QStringLiteral("openAll"), QJsonObject{{"announce", 0}});
    QVERIFY(!mpAnna->waitForSid(QStringLiteral("accepted"), strSid).isEmpty());
    // Here "sent" is the code of the refusal, not the peer's event of the same name.
    QCOMPARE(refusalFor(mpAnna, strSid).section(QLatin1Char('|'), 1, 1), QStringLiteral("sent"));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(mstrShare + QStringLiteral("sneaky.pdf")), knWaitMs);
    // No participant may be given an address for a file that was cut.
    QVERIFY(!mpAnna->has(QStringLiteral("message"), [this](const QJsonObject &o) {
        return o.value("body").toString().startsWith(mpMaster->DownloadAddress(QStringLiteral("sneaky.pdf")));
    }));
}

// A room member's file for the room display waits in the unit's panel until
// the room's user opens it there; declined, it leaves nothing.
void TstTransferGateway::openOnlyWaitsForTheRoom()
{
    OpenRecorder oOpened;
    const QByteArray baContent = randomBytes(40000);
    mpAnna->command(QJsonObject{{"cmd", "policy"}, {"value", "accept"}});
    const QString strSid = mpAnna->sendFile(unitJid(), source(QStringLiteral("slides.pdf"), baContent), QStringLiteral("openOnly"));
    // The row is the sign that the offer has been handled. Only after that do the checks below,
    // that nothing was accepted, stored or opened, mean something.
    QTRY_VERIFY_WITH_TIMEOUT(row(strSid), knWaitMs);
    CFTProgressWindow *pRow = row(strSid);
    QVERIFY(pRow->mbtnAccept->isEnabled() && pRow->mbtnCancel->isEnabled());
    QCOMPARE(pRow->mbtnAccept->text(), QStringLiteral("Open"));
    QVERIFY(!mpAnna->has(QStringLiteral("accepted"), [&strSid](const QJsonObject &o) { return o.value("sid").toString() == strSid; }));
    QVERIFY(!QFile::exists(mstrShare + QStringLiteral("slides.pdf")));
    QVERIFY(oOpened.mlstOpened.isEmpty());
    // This click stands for the room's user. The transfer itself starts only now, which is why
    // "sent" is awaited after it.
    pRow->mbtnAccept->click();
    QVERIFY(!mpAnna->waitForSid(QStringLiteral("sent"), strSid).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(oOpened.mlstOpened.size(), 1, knWaitMs);
    // The client opens the canonical path, so the expected address is resolved in the same way
    // before the comparison.
    QCOMPARE(oOpened.mlstOpened.first(),
             QUrl::fromLocalFile(QFileInfo(mstrShare + QStringLiteral("slides.pdf")).canonicalFilePath()));
    QCOMPARE(TransferPeer::sha256Of(mstrShare + QStringLiteral("slides.pdf")), sha(baContent));

    const QString strSid2 = mpAnna->sendFile(unitJid(), source(QStringLiteral("other.pdf"), "other"), QStringLiteral("openOnly"));
    QTRY_VERIFY_WITH_TIMEOUT(row(strSid2), knWaitMs);
    row(strSid2)->mbtnCancel->click();
    QVERIFY(!mpAnna->waitForSid(QStringLiteral("declined"), strSid2).isEmpty());
    QCOMPARE(refusalFor(mpAnna, strSid2).section(QLatin1Char('|'), 1, 1), QStringLiteral("declined"));
    QVERIFY(!QFile::exists(mstrShare + QStringLiteral("other.pdf")));
    // Still the one opening from the first file; the declined one has added none.
    QCOMPARE(oOpened.mlstOpened.size(), 1);
}

// Staff, as the unit database knows them, show files at once.
void TstTransferGateway::openOnlyFromStaffOpensAtOnce()
{
    OpenRecorder oOpened;
    const QByteArray baContent = randomBytes(30000);
    // Nothing in this test touches the panel, so "sent" can only come if the unit accepts the
    // offer by itself.
    const QString strSid = mpStaff->sendFile(unitJid(), source(QStringLiteral("staff.pdf"), baContent), QStringLiteral("openOnly"));
    QVERIFY(!mpStaff->waitForSid(QStringLiteral("sent"), strSid).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(oOpened.mlstOpened.size(), 1, knWaitMs);
    QCOMPARE(oOpened.mlstOpened.first(),
             QUrl::fromLocalFile(QFileInfo(mstrShare + QStringLiteral("staff.pdf")).canonicalFilePath()));
    QCOMPARE(TransferPeer::sha256Of(mstrShare + QStringLiteral("staff.pdf")), sha(baContent));
}

// A web address for the room display opens there only once the room's
// user accepted it in the panel, unless its sender is staff; the sender
// hears of a refusal.
void TstTransferGateway::webAddressWaitsForTheRoom_data()
{
    // The two names stand for peers created in initTestCase, since the data function cannot
    // usefully hold the pointers in a readable table.
    QTest::addColumn<QString>("sender");    // "anna" a participant, "sam" staff
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("answer");    // "open", "cancel", "" (opened at once)
    QTest::newRow("participant's page, opened") << "anna" << "http://example.org/agenda?x=1" << "open";
    QTest::newRow("participant's secure page, declined") << "anna" << "https://example.org/vote" << "cancel";
    QTest::newRow("staff's page") << "sam" << "https://example.org/staff" << "";
}

void TstTransferGateway::webAddressWaitsForTheRoom()
{
    QFETCH(QString, sender);
    QFETCH(QString, address);
    QFETCH(QString, answer);
    TransferPeer *pPeer = sender == QLatin1String("sam") ? mpStaff : mpAnna;
    OpenRecorder oOpened;
    // Anna has received refusals in earlier tests. Events below this index are old and must not be
    // taken for the answer to this address.
    const int nEvents = pPeer->mlstEvents.size();
    pPeer->message(mpMaster->mpData->mstrOwnJid, QStringLiteral("openOnly"), address);
    if (answer.isEmpty()) {
        // The whole list is compared, so an address opened twice or changed on its way would fail.
        // A staff address must also leave no row behind.
        QTRY_COMPARE_WITH_TIMEOUT(oOpened.mlstOpened, QList<QUrl>() << QUrl(address), knWaitMs);
        QVERIFY(!addressRow(address));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(addressRow(address), knWaitMs);
    CHeldAddressRow *pRow = addressRow(address);
    QCOMPARE(pRow->mcplblFrom->text(), QStringLiteral("From: ") + pPeer->bareJid().section('@', 0, 0));
    QVERIFY(pRow->mbtnAccept->isEnabled() && pRow->mbtnCancel->isEnabled());
    // The row is already there, so an address opened too early would have been recorded by now.
    QVERIFY(oOpened.mlstOpened.isEmpty());
    (answer == QLatin1String("open") ? pRow->mbtnAccept : pRow->mbtnCancel)->click();
    // Both answers take the row away. What differs is whether the address is opened or the sender
    // is told.
    QTRY_VERIFY_WITH_TIMEOUT(!addressRow(address), knWaitMs);
    if (answer == QLatin1String("open")) {
        QTRY_COMPARE_WITH_TIMEOUT(oOpened.mlstOpened, QList<QUrl>() << QUrl(address), knWaitMs);
        return;
    }
    const QJsonObject oRefused = pPeer->waitFor(QStringLiteral("message"), [&](const QJsonObject &o) {
        return pPeer->mlstEvents.indexOf(o) >= nEvents && o.value("subject").toString() == QLatin1String("FileRefused");
    });
    // An address has no stream id, so the part before the first bar is empty and refusalFor, which
    // looks for an id, is not used here.
    QCOMPARE(oRefused.value("body").toString(),
             QStringLiteral("|address|") + CFileTrasfer::RefusalText(QStringLiteral("address"), false));
    QVERIFY(oOpened.mlstOpened.isEmpty());
}

// Each member's files take at most its share of the folders: one member
// that filled its share is refused, the next member is not.
void TstTransferGateway::memberShareOfTheQuota()
{
    TransferPeer *pMona = newPeer(QStringLiteral("mona"));
    TransferPeer *pNils = newPeer(QStringLiteral("nils"));
    QVERIFY(pMona && pNils);
    QTRY_VERIFY_WITH_TIMEOUT(mpMaster->mpData->mmapParticipants.contains(pMona->bareJid())
                                 && mpMaster->mpData->mmapParticipants.contains(pNils->bareJid()),
                             knWaitMs);
    mpEnv->setIniValue(QStringLiteral("client/member_quota_bytes"), QStringLiteral("250000"));
    // Sums against the limit of 250000. Mona reaches 100000 and then 200000; m3 would make 300000
    // and is refused. m4 counts twice, in the pair and the share folder, and would make 280000. m5
    // fits with 240000. Nils starts from 0 and stores 200000, and his next 60000 would make
    // 260000. The order matters, since each case builds on the files stored before it.
    const struct
    {
        TransferPeer *pPeer;
        const char *pszName;
        const char *pszMode;
        int nSize;
        const char *pszCode;   // "": stored
    } aCases[] = {
        {pMona, "m1.pdf", "openAll", 100000, ""},
        {pMona, "m2.pdf", "PairOpenAll", 100000, ""},
        {pMona, "m3.pdf", "openAll", 100000, "member"},          // 300000 over her share
        {pMona, "m4.pdf", "PairOpenOnly", 40000, "member"},      // its share folder copy counts too
        {pMona, "m5.pdf", "openAll", 40000, ""},
        {pNils, "n1.pdf", "openAll", 200000, ""},                // his share is his own
        {pNils, "n2.pdf", "PairOpenAll", 60000, "member"},
    };
    for (const auto &oCase : aCases) {
        const QString strName = QString::fromLatin1(oCase.pszName);
        const QString strSid = oCase.pPeer->sendFile(unitJid(), source(strName, randomBytes(oCase.nSize)),
                                                     QString::fromLatin1(oCase.pszMode));
        const QString strCode = QString::fromLatin1(oCase.pszCode);
        if (strCode.isEmpty()) {
            QVERIFY2(!oCase.pPeer->waitForSid(QStringLiteral("sent"), strSid).isEmpty(), oCase.pszName);
            // A pair file is in the pair folder under its name with the share's value.
            const bool bPair = QString::fromLatin1(oCase.pszMode).startsWith(QLatin1String("Pair"));
            // Looked up again on each try, since the value in a pair file's name is not known
            // here. While nothing matches, value(0) is empty and the path is that of the folder
            // itself, which isFile turns down.
            const auto stored = [&]() {
                if (!bPair)
                    return mstrShare + strName;
                const QFileInfo oName(strName);
                return mstrPair + QDir(mstrPair).entryList({oName.completeBaseName() + QStringLiteral("~*.") + oName.suffix()},
                                                           QDir::Files).value(0);
            };
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(stored()).isFile() && QFileInfo(stored()).size() == oCase.nSize, knWaitMs);
            // Stored and counted once the transfer is over.
            QTRY_VERIFY_WITH_TIMEOUT(!row(strSid), knWaitMs);
        } else {
            QVERIFY2(!oCase.pPeer->waitForSid(QStringLiteral("declined"), strSid).isEmpty(), oCase.pszName);
            QCOMPARE(refusalFor(oCase.pPeer, strSid).section(QLatin1Char('|'), 1, 1), strCode);
            QVERIFY(!QFile::exists(mstrShare + strName) && !QFile::exists(mstrPair + strName));
        }
    }
    // A file of hers that goes makes room for her again.
    QVERIFY(QFile::remove(mstrShare + QStringLiteral("m1.pdf")));
    // Without m1 Mona holds 140000 bytes, and 90000 more make 230000, which fits. With m1 still
    // counted it would be 330000.
    const QString strSid = pMona->sendFile(unitJid(), source(QStringLiteral("m6.pdf"), randomBytes(90000)),
                                           QStringLiteral("openAll"));
    QVERIFY(!pMona->waitForSid(QStringLiteral("sent"), strSid).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(mstrShare + QStringLiteral("m6.pdf")).size() == 90000, knWaitMs);
    mpEnv->setIniValue(QStringLiteral("client/member_quota_bytes"), QString());
}

// A share folder on a small disk of its own: an offer larger than its free
// space is refused before any byte; a transfer that finds the disk full
// midway ends at once, leaves nothing, and its sender is told why.
void TstTransferGateway::fullDiskRefusesAndCuts()
{
    const QString strDisk = mpEnv->path(QStringLiteral("smalldisk"));
    QVERIFY(QDir().mkpath(strDisk));
    // Mounting needs rights that not every machine gives, so a failed mount skips the test. It
    // comes before the share path is changed, so a skip leaves nothing to restore.
    QProcess oMount;
    oMount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                           QStringLiteral("size=4m,mode=0755"), QStringLiteral("tmpfs"), strDisk});
    // Waits with the event loop running, so that the unit's client and its connections are served
    // meanwhile.
    QVERIFY(QTest::qWaitFor([&]() { return oMount.state() == QProcess::NotRunning; }, knWaitMs));
    if (oMount.exitStatus() != QProcess::NormalExit || oMount.exitCode() != 0)
        QSKIP(qPrintable(QStringLiteral("a tmpfs cannot be mounted here: ") + QString::fromLocal8Bit(oMount.readAllStandardError())));
    const QString strShare = mpMaster->mpData->mstrSharePath;
    // The running client is pointed at the small disk directly, with the final slash that the path
    // needs for a file name to be appended.
    mpMaster->mpData->mstrSharePath = strDisk + QLatin1Char('/');
    // Runs on every way out of the function from here on, a failed check included. The path is put
    // back before the unmount, so that the client no longer stores anything on a disk that is
    // going away.
    const auto restore = qScopeGuard([&]() {
        mpMaster->mpData->mstrSharePath = strShare;
        QProcess oUnmount;
        oUnmount.start(QStringLiteral("umount"), {strDisk});
        if (!QTest::qWaitFor([&]() { return oUnmount.state() == QProcess::NotRunning; }, knWaitMs))
            qWarning("umount %s had not ended after %d ms", qPrintable(strDisk), knWaitMs);
    });
    const auto refusal = [this](const QString &strSid) { return refusalFor(mpAnna, strSid).section(QLatin1Char('|'), 1, 1); };

    // 5 MiB for a disk of 4 MiB: refused at the offer.
    const QString strBig = mpAnna->sendFile(unitJid(), source(QStringLiteral("big.mp4"), randomBytes(5 << 20)),
                                            QStringLiteral("openAll"));
    QVERIFY(!mpAnna->waitForSid(QStringLiteral("declined"), strBig).isEmpty());
    // The offer is 5242880 bytes and the disk has 4194304 in all, so the refusal can be given from
    // the announced size alone.
    QCOMPARE(refusal(strBig), QStringLiteral("space"));
    QVERIFY(!mpAnna->has(QStringLiteral("accepted"), [&strBig](const QJsonObject &o) { return o.value("sid").toString() == strBig; }));
    QCOMPARE(QDir(strDisk).entryList(QDir::Files | QDir::Hidden), QStringList());

    // 3 MiB fit when offered; the disk fills while the second half waits.
    const int nSize = 3 << 20;
    const QString strSid = mpAnna->sendFile(unitJid(), source(QStringLiteral("talk.mp4"), randomBytes(nSize)),
                                            QStringLiteral("openAll"), QJsonObject{{"hold", true}});
    // With "hold" the peer stops partway and reports it, then waits for "release". That gives the
    // test a fixed point at which to fill the disk.
    QVERIFY(!mpAnna->waitForSid(QStringLiteral("holding"), strSid).isEmpty());
    const QString strPartial = strDisk + QStringLiteral("/talk.mp4");
    // Half of 3145728 is 1572864, and less 65536 this asks for at least 1507328 bytes in the file.
    // The allowance covers bytes that were sent but have not reached the file yet.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(strPartial).size() >= nSize / 2 - 65536, knWaitMs);
    {
        // The block closes the filler before the peer is released, so its bytes are on the disk by
        // then. It leaves 8192 bytes free, far too few for the roughly 1.5 MiB still to come.
        QFile oFiller(strDisk + QStringLiteral("/filler.bin"));
        QVERIFY(oFiller.open(QIODevice::WriteOnly));
        const qint64 nFree = QStorageInfo(strDisk).bytesAvailable();
        // Part of the file is already stored, so less than its full size is left. This confirms
        // that the transfer really is writing to the small disk.
        QVERIFY(nFree < nSize);
        QCOMPARE(oFiller.write(QByteArray(int(nFree - 8192), 'f')), nFree - 8192);
    }
    mpAnna->command(QJsonObject{{"cmd", "release"}, {"sid", strSid}});
    // The same code as for a refusal at the offer, although this transfer had been accepted and
    // was running.
    QCOMPARE(refusal(strSid), QStringLiteral("space"));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(strPartial), knWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!row(strSid), knWaitMs);
    QVERIFY(!mpAnna->has(QStringLiteral("message"), [this](const QJsonObject &o) {
        return o.value("body").toString().startsWith(mpMaster->DownloadAddress(QStringLiteral("talk.mp4")));
    }));
    // The filler alone remains: the partial file is gone, and no other file took its place.
    QCOMPARE(QDir(strDisk).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("filler.bin")});
}

// One member cannot fill the panel with files that wait.
void TstTransferGateway::waitingOffersBounded()
{
    QStringList lstSids;
    for (int i = 0; i < 5; ++i) {
        lstSids << mpAnna->sendFile(unitJid(), source(QStringLiteral("wait%1.pdf").arg(i), "w"), QStringLiteral("openOnly"));
        // Each offer must be seen waiting before the next one goes out, so that exactly five are
        // held when the sixth arrives.
        QTRY_VERIFY_WITH_TIMEOUT(row(lstSids.last()), knWaitMs);
    }
    const QString strSid = mpAnna->sendFile(unitJid(), source(QStringLiteral("wait5.pdf"), "w"), QStringLiteral("openOnly"));
    QVERIFY(!mpAnna->waitForSid(QStringLiteral("declined"), strSid).isEmpty());
    // The sixth is turned down with "busy" without a row for the user to answer.
    QCOMPARE(refusalFor(mpAnna, strSid).section(QLatin1Char('|'), 1, 1), QStringLiteral("busy"));
    // The member withdraws them; the unit forgets them.
    for (const QString &strWaiting : lstSids) {
        // The cancel message carries the stream id, and the peer then sees that offer declined.
        // Withdrawing all five also empties the panel for the tests that follow.
        mpAnna->message(mpMaster->mpData->mstrOwnJid, QStringLiteral("FILECANCEL"), strWaiting);
        QVERIFY(!mpAnna->waitForSid(QStringLiteral("declined"), strWaiting).isEmpty());
    }
    QVERIFY(QDir(mstrShare).entryList({QStringLiteral("wait*")}, QDir::Files).isEmpty());
}

// A member who left while its offer was listed does not come back when the
// offer ends.
void TstTransferGateway::leaverNotBroughtBack()
{
    TransferPeer *pLena = newPeer(QStringLiteral("lena"));
    QVERIFY(pLena);
    QTRY_VERIFY_WITH_TIMEOUT(mpMaster->mpData->mmapParticipants.contains(pLena->bareJid()), knWaitMs);
    // An offer described as "Normal" is listed and counted for its sender but not stored: there is
    // a row and mnNewFile is 1, while the share folder has no such file.
    const QString strSid = pLena->sendFile(unitJid(), source(QStringLiteral("plain.pdf"), "plain"), QStringLiteral("Normal"));
    QTRY_VERIFY_WITH_TIMEOUT(row(strSid), knWaitMs);
    QCOMPARE(mpMaster->mpData->mmapParticipants.value(pLena->bareJid()).mnNewFile, 1);
    QVERIFY(!QFile::exists(mstrShare + QStringLiteral("plain.pdf")));
    pLena->command(QJsonObject{{"cmd", "unavailable"}});
    QTRY_VERIFY_WITH_TIMEOUT(!mpMaster->mpData->mmapParticipants.contains(pLena->bareJid()), knWaitMs);
    // The peer has only withdrawn its presence and still has its session, so it can cancel the
    // offer after the client has dropped it from the participants.
    pLena->message(mpMaster->mpData->mstrOwnJid, QStringLiteral("FILECANCEL"), strSid);
    QVERIFY(!pLena->waitForSid(QStringLiteral("declined"), strSid).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!row(strSid), knWaitMs);
    // Checked after the row is gone, because ending the offer is the step that could put the
    // member's entry back while updating its count.
    QVERIFY(!mpMaster->mpData->mmapParticipants.contains(pLena->bareJid()));
}

void TstTransferGateway::offerFromStrangerDeclined()
{
    // Confirms the precondition: the refusal is about who sends, since the name, size and form
    // would be accepted from a member.
    QVERIFY(!mpMaster->mpData->mmapParticipants.contains(mpStranger->bareJid()));
    const QString strSid = mpStranger->sendFile(unitJid(), source(QStringLiteral("stranger.txt"), "who"), QStringLiteral("openAll"));
    QVERIFY(!mpStranger->waitForSid(QStringLiteral("declined"), strSid).isEmpty());
    QCOMPARE(refusalFor(mpStranger, strSid).section(QLatin1Char('|'), 1, 1), QStringLiteral("room"));
    QVERIFY(!QFile::exists(mstrShare + QStringLiteral("stranger.txt")));
}

void TstTransferGateway::cutTransferLeavesNothing()
{
    // With "cut" the peer breaks off the stream partway, after the unit has accepted the offer.
    const QString strSid = mpAnna->sendFile(unitJid(), source(QStringLiteral("cut.pdf"), randomBytes(400000)),
                                            QStringLiteral("openAll"), QJsonObject{{"cut", true}});
    QVERIFY(!mpAnna->waitForSid(QStringLiteral("cut"), strSid).isEmpty());
    // This can also hold before the file was created, so it does not prove much alone. The same
    // check is made again at the end, once a later file has gone all the way through.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(mstrShare + QStringLiteral("cut.pdf")), knWaitMs);
    // A whole file after it: once that one is shared, the cut one was handled.
    const QString strSid2 = mpAnna->sendFile(unitJid(), source(QStringLiteral("after.txt"), "after"), QStringLiteral("openAll"));
    QVERIFY(!mpAnna->waitForSid(QStringLiteral("sent"), strSid2).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mstrShare + QStringLiteral("after.txt")), knWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(mpAnna->has(QStringLiteral("message"), [this](const QJsonObject &o) {
                                 return o.value("body").toString().startsWith(mpMaster->DownloadAddress(QStringLiteral("after.txt")));
                             }),
                             knWaitMs);
    QVERIFY(!mpAnna->has(QStringLiteral("message"), [this](const QJsonObject &o) {
        return o.value("body").toString().startsWith(mpMaster->DownloadAddress(QStringLiteral("cut.pdf")));
    }));
    QVERIFY(!QFile::exists(mstrShare + QStringLiteral("cut.pdf")));
}

// ------------------------------------------------------------ from the unit

void TstTransferGateway::unitSendsNormalFile()
{
    // The way out of the unit: the client offers the file and the peer takes it. The sum compared
    // is the one that the peer reports for what it received.
    const QByteArray baContent = randomBytes(250000);
    const QString strPath = source(QStringLiteral("handout.pdf"), baContent);
    mpMaster->FileForUserToSend(mpAnna->bareJid(), strPath, 0);
    const QJsonObject oReceived = mpAnna->waitFor(QStringLiteral("received"), [](const QJsonObject &o) {
        return o.value("name").toString() == QLatin1String("handout.pdf");
    });
    QCOMPARE(oReceived.value("sha256").toString(),
             QString::fromLatin1(QCryptographicHash::hash(baContent, QCryptographicHash::Sha256).toHex()));
    // has does not wait. The offer comes before the bytes, so by the time "received" is there it
    // must already be in the list.
    QVERIFY(mpAnna->has(QStringLiteral("offer"), [](const QJsonObject &o) {
        return o.value("name").toString() == QLatin1String("handout.pdf") && o.value("desc").toString() == QLatin1String("Normal");
    }));
    // The notice follows the end of the transfer.
    QTRY_VERIFY_WITH_TIMEOUT(alertTexts().contains(QStringLiteral("handout file has been shared with ")
                                                   + mpAnna->bareJid().section('@', 0, 0)),
                             knWaitMs);
}

// ------------------------------------------------------------ the call bridge

// The unit's call bridge serves the room's members by the address each
// registered from and the paired units, as the unit's client lists them;
// a host on the network gets nothing. A member that leaves, and the group
// once the pairing ends, are refused from then on. The asking hosts are
// processes of their own.
void TstTransferGateway::callBridgeOnlyForTheRoomAndTheGroup()
{
    // Relies on the pairing made in pairFormsOnlyWhilePaired; run by itself, this test stops here.
    QVERIFY(mpMaster->IsPaired());
    const QString strContacts = mpEnv->path(QStringLiteral("contacts.txt"));
    QFile oContacts(strContacts);
    QVERIFY(oContacts.open(QIODevice::WriteOnly));
    oContacts.write("room\nu1\n");
    // Closed before the bridge is started, so that the program finds the whole list.
    oContacts.close();
    QVERIFY(mpEnv->startProgram(QStringLiteral("CallBridge"), {QStringLiteral("--address"), QStringLiteral("127.0.0.1"),
                                                              QStringLiteral("--contacts"), strContacts}));
    QVERIFY(TestEnv::waitForPort(9979));
    // Asks the bridge from a chosen source address. Loopback addresses beginning with 127 all
    // belong to this machine, so one host can pose as several. The expected answer is compared in
    // hexadecimal, and no answer at all counts as not served.
    auto answered = [](const QString &strFrom) {
        HostilePeer oHost;
        return oHost
            .firstLine({QStringLiteral("ask"), QStringLiteral("--bind"), strFrom, QStringLiteral("--port"),
                        QStringLiteral("9979"), QStringLiteral("--send"), HostilePeer::hex("getstatus|")})
            .startsWith(QStringLiteral("answer ") + HostilePeer::hex("cstatus|"));
    };
    auto listed = [](const QByteArray &baLine) {
        QFile oFile(RoomPeers::path());
        return oFile.open(QIODevice::ReadOnly) && oFile.readAll().split('\n').contains(baLine);
    };
    // A member whose laptop is at 127.0.0.9; a paired unit at 127.0.0.8.
    const QString strUser = XmppPeer::uniqueName(QStringLiteral("vera"));
    QVERIFY(XmppPeer::registerAccount(strUser, mstrPassword) && mpEnv->addLogin(strUser, QStringLiteral("127.0.0.9")));
    TransferPeer *pVera = new TransferPeer(strUser, mstrPassword, mpEnv->path(QStringLiteral("in/") + strUser));
    mlstPeers << pVera;
    QVERIFY(pVera->start());
    mpMasterPeer->message(mpMaster->mpData->mstrOwnJid, QStringLiteral("UserList"),
                          QStringLiteral("<UserList><Location><LocatioIp>127.0.0.8</LocatioIp><LocationName>Hall</LocationName>"
                                         "</Location></UserList>"));
    // The file is awaited before the bridge is asked, so that a refusal below cannot come from a
    // list that is still on its way.
    QTRY_VERIFY_WITH_TIMEOUT(listed("member 127.0.0.9") && listed("unit 127.0.0.8"), knWaitMs);
    QVERIFY(answered(QStringLiteral("127.0.0.9")));
    QVERIFY(answered(QStringLiteral("127.0.0.8")));
    QVERIFY(answered(QStringLiteral("127.0.0.1")));
    QVERIFY(!answered(QStringLiteral("127.0.0.2")));

    pVera->command(QJsonObject{{"cmd", "unavailable"}});
    QTRY_VERIFY_WITH_TIMEOUT(!listed("member 127.0.0.9"), knWaitMs);
    QVERIFY(!answered(QStringLiteral("127.0.0.9")));
    mpMasterPeer->message(mpMaster->mpData->mstrOwnJid, QStringLiteral("Command"), QStringLiteral("PassCodeCloseMaster"));
    QTRY_VERIFY_WITH_TIMEOUT(!mpMaster->IsPaired() && !listed("unit 127.0.0.8"), knWaitMs);
    QVERIFY(!answered(QStringLiteral("127.0.0.8")));
    // The unit itself is still answered, so the refusals before this come from the changed list
    // and not from a bridge that has stopped.
    QVERIFY(answered(QStringLiteral("127.0.0.1")));
}

// ------------------------------------------------------------ pairing code

void TstTransferGateway::pairingCode()
{
    // From a unit paired with nobody (the pairing of the tests above ends).
    mpMaster->OnPairingCloseRecive(QString(), QString(), false);
    const QString strAdmin = mpMaster->mpData->mstrOwnJid;
    // Waits for a "Command" message to the master at or after the index nFrom. The index is taken
    // before the step that should cause the word, so an earlier one does not count. indexOf
    // returns the first equal event, so an identical older one would hide the new one.
    auto fromMaster = [this](const QString &strBody, int nFrom) {
        return mpMasterPeer->waitFor(QStringLiteral("message"), [this, strBody, nFrom](const QJsonObject &o) {
            return mpMasterPeer->mlstEvents.indexOf(o) >= nFrom && o.value("subject").toString() == QLatin1String("Command")
                && o.value("body").toString() == strBody;
        });
    };
    // Another account's code opens nothing; the master's opens the dialog.
    // Another account's "PassCode" is only chat.
    mpAnna->message(strAdmin, QStringLiteral("PassCode"), QStringLiteral("QQQQ"));
    // The wait for the chat notice shows that the client has handled the message. Only then does
    // the absence of a dialog and of a stored code prove anything.
    QTRY_VERIFY_WITH_TIMEOUT(alertTexts().contains(mpAnna->bareJid().section('@', 0, 0) + QStringLiteral(":QQQQ")), knWaitMs);
    QVERIFY(!mpWindow->mpPairingWindow);
    QVERIFY(mpMaster->mpData->GetPassCode().isEmpty());
    mpMasterPeer->message(strAdmin, QStringLiteral("PassCode"), QStringLiteral("AB3X"));
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->mpPairingWindow, knWaitMs);
    QCOMPARE(mpMaster->mpData->GetPassCode(), QStringLiteral("AB3X"));
    // Used to check that the same dialog stays open after a wrong code. It must not be used once
    // the right code has been entered, because the dialog is deleted after that.
    CPairingWindow *pDialog = mpWindow->mpPairingWindow;
    QVERIFY(pDialog->isVisible());
    // A second code while the dialog is open opens nothing and changes
    // nothing: the first code still pairs below.
    mpMasterPeer->message(strAdmin, QStringLiteral("PassCode"), QStringLiteral("ZZZZ"));
    // (Taken while the dialog is open: one still on its way would open the
    // dialog of the next pairing below.)
    QVERIFY(mpMasterPeer->roundTrip(mpMaster->mpData->mstrUnitSessionJid));
    int nFrom = mpMasterPeer->mlstEvents.size();
    // Wrong in the last character alone, and in small letters: the field shows "AB3Y", which
    // differs from "AB3X".
    QTest::keyClicks(pDialog->mLineEditPassCode, QStringLiteral("ab3y"));
    QCOMPARE(pDialog->mLineEditPassCode->text(), QStringLiteral("AB3Y"));
    QTest::keyClick(pDialog->mLineEditPassCode, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(alertTexts().contains(QStringLiteral("Please check the PASSCODE")), knWaitMs);
    QCOMPARE(mpWindow->mpPairingWindow, pDialog);
    // The refused code stays in the field, which takes four characters at most, so it has to be
    // cleared before more can be typed.
    pDialog->mLineEditPassCode->clear();
    QTest::keyClicks(pDialog->mLineEditPassCode, QStringLiteral("ab3"));
    QTest::keyClick(pDialog->mLineEditPassCode, Qt::Key_Return);   // 3 characters: nothing
    QTest::keyClicks(pDialog->mLineEditPassCode, QStringLiteral("xq"));   // at most 4 characters
    // The "x" is the fourth character and the "q" finds no room. That the first three are still
    // there shows that Return on a short code did not clear the field.
    QCOMPARE(pDialog->mLineEditPassCode->text(), QStringLiteral("AB3X"));
    QTest::keyClick(pDialog->mLineEditPassCode, Qt::Key_Return);
    QVERIFY(!fromMaster(QStringLiteral("PassCodePass"), nFrom).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!mpWindow->mpPairingWindow, knWaitMs);
    // The unit is now paired with the account that sent the code, known by its bare JID.
    QCOMPARE(mpMaster->mpData->GetPairingJid(), mpMasterPeer->bareJid());
    // The dialog also goes away after a success, and that must not be reported to the master as if
    // the user had closed it.
    QVERIFY(!mpMasterPeer->has(QStringLiteral("message"), [](const QJsonObject &o) {
        return o.value("body").toString() == QLatin1String("PassCodeClose");
    }));

    // Once the pairing ended, a new code opens a new dialog; its close icon
    // tells the master and clears the code.
    mpMaster->OnPairingCloseRecive(QString(), QString(), false);
    mpMasterPeer->message(strAdmin, QStringLiteral("PassCode"), QStringLiteral("K9P2"));
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->mpPairingWindow, knWaitMs);
    // Taken after the dialog is open and before the click, so the word awaited next can only be
    // the one caused by closing it.
    nFrom = mpMasterPeer->mlstEvents.size();
    mpWindow->mpPairingWindow->mpushbtnClose->click();
    QVERIFY(!fromMaster(QStringLiteral("PassCodeClose"), nFrom).isEmpty());
    // The dialog goes by deleteLater: the word to the master can come first.
    QTRY_VERIFY_WITH_TIMEOUT(!mpWindow->mpPairingWindow, knWaitMs);
    // Closing the dialog must leave neither the code nor a partner behind, or a later code would
    // meet a unit that looks half paired.
    QVERIFY(mpMaster->mpData->GetPassCode().isEmpty());
    QVERIFY(mpMaster->mpData->GetPairingJid().isEmpty());
}

// The moc output is included below because the Q_OBJECT classes are declared in this source file
// and not in a header.
SHELL_TEST_MAIN(TstTransferGateway)
#include "tst_transfer_gateway.moc"
