/*
 * Stores one day's chat through CSqlite and signals how many messages of a partner are unread.
 * ChatRecived() removes older days, inserts the row and, for an unread one, has SetCountforGui()
 * recount. ChatDataForUser() loads a partner's rows, marks them read and remembers the partner in
 * mstrCurrentPat, which then decides whether later messages are stored as read. Without a master
 * or store the database steps are skipped, but the signals still go out.
 */
#include "CChat.h"

#include "CNUVFunc.h"
#include "CNUVMaster.h"

#include <QDate>
#include <QTime>

namespace {

// Needs three bound values in this order: partner, partner, date. The parentheses hold the "or"
// together when further conditions are appended.
const char *const kPartnerToday = "where (MsgTo = ? or MsgFrom = ?) and MsgDate = ?";

QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

} // namespace

CChat::CChat(CNUVMaster *pMaster, QObject *)
    : QObject(nullptr)
    , pmMaster(pMaster)
{
    CNUVFunc::WriteLog(QStringLiteral("CHS"), QStringLiteral("C"));
    CNUVFunc::WriteLog(QStringLiteral("CHE"), QStringLiteral("C"));
}

CChat::~CChat()
{
    CNUVFunc::WriteLog(QStringLiteral("CHS"), QStringLiteral("D"));
    CNUVFunc::WriteLog(QStringLiteral("CHE"), QStringLiteral("D"));
}

void CChat::keepOnlyToday(CSqlite *pStore)
{
    if (!pStore)
        return;
    // A read first: on a day with no older rows nothing is written.
    QVector<CSqlite::StructMessageTable> vecOlder;
    const QVariantList lstToday = QVariantList() << today();
    pStore->SelectStatementMessage(&vecOlder, QStringLiteral("where MsgDate <> ? limit 1"), lstToday);
    if (!vecOlder.isEmpty())
        pStore->DeleteMessage(QStringLiteral("where MsgDate <> ?"), lstToday);
}

void CChat::forgetPartner(CSqlite *pStore, const QString &strPartner)
{
    // An empty name is refused, as it would match rows stored without a sender or receiver.
    if (pStore && !strPartner.isEmpty())
        pStore->DeleteMessage(QStringLiteral("where MsgTo = ? or MsgFrom = ?"), QVariantList() << strPartner << strPartner);
}

void CChat::ForgetPartner(const QString &strPartner)
{
    CNUVFunc::WriteLog(QStringLiteral("CHFP"), strPartner);
    forgetPartner(pmMaster ? pmMaster->mpSqlite : nullptr, strPartner);
    emit SetCount(strPartner, 0);
    emit PartnerForgotten(strPartner);
}

void CChat::ChatRecived(const QString &strTo, const QString &strFrom, const QString &strToJid,
                        const QString &strFromJid, const QString &strText)
{
    CNUVFunc::WriteLog(QStringLiteral("CHCRS"), QStringLiteral("CR"));
    if (pmMaster)
        keepOnlyToday(pmMaster->mpSqlite);
    CSqlite::StructMessageTable oRow;
    oRow.MsgDate = today();
    oRow.MsgTime = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    // A message is read at once if it comes from the partner whose chat is open or from the user.
    // With partner "b" open, one from "b" is stored with 1 and one from "c" with 0.
    const bool bRead = strFrom == mstrCurrentPat || (pmMaster && strFrom == pmMaster->mpData->mstrUserName);
    oRow.MsgRead = bRead ? 1 : 0;
    oRow.MsgTo = strTo;
    oRow.MsgFrom = strFrom;
    oRow.MsgToJid = strToJid;
    oRow.MsgFrmJid = strFromJid;
    oRow.Msg = strText;
    if (pmMaster && pmMaster->mpSqlite)
        pmMaster->mpSqlite->InsertMessage(&oRow);
    if (!bRead)
        SetCountforGui(strFrom);
    CNUVFunc::WriteLog(QStringLiteral("CHCRE"), QStringLiteral("CR"));
}

QVector<CSqlite::StructMessageTable> CChat::ChatDataForUser(const QString &strPartner)
{
    CNUVFunc::WriteLog(QStringLiteral("CHCDUS"), QStringLiteral("CDFU"));
    mstrCurrentPat = strPartner;
    QVector<CSqlite::StructMessageTable> vecRows;
    const QVariantList lstValues = QVariantList() << strPartner << strPartner << today();
    if (pmMaster && pmMaster->mpSqlite) {
        keepOnlyToday(pmMaster->mpSqlite);
        pmMaster->mpSqlite->SelectStatementMessage(&vecRows, QString::fromLatin1(kPartnerToday), lstValues);
        // Reuses the condition and values of the select above, so exactly the partner's rows of
        // today are marked.
        pmMaster->mpSqlite->Upadate(QStringLiteral("update MessageTable set MsgRead = 1 ") + QString::fromLatin1(kPartnerToday),
                                    lstValues);
    }
    emit SetCount(strPartner, 0);
    CNUVFunc::WriteLog(QStringLiteral("CHCDUE"), QStringLiteral("CDFU"));
    return vecRows;
}

void CChat::SetCountforGui(const QString &strPartner)
{
    CNUVFunc::WriteLog(QStringLiteral("CHSCS"), QStringLiteral("SCFG"));
    QVector<CSqlite::StructMessageTable> vecRows;
    // The user's own messages are stored as read, so this counts just what the partner sent.
    if (pmMaster && pmMaster->mpSqlite)
        pmMaster->mpSqlite->SelectStatementMessage(&vecRows, QString::fromLatin1(kPartnerToday) + QStringLiteral(" and MsgRead = 0"),
                                                   QVariantList() << strPartner << strPartner << today());
    CNUVFunc::WriteLog(QStringLiteral("CHSCE"), QStringLiteral("SCFG"));
    emit SetCount(strPartner, vecRows.size());
}
