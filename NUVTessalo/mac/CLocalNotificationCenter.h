#ifndef CLOCALNOTIFICATIONCENTER_H
#define CLOCALNOTIFICATIONCENTER_H

#include "CNotificationCenter.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class QLocalServer;
class QLocalSocket;

// The participant build's notification center between processes, made of
// local sockets in one folder (the data folder's "notifications"):
//
//  - every process that observes anything listens on "<pid>.sock" there;
//  - a post connects to every "*.sock" of the folder in turn and writes one
//    line: a compact JSON object {"name": .., "object": .., "userInfo": {..}}
//    followed by "\n"; socket files nobody listens on any more are removed;
//  - a listener reads lines (at most knMaxLineBytes each, a longer one drops
//    its connection) and delivers each notification to the observers whose
//    name matches and whose object is empty or matches.
//
// So any program may post to the client or observe what it posts, by
// writing or reading the same lines; delivery is asynchronous (through the
// event loop), also within one process.
class CLocalNotificationCenter : public CNotificationCenter
{
    Q_OBJECT
public:
    static const int knMaxLineBytes = 64 * 1024;
    static const int knConnectWaitMs = 200;
    static const int knWriteWaitMs = 500;

    CLocalNotificationCenter(const QString &strFolder, QObject *pParent = nullptr);
    ~CLocalNotificationCenter() override;

    void addObserver(const QString &strName, const QString &strObject, const Observer &fnObserver) override;
    void post(const QString &strName, const QString &strObject, const QVariantMap &mapUserInfo) override;

    QString Folder() const { return mstrFolder; }
    QString ListenPath() const;

    // The line a post writes, and its reading (false when malformed).
    static QByteArray EncodeLine(const QString &strName, const QString &strObject, const QVariantMap &mapInfo);
    static bool DecodeLine(const QByteArray &baLine, QString *pstrName, QString *pstrObject, QVariantMap *pmapInfo);

    // Factory for CNotificationCenter::setFactory: folder = data folder + "/notifications".
    static CNotificationCenter *create(const QString &strDataFolder, QObject *pParent);

private:
    struct Entry
    {
        QString mstrName;
        QString mstrObject;
        Observer mfnObserver;
    };

    void listen();
    void onNewConnection();
    void onReadyRead(QLocalSocket *pSocket);
    void deliver(const QString &strName, const QString &strObject, const QVariantMap &mapInfo);

    QString mstrFolder;
    QLocalServer *mpServer = nullptr;
    QList<Entry> mlstObservers;
    QHash<QLocalSocket *, QByteArray> mhashPending;
};

#endif
