// A participant's client sending and taking files over the real XMPP server
// and its SOCKS5 proxy, with the live file transfer panel and its save
// dialog under an X server of its own. The other member is a slixmpp peer
// (xmpp_file_peer.py). Observed: the files (sha256), the panel's rows and
// buttons, the messages the peer receives and the answers it gets.

#include "CFileTransferWindow.h"
#include "CFileTrasfer.h"
#include "CMainWindow.h"
#include "CNUVAlertWindow.h"
#include "CLogin.h"
#include "CNUVMaster.h"

#include <QXmppClient.h>
#include "ShellTestMain.h"
#include "TestEnv.h"
#include "XmppPeer.h"
#include "TrackingSession.h"
#include "TransferPeer.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {

// Upper limit in milliseconds for one wait, not a fixed delay: the QTRY macros return as soon as
// their condition holds, so the full 30 s pass only when something fails.
const int knWaitMs = 30000;


// Gives lowercase hex, because the result is compared as a string, case included, with the digests
// the peer reports and those of TransferPeer::sha256Of.
QString sha(const QByteArray &baData)
{
    return QString::fromLatin1(QCryptographicHash::hash(baData, QCryptographicHash::Sha256).toHex());
}


// Answers the next file dialog the panel opens (it waits in its own event
// loop) with the path, or cancels it when the path is empty.
void answerNextFileDialog(const QString &strPath)
{
    // Must be armed before the click that opens the dialog, since that click does not return until
    // the dialog closes. The timer has no parent and outlives this call; it deletes itself once it
    // has answered or given up.
    QTimer *pTimer = new QTimer;
    QElapsedTimer *pClock = new QElapsedTimer;
    pClock->start();
    // The timeout handler holds only a raw pointer to the clock, so the clock is tied to the
    // timer's destruction and stays valid for every tick.
    QObject::connect(pTimer, &QObject::destroyed, [pClock]() { delete pClock; });
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, pClock, strPath]() {
        // The cast yields null for no modal widget and for a modal box of another kind; both are
        // left alone and looked at again 50 ms later.
        QFileDialog *pDialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (pDialog && pDialog->isVisible()) {
            if (strPath.isEmpty()) {
                pDialog->reject();
            } else if (pDialog->fileMode() == QFileDialog::Directory
                       || pDialog->testOption(QFileDialog::ShowDirsOnly)) {
                // A folder is chosen by standing in it (a folders-only
                // dialog has ShowDirsOnly set).
                pDialog->setDirectory(strPath);
                pDialog->selectFile(QString());
                // accept() is protected in QFileDialog but public in QDialog. The call is virtual,
                // so QFileDialog's own handling of the selection still runs.
                static_cast<QDialog *>(pDialog)->accept();
            } else {
                pDialog->selectFile(strPath);
                static_cast<QDialog *>(pDialog)->accept();
            }
            pTimer->deleteLater();
        } else if (pClock->elapsed() > knWaitMs) {
            // Ends the polling when no dialog came. Until then the timer would answer whichever
            // file dialog opens next, also one of a later test.
            pTimer->deleteLater();
        }
    });
    pTimer->start(50);
}

} // namespace

using TransferSupport::alertTexts;
using TransferSupport::randomBytes;

