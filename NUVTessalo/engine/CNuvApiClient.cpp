/*
 * Links the engine to the control server on this machine: it logs in over a local TCP socket,
 * takes command records from it and writes result records back. A timer drives CreateClientSocket
 * until a connection stands, and a lost connection starts the timer again. Received bytes gather
 * in moInput, are cut into records, parsed into cmdInfo and sent by CheckCmd to one handler, which
 * acts on the engine. A handler that answers does so through SendResultToServer, with the record's
 * P7 naming the requester. Connecting and writing block the calling thread for bounded waits.
 */
#include "CNuvApiClient.h"

#include "CAlertBox.h"
#include "CCommandRecord.h"

#include "CLogin.h"
#include "CEngineWindow.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CNuvApiClientParser.h"
#include "CPartCall.h"
#include "CUnitConfig.h"
#include "CUnitKey.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTcpSocket>
#include <QTimer>

// The user name of every record we write, in both brands.
static const char *const s_pszAdmin = "tessaloadmin";


// Nothing connects here: the first attempt comes one timer interval later and needs a running
// event loop. Until then mpSocket is null and WriteToSocket drops what it is given.
CNuvApiClient::CNuvApiClient(CNUVMaster *pEngine, QObject *pParent)
    : QObject(pParent)
    , mpEngine(pEngine)
    , mpParser(new CNuvApiClientParser(this))
    , mpReconnectTimer(new QTimer(this))
{
    connect(mpReconnectTimer, &QTimer::timeout, this, &CNuvApiClient::CreateClientSocket);
    mpReconnectTimer->start(knReconnectMs);
    CNUVFunc::WriteLog(QStringLiteral("CWAPCONST"), QStringLiteral("Constructor"));
}

// The socket has no parent, so it must be deleted here. Its signals are cut first, because
// deleting a connected socket can emit disconnected and would call SlotOnDisconnected on an object
// being destroyed.
CNuvApiClient::~CNuvApiClient()
{
    if (mpSocket) {
        mpSocket->disconnect(this);
        delete mpSocket;
    }
}

bool CNuvApiClient::TimerActive() const
{
    return mpReconnectTimer->isActive();
}

// ------------------------------------------------------------ connecting

void CNuvApiClient::CreateClientSocket()
{
    // One socket object serves all attempts. That is why the signal connections made further down
    // survive a reconnect.
    if (!mpSocket)
        mpSocket = new QTcpSocket;
    if (mpSocket->state() == QAbstractSocket::UnconnectedState) {
        ++mnAttempts;
        mpSocket->connectToHost(QStringLiteral("127.0.0.1"), knPort, QIODevice::ReadWrite);
        // Blocks until the connection stands or the wait runs out. The outcome is read from the
        // socket state below, which also tells a refused attempt from one still pending.
        mpSocket->waitForConnected(knConnectWaitMs);
        CNUVFunc::WriteLog(QStringLiteral("CWAPCCS"), QStringLiteral("Connecttohost"));
        if (mpSocket->state() == QAbstractSocket::ConnectedState) {
            // The command table has to be filled before a record is looked up in it; each new
            // login fills it afresh.
            init();
            // Bytes of an earlier connection must not run into this one's records.
            moInput.clear();
            // The unit key first: the server lets the unit's own client in
            // without a password.
            CUnitKey::present(mpSocket);
            SendCommand(QLatin1String(s_pszAdmin), QString(), QStringLiteral("Login"), QString(), QString(),
                        QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString());
        } else if (mpSocket->state() != QAbstractSocket::UnconnectedState) {
            // A connection still pending after the wait would otherwise block
            // every later attempt and every write.
            mpSocket->abort();
        }
    }
    // Tested apart from the attempt above, because WriteToSocket may have connected the socket
    // since the last tick. In that case no login is sent here, but the signals are still hooked
    // and the timer is stopped.
    if (mpSocket->state() == QAbstractSocket::ConnectedState) {
        // Hooked once for the life of the socket: a second connect would run both slots twice for
        // each signal.
        if (!mbSocketHooked) {
            connect(mpSocket, &QTcpSocket::readyRead, this, &CNuvApiClient::SlotToReadData);
            connect(mpSocket, &QTcpSocket::disconnected, this, &CNuvApiClient::SlotOnDisconnected);
            mbSocketHooked = true;
        }
        // The timer rests while the connection stands; SlotOnDisconnected starts it again.
        mpReconnectTimer->stop();
        // Records that arrived with the connection are not lost.
        if (mpSocket->bytesAvailable() > 0)
            QTimer::singleShot(0, this, &CNuvApiClient::SlotToReadData);
    }
    // The count takes in successful attempts as well. If the first three attempts all fail, the
    // timer stops at the third and brings no fourth.
    if (mnAttempts == 3)
        mpReconnectTimer->stop();
}

