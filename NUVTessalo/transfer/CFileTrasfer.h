#ifndef CFILETRASFER_H
#define CFILETRASFER_H

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTime>

#include <QXmppTransferManager.h>

#include <functional>

class CNUVMaster;

// The client's XMPP file transfer over the session's transfer manager
// (SOCKS5 bytestreams through the unit's proxy "proxy." + unit address).
//
// Every file carries a description word that says what the receiver does
// with it:
//   "Normal"                       a plain file for one participant
//   "openOnly" / "openAll"         the room unit stores it in its share
//                                  folder, then opens it / shares it
//   "PairOpenOnly" / "PairOpenAll" the room unit stores it in its pair
//                                  folder and announces it to the pairing
//                                  master as http://<unit>:9980/<name>,
//                                  the name with the share's own value
//                                  (CPairShareName.h)
//   "PairOpenSelected|<gateway>", "PairOpenSelectedAll|<gateway>"
//                                  the same for one paired room; the URL
//                                  ends in "|<gateway>"
// The open and selected pair forms are also copied into the share folder
// (under the name without the value). The pair forms are taken, and the
// unit's own user shares with paired rooms, only while the unit is paired.
//
// The room unit's own client answers offers by itself, and only offers from
// accounts of its room: a stored name is the offered name made safe, without
// format characters and with one suffix only (inner dots become "_"), of a
// document, picture, audio or video type, and never one that is already
// taken (a clash gets the time "hhmmss", a second clash in the same second
// "_1", "_2" ...). An offer larger than [client] offer_max_bytes, one that
// would bring the share and pair folders over [client] share_quota_bytes,
// one that would bring what its sender stored there over [client]
// member_quota_bytes, and one larger than the free space of the folder it
// goes to, is refused by its announced size; a transfer that sends more than
// it announced is cut, and one whose file cannot be written (the disk is
// full) is ended at once. A file a room member wants opened on the room
// display ("openOnly") waits in the panel until the room's user opens it
// there, unless its sender is staff; so does a web address such a member
// wants opened there. Every refusal is logged and the sender gets
// "FileRefused" (see CNUVMaster::TellFileRefused). A transfer that fails
// leaves no file and is not announced.
//
// One object per login: the engine makes it at every successful login and a
// new one releases the earlier, so no offer is handled twice.
class CFileTrasfer : public QObject
{
    Q_OBJECT
public:
    CFileTrasfer(QXmppTransferManager *pManager, CNUVMaster *pMaster, QObject *pParent = nullptr);
    ~CFileTrasfer() override;

    // Makes the transfer object of the engine's current session (a child of
    // the engine named "CFileTrasfer"), releasing any earlier one.
    static CFileTrasfer *AttachToSession(CNUVMaster *pMaster);
    // The engine's current transfer object, or null.
    static CFileTrasfer *OfSession(const CNUVMaster *pMaster);

    // The pair folder: [client] pair_folder of unit.ini, by default
    // "C:/TessaloMaster/" below the working directory; always ends in "/".
    static QString PairFolder();

    // The name an offered file is stored under: the base name of the
    // offered name made safe; empty when it names nothing ("", ".", "..").
    static QString StoredName(const QString &strOffered);
    // The name a file shared with paired rooms is stored under: a "|" would
    // end the name in the pair file URL, so it becomes "_".
    static QString PairStoredName(const QString &strOffered);
    // The name the room unit stores an offer under: StoredName without
    // format characters (Unicode Cf, e.g. U+200B) and with every dot but the
    // last made "_"; empty when nothing is left.
    static QString UnitStoredName(const QString &strOffered);
    // True for names the room unit refuses to store or open: empty and
    // hidden names, and names whose suffix is not a document, picture, audio
    // or video type (format characters are removed before the test).
    static bool IsRefusedName(const QString &strName);
    // The bounds of [client] in unit.ini: one offer (offer_max_bytes,
    // 1 GiB by default), the share and pair folders together
    // (share_quota_bytes, 8 GiB by default) and what one member's files may
    // take of them (member_quota_bytes, 2 GiB by default).
    static qint64 OfferMaxBytes();
    static qint64 ShareQuotaBytes();
    static qint64 MemberQuotaBytes();
    // The bytes of the files in the share and pair folders that the member
    // with that bare JID stored there and that are still there.
    static qint64 StoredBytesOf(const QString &strBareJid);
    // What a refusal code means, translated or (bTranslated false) as the
    // English text the unit sends.
    static QString RefusalText(const QString &strCode, bool bTranslated = true);

