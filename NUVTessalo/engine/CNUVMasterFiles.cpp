// Files shared through the room unit, and chat.
//
//   participant -> unit  subject "openOnly", body a file reference: open it
//                        on the room unit
//   participant -> unit  subject "openAll": share it; the unit sends every
//                        participant subject "OPENURL" with
//                        address + "|" + the sharing user
//   unit -> participant  "OPENURL": open the address (not on the client of
//                        the user who shared it)
//   any -> receiver      "FILECANCEL", body a transfer id
//
//   unit -> participant  "FileRefused", body "<stream id>|<code>|<text>":
//                        the unit did not take an offer or a word
//
// What a peer names is checked before anything is opened: "openOnly"
// addresses only as http or https, from members of the room (those of a
// member who is not staff once the room's user accepted them); "openAll"
// addresses, which every participant opens, only from staff as the unit
// database knows them; file references only as files inside the share folder
// (resolved, links included, before the test) of a type the unit takes.

#include "CNUVMaster.h"

#include "CChat.h"
#include "CEngineWindow.h"
#include "CFileTrasfer.h"
#include "CLogin.h"
#include "CNUVFunc.h"
#include "CPartCall.h"
#include "CSql.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <QXmppUtils.h>

namespace {

QString tr(const char *pszText)
{
    return QCoreApplication::translate("CNUVMaster", pszText);
}

bool anyonePresenting(const CNUVData *pData)
{
    for (const participantDetails &oRecord : pData->mmapParticipants)
        if (oRecord.mnState == 1)
            return true;
    return false;
}

// An absolute http or https address with a host.
bool isWebAddress(const QString &strText)
{
    const QUrl oUrl(strText, QUrl::StrictMode);
    const QString strScheme = oUrl.scheme().toLower();
    return oUrl.isValid() && (strScheme == QLatin1String("http") || strScheme == QLatin1String("https"))
        && !oUrl.host().isEmpty();
}

// Opens what a text names with the desktop's default application: a web
// address when its origin may name one, or a file of the share folder.
void openAddress(CNUVMaster *pMaster, const QString &strAddress, bool bTrustedOrigin)
{
    if (isWebAddress(strAddress)) {
        if (!bTrustedOrigin) {
            CNUVFunc::WriteLog(QStringLiteral("CWOFPX"), QStringLiteral("URL FROM PEER"));
            return;
        }
        QDesktopServices::openUrl(QUrl(strAddress, QUrl::StrictMode));
        return;
    }
    const QString strPath = pMaster->ShareFilePath(strAddress);
    if (strPath.isEmpty() || CFileTrasfer::IsRefusedName(QFileInfo(strPath).fileName())) {
        CNUVFunc::WriteLog(QStringLiteral("CWOFPX"), QStringLiteral("REFUSED"));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(strPath));
}

// "address|user": the room unit's own client does not open files while
// somebody presents; nobody opens what they shared themselves.
void openFileText(CNUVMaster *pMaster, const QString &strText, bool bTrustedOrigin)
{
    if (pMaster->mbGateway && anyonePresenting(pMaster->mpData.data())) {
        if (!(strText.contains(QLatin1String("http://")) && strText.contains(QLatin1String("https://"))))
            EngineWindow::showNotice(pMaster->mpMainWindow, CNUVMaster::tr("File is ready for collaboration"), 3);
        return;
    }
    const QStringList lstParts = strText.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (lstParts.size() < 2) {
        // Every sender names the sharing user; a text without one is malformed.
        CNUVFunc::WriteLog(QStringLiteral("CWOFPX"), QStringLiteral("NOUSER"));
        return;
    }
    if (lstParts.at(1) == pMaster->mstrUserName)
        return;
    openAddress(pMaster, lstParts.at(0), bTrustedOrigin);
}

} // namespace

QString CNUVMaster::DownloadAddress(const QString &strFile) const
{
    const QString strName = strFile.mid(strFile.lastIndexOf(QLatin1Char('/')) + 1);
    return QStringLiteral("http://") + mstrUnitAddress + QStringLiteral("/downloadCont.php?file=")
        + CNUVFunc::Encryption(strName, true);
}

