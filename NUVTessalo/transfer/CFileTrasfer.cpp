/*
 * Carries files between the members of a session over XMPP and, on the room unit (mbGateway),
 * decides which offers are taken, where they are stored and what follows. An offer runs from
 * onSlotFileReceived through acceptOnUnit and storeOnUnit to AcceptInto, which gives the job a
 * file to write; onSlotJobFinished then records the sender and opens or announces the result. The
 * offer's description selects a Mode, and that mode decides folder, stored name and follow-up.
 * mhashReserved counts accepted bytes until the job ends, mlstHeld keeps offers waiting for the
 * room's user, and SenderLedger remembers who stored what. On other clients incoming offers are
 * only passed on as signals.
 */
#include "CFileTrasfer.h"

#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CUnitConfig.h"
#include "CFileTransferWindow.h"
#include "CPairShareName.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStorageInfo>
#include <QUrl>

#include <QXmppTransferManager.h>
#include <QXmppUtils.h>

namespace {

const char *const kObjectName = "CFileTrasfer";
const char *const kPanelName = "FileTransfer_Window";
const int knShownChars = 128;
// The main window's height when collapsed; bringPanelForward unfolds the window only when it has
// exactly this height.
const int knCollapsedHeight = 86;
// At this width the window is a mere strip, so onSlotFileReceived raises the alert even when the
// window is active.
const int knStripWidth = 20;

QString tr(const char *pszText)
{
    return QCoreApplication::translate("CFileTrasfer", pszText);
}

// What the unit does per mode: Normal is only listed; OpenOnly and OpenAll go to the share folder
// and are opened, OpenOnly waiting for the room's user unless staff sent it; the Pair modes go to
// the pair folder and are announced, and PairOpenOnly and PairSelected are also copied into the
// share folder.
enum class Mode { Normal, OpenOnly, OpenAll, PairOpenOnly, PairOpenAll, PairSelected };

// The first four forms must match exactly, case included. PairSelected is searched for inside the
// text because its description carries more after a '|'. Whatever else comes, an empty description
// too, is Normal: "openall" gives Normal, "PairOpenSelected|x" gives PairSelected.
Mode modeOf(const QString &strDescription)
{
    if (strDescription == QLatin1String("openOnly"))
        return Mode::OpenOnly;
    if (strDescription == QLatin1String("openAll"))
        return Mode::OpenAll;
    if (strDescription == QLatin1String("PairOpenOnly"))
        return Mode::PairOpenOnly;
    if (strDescription == QLatin1String("PairOpenAll"))
        return Mode::PairOpenAll;
    // "PairOpenSelectedAll" contains "PairOpenSelected".
    if (strDescription.contains(QLatin1String("PairOpenSelected")))
        return Mode::PairSelected;
    return Mode::Normal;
}

bool isPairMode(Mode eMode)
{
    return eMode == Mode::PairOpenOnly || eMode == Mode::PairOpenAll || eMode == Mode::PairSelected;
}

// The types the room unit takes from peers: documents, pictures, audio and
// video that its desktop opens with a viewer or player. Nothing a web server
// or the desktop would run, nothing with macros or scripts (html, svg, docm).
const char *const kAcceptedSuffixes[] = {
    // documents
    "pdf", "txt", "rtf", "csv", "odt", "ods", "odp", "odg", "doc", "docx", "xls", "xlsx", "ppt", "pptx",
    "pps", "ppsx", "epub",
    // pictures
    "png", "jpg", "jpeg", "gif", "bmp", "tif", "tiff", "webp", "heic",
    // audio
    "mp3", "wav", "ogg", "oga", "opus", "flac", "m4a", "aac", "wma",
    // video
    "mp4", "m4v", "mkv", "avi", "mov", "wmv", "webm", "mpg", "mpeg", "ogv", "3gp"};

// "openOnly" offers that wait for the room's user: per sender and in all.
const int knHeldPerSender = 5;
const int knHeldInAll = 20;

// Removes invisible characters such as the right-to-left override U+202E, which can make a name's
// suffix look different from the one it has. The text is walked as UCS-4 so that a character
// outside the basic plane is judged as a whole and not as two surrogates.
QString withoutFormatChars(const QString &strText)
{
    QString strResult;
    const QVector<uint> vecChars = strText.toUcs4();
    for (uint nChar : vecChars)
        if (QChar::category(nChar) != QChar::Other_Format)
            strResult += QString::fromUcs4(&nChar, 1);
    return strResult;
}

// Bytes of the regular files below a folder (links not followed).
qint64 folderBytes(const QString &strFolder)
{
    qint64 nBytes = 0;
    // Hidden files count too, since they take disk space like the others. A folder that does not
    // exist yields 0. The walk reads the disk at each call, so its cost grows with the number of
    // files.
    QDirIterator it(strFolder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        nBytes += it.fileInfo().size();
    }
    return nBytes;
}

// An empty string would become "/", so the callers put PairFolder() in place of an empty master
// path before they come here.
QString withSlash(const QString &strFolder)
{
    return strFolder.endsWith(QLatin1Char('/')) ? strFolder : strFolder + QLatin1Char('/');
}

// What the unit stores for others to fetch (pair files) and open is readable
// by them, whatever the mode of its source or the program's file mask.
void makeReadable(const QString &strPath)
{
    // Replaces the whole mode by 0644, so execute bits taken over from a source file are dropped
    // as well.
    QFile::setPermissions(strPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                       | QFileDevice::ReadOther);
}

// Who stored which file of the share and pair folders, kept in the data
// folder ("sharedfiles.json": path -> bare JID of the member) so that a
// member's share of the folders holds across restarts. Only files that are
// still there count; the rest drop out at the next write.
class SenderLedger
{
public:
    // load() runs at each access but reads the disk only when the home path has changed, so the
    // usual cost is one string comparison.
    static SenderLedger &instance()
    {
        static SenderLedger s_oLedger;
        s_oLedger.load();
        return s_oLedger;
    }

    // A path has one owner: recording it again replaces the earlier sender. An empty sender
    // records nothing, which is how the files of the unit's own user stay out of every member's
    // share.
    void record(const QString &strPath, const QString &strBareJid)
    {
        if (strPath.isEmpty() || strBareJid.isEmpty())
            return;
        // erase() returns the next valid iterator, so the loop steps forward only when it keeps an
        // entry.
        for (auto it = moEntries.begin(); it != moEntries.end();) {
            if (!QFileInfo(it.key()).isFile())
                it = moEntries.erase(it);
            else
                ++it;
        }
        // The absolute path keeps the entry valid when the working directory changes later.
        moEntries.insert(QFileInfo(strPath).absoluteFilePath(), strBareJid);
        // QSaveFile writes beside the target and replaces it in commit(), so an interrupted write
        // leaves the earlier ledger whole.
        QSaveFile oFile(mstrPath);
        if (!oFile.open(QIODevice::WriteOnly)) {
            // The new entry stays in memory, so the member's share still counts it during this
            // run.
            CNUVFunc::WriteLog(QStringLiteral("CFTLGX"), mstrPath);
            return;
        }
        // Names of the room's members: the unit's alone.
        oFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        oFile.write(QJsonDocument(moEntries).toJson(QJsonDocument::Compact));
        if (!oFile.commit())
            CNUVFunc::WriteLog(QStringLiteral("CFTLGX"), mstrPath);
    }

