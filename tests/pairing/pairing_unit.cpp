// Not a test: one room unit for the two-unit pairing test, in a process of
// its own. It makes its own scratch data folder (copy of the services'
// unit.ini, XMPP server and certificate of the given address) and its own
// Xvfb, starts the unit's pair file server on <address>:9980 and the room
// unit's own client, logged in as the unit's admin account on the XMPP
// server of that address. Opening a file goes through xdg-open, a recorder
// that appends to <home>/opened.txt.
//
//   pairing_unit ADDRESS CA_CERTIFICATE [participant USER | laptop NICK CODE]
//
// With "participant USER" it is a participant's client of that room instead
// (the participant build's client, logged in as USER, an account it
// registers on the XMPP server of the address and removes at its end), with
// no pair file server. With "laptop NICK CODE" it is a participant's laptop
// in the room of a real room unit at the address: the participant build's
// client logs in through its login form as its user does (the room's
// address, the nick name, the room code shown on the room display), and the
// room unit admits it.
//
// Reports on standard output, one line each:
//   ready <display> <home> <full jid>    logged in
//   dialog focused                       the pairing dialog has the focus in its field (again)
//   dialog unfocused <window>            another window took the focus from it
//   typed <text>                         the dialog's field holds this text now
//   dialog-closed
//   paired <jid> | unpaired              the pairing JID changed
//   rows <text>|<text>...                the paired units panel was refilled (column 1 of each row)
//   pairbutton visible | hidden          the participant list's pair button (once the list is open)
//   pairrow <file name>                  the pair transfer window shows a new row
//   alert <text>                         a notice of the client appeared
//   failed <why>                         the unit could not start
// Takes on standard input:
//   panel                                opens the paired units panel (asks the master for the list)
//   stop                                 "Click here to stop pairing", answered Yes
//   say <subject> <body>                 a message of the unit's client to the master account
//   drop all|pat|row <path>              the file dropped on the paired units panel: on "File transfer
//                                        to all ...", on "... all participants", or on the first row
//                                        (its question answered Yes)
//   list                                 opens the participant list
//   share Yes|YesToAll <path>            the master row's file cell of the participant list clicked,
//                                        the pair question answered so, the file chosen
//   save <folder>                        the first "Save" of the pair transfer window, into the folder
//   quit

