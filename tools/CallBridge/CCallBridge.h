#ifndef CCALLBRIDGE_H
#define CCALLBRIDGE_H

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// The bridge side of the call panel's protocol. Commands arrive as Latin-1
// text without terminator, one per read: "users|", "getstatus|",
// "call|a,b", "answercall|", "endcall|". Replies go out in one write each:
// "usrlist|" + <users><user>..</user>..</users> (the first user is the
// bridge's own account), "cstatus|" + a call status, or "STATUS|NOTATT"
// when no contact list is set up. Events of the call client (an incoming
// call, its end) come from standard input in this form: "ring <name>",
// "progress", "finish", "refuse", "miss", or "say <text>" sent as it is.
// Every command received is reported as "got <command>" on standard output.
class CCallBridge : public QTcpServer
{
    Q_OBJECT
public:
    explicit CCallBridge(const QStringList &lstContacts, QObject *pParent = nullptr);

    void ClientEvent(const QString &strLine);
    QString ContactList() const;

protected:
    void incomingConnection(qintptr nSocket) override;

private:
    void onCommand(QTcpSocket *pSocket, const QByteArray &baCommand);
    void reply(const QString &strText);
    static void report(const QString &strLine);

    QStringList mlstContacts;
    QList<QPointer<QTcpSocket>> mlstPanels;
    QString mstrState = QStringLiteral("clsFinished");
    QString mstrPeer;
};

#endif
