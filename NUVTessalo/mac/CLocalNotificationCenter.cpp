/*
 * Passes named notifications between processes as lines of JSON over local sockets. The first
 * addObserver opens this process's socket, while a process that only posts never opens one. A post
 * goes through the folder's socket files, its own process's included, so local observers are
 * reached by the same path as remote ones. Incoming bytes gather per connection in mhashPending
 * until a newline completes a line, which is then decoded and delivered. An entry in that hash
 * also marks a connection as still in use.
 */
#include "CLocalNotificationCenter.h"

#include "CNUVFunc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>

CLocalNotificationCenter::CLocalNotificationCenter(const QString &strFolder, QObject *pParent)
    : CNotificationCenter(pParent)
    , mstrFolder(strFolder)
{
    QDir().mkpath(mstrFolder);
}

CLocalNotificationCenter::~CLocalNotificationCenter()
{
    if (mpServer) {
        mpServer->close();
        QFile::remove(ListenPath());
    }
}

CNotificationCenter *CLocalNotificationCenter::create(const QString &strDataFolder, QObject *pParent)
{
    return new CLocalNotificationCenter(strDataFolder + QStringLiteral("/notifications"), pParent);
}

QString CLocalNotificationCenter::ListenPath() const
{
    // The suffix is what post filters on, so the two must change together.
    return mstrFolder + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid())
        + QStringLiteral(".sock");
}

QByteArray CLocalNotificationCenter::EncodeLine(const QString &strName, const QString &strObject,
                                                const QVariantMap &mapInfo)
{
    QJsonObject oObject;
    oObject.insert(QStringLiteral("name"), strName);
    oObject.insert(QStringLiteral("object"), strObject);
    oObject.insert(QStringLiteral("userInfo"), QJsonObject::fromVariantMap(mapInfo));
    // Compact JSON holds no raw newline, since one inside a string is escaped, so this byte can
    // only mean the end of the line.
    return QJsonDocument(oObject).toJson(QJsonDocument::Compact) + '\n';
}

bool CLocalNotificationCenter::DecodeLine(const QByteArray &baLine, QString *pstrName, QString *pstrObject,
                                          QVariantMap *pmapInfo)
{
    QJsonParseError oError;
    const QJsonDocument oDoc = QJsonDocument::fromJson(baLine, &oError);
    if (oError.error != QJsonParseError::NoError || !oDoc.isObject())
        return false;
    const QJsonObject oObject = oDoc.object();
    // Only the name is required. A missing object or userInfo comes out as an empty string or map,
    // and the outputs stay untouched when false is returned.
    if (!oObject.value(QStringLiteral("name")).isString())
        return false;
    *pstrName = oObject.value(QStringLiteral("name")).toString();
    *pstrObject = oObject.value(QStringLiteral("object")).toString();
    *pmapInfo = oObject.value(QStringLiteral("userInfo")).toObject().toVariantMap();
    return true;
}

void CLocalNotificationCenter::listen()
{
    if (mpServer)
        return;
    mpServer = new QLocalServer(this);
    const QString strPath = ListenPath();
    QLocalServer::removeServer(strPath);   // a file left by an earlier process with our pid
    if (!mpServer->listen(strPath)) {
        CNUVFunc::WriteLog(QStringLiteral("WNLNL"), mpServer->errorString());
        return;
    }
    connect(mpServer, &QLocalServer::newConnection, this, &CLocalNotificationCenter::onNewConnection);
}

void CLocalNotificationCenter::addObserver(const QString &strName, const QString &strObject,
                                           const Observer &fnObserver)
{
    mlstObservers.append(Entry{strName, strObject, fnObserver});
    listen();
}