QString CNUVMaster::ShareFilePath(const QString &strReference) const
{
    const QString strShare = QFileInfo(mpData->mstrSharePath).canonicalFilePath();
    if (strShare.isEmpty() || strReference.isEmpty())
        return QString();
    const QString strCandidate = QDir::isAbsolutePath(strReference)
        ? strReference : strShare + QLatin1Char('/') + strReference;
    const QFileInfo oInfo(strCandidate);
    const QString strPath = oInfo.canonicalFilePath();
    if (strPath.isEmpty() || !oInfo.isFile() || !strPath.startsWith(strShare + QLatin1Char('/')))
        return QString();
    return strPath;
}

void CNUVMaster::OpenCloudFile(const QString &strFile, const QString &strMode, const QString &strExtra)
{
    if (strMode == QLatin1String("openOnly")) {
        // Callers pass only what members of the room or the unit itself
        // named: a web address opens on the room display.
        openFileText(this, strFile + QLatin1Char('|') + strExtra, true);
        return;
    }
    QString strAddress;
    if (strFile.contains(QLatin1String("http://")) || strFile.contains(QLatin1String("https://"))) {
        if (!isWebAddress(strFile)) {
            CNUVFunc::WriteLog(QStringLiteral("CWOCFX"), QStringLiteral("NOT A WEB ADDRESS"));
            return;
        }
        strAddress = strFile;
    } else {
        strAddress = DownloadAddress(strFile);
    }
    const QStringList lstJids = mpData->mmapParticipants.keys();
    for (const QString &strJid : lstJids)
        SendNuvMsg(strAddress + QLatin1Char('|') + strExtra, QStringLiteral("OPENURL"), strJid);
}

bool CNUVMaster::IsStaffSender(const QString &strBareJid) const
{
    const QString strUser = QXmppUtils::jidToUser(strBareJid);
    // Accounts of another server are nobody's staff here.
    if (strUser.isEmpty() || QXmppUtils::jidToDomain(strBareJid) != mpData->mstrUnitAddress)
        return false;
    // The group the unit's own records give the account (its own accounts
    // are staff).
    return UnitGroupOf(strUser) == 4;
}

void CNUVMaster::OnCloudWord(const QString &strBody, const QString &strMode, const QString &strFromBare)
{
    const QString strUser = QXmppUtils::jidToUser(strFromBare);
    const bool bOwn = QXmppUtils::jidToDomain(strFromBare) == mpData->mstrUnitAddress
        && (mpData->IsThisAppAdmin(strUser) || mpData->IsThisAppMaster(strUser));
    if (!bOwn && !mpData->mmapParticipants.contains(strFromBare)) {
        CNUVFunc::WriteLog(QStringLiteral("CWOCFX"), QStringLiteral("NOT IN ROOM ") + strFromBare);
        return;
    }
    const bool bAddress = strBody.contains(QLatin1String("http://")) || strBody.contains(QLatin1String("https://"));
    if (strMode == QLatin1String("openAll") && bAddress && !bOwn && !IsStaffSender(strFromBare)) {
        // Every participant opens what the unit sends as "OPENURL": a room
        // member's address does not go out under the unit's name.
        CNUVFunc::WriteLog(QStringLiteral("CWOCFX"), QStringLiteral("URL FROM PEER ") + strFromBare);
        qWarning("Tessalo: a web address for everybody from %s refused: not staff", qPrintable(strFromBare));
        TellFileRefused(strFromBare, QString(), QStringLiteral("link"));
        return;
    }
    if (strMode == QLatin1String("openOnly") && isWebAddress(strBody) && !bOwn && !IsStaffSender(strFromBare)) {
        // Whatever the page does runs on the room display, from the unit's
        // own address: a member who is not staff has it opened only once
        // someone at the room display accepted it, as its files.
        if (CFileTrasfer *pTransfer = CFileTrasfer::OfSession(this))
            pTransfer->HoldAddress(strFromBare, strBody);
        else
            CNUVFunc::WriteLog(QStringLiteral("CWOCFX"), QStringLiteral("NO SESSION ") + strFromBare);
        return;
    }
    OpenCloudFile(strBody, strMode, strUser);
}

void CNUVMaster::TellFileRefused(const QString &strTo, const QString &strStreamId, const QString &strCode)
{
    if (!mpLogin || strTo.isEmpty())
        return;
    mpLogin->NUVSendMessage(strStreamId + QLatin1Char('|') + strCode + QLatin1Char('|')
                                + CFileTrasfer::RefusalText(strCode, false),
                            QStringLiteral("FileRefused"), strTo);
}