    // Sizes are read from the disk at each call and not kept in the ledger, so a deleted file
    // stops counting at once. The JID must be bare: it is compared as a whole, and one with a
    // resource would match nothing.
    qint64 bytesOf(const QString &strBareJid) const
    {
        qint64 nBytes = 0;
        for (auto it = moEntries.constBegin(); it != moEntries.constEnd(); ++it) {
            if (it.value().toString() != strBareJid)
                continue;
            const QFileInfo oFile(it.key());
            if (oFile.isFile() && !oFile.isSymLink())
                nBytes += oFile.size();
        }
        return nBytes;
    }

private:
    // mstrPath names the file whose content is in moEntries. While it stays the same the file is
    // not read again, so a change made to it from outside is lost at the next record().
    void load()
    {
        const QString strPath = CUnitConfig::homePath() + QStringLiteral("/sharedfiles.json");
        if (strPath == mstrPath)
            return;
        mstrPath = strPath;
        QFile oFile(mstrPath);
        // Reads at most 16 MiB (1 << 24 bytes). A file that is missing or does not parse gives an
        // empty ledger, and every member then starts from zero stored bytes.
        moEntries = oFile.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(oFile.read(1 << 24)).object()
                                                    : QJsonObject();
    }

    QString mstrPath;
    QJsonObject moEntries;
};

// An accepted file of the room unit, written without a buffer of its own:
// a write that does not go through (the disk is full) is reported at once,
// once, and not again for the writes that follow.
class CheckedFile : public QFile
{
public:
    // The parent must not be null: it is the context of the queued call to fnFailed, and Qt drops
    // that call when the parent is deleted first.
    CheckedFile(const QString &strPath, QObject *pParent, const std::function<void()> &fnFailed)
        : QFile(strPath, pParent)
        , mfnFailed(fnFailed)
    {
    }

protected:
    qint64 writeData(const char *pcData, qint64 nLength) override
    {
        // After the first failure nothing more is written; -1 goes back at once for each later
        // block.
        const qint64 nWritten = mbFailed ? -1 : QFile::writeData(pcData, nLength);
        // A short write counts as a failure too: with 4096 bytes asked and 1000 written, the
        // callback is queued and the caller still gets 1000.
        if (nWritten != nLength && !mbFailed) {
            mbFailed = true;
            // The job is in the middle of its own write: it ends from the
            // event loop.
            QMetaObject::invokeMethod(parent(), mfnFailed, Qt::QueuedConnection);
        }
        return nWritten;
    }

private:
    std::function<void()> mfnFailed;
    bool mbFailed = false;
};

} // namespace

// The manager may be null when there is no login; the object then receives no offers, and
// FileToSend stops before sending.
CFileTrasfer::CFileTrasfer(QXmppTransferManager *pManager, CNUVMaster *pMaster, QObject *pParent)
    : QObject(pParent)
    , mpMaster(pMaster)
    , mpManager(pManager)
{
    // OfSession finds the object by this name, so both must use the same constant.
    setObjectName(QLatin1String(kObjectName));
    if (pManager) {
        connect(pManager, &QXmppTransferManager::fileReceived, this, &CFileTrasfer::onSlotFileReceived,
                Qt::UniqueConnection);
        connect(pManager, &QXmppTransferManager::jobFinished, this, &CFileTrasfer::onSlotJobFinished,
                Qt::UniqueConnection);
        connect(pManager, &QXmppTransferManager::jobStarted, this, &CFileTrasfer::onSlotJobStarted,
                Qt::UniqueConnection);
    }
    connectPanel();
}

CFileTrasfer::~CFileTrasfer()
{
    if (mpManager)
        disconnect(mpManager, nullptr, this, nullptr);
}

// To be called once per login. The new object belongs to pMaster, and pointers to the earlier one,
// also those got from OfSession, are dangling after this call.
CFileTrasfer *CFileTrasfer::AttachToSession(CNUVMaster *pMaster)
{
    if (!pMaster)
        return nullptr;
    // The earlier login's object goes first: two objects on one manager
    // would each answer every offer.
    const QList<CFileTrasfer *> lstEarlier = pMaster->findChildren<CFileTrasfer *>(QString(), Qt::FindDirectChildrenOnly);
    for (CFileTrasfer *pEarlier : lstEarlier)
        delete pEarlier;
    QXmppTransferManager *pManager = pMaster->mpLogin ? pMaster->mpLogin->transferManager() : nullptr;
    return new CFileTrasfer(pManager, pMaster, pMaster);
}