// The next attempt comes a full interval after the loss, not at once. Bytes of an unfinished
// record stay in moInput until CreateClientSocket connects and clears it.
void CNuvApiClient::SlotOnDisconnected()
{
    mpReconnectTimer->start(knReconnectMs);
}

// The numbers are the case labels in CheckCmd, so a new command needs an entry in both places.
// Names must match exactly, case included, unlike the parameter words that sameWord compares.
void CNuvApiClient::init()
{
    mmapApiCommandTable.clear();
    mmapApiCommandTable.insert(QStringLiteral("PList"), 0);
    mmapApiCommandTable.insert(QStringLiteral("HDMI"), 1);
    mmapApiCommandTable.insert(QStringLiteral("DisplayStatus"), 2);
    mmapApiCommandTable.insert(QStringLiteral("Reset"), 3);
    mmapApiCommandTable.insert(QStringLiteral("ScreenShare"), 4);
    mmapApiCommandTable.insert(QStringLiteral("WhiteBoard"), 5);
    mmapApiCommandTable.insert(QStringLiteral("Launch"), 6);
    mmapApiCommandTable.insert(QStringLiteral("Control"), 7);
    mmapApiCommandTable.insert(QStringLiteral("GetTPApp"), 8);
    CNUVFunc::WriteLog(QStringLiteral("CWAPINIT"), QStringLiteral("init"));
}

// ------------------------------------------------------------ writing

QString CNuvApiClient::RecordText(const QString &strUN, const QString &strPwd, const QString &strCmd,
                                  const QStringList &lstParams)
{
    const CCommandRecord oRecord(strUN, strPwd, strCmd, lstParams);
    // An empty text means that a field could not be written. WriteToSocket skips empty text, so
    // such a record is dropped whole; the log names the command and the field but not its content.
    const QString strText = oRecord.serialize();
    if (strText.isEmpty())
        CNUVFunc::WriteLog(QStringLiteral("CWAPREC"), strCmd + QStringLiteral(" not sent: its field ")
                                                          + oRecord.unwritableField()
                                                          + QStringLiteral(" holds a control character"));
    return strText;
}

// All ten parameters go into the list, empty ones included, so each keeps its position in the
// record.
void CNuvApiClient::SendCommand(const QString &strUN, const QString &strPwd, const QString &strCmd,
                                const QString &strP1, const QString &strP2, const QString &strP3,
                                const QString &strP4, const QString &strP5, const QString &strP6,
                                const QString &strP7, const QString &strP8, const QString &strP9,
                                const QString &strP10)
{
    WriteToSocket(RecordText(strUN, strPwd, strCmd,
                             QStringList{strP1, strP2, strP3, strP4, strP5, strP6, strP7, strP8, strP9, strP10}));
}

// The result travels as P1 and the requester as P2 of a Response record. For a query of input 1
// while it runs, P1 is "HDMI|Status|1|1".
void CNuvApiClient::SendResultToServer(const QString &strResult, const QString &strRequester)
{
    SendCommand(QLatin1String(s_pszAdmin), QString(), QStringLiteral("Response"), strResult, strRequester,
                QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString());
}

