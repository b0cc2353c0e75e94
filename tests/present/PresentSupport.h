#ifndef PRESENTSUPPORT_H
#define PRESENTSUPPORT_H

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// The display program's side of the room unit's own login on 127.0.0.1:9984:
// answers every Register record with the reply given to an admin account and
// "getPlS" with a free display.
class AdminDisplay : public QTcpServer
{
    Q_OBJECT
public:
    explicit AdminDisplay(QObject *pParent = nullptr);
    bool start();
    QByteArray received() const { return mbaReceived; }

private:
    void onNewConnection();
    QByteArray mbaReceived;
    QList<QPointer<QTcpSocket>> mlstSockets;
};

namespace Procs {
// Command lines (NUL-separated parts) of the running processes whose first
// part starts with strPrefix.
QList<QStringList> running(const QString &strPrefix);
// Kills (SIGKILL) every running process whose first part starts with strPrefix.
void killAll(const QString &strPrefix);
bool isRunning(qint64 nPid);
}

// Text of a file, or empty.
QByteArray fileText(const QString &strPath);

QString uniqueUser(const QString &strPrefix);

#endif
