#ifndef NUVAPICLIENT_H
#define NUVAPICLIENT_H

#include <QObject>
#include <QString>
#include <QTimer>

class CServer;
class QTcpSocket;

// The central server's link to the control server of one room unit
// (TCP 9982 of the unit, the command-record protocol). The link dials every
// 20 s while it is down and checks every 10 min while it is up; each attempt
// waits up to 2 s for the connection, blocking the server meanwhile. When the
// unit greets it with its login invitation ("Login" from a unit of this
// system, "Login:" from older ones, any letter case) the link logs in as the
// master account. Forwarded commands are written as they are; the unit's
// answers are read and dropped.
//
// The attempt counter is shared by all links: it is raised before every
// attempt of any link and cleared when any link is created or connects. The
// attempt that makes it exactly 5 stretches that link's period to 10 min.
class CNuvApiClient : public QObject
{
    Q_OBJECT
public:
    enum {
        RetryMs = 20000,
        ConnectedCheckMs = 600000,
        ConnectWaitMs = 2000,
        UnitPort = 9982
    };

    CNuvApiClient(const QString &strT7Ip, CServer *pServer, QObject *parent = nullptr);

    void ConnectToT7(const QString &strT7Ip);
    void Login();
    // Writes the text in the local 8-bit encoding, up to its first NUL; no
    // terminator is added.
    void WriteToClient(const QString &strData);
    // Writes the record when the link is up and answers the requester with
    // "Matrix|<unit>|<param>|1", or "|0" when it is down.
    void SendXMLTOT7Admin(QTcpSocket *pAnotherSocket, const QString &strData, const QString &strParam);

    bool isConnected() const;
    int currentPeriodMs() const { return mClientTimer.interval(); }
    static int attemptCount() { return nCount; }

    QTimer mClientTimer;
    QTcpSocket *vClientSocket = nullptr;
    CServer *csrvrObj = nullptr;
    QString vstrIp;

public slots:
    void SlotTimeout();
    void SlotReadyRead();
    void SlotDisconnect();

private:
    quint16 unitPort() const;

    static int nCount;
};

#endif