void CNuvApiClient::WriteToSocket(const QString &strText)
{
    // The socket is null before the first timer tick, and the text is empty when RecordText
    // refused a field. Both end here without a log line.
    if (!mpSocket || strText.isEmpty())
        return;
    if (mpSocket->state() == QAbstractSocket::UnconnectedState) {
        // A connection made here logs nothing in and leaves the timer, the
        // attempt count and the command table alone.
        mpSocket->connectToHost(QStringLiteral("127.0.0.1"), knPort, QIODevice::ReadWrite);
        if (!mpSocket->waitForConnected(knConnectWaitMs)) {
            // Returns the socket to the unconnected state, so that the next write or timer tick
            // can try again.
            mpSocket->abort();
            return;
        }
        CUnitKey::present(mpSocket);
    }
    // A socket that is still connecting or already closing is neither unconnected nor usable, so
    // the record is dropped instead of queued.
    if (mpSocket->state() != QAbstractSocket::ConnectedState)
        return;
    // The wire carries Latin-1, one byte for each character. The wait after it pushes the bytes
    // out without relying on the event loop, and its result is not looked at.
    mpSocket->write(strText.toLatin1());
    mpSocket->waitForBytesWritten(knWriteWaitMs);
}

// ------------------------------------------------------------ reading

void CNuvApiClient::SlotToReadData()
{
    if (!mpSocket)
        return;
    QByteArray baData = mpSocket->readAll();
    // A zero byte ends the data of this read: of "ab", zero, "cd" only "ab" is kept.
    const int nNul = baData.indexOf('\0');
    if (nNul >= 0)
        baData.truncate(nNul);
    moInput.append(baData);

    // Records are cut as the control server cuts its own input. A piece
    // that is no record (a reply line, junk in front of a record) is logged
    // and left; input that never ends a record is dropped past the bound.
    QString strPiece;
    // One read may bring several records or only part of one. The loop takes pieces until none is
    // complete; the rest waits in moInput for the next read.
    for (;;) {
        const CCommandRecord::TakeResult eResult = moInput.take(strPiece);
        if (eResult == CCommandRecord::NoRecord)
            break;
        if (eResult == CCommandRecord::Overflow) {
            CNUVFunc::WriteLog(QStringLiteral("CWAPRDO"), QString::number(int(CCommandRecord::MaxPendingBytes)));
            continue;
        }
        const int nStart = strPiece.indexOf(QLatin1String("<P>"));
        // Only white space may stand before "<P>". A piece with a line break in front gives nStart
        // 1 and is handled from the tag on; "OK<P>" is logged as junk.
        if (nStart < 0 || !strPiece.leftRef(nStart).trimmed().isEmpty()) {
            CNUVFunc::WriteLog(QStringLiteral("CWAPRDJ"), strPiece.left(64));
            continue;
        }
        handleRecord(strPiece.mid(nStart));
    }
}

void CNuvApiClient::handleRecord(const QString &strRecord)
{
    mstrReceived = strRecord;
    // Every record stands on its own: a field it lacks is empty, never the
    // previous record's value.
    mpParser->cmdInfo = CNuvApiClientParser::CmdInformation();
    // The parser fills cmdInfo and CheckCmd reads it, so the order is reset, parse, dispatch.
    mpParser->xmlToParse(strRecord);
    CheckCmd();
}

void CNuvApiClient::CheckCmd()
{
    // A copy, so the handler's fields stay as they are even if another record is parsed while the
    // handler runs an event loop.
    const CNuvApiClientParser::CmdInformation oInfo = mpParser->cmdInfo;
    const auto it = mmapApiCommandTable.constFind(oInfo.mcstrCmd);
    // A name that is not in the table is passed over without an answer.
    if (it == mmapApiCommandTable.constEnd())
        return;
    switch (it.value()) {
    case 0: ChkAndSendPListDetail(oInfo.mcstrUN, oInfo.mcstrP1, oInfo.mcstrP2, oInfo.mcstrP7); break;
    case 1: ChkAndSendHDMIDetail(oInfo.mcstrUN, oInfo.mcstrP1, oInfo.mcstrP2, oInfo.mcstrP7); break;
    case 2: ChkAndSendDisplayDetails(oInfo.mcstrUN, oInfo.mcstrP1, oInfo.mcstrP2, oInfo.mcstrP3, oInfo.mcstrP7); break;
    case 3: ResetT7(oInfo.mcstrP7); break;
    case 4: ChkAndSendShareScreen(oInfo.mcstrUN, oInfo.mcstrP1, oInfo.mcstrP7); break;
    case 5: ChkAndOpenWhiteBoard(oInfo.mcstrUN, oInfo.mcstrP1, oInfo.mcstrP7); break;
    case 6: ChkAndLaunchApp(oInfo.mcstrUN, oInfo.mcstrP1, oInfo.mcstrP2, oInfo.mcstrP7); break;
    case 7: ChkAndSetControl(oInfo.mcstrUN, oInfo.mcstrP1, oInfo.mcstrP2, oInfo.mcstrP7); break;
    case 8: GetThirdPartyApps(oInfo.mcstrP7); break;
    default: break;
    }
}

