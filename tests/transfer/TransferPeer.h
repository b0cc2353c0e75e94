#ifndef TRANSFERPEER_H
#define TRANSFERPEER_H

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// A room member written apart from the client: xmpp_file_peer.py (slixmpp)
// run with /usr/bin/python3. It offers and takes files with description
// words over SOCKS5 bytestreams through the server's proxy, and reports
// every event as a JSON line (see the script).
class TransferPeer : public QObject
{
    Q_OBJECT
public:
    TransferPeer(const QString &strUser, const QString &strPassword, const QString &strOutDir,
                 const QStringList &lstExtraArgs = QStringList(), QObject *pParent = nullptr);
    ~TransferPeer() override;

    // Starts the peer and waits until its session is up.
    bool start(int nTimeoutMs = 30000);
    void command(const QJsonObject &oCommand);
    // Offers a file; returns the stream id ("" when the offer did not go out).
    QString sendFile(const QString &strTo, const QString &strPath, const QString &strDescription,
                     const QJsonObject &oExtra = QJsonObject());
    void message(const QString &strTo, const QString &strSubject, const QString &strBody);
    // An XMPP ping to a session (a full JID) answered: what this peer sent it
    // before has reached it.
    bool roundTrip(const QString &strFullJid, int nTimeoutMs = 60000);

    // The first event of that kind (from the index on) that the test accepts;
    // an empty object when none came in time.
    QJsonObject waitFor(const QString &strEvent, const std::function<bool(const QJsonObject &)> &fnTest = {},
                        int nTimeoutMs = 30000);
    QJsonObject waitForSid(const QString &strEvent, const QString &strSid, int nTimeoutMs = 30000);
    bool has(const QString &strEvent, const std::function<bool(const QJsonObject &)> &fnTest = {}) const;

    QString fullJid() const { return mstrFullJid; }
    QString bareJid() const;
    QList<QJsonObject> mlstEvents;

    static QString sha256Of(const QString &strPath);
    static QString script();

private:
    void readLines();

    QProcess mcProcess;
    QByteArray mbaPending;
    QString mstrFullJid;
};

namespace TransferSupport {
// Bytes that differ from run to run.
QByteArray randomBytes(int nSize);
// The texts of the client's notices on screen.
QStringList alertTexts();
}

#endif