#include "BoxAnswerer.h"
#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVData.h"
#include "CNUVMaster.h"
#include "CPairControlWindow.h"
#include "CPairFTWindow.h"
#include "CPairingWindow.h"
#include "CParticipantWindow.h"
#include "PairingSupport.h"
#include "TestEnv.h"
#include "XmppPeer.h"
#include "TrackingSession.h"
#include "TransferPeer.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QToolButton>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <QXmppClient.h>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString &strLine)
{
    std::fputs(strLine.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QStringList panelRows(CMainWindow *pWindow)
{
    QStringList lstRows;
    auto *pPanel = qobject_cast<CPairControlWindow *>(pWindow->SidePanel(QStringLiteral("PairControlWindow")));
    if (!pPanel)
        return lstRows;
    for (int i = 0; i < pPanel->mcTblWidgetCollabList->rowCount(); ++i) {
        const QTableWidgetItem *pItem = pPanel->mcTblWidgetCollabList->item(i, 1);
        lstRows << (pItem ? pItem->text() : QString());
    }
    return lstRows;
}

// A file dropped on the panel at the point, as the desktop hands it.
void dropOn(QWidget *pTarget, const QPoint &oAt, const QString &strPath)
{
    QMimeData oData;
    oData.setUrls({QUrl::fromLocalFile(strPath)});
    QDragEnterEvent oEnter(oAt, Qt::CopyAction, &oData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &oEnter);
    QDropEvent oDrop(oAt, Qt::CopyAction, &oData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &oDrop);
}

CParticipantWindow *participantList(CMainWindow *pWindow)
{
    return qobject_cast<CParticipantWindow *>(pWindow->SidePanel(QStringLiteral("Participant_Window")));
}

// The rows of the pair transfer window, in list order.
QList<CPairFTProgWindow *> pairRows(CMainWindow *pWindow)
{
    QList<CPairFTProgWindow *> lstRows;
    if (!pWindow->mpPairFTWindow)
        return lstRows;
    QListWidget *pList = pWindow->mpPairFTWindow->mWidgetList;
    for (int i = 0; i < pList->count(); ++i)
        if (auto *pRow = qobject_cast<CPairFTProgWindow *>(pList->itemWidget(pList->item(i))))
            lstRows << pRow;
    return lstRows;
}

// The login of a participant's laptop as its user does it: the room's
// address, the nick name and the room code in the login form, then Login;
// true once the room unit let it in and its own presence came back.
bool formLogin(CMainWindow *pWindow, const QString &strAddress, const QString &strNick, const QString &strCode)
{
    CNUVMaster *pMaster = pWindow->Master();
    pWindow->show();
    const auto loginReady = [pWindow]() { return pWindow->mcpushBtnLogin->text() == QLatin1String("Login"); };
    if (!QTest::qWaitFor(loginReady, 60000)) {
        say(QStringLiteral("failed the Login button stays ") + pWindow->mcpushBtnLogin->text());
        return false;
    }
    pWindow->mcCmbboxLocation->setEditText(strAddress);
    pWindow->mcLineEditNickName->setText(strNick);
    pWindow->mcLineEditRoomCode->setText(strCode);
    pWindow->mcpushBtnLogin->click();
    return QTest::qWaitFor(
        [pMaster]() {
            return pMaster->mbLoggedIn && pMaster->mpData->mmapOwnDetails.contains(pMaster->mpData->mstrOwnJid);
        },
        120000);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: pairing_unit ADDRESS CA_CERTIFICATE [participant USER | laptop NICK CODE]\n");
        return 2;
    }
    const QString strAddress = QString::fromLocal8Bit(argv[1]);
    const QString strCa = QString::fromLocal8Bit(argv[2]);
    const bool bLaptop = argc >= 6 && QByteArray(argv[3]) == "laptop";
    const bool bParticipant = bLaptop || (argc >= 5 && QByteArray(argv[3]) == "participant");
    const QString strUser = bParticipant ? QString::fromLocal8Bit(argv[4]) : QString();
    const QString strRoomCode = bLaptop ? QString::fromLocal8Bit(argv[5]) : QString();
    TestEnv oEnv;
    if (!oEnv.servicesUp()) {
        say(QStringLiteral("failed services are not running"));
        return 1;
    }
    const QString strDisplay = oEnv.startXvfb();
    if (strDisplay.isEmpty()) {
        say(QStringLiteral("failed no Xvfb"));
        return 1;
    }
    qputenv("DISPLAY", strDisplay.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    oEnv.setIniValue(QStringLiteral("xmpp/host"), strAddress);
    oEnv.setIniValue(QStringLiteral("xmpp/ca_certificate"), strCa);
    const QString strShare = oEnv.path(QStringLiteral("share"));
    const QString strPair = oEnv.path(QStringLiteral("pair"));
    QDir().mkpath(strShare);
    QDir().mkpath(strPair);
    oEnv.writeConfigFile(QStringLiteral("ShareDirPath.txt"), strShare.toUtf8());
    oEnv.writeConfigFile(QStringLiteral("ipadd.txt"), strAddress.toUtf8());
    oEnv.setIniValue(QStringLiteral("client/pair_folder"), strPair + QLatin1Char('/'));
    oEnv.writeConfigFile(QStringLiteral("enabllog.txt"));
    oEnv.writeScript(QStringLiteral("bin/xdg-open"),
                     QByteArray("echo \"$1\" >> '") + oEnv.path(QStringLiteral("opened.txt")).toUtf8() + "'\n");
    qputenv("PATH", oEnv.path(QStringLiteral("bin")).toUtf8() + ':' + qgetenv("PATH"));

    int nResult = 0;
    {
        QApplication oApp(argc, argv);
        // It ends on "quit" (or when its input closes), not when the last of
        // its windows closes: a participant's main window is not shown, and
        // its file dialog closing would end the program at once.
        oApp.setQuitOnLastWindowClosed(false);
        if (!bParticipant) {
            QProcess *pServer = oEnv.startProgram(
                QStringLiteral("PairFileServer"), {QStringLiteral("--address"), strAddress, QStringLiteral("--folder"), strPair});
            if (!pServer || pServer->state() != QProcess::Running) {
                say(QStringLiteral("failed the pair file server did not start"));
                return 1;
            }
        } else if (!bLaptop
                   && (!XmppPeer::registerAccount(XmppPeer::servicesServer(strAddress), strUser,
                                                  CNUVMaster::ParticipantXmppPassword())
                       || !oEnv.addLogin(strUser, strAddress))) {
            say(QStringLiteral("failed no account ") + strUser);
            return 1;
        }
        struct Unregister
        {
            QString mstrUser, mstrHost;
            ~Unregister()
            {
                if (!mstrUser.isEmpty())
                    TestEnv::ejabberdctl({QStringLiteral("unregister"), mstrUser, mstrHost});
            }
        } oUnregister{bLaptop ? QString() : strUser, strAddress};
        CMainWindow *pWindow = TrackingSession::createWindow(!bParticipant);
        CNUVMaster *pMaster = pWindow->Master();
        const bool bIn = bLaptop ? formLogin(pWindow, strAddress, strUser, strRoomCode)
                                 : TrackingSession::login(pMaster,
                                                          bParticipant ? strUser : pMaster->mpData->GetAppAdminName(),
                                                          bParticipant ? QStringLiteral("9") : QStringLiteral("4"));
        if (!bIn) {
            say(QStringLiteral("failed no login at ") + strAddress);
            delete pWindow;
            return 1;
        }
        say(QStringLiteral("ready ") + strDisplay + QLatin1Char(' ') + oEnv.home() + QLatin1Char(' ')
            + pMaster->mpLogin->client()->configuration().jid());

        // The dialog, the pairing state and the panel's rows, watched.
        // The dialog deletes itself on closing: what was shown is kept apart.
        // The client raises and activates its own window now and then (15 s
        // after its start, 3 s after some room events), which takes the
        // keyboard from the dialog: the dialog is given the focus again, and
        // the test, which saw the focus go, types the code again.
        QPointer<CPairingWindow> pShown;
        bool bShown = false;
        bool bFocused = false;
        QString strPairing;
        QString strPairButton;
        QSet<QObject *> setRowsSeen;
        QStringList lstAlertsShown;
        QTimer oWatch;
        QObject::connect(&oWatch, &QTimer::timeout, [&]() {
            if (pWindow->mpPairingWindow && pWindow->mpPairingWindow != pShown) {
                pShown = pWindow->mpPairingWindow;
                bShown = true;
                bFocused = false;
                QObject::connect(pShown->mLineEditPassCode, &QLineEdit::textChanged,
                                 [](const QString &strText) { say(QStringLiteral("typed ") + strText); });
            } else if (!pWindow->mpPairingWindow && bShown) {
                pShown = nullptr;
                bShown = false;
                say(QStringLiteral("dialog-closed"));
            }
            if (bShown && pShown) {
                // The X server's focus, as Qt learnt it, not only Qt's own.
                const bool bHas = QApplication::focusWidget() == pShown->mLineEditPassCode && pShown->windowHandle()
                    && QGuiApplication::focusWindow() == pShown->windowHandle();
                if (bHas && !bFocused) {
                    bFocused = true;
                    say(QStringLiteral("dialog focused"));
                } else if (!bHas) {
                    if (bFocused) {
                        say(QStringLiteral("dialog unfocused ")
                            + (QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->objectName()
                                                              : QStringLiteral("none")));
                        // Its user types the whole code again.
                        pShown->mLineEditPassCode->clear();
                    }
                    bFocused = false;
                    // Typed keys go to the focused window of the X server.
                    pShown->activateWindow();
                    pShown->raise();
                    pShown->mLineEditPassCode->setFocus();
                }
            }
            const QString strNow = pMaster->mpData->GetPairingJid();
            if (strNow != strPairing) {
                strPairing = strNow;
                say(strNow.isEmpty() ? QStringLiteral("unpaired") : QStringLiteral("paired ") + strNow);
            }
            if (CParticipantWindow *pList = participantList(pWindow)) {
                const QString strButton =
                    pList->mbtnPair->isVisibleTo(pList) ? QStringLiteral("visible") : QStringLiteral("hidden");
                if (strButton != strPairButton) {
                    strPairButton = strButton;
                    say(QStringLiteral("pairbutton ") + strButton);
                }
            }
            for (CPairFTProgWindow *pRow : pairRows(pWindow)) {
                if (setRowsSeen.contains(pRow))
                    continue;
                setRowsSeen.insert(pRow);
                say(QStringLiteral("pairrow ") + pRow->Download()->FileInfo()->GetFileName());
            }
            // A notice is told once while it is shown.
            const QStringList lstAlerts = TransferSupport::alertTexts();
            for (const QString &strAlert : lstAlerts)
                if (!lstAlertsShown.contains(strAlert))
                    say(QStringLiteral("alert ") + QString(strAlert).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            lstAlertsShown = lstAlerts;
        });
        oWatch.start(100);
        // Queued: the panel refills its table from the same signal.
        QObject::connect(
            pMaster, &CNUVMaster::PairUserListRecived, pWindow,
            [pWindow]() { say(QStringLiteral("rows ") + panelRows(pWindow).join(QLatin1Char('|'))); },
            Qt::QueuedConnection);

        QByteArray baInput;
        QSocketNotifier oInput(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&oInput, &QSocketNotifier::activated, [&]() {
            char szBuffer[4096];
            const ssize_t nRead = ::read(STDIN_FILENO, szBuffer, sizeof szBuffer);
            if (nRead <= 0) {
                QApplication::quit();
                return;
            }
            baInput.append(szBuffer, int(nRead));
            int nEnd;
            while ((nEnd = baInput.indexOf('\n')) >= 0) {
                const QString strLine = QString::fromUtf8(baInput.left(nEnd));
                baInput.remove(0, nEnd + 1);
                const QString strWord = strLine.section(QLatin1Char(' '), 0, 0);
                if (strWord == QLatin1String("panel")) {
                    pWindow->OnPairControlClicked();
                } else if (strWord == QLatin1String("stop")) {
                    auto *pPanel =
                        qobject_cast<CPairControlWindow *>(pWindow->SidePanel(QStringLiteral("PairControlWindow")));
                    if (pPanel) {
                        BoxAnswerer *pAnswer = new BoxAnswerer(QMessageBox::Yes);
                        QTimer::singleShot(20000, pAnswer, &QObject::deleteLater);
                        QTimer::singleShot(0, pPanel->mbtnStopPair, &QPushButton::click);
                    }
                } else if (strWord == QLatin1String("say")) {
                    pMaster->SendNuvMsg(strLine.section(QLatin1Char(' '), 2), strLine.section(QLatin1Char(' '), 1, 1),
                                        pMaster->mpData->GetT7MasterJid());
                } else if (strWord == QLatin1String("drop")) {
                    if (!pWindow->SidePanel(QStringLiteral("PairControlWindow")))
                        pWindow->OnPairControlClicked();
                    auto *pPanel =
                        qobject_cast<CPairControlWindow *>(pWindow->SidePanel(QStringLiteral("PairControlWindow")));
                    const QString strWhere = strLine.section(QLatin1Char(' '), 1, 1);
                    const QString strPath = strLine.section(QLatin1Char(' '), 2);
                    if (!pPanel) {
                        say(QStringLiteral("failed no panel"));
                        continue;
                    }
                    QPoint oAt = pPanel->mcTblWidgetCollabList->geometry().center();
                    if (strWhere == QLatin1String("all"))
                        oAt = pPanel->mWidgetButtons->pos() + pPanel->mbtnAllT7->geometry().center();
                    else if (strWhere == QLatin1String("pat"))
                        oAt = pPanel->mWidgetButtons->pos() + pPanel->mbtnAllPat->geometry().center();
                    BoxAnswerer *pAnswer = new BoxAnswerer(QMessageBox::Yes);
                    pAnswer->onlyNext();
                    QTimer::singleShot(20000, pAnswer, &QObject::deleteLater);
                    QTimer::singleShot(0, pPanel, [pPanel, oAt, strPath]() {
                        dropOn(pPanel, oAt, strPath);
                        say(QStringLiteral("dropped"));
                    });
                } else if (strWord == QLatin1String("list")) {
                    if (!participantList(pWindow))
                        pWindow->mcpushbtnParticipantlist->click();
                } else if (strWord == QLatin1String("share")) {
                    if (!participantList(pWindow))
                        pWindow->mcpushbtnParticipantlist->click();
                    CParticipantWindow *pList = participantList(pWindow);
                    int nRow = -1;
                    QTableWidget *pTable = pList ? pList->mcTblWidgetParticipantList : nullptr;
                    for (int i = 0; pTable && i < pTable->rowCount(); ++i)
                        if (pTable->item(i, 9) && pTable->item(i, 9)->text() == pMaster->mpData->GetT7MasterJid())
                            nRow = i;
                    if (nRow < 0) {
                        say(QStringLiteral("failed no master row"));
                        continue;
                    }
                    // Only this command's question: a later one is answered by its own command.
                    BoxAnswerer *pAnswer = new BoxAnswerer(strLine.section(QLatin1Char(' '), 1, 1));
                    pAnswer->onlyNext();
                    QTimer::singleShot(20000, pAnswer, &QObject::deleteLater);
                    PairingSupport::answerNextFileDialog({strLine.section(QLatin1Char(' '), 2)});
                    QTimer::singleShot(0, pList, [pList, nRow]() {
                        pList->FillTransferCllicked(nRow, 5);
                        say(QStringLiteral("shared"));
                    });
                } else if (strWord == QLatin1String("save")) {
                    CPairFTProgWindow *pOffered = nullptr;
                    for (CPairFTProgWindow *pRow : pairRows(pWindow))
                        if (!pOffered && pRow->mbtnAccept->text() == QLatin1String("Save"))
                            pOffered = pRow;
                    if (!pOffered) {
                        say(QStringLiteral("failed no row to save"));
                        continue;
                    }
                    PairingSupport::answerNextFileDialog({strLine.section(QLatin1Char(' '), 1)});
                    QTimer::singleShot(0, pOffered->mbtnAccept, &QPushButton::click);
                } else if (strWord == QLatin1String("quit")) {
                    QApplication::quit();
                }
            }
        });
        nResult = oApp.exec();
        delete pWindow;
    }
    return nResult;
}