// ------------------------------------------------------------ handlers

static bool sameWord(const QString &strValue, const char *pszWord)
{
    return strValue.compare(QLatin1String(pszWord), Qt::CaseInsensitive) == 0;
}

void CNuvApiClient::ChkAndSendPListDetail(const QString &, const QString &strP1, QString strP2,
                                          const QString &strP7)
{
    // A blank P2 counts as kind 3 and is echoed as such: "cnt" with no P2 and five users gives
    // "PList|cnt|3|5". P2 text that is no number becomes kind 0. A P1 other than "cnt" or "all" is
    // answered with the bare "PList|".
    if (strP2.trimmed().isEmpty())
        strP2 = QStringLiteral("3");
    const int nKind = strP2.trimmed().toInt();
    QString strResult = QStringLiteral("PList|");
    if (sameWord(strP1, "cnt")) {
        strResult += strP1 + QLatin1Char('|') + strP2 + QLatin1Char('|')
            + QString::number(mpEngine->CountNoOfUsers(nKind));
    } else if (sameWord(strP1, "all")) {
        const QString strList = mpEngine->GetUserList(nKind);
        strResult += strP1 + QLatin1Char('|') + strP2 + QLatin1Char('|')
            + (strList.trimmed().isEmpty() ? QStringLiteral("Error14") : strList);
    }
    SendResultToServer(strResult, strP7);
}

void CNuvApiClient::ChkAndSendHDMIDetail(const QString &, const QString &strP1, const QString &strP2,
                                         const QString &strP7)
{
    QString strResult = QStringLiteral("HDMI|");
    if (sameWord(strP1, "cnt")) {
        strResult += strP1 + QLatin1Char('|') + QString::number(mpEngine->mnUnitValue);
    } else if (sameWord(strP1, "get")) {
        if (strP2 == QLatin1String("1"))
            strResult += QStringLiteral("Status|") + strP2 + (mpEngine->CheckRunningCard() ? "|1" : "|0");
        else if (strP2 == QLatin1String("2"))
            strResult += QStringLiteral("Status|") + strP2 + (mpEngine->CheckRunningCardTwo() ? "|1" : "|0");
    } else if (sameWord(strP1, "on") || sameWord(strP1, "off")) {
        const bool bOn = sameWord(strP1, "on");
        if (strP2 == QLatin1String("1"))
            mpEngine->onCaptureCard1CommandRecived(bOn);
        else if (strP2 == QLatin1String("2"))
            mpEngine->onCaptureCard2CommandRecived(bOn);
        // The closing 1 is fixed text, not a state read back from the input; "get" is the query
        // for that.
        strResult += (bOn ? QStringLiteral("On|") : QStringLiteral("Off|")) + strP2 + QStringLiteral("|1");
    } else if (sameWord(strP1, "switch")) {
        // Picture-in-picture is switched only while no media plays. The last field tells the
        // requester which it was: 1 for switched, 0 for refused.
        if (!mpEngine->mpData->mbMediaPlaying) {
            mpEngine->CommandForNotification(QStringLiteral("-ksbPIPMode"), QStringLiteral("1"));
            strResult += QStringLiteral("switch|1|1");
        } else {
            strResult += QStringLiteral("switch|1|0");
        }
    }
    SendResultToServer(strResult, strP7);
}

