#ifndef CCHAT_H
#define CCHAT_H

#include <QObject>
#include <QString>
#include <QVector>

#include "CSqlite.h"

class CNUVMaster;

// The chat model of one logged-in session: every chat message sent or
// received is one MessageTable row of the client store (names, bare JIDs,
// text, ISO date, "hh:mm:ss", read mark). It loads one partner's messages of
// today, marks them read and reports unread counts per partner. Partners are
// user names (the user part of the JID); only the current day counts, and
// only the current day is kept: rows of any other day go whenever a message
// is stored or loaded (keepOnlyToday()).
class CChat : public QObject
{
    Q_OBJECT
public:
    // The parent argument is not used: the engine keeps the model.
    explicit CChat(CNUVMaster *pMaster, QObject *pParent = nullptr);
    ~CChat() override;

    // Stores one message; one that is unread reports the sender's count.
    void ChatRecived(const QString &strTo, const QString &strFrom, const QString &strToJid, const QString &strFromJid,
                     const QString &strText);
    // Today's rows with the partner (as they were before being marked read);
    // makes the partner current, marks the rows read and reports count 0.
    QVector<CSqlite::StructMessageTable> ChatDataForUser(const QString &strPartner);
    void SetCountforGui(const QString &strPartner);
    // Drops every stored message with the partner: a new holder of a
    // visitor name sees nothing of the earlier one's chat.
    void ForgetPartner(const QString &strPartner);
    // Removes the store's rows of any day but today.
    static void keepOnlyToday(CSqlite *pStore);
    static void forgetPartner(CSqlite *pStore, const QString &strPartner);

    QString mstrCurrentPat;
    CNUVMaster *pmMaster;

signals:
    void SetCount(QString strPartner, int nCount);
    void PartnerForgotten(QString strPartner);
};

#endif