// Qt Test runs the private slots in the order they are declared, and they share one window, one
// login and one peer. A test that changes the peer's policy therefore has to put it back, and
// alerts or peer events of earlier tests may still be present in later ones.
class TstTransferParticipant : public QObject
{
    Q_OBJECT
public:
    explicit TstTransferParticipant(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanupTestCase();

    void sendNormalToPeer();
    void saveThroughLiveDialog();
    void zeroByteFileAtZeroPercent();
    void cancelOutgoingOfferTellsPeer();
    void cancelAllAbortsGroup();
    void peerWithdrawsOffer();
    void saveAllReplacesNothing();
    void sendToStrangerRefused();
    void unitRefusalShown();

private:
    CFileTransferWindow *panel() const;
    CFTProgressWindow *row(const QString &strSid) const;
    QString source(const QString &strName, const QByteArray &baContent);
    // The part of the address before the "@", which is how the panel's rows and the alerts name
    // the peer: "bob1@host" gives "bob1".
    QString peerUser() const { return mpBob->bareJid().section(QLatin1Char('@'), 0, 0); }

    TestEnv *mpEnv;
    CMainWindow *mpWindow = nullptr;
    // Belongs to mpWindow and is not deleted separately.
    CNUVMaster *mpMaster = nullptr;
    TransferPeer *mpBob = nullptr;
    QString mstrPassword;
    // Sender and receiver labels of the rows standing in the panel at each start of client jobs,
    // so a test can still check a row that has gone by the time it looks.
    QStringList mlstRowsAtStart;
};

void TstTransferParticipant::initTestCase()
{
    if (!mpEnv->servicesUp())
        QSKIP("services are not running (scripts/services.sh up)");
    mpEnv->writeConfigFile(QStringLiteral("enabllog.txt"));
    mstrPassword = QStringLiteral("peer-pw-%1").arg(QCoreApplication::applicationPid());
    const QString strUser = XmppPeer::uniqueName(QStringLiteral("pat"));
    // The login below is given no password, so the account is registered with the one the
    // participant client uses by itself.
    QVERIFY(XmppPeer::registerAccount(strUser, CNUVMaster::ParticipantXmppPassword()));
    mpWindow = TrackingSession::createWindow(false);
    mpMaster = mpWindow->Master();
    QVERIFY(!mpMaster->mbGateway);
    QVERIFY(TrackingSession::login(mpMaster, strUser, QStringLiteral("9")));
    mpWindow->show();

    const QString strBob = XmppPeer::uniqueName(QStringLiteral("bob"));
    QVERIFY(XmppPeer::registerAccount(strBob, mstrPassword));
    mpBob = new TransferPeer(strBob, mstrPassword, mpEnv->path(QStringLiteral("in/bob")));
    QVERIFY(mpBob->start());
    // The client must know the peer as a member of the room before the first send, or it would
    // refuse the file as sendToStrangerRefused expects for an unknown name.
    QTRY_VERIFY_WITH_TIMEOUT(mpMaster->mpData->mmapParticipants.contains(mpBob->bareJid()), knWaitMs);
    CFileTrasfer *pTransfer = CFileTrasfer::OfSession(mpMaster);
    QVERIFY(pTransfer);
    // Queued, so the labels are read from the event loop after the emitting code has returned, not
    // in the middle of its work. Without a panel nothing is recorded.
    connect(pTransfer, &CFileTrasfer::ClientJobsStarted, this, [this]() {
        if (CFileTransferWindow *pPanel = panel())
            for (int i = 0; i < pPanel->mWidgetList->count(); ++i)
                if (auto *pRow = qobject_cast<CFTProgressWindow *>(pPanel->mWidgetList->itemWidget(pPanel->mWidgetList->item(i))))
                    mlstRowsAtStart << pRow->mcplblFrom->text();
    }, Qt::QueuedConnection);
}

void TstTransferParticipant::cleanupTestCase()
{
    // Both pointers start as null, so this also holds when initTestCase stopped before creating
    // them.
    delete mpBob;
    delete mpWindow;
}

CFileTransferWindow *TstTransferParticipant::panel() const
{
    // Looked up anew on each call; null when the window has no such panel or it is of another
    // class.
    return qobject_cast<CFileTransferWindow *>(mpWindow->SidePanel(QStringLiteral("FileTransfer_Window")));
}

// Null means either no panel or no row whose job has this id, so "!row(sid)" serves as the check
// that a row has gone. Rows without a job are passed over. The panel owns the row, so look it up
// again after anything that may remove it.
CFTProgressWindow *TstTransferParticipant::row(const QString &strSid) const
{
    CFileTransferWindow *pPanel = panel();
    if (!pPanel)
        return nullptr;
    for (int i = 0; i < pPanel->mWidgetList->count(); ++i)
        if (auto *pRow = qobject_cast<CFTProgressWindow *>(pPanel->mWidgetList->itemWidget(pPanel->mWidgetList->item(i))))
            if (pRow->Job() && pRow->Job()->sid() == strSid)
                return pRow;
    return nullptr;
}

// The file is closed when oFile goes out of scope, so the content is written out before the caller
// offers the path. A name used twice is overwritten.
QString TstTransferParticipant::source(const QString &strName, const QByteArray &baContent)
{
    const QString strPath = mpEnv->path(QStringLiteral("out/") + strName);
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile oFile(strPath);
    oFile.open(QIODevice::WriteOnly);
    oFile.write(baContent);
    return strPath;
}

void TstTransferParticipant::sendNormalToPeer()
{
    // Rows recorded for an earlier transfer must not satisfy the check below.
    mlstRowsAtStart.clear();
    const QByteArray baContent = randomBytes(400000);
    CFileTrasfer::OfSession(mpMaster)->FileToSend(mpBob->bareJid(), source(QStringLiteral("slides.pdf"), baContent),
                                                  QStringLiteral("Normal"));
    const QJsonObject oReceived = mpBob->waitFor(QStringLiteral("received"), [](const QJsonObject &o) {
        return o.value("name").toString() == QLatin1String("slides.pdf");
    });
    QCOMPARE(oReceived.value("sha256").toString(), sha(baContent));
    QVERIFY(mpBob->has(QStringLiteral("offer"), [](const QJsonObject &o) { return o.value("desc").toString() == QLatin1String("Normal"); }));
    // The row stood in the live panel while the file went out, and goes
    // when it has.
    QTRY_VERIFY_WITH_TIMEOUT(mlstRowsAtStart.contains(QStringLiteral("To: ") + peerUser()), knWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!row(oReceived.value("sid").toString()), knWaitMs);
    // The alert names the file without its suffix: "slides.pdf" is announced as "slides".
    QTRY_VERIFY_WITH_TIMEOUT(alertTexts().contains(QStringLiteral("slides file has been shared with ") + peerUser()), knWaitMs);
}

void TstTransferParticipant::saveThroughLiveDialog()
{
    const QByteArray baContent = randomBytes(300000);
    // The offer goes to the full address, account plus resource, which picks this one session of
    // the client.
    const QString strSid = mpBob->sendFile(mpMaster->mpLogin ? mpMaster->mpData->mstrOwnJid + QStringLiteral("/") + mpMaster->mpLogin->client()->configuration().resource() : QString(),
                                           source(QStringLiteral("report.pdf"), baContent), QStringLiteral("Normal"));
    QVERIFY(!strSid.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(row(strSid), knWaitMs);
    // An incoming row stays after the transfer and its accept button turns into "open", so the
    // pointer is used to the end. An outgoing row is removed instead, as sendNormalToPeer checks.
    CFTProgressWindow *pRow = row(strSid);
    QCOMPARE(pRow->mcplblFrom->text(), QStringLiteral("From: ") + peerUser());
    QCOMPARE(pRow->mcplblFileName->text(), QStringLiteral("File Name: report.pdf"));
    QVERIFY(pRow->mbtnAccept->isVisible() && pRow->mbtnAccept->isEnabled());
    const QString strTarget = mpEnv->path(QStringLiteral("saved/report"));
    QDir().mkpath(QFileInfo(strTarget).absolutePath());
    answerNextFileDialog(strTarget);
    pRow->mbtnAccept->click();
    QVERIFY(!mpBob->waitForSid(QStringLiteral("sent"), strSid).isEmpty());
    // A path typed without suffix takes the offered one.
    QTRY_COMPARE_WITH_TIMEOUT(pRow->mbtnAccept->accessibleName(), QStringLiteral("open"), knWaitMs);
    QCOMPARE(TransferPeer::sha256Of(strTarget + QStringLiteral(".pdf")), sha(baContent));
    QCOMPARE(pRow->mclabelpercent->text(), QStringLiteral("100%"));
    QVERIFY(!pRow->mbtnCancel->isVisible());
}

void TstTransferParticipant::zeroByteFileAtZeroPercent()
{
    const QString strSid = mpBob->sendFile(mpMaster->mpData->mstrOwnJid + QStringLiteral("/") + mpMaster->mpLogin->client()->configuration().resource(),
                                           source(QStringLiteral("empty.txt"), QByteArray()), QStringLiteral("Normal"));
    QTRY_VERIFY_WITH_TIMEOUT(row(strSid), knWaitMs);
    CFTProgressWindow *pRow = row(strSid);
    const QString strTarget = mpEnv->path(QStringLiteral("saved/empty.txt"));
    answerNextFileDialog(strTarget);
    pRow->mbtnAccept->click();
    // With no bytes to count, the change to "open" is the sign that the transfer has ended; the
    // empty file must exist on disk all the same.
    QTRY_COMPARE_WITH_TIMEOUT(pRow->mbtnAccept->accessibleName(), QStringLiteral("open"), knWaitMs);
    QVERIFY(QFileInfo(strTarget).isFile());
    QCOMPARE(QFileInfo(strTarget).size(), qint64(0));
    // A QProgressBar that was never given a value reports -1, which counts as zero here.
    QCOMPARE(pRow->mcpProgressbar->value() <= 0 ? 0 : pRow->mcpProgressbar->value(), 0);
    QVERIFY(pRow->mclabelpercent->text().isEmpty() || pRow->mclabelpercent->text() == QLatin1String("0%"));
}

void TstTransferParticipant::cancelOutgoingOfferTellsPeer()
{
    // Under "hold" the peer leaves the offer unanswered, so the row is still waiting when it is
    // cancelled.
    mpBob->command(QJsonObject{{"cmd", "policy"}, {"value", "hold"}});
    // The peer's event list also keeps offers of earlier tests. Only an event at this index or
    // later is taken: with 12 events so far, an old offer at index 3 is passed over.
    const int nBefore = mpBob->mlstEvents.size();
    CFileTrasfer::OfSession(mpMaster)->FileToSend(mpBob->bareJid(), source(QStringLiteral("held.txt"), "held"),
                                                  QStringLiteral("Normal"));
    const QJsonObject oOffer = mpBob->waitFor(QStringLiteral("offer"), [this, nBefore](const QJsonObject &o) {
        return mpBob->mlstEvents.indexOf(o) >= nBefore;
    });
    const QString strSid = oOffer.value("sid").toString();
    QVERIFY(!strSid.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(row(strSid), knWaitMs);
    row(strSid)->mbtnCancel->click();
    const QJsonObject oCancel = mpBob->waitFor(QStringLiteral("message"), [](const QJsonObject &o) {
        return o.value("subject").toString() == QLatin1String("FILECANCEL");
    });
    QCOMPARE(oCancel.value("body").toString(), strSid);
    QTRY_VERIFY_WITH_TIMEOUT(!row(strSid), knWaitMs);
    // Settles the offer the peer still holds, then returns it to accepting for the tests that
    // follow.
    mpBob->command(QJsonObject{{"cmd", "decline"}, {"sid", strSid}});
    mpBob->command(QJsonObject{{"cmd", "policy"}, {"value", "accept"}});
}

void TstTransferParticipant::cancelAllAbortsGroup()
{
    const QString strTo = mpMaster->mpData->mstrOwnJid + QStringLiteral("/") + mpMaster->mpLogin->client()->configuration().resource();
    const QString strSid1 = mpBob->sendFile(strTo, source(QStringLiteral("one.txt"), "one"), QStringLiteral("Normal"));
    const QString strSid2 = mpBob->sendFile(strTo, source(QStringLiteral("two.txt"), "two"), QStringLiteral("Normal"));
    QTRY_VERIFY_WITH_TIMEOUT(row(strSid1) && row(strSid2), knWaitMs);
    // Offers of one sender share a group, keyed by the same "From: " text that their rows show.
    const QString strKey = QStringLiteral("From: ") + peerUser();
    QVERIFY(panel()->mmapGroups.contains(strKey));
    // Both buttons are fetched before the click, because the group leaves the map together with
    // its rows.
    QPushButton *pCancelAll = panel()->mmapGroups.value(strKey).mpCancelAll;
    QPushButton *pSaveAll = panel()->mmapGroups.value(strKey).mpSaveAll;
    QVERIFY(pCancelAll->isVisible() && pSaveAll->isVisible());
    pCancelAll->click();
    QVERIFY(!mpBob->waitForSid(QStringLiteral("declined"), strSid1).isEmpty());
    QVERIFY(!mpBob->waitForSid(QStringLiteral("declined"), strSid2).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!row(strSid1) && !row(strSid2), knWaitMs);
    QVERIFY(!panel()->mmapGroups.contains(strKey));
}

void TstTransferParticipant::peerWithdrawsOffer()
{
    const QString strTo = mpMaster->mpData->mstrOwnJid + QStringLiteral("/") + mpMaster->mpLogin->client()->configuration().resource();
    const QString strSid = mpBob->sendFile(strTo, source(QStringLiteral("withdrawn.txt"), "w"), QStringLiteral("Normal"));
    QTRY_VERIFY_WITH_TIMEOUT(row(strSid), knWaitMs);
    // The same subject and body the client itself sends when it cancels, this time from the peer
    // and to the account's address without a resource.
    mpBob->message(mpMaster->mpData->mstrOwnJid, QStringLiteral("FILECANCEL"), strSid);
    QTRY_VERIFY_WITH_TIMEOUT(!row(strSid), knWaitMs);
}

void TstTransferParticipant::saveAllReplacesNothing()
{
    const QString strTo = mpMaster->mpData->mstrOwnJid + QStringLiteral("/") + mpMaster->mpLogin->client()->configuration().resource();
    const QString strFolder = mpEnv->path(QStringLiteral("saveall"));
    QDir().mkpath(strFolder);
    // The name is taken before the transfer, so saving "minutes.txt" has to move on to
    // "minutes_1.txt" and leave this content as it is.
    QFile oOld(strFolder + QStringLiteral("/minutes.txt"));
    QVERIFY(oOld.open(QIODevice::WriteOnly));
    oOld.write("old minutes");
    oOld.close();
    const QByteArray baA = randomBytes(2000);
    const QByteArray baB = randomBytes(3000);
    const QString strSid1 = mpBob->sendFile(strTo, source(QStringLiteral("minutes.txt"), baA), QStringLiteral("Normal"));
    // The extra object replaces the name in the offer with one that climbs out of the folder; the
    // file is expected inside it under the name StoredName gives.
    const QString strSid2 = mpBob->sendFile(strTo, source(QStringLiteral("other.txt"), baB), QStringLiteral("Normal"),
                                            QJsonObject{{"name", "../../other.txt"}});
    QTRY_VERIFY_WITH_TIMEOUT(row(strSid1) && row(strSid2), knWaitMs);
    const QString strKey = QStringLiteral("From: ") + peerUser();
    answerNextFileDialog(strFolder);
    panel()->mmapGroups.value(strKey).mpSaveAll->click();
    QVERIFY(!mpBob->waitForSid(QStringLiteral("sent"), strSid1).isEmpty());
    QVERIFY(!mpBob->waitForSid(QStringLiteral("sent"), strSid2).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(TransferPeer::sha256Of(strFolder + QStringLiteral("/minutes_1.txt")), sha(baA), knWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(TransferPeer::sha256Of(strFolder + QLatin1Char('/') + CFileTrasfer::StoredName(QStringLiteral("../../other.txt"))),
                              sha(baB), knWaitMs);
    QCOMPARE(TransferPeer::sha256Of(strFolder + QStringLiteral("/minutes.txt")), sha("old minutes"));
    QVERIFY(!QFile::exists(mpEnv->path(QStringLiteral("other.txt"))));
}

void TstTransferParticipant::sendToStrangerRefused()
{
    const int nBefore = mpBob->mlstEvents.size();
    CFileTrasfer::OfSession(mpMaster)->FileToSend(QStringLiteral("nobody@") + mpMaster->mpData->mstrUnitAddress,
                                                  source(QStringLiteral("lost.txt"), "lost"), QStringLiteral("Normal"));
    QTRY_VERIFY_WITH_TIMEOUT(alertTexts().contains(QStringLiteral("nobody is not in the room; the file was not sent.")), knWaitMs);
    // The alert has been shown by now, so the send is decided; an unchanged event count shows that
    // nothing reached the other member instead.
    QCOMPARE(mpBob->mlstEvents.size(), nBefore);
}

// The room unit refuses an offer and says why: the participant is shown the
// reason with the file's name. The same word from another member is not
// taken. The unit is played here by a peer on the unit's own account.
void TstTransferParticipant::unitRefusalShown()
{
    const QString strAdmin = mpMaster->mpData->GetAppAdminName();
    TransferPeer oUnit(strAdmin, mpEnv->iniValue(QStringLiteral("accounts/admin_password")), mpEnv->path(QStringLiteral("in/unit")),
                       {QStringLiteral("--policy"), QStringLiteral("decline"), QStringLiteral("--status"), QStringLiteral("NotPresenting|4")});
    QVERIFY(oUnit.start());
    // value() returns an empty record for an unknown member, so a filled resource means the unit's
    // session has been seen and can be sent a file.
    QTRY_VERIFY_WITH_TIMEOUT(!mpMaster->mpData->mmapParticipants.value(oUnit.bareJid()).mstrResource.isEmpty(), knWaitMs);
    CFileTrasfer::OfSession(mpMaster)->FileToSend(oUnit.bareJid(), source(QStringLiteral("notes.html"), "<p>"),
                                                  QStringLiteral("openOnly"));
    const QJsonObject oOffer = oUnit.waitFor(QStringLiteral("offer"));
    const QString strSid = oOffer.value("sid").toString();
    QVERIFY(!strSid.isEmpty());
    const QString strTo = mpMaster->mpData->mstrOwnJid;
    // The body is the transfer id, a reason word and a text, separated by "|". This one carries
    // the real id but comes from the wrong member, and its own reason "quota" makes it
    // recognisable if it were shown.
    mpBob->message(strTo, QStringLiteral("FileRefused"), strSid + QStringLiteral("|quota|") + CFileTrasfer::RefusalText(QStringLiteral("quota"), false));
    // The false refusal must be on its way before the real one is sent; otherwise its absence
    // below would prove nothing.
    QVERIFY(!mpBob->waitFor(QStringLiteral("message-sent")).isEmpty());
    oUnit.message(strTo, QStringLiteral("FileRefused"), strSid + QStringLiteral("|type|") + CFileTrasfer::RefusalText(QStringLiteral("type"), false));
    QTRY_VERIFY_WITH_TIMEOUT(alertTexts().contains(QStringLiteral("notes.html: ") + CFileTrasfer::RefusalText(QStringLiteral("type"))),
                             knWaitMs);
    for (const QString &strText : alertTexts())
        QVERIFY2(!strText.contains(CFileTrasfer::RefusalText(QStringLiteral("quota"))), qPrintable(strText));
    // A refused web address names no file.
    oUnit.message(strTo, QStringLiteral("FileRefused"), QStringLiteral("|link|") + CFileTrasfer::RefusalText(QStringLiteral("link"), false));
    // With an empty id there is no transfer to look up, so the alert is the reason alone, without
    // a "name: " in front.
    QTRY_VERIFY_WITH_TIMEOUT(alertTexts().contains(CFileTrasfer::RefusalText(QStringLiteral("link"))), knWaitMs);
}

SHELL_TEST_MAIN(TstTransferParticipant)
#include "tst_transfer_participant.moc"