void CNuvApiClient::ChkAndSendDisplayDetails(const QString &, const QString &strP1, const QString &strP2,
                                             const QString &strP3, const QString &strP7)
{
    QString strResult = QStringLiteral("DisplayStatus|");
    // Read once before P1 is looked at, since both "get" and "set" depend on it.
    const int nState = mpEngine->DisplayStatusOfUser(strP2);
    if (sameWord(strP1, "get")) {
        if (nState == 0)
            strResult += QStringLiteral("Get|NotPresenting");
        else if (nState == 1)
            strResult += QStringLiteral("Get|Presenting");
        else if (nState == 2)
            strResult += QStringLiteral("Get|Waiting");
    } else if (sameWord(strP1, "set") && (strP3 == QLatin1String("1") || strP3 == QLatin1String("0"))) {
        const bool bStart = strP3 == QLatin1String("1");
        // Only a request that would change nothing is turned away here. A waiting user, state 2,
        // passes both tests, so P3 "1" sends Present and P3 "0" sends PresentStop.
        if (bStart && nState == 1) {
            strResult += QStringLiteral("Set|AlreadyPresenting");
        } else if (!bStart && nState == 0) {
            strResult += QStringLiteral("Set|AlreadyNotPresenting");
        } else {
            const QString strJid = mpEngine->GetJID(strP2);
            if (strJid.isEmpty()) {
                strResult += QStringLiteral("Set|UsrNotExist");
            } else {
                mpEngine->SendNuvMsg(bStart ? QStringLiteral("Present") : QStringLiteral("PresentStop"),
                                     QStringLiteral("Command"), strJid);
                // The 1 says that the message was handed on for the participant, not that the
                // presentation has started or ended.
                strResult += QStringLiteral("Set|") + strP2 + QStringLiteral("|1");
            }
        }
    }
    SendResultToServer(strResult, strP7);
}

void CNuvApiClient::ResetT7(const QString &strP7)
{
    // The requester has its answer before the operator sees the question.
    SendResultToServer(QStringLiteral("Reset|1"), strP7);
    EngineWindow::closeClient(mpEngine->mpMainWindow);
}

void CNuvApiClient::ChkAndSendShareScreen(const QString &, const QString &strP1, const QString &strP7)
{
    // With a word other than "on" or "off" the answer is this bare prefix, and sharing stays as it
    // is.
    QString strResult = QStringLiteral("ScreenShare|");
    if (sameWord(strP1, "on")) {
        mpEngine->StartStopScreenShare(QStringLiteral("Share"), true);
        strResult += QStringLiteral("On|1");
    } else if (sameWord(strP1, "off")) {
        mpEngine->StartStopScreenShare(QStringLiteral("Stop"), false);
        strResult += QStringLiteral("Off|1");
    }
    SendResultToServer(strResult, strP7);
}

void CNuvApiClient::ChkAndOpenWhiteBoard(const QString &, const QString &strP1, const QString &strP7)
{
    QString strResult = QStringLiteral("WhiteBoard|");
    if (sameWord(strP1, "on")) {
        EngineWindow::openWhiteBoard(mpEngine->mpMainWindow, false);
        strResult += QStringLiteral("On|1");
    } else {
        // Every word but "on" ends here, "off" included.
        strResult += QStringLiteral("Error15");
    }
    SendResultToServer(strResult, strP7);
}

QStringList CNuvApiClient::applicationNames()
{
    // The engine creates its application list on first need, as the
    // launcher panel has it do.
    PartCall::invoke(mpEngine, "SlotInitTPtyAppFeture");
    QStringList lstNames;
    PartCall::invokeReturning(mpEngine, "ThirdPartyAppNames", Q_RETURN_ARG(QStringList, lstNames));
    // Sorted so that the answer of GetThirdPartyApps has the same order however the engine keeps
    // its list.
    lstNames.sort();
    return lstNames;
}