// Null until AttachToSession has run for this master, so callers must check the result.
CFileTrasfer *CFileTrasfer::OfSession(const CNUVMaster *pMaster)
{
    return pMaster ? pMaster->findChild<CFileTrasfer *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

// A relative setting is resolved against the working directory, an absolute one is kept. The
// result ends in a slash, so a file name can be appended directly. It is the fallback for when no
// master path is set.
QString CFileTrasfer::PairFolder()
{
    const QString strFolder = CUnitConfig::stringValue(QStringLiteral("client/pair_folder"),
                                                       QStringLiteral("C:/TessaloMaster/"));
    return withSlash(QDir::current().absoluteFilePath(strFolder));
}

// Reduces an offered name to its last component, whichever separator the sender's system uses:
// after RegularString, "a/b\c.pdf" is cut to "b\c.pdf" and then to "c.pdf". An empty result means
// that there is no usable name; "docs/", "." and ".." all end that way.
QString CFileTrasfer::StoredName(const QString &strOffered)
{
    QString strName = CNUVFunc::RegularString(strOffered);
    strName = strName.mid(strName.lastIndexOf(QLatin1Char('/')) + 1);
    strName = strName.mid(strName.lastIndexOf(QLatin1Char('\\')) + 1);
    if (strName.isEmpty() || strName == QLatin1String(".") || strName == QLatin1String(".."))
        return QString();
    return strName;
}

// Keeps the last dot and turns the earlier ones into underscores: "my.trip.v2.jpg" becomes
// "my_trip_v2.jpg". A name such as ".pdf" keeps its leading dot here and is turned away later by
// IsRefusedName.
QString CFileTrasfer::UnitStoredName(const QString &strOffered)
{
    QString strName = withoutFormatChars(StoredName(strOffered));
    const int nLastDot = strName.lastIndexOf(QLatin1Char('.'));
    // One suffix only: a web server that maps suffixes to handlers would
    // run "x.php.pdf" as well.
    for (int i = 0; i < nLastDot; ++i)
        if (strName.at(i) == QLatin1Char('.'))
            strName[i] = QLatin1Char('_');
    // Checked again because StoredName judged the name before the format characters went: a dot
    // followed by an invisible character passes there and is a bare "." here.
    if (strName.isEmpty() || strName == QLatin1String("."))
        return QString();
    return strName;
}

// The '|' is replaced because announcePairFile uses it to part the address from what follows;
// within a name it would split the message in the wrong place.
QString CFileTrasfer::PairStoredName(const QString &strOffered)
{
    QString strName = UnitStoredName(strOffered);
    strName.replace(QLatin1Char('|'), QLatin1Char('_'));
    return strName;
}

bool CFileTrasfer::IsPairDescription(const QString &strDescription)
{
    return isPairMode(modeOf(strDescription));
}

// A list of what is allowed, so an unknown type is refused. Names without a dot, with a leading
// dot or with an empty suffix are refused as well. Case does not matter: "Plan.PDF" passes,
// "report" and "report." do not. Only the name is judged, not the content.
bool CFileTrasfer::IsRefusedName(const QString &strName)
{
    const QString strPlain = withoutFormatChars(strName);
    if (strPlain.isEmpty() || strPlain.startsWith(QLatin1Char('.')))
        return true;
    const int nDot = strPlain.lastIndexOf(QLatin1Char('.'));
    if (nDot < 0)
        return true;
    const QString strSuffix = strPlain.mid(nDot + 1);
    for (const char *pszSuffix : kAcceptedSuffixes)
        if (strSuffix.compare(QLatin1String(pszSuffix), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

namespace {

// A byte count of unit.ini; a missing, empty or unreadable value is the default.
qint64 bytesSetting(const QString &strKey, qint64 nDefault)
{
    // The value must be a plain whole number of bytes: "1G" and "-5" give the default. Zero is
    // valid and lets only empty files through.
    bool bOk = false;
    const qint64 nValue = CUnitConfig::value(strKey).toString().trimmed().toLongLong(&bOk);
    return bOk && nValue >= 0 ? nValue : nDefault;
}

} // namespace

// The default is 1 GiB (1073741824 bytes) for a single file.
qint64 CFileTrasfer::OfferMaxBytes()
{
    return bytesSetting(QStringLiteral("client/offer_max_bytes"), qint64(1) << 30);
}

// The default is 8 GiB for the share and pair folders together. The shift is done in qint64
// because 8 << 30 does not fit a 32-bit int.
qint64 CFileTrasfer::ShareQuotaBytes()
{
    return bytesSetting(QStringLiteral("client/share_quota_bytes"), qint64(8) << 30);
}

// The default is 2 GiB, a quarter of the default share quota, so one member alone can not fill the
// folders.
qint64 CFileTrasfer::MemberQuotaBytes()
{
    return bytesSetting(QStringLiteral("client/member_quota_bytes"), qint64(2) << 30);
}

qint64 CFileTrasfer::StoredBytesOf(const QString &strBareJid)
{
    return SenderLedger::instance().bytesOf(strBareJid);
}

// The codes are the ones handed to TellFileRefused, so a new refusal needs its entry here. An
// unknown code gets the general sentence. With bTranslated false the English text comes back,
// which keeps the warnings in the log independent of the user's language.
QString CFileTrasfer::RefusalText(const QString &strCode, bool bTranslated)
{
    // QT_TRANSLATE_NOOP only marks the literals for extraction. The lookup happens when a text is
    // returned, so the translation in force at that moment applies.
    static const struct
    {
        const char *pszCode;
        const char *pszText;
    } s_aTexts[] = {
        {"type", QT_TRANSLATE_NOOP("CFileTrasfer", "The room takes only documents, pictures, audio and video files.")},
        {"size", QT_TRANSLATE_NOOP("CFileTrasfer", "The file is larger than the room takes.")},
        {"quota", QT_TRANSLATE_NOOP("CFileTrasfer", "The room's shared folder is full.")},
        {"member", QT_TRANSLATE_NOOP("CFileTrasfer", "Your files already take your share of the room's shared folder.")},
        {"space", QT_TRANSLATE_NOOP("CFileTrasfer", "The room unit's disk has no room for the file.")},
        {"folder", QT_TRANSLATE_NOOP("CFileTrasfer", "The room has no shared folder.")},
        {"room", QT_TRANSLATE_NOOP("CFileTrasfer", "Only members of the room can share files with it.")},
        {"busy", QT_TRANSLATE_NOOP("CFileTrasfer", "Too many of your files wait to be opened in the room.")},
        {"declined", QT_TRANSLATE_NOOP("CFileTrasfer", "The room did not open the file.")},
        {"address", QT_TRANSLATE_NOOP("CFileTrasfer", "The room did not open the web address.")},
        {"sent", QT_TRANSLATE_NOOP("CFileTrasfer", "More bytes came than the file announced.")},
        {"link", QT_TRANSLATE_NOOP("CFileTrasfer", "Only staff can share a web address with everybody.")},
        {"pair", QT_TRANSLATE_NOOP("CFileTrasfer", "The room is not paired with other rooms.")},
    };
    for (const auto &oText : s_aTexts)
        if (strCode == QLatin1String(oText.pszCode))
            return bTranslated ? tr(oText.pszText) : QString::fromLatin1(oText.pszText);
    return bTranslated ? tr("The room did not take the file.") : QStringLiteral("The room did not take the file.");
}

// "plan.pdf" at 14:05:09 becomes "plan140509.pdf", and with serial 2 "plan140509_2.pdf".
// baseName() ends at the first dot and suffix() starts after the last, which loses nothing for
// names that UnitStoredName has reduced to one dot.
QString CFileTrasfer::StampedName(const QString &strName, const QTime &oNow, int nSerial)
{
    const QFileInfo oInfo(strName);
    QString strStamped = oInfo.baseName() + oNow.toString(QStringLiteral("hhmmss"));
    if (nSerial > 0)
        strStamped += QLatin1Char('_') + QString::number(nSerial);
    return strStamped + QLatin1Char('.') + oInfo.suffix();
}

// Returns the name unchanged when none of the folders has it. Otherwise the time is added, then a
// serial: if "plan.pdf" and "plan140509.pdf" exist, the result is "plan140509_1.pdf". Nothing is
// reserved by this, so the file must still be created in a way that fails when it exists by then.
QString CFileTrasfer::FreeName(const QStringList &lstFolders, const QString &strName, const QTime &oNow)
{
    auto isFree = [&lstFolders](const QString &strCandidate) {
        for (const QString &strFolder : lstFolders)
            if (QFileInfo::exists(withSlash(strFolder) + strCandidate))
                return false;
        return true;
    };
    if (isFree(strName))
        return strName;
    for (int nSerial = 0;; ++nSerial) {
        const QString strCandidate = StampedName(strName, oNow, nSerial);
        if (isFree(strCandidate))
            return strCandidate;
    }
}

bool CFileTrasfer::InsideFolder(const QString &strFolder, const QString &strPath)
{
    // The canonical path resolves links and "..", so a link that leads out of the folder does not
    // pass. It is empty when the folder does not exist, and the answer is then no.
    const QString strRoot = QFileInfo(strFolder).canonicalFilePath();
    if (strRoot.isEmpty())
        return false;
    // The file may not exist yet: its folder is resolved, then the name added.
    const QFileInfo oPath(strPath);
    const QString strParent = QFileInfo(oPath.absolutePath()).canonicalFilePath();
    if (strParent.isEmpty() || oPath.fileName().isEmpty() || oPath.fileName() == QLatin1String("..")
        || oPath.fileName() == QLatin1String("."))
        return false;
    // The added slash makes the comparison end at a whole folder name: without it "/srv/share2"
    // would count as inside "/srv/share".
    return strParent == strRoot || strParent.startsWith(strRoot + QLatin1Char('/'));
}

// Makes text from a peer fit for a message window or one log line: line breaks become spaces, so
// that it can not fake further lines, and 128 characters at most are kept.
QString CFileTrasfer::ShownText(const QString &strText)
{
    QString strShown = strText;
    strShown.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return strShown.left(knShownChars);
}

// ------------------------------------------------------------ sending

void CFileTrasfer::FileToSend(const QString &strJid, const QString &strPath, const QString &strDescription)
{
    CMainWindow *pWindow = mpMaster ? mpMaster->mpMainWindow : nullptr;
    const QString strBare = QXmppUtils::jidToBareJid(strJid);
    // The room unit does not offer files to itself: what its own user
    // shares with the paired rooms it stores and announces at once.
    if (mpMaster->mbGateway && IsPairDescription(strDescription)
        && strBare == mpMaster->mpData->GetT7AdminJid()) {
        SharePairFiles({strPath}, strDescription);
        return;
    }
    // An offer must go to one session of the peer, so the bare JID is looked up for its resource
    // and put together again as a full JID below.
    const auto it = mpMaster->mpData->mmapParticipants.constFind(strBare);
    if (it == mpMaster->mpData->mmapParticipants.constEnd() || it->mstrResource.isEmpty()) {
        // Without a session of the peer there is nobody to take the offer.
        CNUVFunc::WriteLog(QStringLiteral("CFTSTSX"), strBare);
        if (pWindow)
            pWindow->ShowErrorWindow(ShownText(QXmppUtils::jidToUser(strBare)) + tr(" is not in the room; the file was not sent."), 3);
        return;
    }
    if (!QFileInfo(strPath).isFile() || !QFileInfo(strPath).isReadable()) {
        CNUVFunc::WriteLog(QStringLiteral("CFTSTSX"), QStringLiteral("NOFILE"));
        if (pWindow)
            pWindow->ShowErrorWindow(tr("Problem with File Access."), 3);
        return;
    }
    // The panel is asked for only when another window is shown, and before the offer goes out.
    if (pWindow && pWindow->CurrentWindow() != QLatin1String(kPanelName))
        pWindow->OnFileTranferClicked(true);
    const QString strFull = strBare + QLatin1Char('/') + it->mstrResource;
    CNUVFunc::WriteLog(QStringLiteral("CFTSTS"), QStringLiteral("FTS"));
    if (!mpManager)
        return;
    // The bytestream proxy, addressed as a subdomain of the unit's own server, relays the data
    // when the two clients can not reach each other directly. It is set before sendFile so that
    // this job already uses it.
    mpManager->setProxy(QStringLiteral("proxy.") + mpMaster->mpData->mstrUnitAddress);
    QXmppTransferJob *pJob = mpManager->sendFile(strFull, strPath, strDescription);
    if (pJob) {
        // Kept only so that a refusal can name the file.
        if (mhashSentNames.size() > 256)
            mhashSentNames.clear();
        // The stream id is the key because a refusal names the offer by it. Entries of successful
        // transfers are not taken out, so the table is emptied once it holds more than 256; a
        // refusal that comes after that is shown without the file name.
        mhashSentNames.insert(pJob->sid(), pJob->fileName());
    }
}

void CFileTrasfer::OfferRefused(const QString &strStreamId, const QString &strCode)
{
    // take() removes the entry, so a second refusal for the same stream shows the bare reason, as
    // does an id that was not sent from here.
    const QString strName = mhashSentNames.take(strStreamId);
    const QString strText = strName.isEmpty() ? RefusalText(strCode)
                                              : ShownText(strName) + QStringLiteral(": ") + RefusalText(strCode);
    CNUVFunc::WriteLog(QStringLiteral("CFTORX"), strCode);
    if (mpMaster && mpMaster->mpMainWindow)
        mpMaster->mpMainWindow->ShowErrorWindow(strText, 5);
}

// ------------------------------------------------------------ offers

void CFileTrasfer::decline(QXmppTransferJob *pJob, const QString &strWhy)
{
    // Ends the offer without a reason for the sender; refuse() adds the reason code for it.
    CNUVFunc::WriteLog(QStringLiteral("CFTFRSX"), strWhy + QLatin1Char(' ') + QXmppUtils::jidToBareJid(pJob->jid()));
    pJob->abort();
}

// strWhy goes to the log, strCode to the sender, who turns it into a sentence with RefusalText.
void CFileTrasfer::refuse(QXmppTransferJob *pJob, const QString &strWhy, const QString &strCode)
{
    qWarning("Tessalo: file offer \"%s\" (%lld bytes) from %s refused: %s", qPrintable(ShownText(pJob->fileName())),
             static_cast<long long>(pJob->fileSize()), qPrintable(QXmppUtils::jidToBareJid(pJob->jid())),
             qPrintable(RefusalText(strCode, false)));
    // Both are copied before decline() aborts the job, so the answer does not depend on a job that
    // has ended.
    const QString strSid = pJob->sid();
    const QString strTo = pJob->jid();
    decline(pJob, strWhy);
    mpMaster->TellFileRefused(strTo, strSid, strCode);
}

// Returns the code of the first bound the offer would break, or an empty string when it fits;
// callers use the code both for the refusal and, in capitals, for the log. The size is tested
// first because it needs no walk through the folders.
QString CFileTrasfer::overBound(QXmppTransferJob *pJob) const
{
    const qint64 nSize = pJob->fileSize();
    if (nSize < 0 || nSize > OfferMaxBytes())
        return QStringLiteral("size");
    const CNUVData *pData = mpMaster->mpData.data();
    qint64 nUsed = folderBytes(pData->mstrSharePath);
    const QString strPair = pData->mstrMasterPath.isEmpty() ? PairFolder() : pData->mstrMasterPath;
    // When both settings lead to the same folder, also through a link, its files are counted once.
    if (QFileInfo(strPair).canonicalFilePath() != QFileInfo(pData->mstrSharePath).canonicalFilePath())
        nUsed += folderBytes(strPair);
    // Accepted transfers count with their full announced size, so that several offers made at the
    // same time can not each claim the same free quota.
    for (const Reservation &oReserved : mhashReserved)
        nUsed += oReserved.mnAnnounced;
    // The pair forms that are copied into the share folder count twice.
    const Mode eMode = modeOf(pJob->fileInfo().description());
    const bool bCopied = eMode == Mode::PairOpenOnly || eMode == Mode::PairSelected;
    // A PairOpenOnly offer of 600 MB needs 1200 MB, one file in the pair folder and its copy in
    // the share folder; PairOpenAll needs only the 600 MB.
    const qint64 nNeeded = bCopied ? 2 * nSize : nSize;
    if (nUsed + nNeeded > ShareQuotaBytes())
        return QStringLiteral("quota");

    // One member's files take at most its share of the folders, so that
    // the others' files still find room.
    const QString strBare = QXmppUtils::jidToBareJid(pJob->jid());
    // The ledger knows only files that have arrived completely, so the sender's running transfers
    // are added from the reservations.
    qint64 nMember = StoredBytesOf(strBare);
    for (const Reservation &oReserved : mhashReserved)
        if (oReserved.mstrSender == strBare)
            nMember += oReserved.mnAnnounced;
    if (nMember + nNeeded > MemberQuotaBytes())
        return QStringLiteral("member");

    // The disk must hold what comes, beside what the transfers under way
    // still write.
    const QString strTarget = isPairMode(eMode) ? strPair : pData->mstrSharePath;
    // The pair folder is created only when a file is stored, so it may be missing here; the share
    // folder's volume then stands in for it.
    const QStorageInfo oTarget(QFileInfo::exists(strTarget) ? strTarget : pData->mstrSharePath);
    const QStorageInfo oShare(pData->mstrSharePath);
    // What the target volume must take. With both folders on one volume the copy is added to it;
    // on separate volumes the share folder's volume is tested by itself.
    qint64 nOnTarget = nSize;
    if (bCopied && oShare.rootPath() == oTarget.rootPath())
        nOnTarget += nSize;
    else if (bCopied && oShare.isValid() && nSize + bytesToCome() > oShare.bytesAvailable())
        return QStringLiteral("space");
    // A volume about which the system tells nothing is not valid, and the test is left out for it.
    if (oTarget.isValid() && nOnTarget + bytesToCome() > oTarget.bytesAvailable())
        return QStringLiteral("space");
    return QString();
}

// With 100 bytes announced and 30 arrived a job still needs 70. A job that has gone past its
// announcement adds 0, so it can not lower what the others need.
qint64 CFileTrasfer::bytesToCome() const
{
    qint64 nBytes = 0;
    for (const Reservation &oReserved : mhashReserved)
        nBytes += qMax<qint64>(0, oReserved.mnAnnounced - oReserved.mnArrived);
    return nBytes;
}

// Called from the event loop some time after the failed write, so the job may be gone (null) or
// finished by then, and nothing is left to do. The path is read before the abort because the log
// lines need it.
void CFileTrasfer::writeFailed(QXmppTransferJob *pJob)
{
    if (!pJob || pJob->state() == QXmppTransferJob::FinishedState)
        return;
    const QString strLocal = pJob->localFileUrl().toLocalFile();
    CNUVFunc::WriteLog(QStringLiteral("CFTFRSX"), QStringLiteral("WRITE ") + strLocal);
    qWarning("Tessalo: file \"%s\" from %s not stored: it could not be written to %s (the disk is full?)",
             qPrintable(ShownText(pJob->fileName())), qPrintable(QXmppUtils::jidToBareJid(pJob->jid())),
             qPrintable(strLocal));
    const QString strTo = pJob->jid();
    const QString strSid = pJob->sid();
    // The job's end removes what it wrote.
    pJob->abort();
    mpMaster->TellFileRefused(strTo, strSid, QStringLiteral("space"));
}

// True means that the offer goes on to the panel: listed only, held for the room's user, or
// already being stored. False means that it has been ended. Normal offers leave before the name
// and bounds checks, since the unit does not store them by itself.
bool CFileTrasfer::acceptOnUnit(QXmppTransferJob *pJob)
{
    CNUVData *pData = mpMaster->mpData.data();
    CMainWindow *pWindow = mpMaster->mpMainWindow;
    const QString strBare = QXmppUtils::jidToBareJid(pJob->jid());
    if (!pData->mmapParticipants.contains(strBare)) {
        refuse(pJob, QStringLiteral("NOT IN ROOM"), QStringLiteral("room"));
        return false;
    }
    if (!QFileInfo(pData->mstrSharePath).isDir()) {
        if (pWindow)
            pWindow->ShowErrorWindow(tr("File sharing is not possible as cloud directory does not exists. "), 3);
        // Answered, so that the sender does not wait for ever.
        refuse(pJob, QStringLiteral("NO SHARE FOLDER"), QStringLiteral("folder"));
        return false;
    }
    const QString strDescription = pJob->fileInfo().description();
    const Mode eMode = modeOf(strDescription);
    if (eMode == Mode::Normal)
        return true;   // listed in the panel only
    // Files for paired rooms only while there are paired rooms: nothing
    // would fetch them, and they would fill the pair and share folders.
    if (isPairMode(eMode) && !mpMaster->IsPaired()) {
        refuse(pJob, QStringLiteral("NOT PAIRED"), QStringLiteral("pair"));
        return false;
    }

    const QString strName = isPairMode(eMode) ? PairStoredName(pJob->fileName()) : UnitStoredName(pJob->fileName());
    if (strName.isEmpty() || IsRefusedName(strName)) {
        refuse(pJob, QStringLiteral("NAME"), QStringLiteral("type"));
        return false;
    }
    const QString strBound = overBound(pJob);
    if (!strBound.isEmpty()) {
        refuse(pJob, strBound.toUpper(), strBound);
        return false;
    }
    if (eMode == Mode::OpenOnly && !mpMaster->IsStaffSender(strBare)) {
        // Shown on the room display only once the room's user opened it in
        // the panel, as a plain offer is taken.
        int nFromSender = 0;
        // Runs backwards so that removeAt does not shift entries still to be visited. Offers that
        // were withdrawn or answered drop out here and no longer count against the limits.
        for (int i = mlstHeld.size() - 1; i >= 0; --i) {
            if (!mlstHeld.at(i) || mlstHeld.at(i)->state() != QXmppTransferJob::OfferState)
                mlstHeld.removeAt(i);
            else if (QXmppUtils::jidToBareJid(mlstHeld.at(i)->jid()) == strBare)
                ++nFromSender;
        }
        // Tested before the new offer is added: with five of a sender's offers waiting, the sixth
        // is refused.
        if (nFromSender >= knHeldPerSender || mlstHeld.size() >= knHeldInAll) {
            refuse(pJob, QStringLiteral("HELD"), QStringLiteral("busy"));
            return false;
        }
        // The job stays in its offer state, with no file created, until AcceptHeldOffer or
        // DeclineHeldOffer answers it.
        mlstHeld.append(pJob);
        CNUVFunc::WriteLog(QStringLiteral("CFTFRSH"), strBare);
        if (pWindow)
            pWindow->ShowErrorWindow(ShownText(QXmppUtils::jidToUser(strBare))
                                         + tr(" offers a file for the room display: open it in the file transfer panel."),
                                     5);
        return true;
    }
    if (eMode == Mode::OpenOnly && pWindow)
        pWindow->ShowErrorWindow(tr("File sharing in progress"), 3);
    return storeOnUnit(pJob);
}

// Reached at once from acceptOnUnit or later from AcceptHeldOffer; both have checked membership,
// share folder and bounds. Name and folder are worked out here, at the moment of storing, because
// a name that was free at the offer may be taken by now. On false the job has been ended.
bool CFileTrasfer::storeOnUnit(QXmppTransferJob *pJob)
{
    CNUVData *pData = mpMaster->mpData.data();
    const Mode eMode = modeOf(pJob->fileInfo().description());
    const QString strName = isPairMode(eMode) ? PairStoredName(pJob->fileName()) : UnitStoredName(pJob->fileName());
    const QString strShare = withSlash(pData->mstrSharePath);
    QString strFolder = strShare;
    QStringList lstFolders{strShare};
    if (isPairMode(eMode)) {
        strFolder = withSlash(pData->mstrMasterPath.isEmpty() ? PairFolder() : pData->mstrMasterPath);
        // InsideFolder below resolves the folder on the disk, so it must exist by then. mkpath
        // changes nothing when it does.
        QDir().mkpath(strFolder);
        // A pair file may be copied into the share folder later: its name
        // must be free in both.
        lstFolders.prepend(strFolder);
    }
    QString strStored = FreeName(lstFolders, strName, QTime::currentTime());
    // In the pair folder under the name its pair file server serves.
    if (isPairMode(eMode))
        strStored = PairShareName::withValue(strStored);
    const QString strPath = strFolder + strStored;
    if (!InsideFolder(strFolder, strPath)) {
        decline(pJob, QStringLiteral("OUTSIDE"));
        return false;
    }
    if (eMode == Mode::OpenOnly || eMode == Mode::OpenAll)
        CNUVFunc::WriteLog(QStringLiteral("CFTFRSW"), QStringLiteral("POSFR"));
    else if (eMode == Mode::PairSelected)
        CNUVFunc::WriteLog(QStringLiteral("CFTFRSWPS"), QStringLiteral("POSA"));
    else
        CNUVFunc::WriteLog(QStringLiteral("CFTFRSWP"), QStringLiteral("POO"));
    const qint64 nAnnounced = qMax<qint64>(0, pJob->fileSize());
    // A sender that goes on past what it announced is cut off.
    connect(pJob, &QXmppTransferJob::progress, this, [this, pJob, nAnnounced](qint64 nDone, qint64) {
        // Looked up with find() and not with [], which would create a new reservation for a job
        // whose own has already been released.
        const auto itReserved = mhashReserved.find(pJob);
        if (itReserved != mhashReserved.end())
            itReserved->mnArrived = nDone;
        // Exactly the announced size is fine: with 1000 announced, the cut comes at 1001 or more.
        // The state test keeps a job that has ended from being aborted again.
        if (nDone > nAnnounced && pJob->state() != QXmppTransferJob::FinishedState) {
            CNUVFunc::WriteLog(QStringLiteral("CFTFRSX"), QStringLiteral("MORE THAN ANNOUNCED"));
            qWarning("Tessalo: file from %s cut: more bytes than announced",
                     qPrintable(QXmppUtils::jidToBareJid(pJob->jid())));
            const QString strTo = pJob->jid();
            const QString strSid = pJob->sid();
            pJob->abort();
            mpMaster->TellFileRefused(strTo, strSid, QStringLiteral("sent"));
        }
    });
    // Entered before the job is accepted, so that progress finds it from the first byte on; a
    // failed accept takes it out again below.
    mhashReserved.insert(pJob, Reservation{nAnnounced, 0, QXmppUtils::jidToBareJid(pJob->jid())});
    // The failure callback runs later from the event loop. Its context is the job and not this
    // object, so both are watched for deletion.
    QPointer<QXmppTransferJob> pWatched(pJob);
    QPointer<CFileTrasfer> pSelf(this);
    if (!AcceptInto(pJob, strPath, true, [pSelf, pWatched]() {
            if (pSelf)
                pSelf->writeFailed(pWatched);
        })) {
        mhashReserved.remove(pJob);
        return false;
    }
    return true;
}

// The guard for both answers: a second click, or an offer that the sender has withdrawn meanwhile,
// gives false, and nothing happens.
bool CFileTrasfer::IsHeldOffer(QXmppTransferJob *pJob) const
{
    return pJob && pJob->state() == QXmppTransferJob::OfferState && mlstHeld.contains(QPointer<QXmppTransferJob>(pJob));
}

bool CFileTrasfer::AcceptHeldOffer(QXmppTransferJob *pJob)
{
    if (!IsHeldOffer(pJob))
        return false;
    // Taken off the list first, so that the offer can not be answered twice and no longer counts
    // against the sender's limit.
    mlstHeld.removeAll(QPointer<QXmppTransferJob>(pJob));
    CNUVFunc::WriteLog(QStringLiteral("CFTAHO"), QXmppUtils::jidToBareJid(pJob->jid()));
    // The sender may have left and the folders filled while it waited.
    if (!mpMaster->mpData->mmapParticipants.contains(QXmppUtils::jidToBareJid(pJob->jid()))) {
        refuse(pJob, QStringLiteral("NOT IN ROOM"), QStringLiteral("room"));
        return false;
    }
    const QString strBound = overBound(pJob);
    // A missing share folder is reported ahead of a broken bound, because the bounds say little
    // without the folder.
    if (!QFileInfo(mpMaster->mpData->mstrSharePath).isDir()) {
        refuse(pJob, QStringLiteral("NO SHARE FOLDER"), QStringLiteral("folder"));
        return false;
    }
    if (!strBound.isEmpty()) {
        refuse(pJob, strBound.toUpper(), strBound);
        return false;
    }
    return storeOnUnit(pJob);
}

void CFileTrasfer::DeclineHeldOffer(QXmppTransferJob *pJob)
{
    if (!IsHeldOffer(pJob))
        return;
    mlstHeld.removeAll(QPointer<QXmppTransferJob>(pJob));
    refuse(pJob, QStringLiteral("DECLINED"), QStringLiteral("declined"));
}

// Uses the same limits as held files but a count of its own, so a sender can have five files and
// five addresses waiting. An address has no transfer job, so its refusals carry an empty stream
// id.
bool CFileTrasfer::HoldAddress(const QString &strFromBare, const QString &strAddress)
{
    int nFromSender = 0;
    for (const HeldAddressEntry &oHeld : qAsConst(mhashHeldAddresses))
        if (oHeld.mstrFromBare == strFromBare)
            ++nFromSender;
    if (nFromSender >= knHeldPerSender || mhashHeldAddresses.size() >= knHeldInAll) {
        CNUVFunc::WriteLog(QStringLiteral("CFTHAX"), QStringLiteral("HELD ") + strFromBare);
        qWarning("Tessalo: web address from %s refused: too many wait to be opened", qPrintable(strFromBare));
        mpMaster->TellFileRefused(strFromBare, QString(), QStringLiteral("busy"));
        return false;
    }
    // Counted upwards and not reused after an answer, so a late click on an old row can not hit a
    // newer address.
    const int nId = ++mnLastHeldAddress;
    // Stored before the row appears, so that an answer from the panel finds it.
    mhashHeldAddresses.insert(nId, HeldAddressEntry{strFromBare, strAddress});
    CNUVFunc::WriteLog(QStringLiteral("CFTHA"), strFromBare);
    CMainWindow *pWindow = mpMaster->mpMainWindow;
    bringPanelForward();
    if (pWindow) {
        if (auto *pPanel = qobject_cast<CFileTransferWindow *>(pWindow->SidePanel(QLatin1String(kPanelName))))
            pPanel->AddHeldAddress(nId, strFromBare, strAddress);
        pWindow->ShowErrorWindow(ShownText(QXmppUtils::jidToUser(strFromBare))
                                     + tr(" offers a web address for the room display: open it in the file transfer panel."),
                                 5);
    }
    return true;
}

void CFileTrasfer::AcceptHeldAddress(int nId)
{
    if (!mhashHeldAddresses.contains(nId))
        return;
    // take() makes each id good for one answer; the contains() test above turns a repeated one
    // into nothing.
    const HeldAddressEntry oHeld = mhashHeldAddresses.take(nId);
    CNUVFunc::WriteLog(QStringLiteral("CFTAHA"), oHeld.mstrFromBare);
    // The sender may have left while its address waited.
    if (!mpMaster->mpData->mmapParticipants.contains(oHeld.mstrFromBare)) {
        qWarning("Tessalo: web address from %s not opened: the sender left the room", qPrintable(oHeld.mstrFromBare));
        mpMaster->TellFileRefused(oHeld.mstrFromBare, QString(), QStringLiteral("room"));
        return;
    }
    mpMaster->OpenCloudFile(oHeld.mstrAddress, QStringLiteral("openOnly"), QXmppUtils::jidToUser(oHeld.mstrFromBare));
}

void CFileTrasfer::DeclineHeldAddress(int nId)
{
    if (!mhashHeldAddresses.contains(nId))
        return;
    const HeldAddressEntry oHeld = mhashHeldAddresses.take(nId);
    CNUVFunc::WriteLog(QStringLiteral("CFTDHA"), oHeld.mstrFromBare);
    mpMaster->TellFileRefused(oHeld.mstrFromBare, QString(), QStringLiteral("address"));
}

// Accepts only an incoming job that is still an offer; any other is left alone and gives false.
// The file becomes a child of the job: it is freed with it, and onSlotJobFinished finds it there
// to close it. When the file can not be opened the job is aborted, so the caller need not do so.
bool CFileTrasfer::AcceptInto(QXmppTransferJob *pJob, const QString &strPath, bool bNewOnly,
                              const std::function<void()> &fnWriteFailed)
{
    if (!pJob || pJob->direction() != QXmppTransferJob::IncomingDirection
        || pJob->state() != QXmppTransferJob::OfferState)
        return false;
    QFile *pFile = fnWriteFailed ? new CheckedFile(strPath, pJob, fnWriteFailed) : new QFile(strPath, pJob);
    // NewOnly makes the opening fail when the file exists, which closes the gap between the search
    // for a free name and its use. Without bNewOnly an existing file is overwritten.
    QIODevice::OpenMode eMode = bNewOnly ? (QIODevice::WriteOnly | QIODevice::NewOnly)
                                         : (QIODevice::WriteOnly | QIODevice::Truncate);
    // With QFile's buffer a write would seem to succeed and a full disk show only at a later
    // flush; unbuffered, writeData sees the failure itself.
    if (fnWriteFailed)
        eMode |= QIODevice::Unbuffered;
    if (!pFile->open(eMode)) {
        CNUVFunc::WriteLog(QStringLiteral("CFTAIX"), strPath);
        delete pFile;
        pJob->abort();
        return false;
    }
    // Set only after the file was opened, because onSlotJobFinished deletes the file named here
    // when a job fails: set earlier, it could cost a file that was already there. It must be set
    // before accept(), since writeFailed and the end of the job read it.
    pJob->setLocalFileUrl(QUrl::fromLocalFile(strPath));
    pJob->accept(pFile);
    return true;
}

// Opens the panel when another window is shown; when the panel is already there but the window is
// collapsed, it only unfolds the window.
void CFileTrasfer::bringPanelForward()
{
    CMainWindow *pWindow = mpMaster->mpMainWindow;
    if (!pWindow)
        return;
    if (pWindow->CurrentWindow() != QLatin1String(kPanelName))
        pWindow->OnFileTranferClicked(true);
    else if (pWindow->height() == knCollapsedHeight)
        pWindow->TopToBottomAnimation();
}

// On the unit the decision is made before the panel hears of the offer, so a refused one gets no
// row. On other clients nothing is accepted here: the offer waits for the user, who gets an alert
// when the window is inactive or folded to its strip.
void CFileTrasfer::onSlotFileReceived(QXmppTransferJob *pJob)
{
    if (!pJob)
        return;
    CNUVFunc::WriteLog(QStringLiteral("CFTFRS"), QStringLiteral("OSFR"));
    if (mpMaster->mbGateway) {
        if (!acceptOnUnit(pJob))
            return;
        bringPanelForward();
        emit ClientFileRecived(pJob);
        return;
    }
    bringPanelForward();
    CMainWindow *pWindow = mpMaster->mpMainWindow;
    if (pWindow && (!pWindow->isActiveWindow() || pWindow->width() == knStripWidth))
        pWindow->ShowAlertWithSingleButton(tr("File transfer request is coming. Please accept"), tr("Open"),
                                           QStringLiteral("FTransfer"));
    emit ClientFileRecived(pJob);
}

void CFileTrasfer::onSlotJobStarted(QXmppTransferJob *pJob)
{
    if (pJob)
        emit ClientJobsStarted(pJob);
}

// ------------------------------------------------------------ the end of a job

void CFileTrasfer::finishOnUnit(QXmppTransferJob *pJob)
{
    const QString strDescription = pJob->fileInfo().description();
    const Mode eMode = modeOf(strDescription);
    const QString strLocal = pJob->localFileUrl().toLocalFile();
    const QString strStored = QFileInfo(strLocal).fileName();
    // Normal files are neither recorded nor opened, and a job without a local file has nothing to
    // process.
    if (eMode == Mode::Normal || strStored.isEmpty())
        return;
    const QString strSender = QXmppUtils::jidToBareJid(pJob->jid());
    // Must come before the file is opened or announced, because others may fetch it as soon as
    // they hear of it.
    makeReadable(strLocal);
    SenderLedger::instance().record(strLocal, strSender);
    if (eMode == Mode::OpenOnly || eMode == Mode::OpenAll) {
        CNUVFunc::WriteLog(QStringLiteral("CFTSJFSO"), QStringLiteral("OSGFJ"));
        mpMaster->OpenCloudFile(strLocal, strDescription, QXmppUtils::jidToUser(pJob->jid()));
        return;
    }
    announcePairFile(strLocal, strDescription, strSender);
}

// Tells the master account where the file can be fetched and, for two of the pair modes, puts a
// copy into the share folder. strSender is empty for files of the unit's own user, and the copy is
// then charged to no member.
void CFileTrasfer::announcePairFile(const QString &strLocal, const QString &strDescription, const QString &strSender)
{
    CNUVData *pData = mpMaster->mpData.data();
    const Mode eMode = modeOf(strDescription);
    const QString strStored = QFileInfo(strLocal).fileName();
    QString strUrl = QStringLiteral("http://") + pData->mstrUnitAddress + QStringLiteral(":9980/") + strStored;
    QString strSubject = strDescription;
    if (eMode == Mode::PairSelected) {
        // "PairOpenSelected|x" gives the subject "PairOpenSelected" and appends "|x" to the
        // address. Without a '|' the second part is empty and the address ends in the bare
        // separator; parts after the second are not sent.
        const QStringList lstParts = strDescription.split(QLatin1Char('|'), Qt::KeepEmptyParts);
        strSubject = lstParts.value(0);
        strUrl += QLatin1Char('|') + lstParts.value(1);
        CNUVFunc::WriteLog(QStringLiteral("CFTSJFSPO"), QStringLiteral("OSJFPOS"));
    } else {
        CNUVFunc::WriteLog(QStringLiteral("CFTSJFSP"), QStringLiteral("OSJFPO"));
    }
    // Only the master account of this unit's own server, as its presence
    // named it, gets the announcement.
    const QString strMaster = pData->GetT7MasterJid();
    // The JID must be one of the listed master names at exactly this unit's address. Without a
    // match the announcement is left out and logged, but the file stays stored and the copy below
    // is still made.
    bool bMaster = false;
    for (const QString &strName : pData->GetAppMasterList())
        if (strMaster == strName + QLatin1Char('@') + pData->mstrUnitAddress)
            bMaster = true;
    if (bMaster && mpMaster->mpLogin)
        mpMaster->mpLogin->NUVSendMessage(strUrl, strSubject, strMaster);
    else
        CNUVFunc::WriteLog(QStringLiteral("CFTSJFSX"), QStringLiteral("NO MASTER"));

    if (eMode == Mode::PairOpenOnly || eMode == Mode::PairSelected) {
        // The copy goes under the name without the value that was added for the pair file server,
        // which is the name that was searched for as free.
        const QString strTarget = withSlash(pData->mstrSharePath) + PairShareName::withoutValue(strStored);
        CNUVFunc::WriteLog(QStringLiteral("CFILEOGC"), strLocal);
        CNUVFunc::WriteLog(QStringLiteral("CFILCPY"), strTarget);
        // The name was free in both folders at the offer; a file that came
        // in meanwhile is kept.
        if (QFileInfo::exists(strTarget)) {
            CNUVFunc::WriteLog(QStringLiteral("CFILCPYX"), QStringLiteral("EXISTS"));
        } else if (!QFile::copy(strLocal, strTarget)) {
            CNUVFunc::WriteLog(QStringLiteral("CFILCPYX"), QStringLiteral("FAILED"));
            qWarning("Tessalo: pair file %s not copied into the share folder", qPrintable(strLocal));
        } else {
            makeReadable(strTarget);
            // The copy gets an entry of its own, so the member is charged for both files, as
            // overBound reckoned with twice the size.
            SenderLedger::instance().record(strTarget, strSender);
        }
    }
}

// Works on the unit only and returns how many files were stored and handed on for announcement.
// One bad file does not stop the rest; the user sees a single message at the end, for the last
// problem met.
int CFileTrasfer::SharePairFiles(const QStringList &lstFiles, const QString &strDescription)
{
    CNUVData *pData = mpMaster->mpData.data();
    CMainWindow *pWindow = mpMaster->mpMainWindow;
    if (!mpMaster->mbGateway || !IsPairDescription(strDescription))
        return 0;
    if (!mpMaster->IsPaired()) {
        CNUVFunc::WriteLog(QStringLiteral("CFTSPFX"), QStringLiteral("NOT PAIRED"));
        if (pWindow)
            pWindow->ShowErrorWindow(RefusalText(QStringLiteral("pair")), 3);
        return 0;
    }
    if (!QFileInfo(pData->mstrSharePath).isDir()) {
        CNUVFunc::WriteLog(QStringLiteral("CFTSPFX"), QStringLiteral("NO SHARE FOLDER"));
        if (pWindow)
            pWindow->ShowErrorWindow(tr("File sharing is not possible as cloud directory does not exists. "), 3);
        return 0;
    }
    const QString strShare = withSlash(pData->mstrSharePath);
    const QString strFolder = withSlash(pData->mstrMasterPath.isEmpty() ? PairFolder() : pData->mstrMasterPath);
    QDir().mkpath(strFolder);
    int nStored = 0;
    QString strProblem;
    for (const QString &strFile : lstFiles) {
        const QFileInfo oSource(strFile);
        if (!oSource.isFile() || !oSource.isReadable()) {
            CNUVFunc::WriteLog(QStringLiteral("CFTSPFX"), QStringLiteral("NOFILE"));
            strProblem = tr("Problem with File Access.");
            continue;
        }
        const QString strName = PairStoredName(oSource.fileName());
        if (strName.isEmpty() || IsRefusedName(strName)) {
            CNUVFunc::WriteLog(QStringLiteral("CFTSPFX"), QStringLiteral("NAME"));
            strProblem = tr("This file can not be shared with the paired rooms.");
            continue;
        }
        // Its name must be free in both folders, as for an arriving file.
        const QString strPath =
            strFolder + PairShareName::withValue(FreeName({strFolder, strShare}, strName, QTime::currentTime()));
        if (!InsideFolder(strFolder, strPath) || !QFile::copy(strFile, strPath)) {
            CNUVFunc::WriteLog(QStringLiteral("CFTSPFX"), QStringLiteral("COPY ") + strPath);
            qWarning("Tessalo: %s not shared with the paired rooms: it could not be copied to %s",
                     qPrintable(strFile), qPrintable(strPath));
            QFile::remove(strPath);
            strProblem = tr("Problem with File Access.");
            continue;
        }
        // The copy keeps the source's mode: a private file (0600) would be
        // served to no paired room.
        makeReadable(strPath);
        CNUVFunc::WriteLog(QStringLiteral("CFTSPF"), strPath);
        // The empty sender keeps the file out of the ledger, so it counts against the folders'
        // quota but against no member's share.
        announcePairFile(strPath, strDescription, QString());
        ++nStored;
    }
    if (pWindow && !strProblem.isEmpty())
        pWindow->ShowErrorWindow(strProblem, 3);
    return nStored;
}

// Runs at the end of each of the manager's jobs, sent or received, successful or not. The order
// matters: the reservation goes, the files are closed, the result is removed or processed, and
// only then do listeners hear of it.
void CFileTrasfer::onSlotJobFinished(QXmppTransferJob *pJob)
{
    if (!pJob)
        return;
    CNUVFunc::WriteLog(QStringLiteral("CFTSJFS"), QStringLiteral("OSJF"));
    // From here on the bytes are counted by what lies on the disk; keeping the reservation would
    // charge them twice.
    mhashReserved.remove(pJob);
    mlstHeld.removeAll(QPointer<QXmppTransferJob>(pJob));
    const bool bIncoming = pJob->direction() == QXmppTransferJob::IncomingDirection;
    // The job keeps its file open: what it wrote reaches the disk here.
    for (QFile *pFile : pJob->findChildren<QFile *>())
        pFile->close();
    // An abort counts as an error as well, so refused, withdrawn and cut transfers take this
    // branch too.
    if (pJob->error() != QXmppTransferJob::NoError) {
        // What a failed or aborted transfer wrote is not a file of anyone.
        const QString strLocal = pJob->localFileUrl().toLocalFile();
        // Only for incoming jobs: an outgoing job's local file is the user's own and must stay. An
        // offer that ended before it was accepted has no local path, and nothing is deleted.
        if (bIncoming && !strLocal.isEmpty() && QFileInfo(strLocal).isFile()) {
            CNUVFunc::WriteLog(QStringLiteral("CFRFP"), strLocal);
            QFile::remove(strLocal);
        }
    } else if (bIncoming && mpMaster->mbGateway) {
        finishOnUnit(pJob);
    } else if (!bIncoming && pJob->fileInfo().description() == QLatin1String("Normal") && mpMaster->mpMainWindow) {
        // The notice of a file shared with one participant follows the
        // transfer's real end.
        mpMaster->mpMainWindow->ShowErrorWindow(
            QFileInfo(pJob->fileName()).baseName() + tr(" file has been shared with ")
                + ShownText(QXmppUtils::jidToUser(pJob->jid())),
            3);
    }
    // Sent last and after failures too, so a listener finds the file in its final state: stored,
    // or already removed.
    emit ClientJobFinished(pJob);
}

// The panel lives as long as the main window; a later login's object is
// connected to it as well.
void CFileTrasfer::connectPanel()
{
    // Without a main window or panel the object still works; it merely has nothing that shows its
    // transfers.
    if (!mpMaster || !mpMaster->mpMainWindow)
        return;
    if (auto *pPanel = qobject_cast<CFileTransferWindow *>(mpMaster->mpMainWindow->SidePanel(QLatin1String(kPanelName))))
        pPanel->ConnectTransfer(this);
}