void CLocalNotificationCenter::post(const QString &strName, const QString &strObject, const QVariantMap &mapInfo)
{
    const QByteArray baLine = EncodeLine(strName, strObject, mapInfo);
    // Socket files are not regular files, so QDir::System is needed to list them. The order is by
    // text: "1000.sock" comes before "999.sock".
    const QStringList lstSockets = QDir(mstrFolder).entryList(QStringList{QStringLiteral("*.sock")},
                                                              QDir::System | QDir::Files, QDir::Name);
    for (const QString &strFile : lstSockets) {
        const QString strPath = mstrFolder + QLatin1Char('/') + strFile;
        QLocalSocket oSocket;
        oSocket.connectToServer(strPath);
        if (!oSocket.waitForConnected(knConnectWaitMs)) {
            const QLocalSocket::LocalSocketError eError = oSocket.error();
            // A timeout alone does not remove the file, because a busy listener may still own it.
            if (eError == QLocalSocket::ConnectionRefusedError || eError == QLocalSocket::ServerNotFoundError)
                QFile::remove(strPath);   // its listener has gone
            continue;
        }
        oSocket.write(baLine);
        oSocket.waitForBytesWritten(knWriteWaitMs);
        oSocket.disconnectFromServer();
        // With nothing left to write the socket closes at once, and there is nothing to wait for.
        if (oSocket.state() != QLocalSocket::UnconnectedState)
            oSocket.waitForDisconnected(knWriteWaitMs);
    }
}

void CLocalNotificationCenter::onNewConnection()
{
    // One signal can stand for several waiting connections, so all are taken.
    while (QLocalSocket *pSocket = mpServer->nextPendingConnection()) {
        mhashPending.insert(pSocket, QByteArray());
        connect(pSocket, &QLocalSocket::readyRead, this, [this, pSocket] { onReadyRead(pSocket); });
        connect(pSocket, &QLocalSocket::disconnected, this, [this, pSocket] {
            // The last bytes may arrive together with the close; they are read while the entry
            // still exists.
            onReadyRead(pSocket);
            mhashPending.remove(pSocket);
            pSocket->deleteLater();
        });
        // Bytes that came before readyRead was connected would otherwise wait for a signal that
        // may not come again.
        if (pSocket->bytesAvailable() > 0)
            onReadyRead(pSocket);
    }
}

void CLocalNotificationCenter::onReadyRead(QLocalSocket *pSocket)
{
    if (!mhashPending.contains(pSocket))
        return;
    QByteArray baPending = mhashPending.value(pSocket) + pSocket->readAll();
    int nEnd;
    // A read can end anywhere: {"name":"a"} plus newline plus {"na delivers one notification and
    // keeps {"na for the next read.
    while ((nEnd = baPending.indexOf('\n')) >= 0) {
        const QByteArray baLine = baPending.left(nEnd).trimmed();
        baPending.remove(0, nEnd + 1);
        if (baLine.isEmpty())
            continue;
        QString strName, strObject;
        QVariantMap mapInfo;
        if (!DecodeLine(baLine, &strName, &strObject, &mapInfo)) {
            CNUVFunc::WriteLog(QStringLiteral("WNLNB"), QString::fromUtf8(baLine.left(64)));
            continue;
        }
        // Kept before delivering: an observer's work may run the event loop.
        mhashPending.insert(pSocket, baPending);
        deliver(strName, strObject, mapInfo);
        // The connection may have closed during delivery. Going on would put back an entry for a
        // socket that is being deleted.
        if (!mhashPending.contains(pSocket))
            return;
    }
    // Measured after the whole lines are taken out: an unfinished rest of 65536 bytes is kept, one
    // of 65537 ends the connection.
    if (baPending.size() > knMaxLineBytes) {
        CNUVFunc::WriteLog(QStringLiteral("WNLNO"), QString::number(baPending.size()));
        // The entry goes first, so that the disconnected handler, if abort triggers it, finds
        // nothing to read.
        mhashPending.remove(pSocket);
        pSocket->abort();
        pSocket->deleteLater();
        return;
    }
    mhashPending.insert(pSocket, baPending);
}

void CLocalNotificationCenter::deliver(const QString &strName, const QString &strObject, const QVariantMap &mapInfo)
{
    // A copy: an observer may add observers while we deliver.
    const QList<Entry> lstObservers = mlstObservers;
    // Observers run in the order they were added. One for name "x" with an empty object gets each
    // "x"; one with object "7" gets only those posted for "7".
    for (const Entry &oEntry : lstObservers)
        if (oEntry.mstrName == strName && (oEntry.mstrObject.isEmpty() || oEntry.mstrObject == strObject))
            oEntry.mfnObserver(mapInfo);
}