void CNuvApiClient::ChkAndLaunchApp(const QString &, const QString &strP1, const QString &strP2,
                                    const QString &strP7)
{
    // An empty or non-numeric P1 converts to 0 and so takes the name lookup. Only that case can
    // answer the requester; the launches send nothing back.
    switch (strP1.trimmed().toInt()) {
    case 0:
        // A listed name is only looked up: which program it stands for is
        // the launcher panel's business, and no answer goes back.
        if (!applicationNames().contains(strP2))
            SendResultToServer(QStringLiteral("Launch|Error121"), strP7);
        break;
    case 1:
        mpEngine->StartCommand(QStringLiteral("skype"));
        break;
    case 2:
        // StartCommand returns at once on this word, so choice 2 starts nothing.
        mpEngine->StartCommand(QStringLiteral("lync"));
        break;
    case 3:
        mpEngine->StartCommand(QStringLiteral("ie ")
                               + CUnitConfig::stringValue(QStringLiteral("client/meeting_url"),
                                                          QStringLiteral("https://meet.jit.si")));
        break;
    case 4:
        // StartCommand splits at the first blank, so P2 travels as one argument even if it holds
        // blanks itself. It refuses a P2 with control characters or a leading "-", and an empty P2
        // launches "ie" without an address.
        mpEngine->StartCommand(QStringLiteral("ie ") + strP2);
        break;
    default:
        break;
    }
}

void CNuvApiClient::ChkAndSetControl(const QString &, const QString &strP1, const QString &strP2,
                                     const QString &strP7)
{
    const QString strJid = mpEngine->GetJID(strP2);
    // For an unknown user value() gives a default record and adds nothing to the map; the tests
    // below then run on its default fields. The first test that applies sends its error and ends
    // the request.
    const participantDetails oRecord = mpEngine->mpData->mmapParticipants.value(strJid);
    QString strResult = QStringLiteral("Control|");
    if (oRecord.mstrResource == QLatin1String("Tablet") || oRecord.mstrResource == QLatin1String("iPad")) {
        SendResultToServer(strResult + QStringLiteral("Error113"), strP7);
        return;
    }
    // These two tests give the request its direction. The message at the end only toggles, so
    // without them P1 "1" for a user who already has control would take it away.
    if (strP1 == QLatin1String("0") && oRecord.mnControl == 0) {
        SendResultToServer(strResult + QStringLiteral("Error111"), strP7);
        return;
    }
    if (strP1 == QLatin1String("1") && oRecord.mnControl == 1) {
        SendResultToServer(strResult + QStringLiteral("Error112"), strP7);
        return;
    }
    // Control can be granted only by the room unit's own client and only to a participant who is
    // presenting at the moment.
    if (!mpEngine->mbGateway || oRecord.mnState != 1) {
        SendResultToServer(strResult + QStringLiteral("Error114"), strP7);
        return;
    }
    // Grant and take-back are the same message; the participant toggles.
    if (mpEngine->mpLogin)
        mpEngine->mpLogin->NUVSendMessage(QStringLiteral("GrantControl"), QStringLiteral("Command"), strJid);
}

void CNuvApiClient::GetThirdPartyApps(const QString &strP7)
{
    const QStringList lstNames = applicationNames();
    // Names are joined with "#": the applications "A" and "B" give "GetTPApp|A#B". An empty list
    // is answered with Error122, so the requester always hears back.
    if (lstNames.isEmpty())
        SendResultToServer(QStringLiteral("GetTPApp|Error122"), strP7);
    else
        SendResultToServer(QStringLiteral("GetTPApp|") + lstNames.join(QLatin1Char('#')), strP7);
}

void CNuvApiClient::ShwMsgBox(const QString &strText)
{
    QMessageBox oBox;
    AlertBox::prepare(oBox, tr("ALERT"), strText, AlertBox::Placed | AlertBox::Picture | AlertBox::OnTop, QString(),
                      QStringLiteral(":/new/prefix1/icon-32x32.png"));
    // Does not return until the box is closed. Its own event loop runs meanwhile, so the socket
    // slots and the reconnect timer can still fire.
    oBox.exec();
}