void CNUVMaster::FileRefusedRecived(const QString &strBody)
{
    const QString strStreamId = strBody.section(QLatin1Char('|'), 0, 0);
    const QString strCode = strBody.section(QLatin1Char('|'), 1, 1);
    CNUVFunc::WriteLog(QStringLiteral("CWFRR"), strStreamId + QLatin1Char(' ') + strCode);
    if (CFileTrasfer *pTransfer = CFileTrasfer::OfSession(this))
        pTransfer->OfferRefused(strStreamId, strCode);
}

// "OPENURL" reaches this slot only from the unit's admin account (the
// dispatcher checks the sender).
void CNUVMaster::onSlotOpenfilePath(QString strText)
{
    openFileText(this, strText, true);
}

void CNUVMaster::FileForUserToSend(const QString &strJid, const QString &strFile, int nMode)
{
    if (nMode == 1) {
        OpenCloudFile(strFile, QStringLiteral("openAll"), mpData->GetAppAdminName());
        return;
    }
    QObject *pTransfer = findChild<QObject *>(QStringLiteral("CFileTrasfer"));
    PartCall::invoke(pTransfer, "FileToSend", Q_ARG(QString, strJid), Q_ARG(QString, strFile),
                         Q_ARG(QString, QStringLiteral("Normal")));
}

void CNUVMaster::CancelFileRecived(const QString &strTransfer, const QString &strFromJid)
{
    if (QWidget *pWindow = EngineWindow::sidePanel(mpMainWindow, QStringLiteral("FileTransfer_Window")))
        PartCall::invoke(pWindow, "OnCancelSidRecived", Q_ARG(QString, strTransfer), Q_ARG(QString, strFromJid));
}

// ------------------------------------------------------------ chat

namespace {

QWidget *chatPanel(CMainWindow *pWindow)
{
    return EngineWindow::sidePanel(pWindow, QStringLiteral("Chat_Window"));
}

void startChatWith(CMainWindow *pWindow, const QString &strUser, const QString &strJid, bool bShow)
{
    PartCall::invoke(chatPanel(pWindow), "StartChatWith", Q_ARG(QString, strUser), Q_ARG(QString, strJid),
                         Q_ARG(bool, bShow));
}

} // namespace

void CNUVMaster::onSlotChatMessageArrived(QString strTo, QString strFrom, QString strText)
{
    if (!mbLoggedIn || strText.trimmed().isEmpty())
        return;
    const QString strToUser = QXmppUtils::jidToUser(strTo);
    const QString strFromUser = QXmppUtils::jidToUser(strFrom);
    if (!mpData->mmapParticipants.contains(strFrom))
        return;
    if (!mpChat)
        mpChat = new CChat(this);

    auto markUnread = [this, &strFrom]() {
        auto it = mpData->mmapParticipants.find(strFrom);
        if (it != mpData->mmapParticipants.end())
            it->mnUnreadChat = 1;
        emit UpdateParticipantTable(true);
    };

    if (EngineWindow::currentView(mpMainWindow) != QLatin1String("Chat_Window")) {
        EngineWindow::openChatView(mpMainWindow);
        if (mpMainWindow)
            EngineWindow::showNotice(mpMainWindow, strFromUser + QLatin1Char(':') + strText, 3);
        if (!mpChat->mstrCurrentPat.isEmpty() && mpChat->mstrCurrentPat != strFromUser) {
            mpChat->mstrCurrentPat = strFromUser;
            startChatWith(mpMainWindow, strFromUser, strFrom, true);
            markUnread();
        }
    }
    mpChat->ChatRecived(strToUser, strFromUser, strTo, strFrom, strText);
    if (mpChat->mstrCurrentPat.isEmpty()) {
        mpChat->mstrCurrentPat = strFromUser;
        startChatWith(mpMainWindow, strFromUser, strFrom, true);
        markUnread();
    } else if (mpChat->mstrCurrentPat == strFromUser) {
        mstrChatFrom = strFromUser;
        mstrChatText = strText;
        QTimer::singleShot(350, this, &CNUVMaster::onSlotShowChat);
    } else {
        startChatWith(mpMainWindow, strFromUser, strFrom, false);
        markUnread();
    }
}

void CNUVMaster::onSlotShowChat()
{
    PartCall::invoke(chatPanel(mpMainWindow), "SlotShwChat", Q_ARG(QString, mstrChatFrom),
                         Q_ARG(QString, mstrChatText), Q_ARG(bool, false));
}