    // The room unit's own client: an "openOnly" offer of a room member that
    // waits for the room's user.
    bool IsHeldOffer(QXmppTransferJob *pJob) const;
    // The room's user opens it: it is taken into the share folder and opened
    // when it has arrived. False when it could not be taken.
    bool AcceptHeldOffer(QXmppTransferJob *pJob);
    // The room's user declines it; the sender is told.
    void DeclineHeldOffer(QXmppTransferJob *pJob);
    // The room unit's own client: a web address a room member who is not
    // staff wants opened on the room display waits in the panel as its
    // files do. False when the sender has too many waiting (it is told).
    bool HoldAddress(const QString &strFromBare, const QString &strAddress);
    bool IsHeldAddress(int nId) const { return mhashHeldAddresses.contains(nId); }
    // The room's user opens it on the room display, or declines it (the
    // sender is told either way when it is not opened).
    void AcceptHeldAddress(int nId);
    void DeclineHeldAddress(int nId);
    // A participant's client: the unit refused the offer with that stream id
    // (or, with an empty id, a word).
    void OfferRefused(const QString &strStreamId, const QString &strCode);
    // A name that is free in every folder given: the name itself, else the
    // time-stamped name, else that with "_1", "_2" ... before the suffix.
    static QString FreeName(const QStringList &lstFolders, const QString &strName, const QTime &oNow);
    // The stamped form of a clashing name: "Agenda.docx" -> "Agenda142507.docx".
    static QString StampedName(const QString &strName, const QTime &oNow, int nSerial = 0);
    // True when the path, resolved, lies inside the folder.
    static bool InsideFolder(const QString &strFolder, const QString &strPath);
    // What is shown of a peer's text: plain, at most 128 characters.
    static QString ShownText(const QString &strText);

    // Accepts an offer into the file at the path, opened by us so that the
    // bytes are on disk when the job ends; bNewOnly refuses an existing
    // file. False when the file could not be opened (the offer is declined).
    // With fnWriteFailed the file is written unbuffered and fnWriteFailed
    // runs (from the event loop, once) when a write does not go through.
    static bool AcceptInto(QXmppTransferJob *pJob, const QString &strPath, bool bNewOnly,
                           const std::function<void()> &fnWriteFailed = {});

    Q_INVOKABLE void FileToSend(const QString &strJid, const QString &strPath, const QString &strDescription);

    // On the room unit: files its own user shares with the paired rooms
    // (a "PairOpen..." description). Each is stored in the pair folder as
    // an arriving file would be and then announced (and copied into the
    // share folder) as on arrival. Returns how many were stored.
    int SharePairFiles(const QStringList &lstFiles, const QString &strDescription);
    // True for the descriptions of files for paired rooms.
    static bool IsPairDescription(const QString &strDescription);

    QXmppTransferManager *Manager() const { return mpManager.data(); }

signals:
    void ClientFileRecived(QXmppTransferJob *pJob);
    void ClientJobFinished(QXmppTransferJob *pJob);
    void ClientJobsStarted(QXmppTransferJob *pJob);

public slots:
    void onSlotFileReceived(QXmppTransferJob *pJob);
    void onSlotJobFinished(QXmppTransferJob *pJob);
    void onSlotJobStarted(QXmppTransferJob *pJob);

private:
    // The room unit's own answer to an offer; false when it declined.
    bool acceptOnUnit(QXmppTransferJob *pJob);
    bool storeOnUnit(QXmppTransferJob *pJob);
    // The reason code when the offer is over a bound, else "".
    QString overBound(QXmppTransferJob *pJob) const;
    // The bytes the offers being received have still to write.
    qint64 bytesToCome() const;
    // A write of an accepted file failed: the transfer ends, its sender is told.
    void writeFailed(QXmppTransferJob *pJob);
    void finishOnUnit(QXmppTransferJob *pJob);
    // The steps after a pair file is in the pair folder: the announcement
    // to the master, the share folder copy of the forms that open it.
    // strSender: the member who sent it, empty for the unit's own files.
    void announcePairFile(const QString &strLocal, const QString &strDescription, const QString &strSender);
    void decline(QXmppTransferJob *pJob, const QString &strWhy);
    // Declines and tells the sender why (a reason code of RefusalText).
    void refuse(QXmppTransferJob *pJob, const QString &strWhy, const QString &strCode);
    void bringPanelForward();
    void connectPanel();

    CNUVMaster *mpMaster;
    QPointer<QXmppTransferManager> mpManager;
    // Room unit: the offers being received (the bytes each announced, what
    // of them has arrived, its sender), and the "openOnly" offers and web
    // addresses that wait for the room's user (addresses by the panel row's
    // number).
    struct Reservation
    {
        qint64 mnAnnounced = 0;
        qint64 mnArrived = 0;
        QString mstrSender;
    };
    QHash<QXmppTransferJob *, Reservation> mhashReserved;
    QList<QPointer<QXmppTransferJob>> mlstHeld;
    struct HeldAddressEntry
    {
        QString mstrFromBare;
        QString mstrAddress;
    };
    QHash<int, HeldAddressEntry> mhashHeldAddresses;
    int mnLastHeldAddress = 0;
    // Participant: names of our outgoing offers by stream id.
    QHash<QString, QString> mhashSentNames;
};

#endif
