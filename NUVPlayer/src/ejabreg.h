#ifndef EJABREG_H
#define EJABREG_H

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

// One in-band registration (XEP-0077) of an XMPP account on the unit's XMPP
// server. The object connects (two attempts of up to 1000 ms, blocking),
// writes the stream header and one registration request with id "reg2", and
// then waits for the server without blocking. The exchange ends with the
// first iq of id "reg2" (a result or an error such as "already exists"), a
// closed connection, a socket error, an oversized answer or 10 s of waiting:
// the connection is then closed and the object deletes itself. No object and
// no socket outlives its exchange.
//
// Wire texts (apostrophes as quotes; user name, password and domain
// XML-escaped):
//   <?xml version='1.0'?><stream:stream to='DOMAIN' xmlns='jabber:client'
//     xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>
//   <iq type='set' id='reg2'> <query xmlns='jabber:iq:register'><username>U</username>
//     <password>P</password></query></iq>
class CEjabReg : public QObject
{
    Q_OBJECT
public:
    static const int snConnectTimeoutMs = 1000;
    static const int snAnswerTimeoutMs = 10000;
    static const int snMaxAnswerBytes = 65536;

    explicit CEjabReg(QObject *parent);
    ~CEjabReg() override;

    void SetEjabIp(QString strIp);        // host to connect to
    void SetEjabDomain(QString strDomain); // stream "to"; the host when not set
    void SetEjabPort(quint16 nPort);      // 5222 when not set
    void SetUName(QString strName);
    void SetPssWrd(QString strPassword);
    QString GetEjabIp() const { return vstrIp; }
    QString GetUName() const { return vstrUName; }
    QString GetPssWrd() const { return vstrPssWrd; }

    void CreateEjabConnection();
    void WriteDataToEjab(QString text);
    void SendInitalMessage();
    void CallejabRegister();

    static QString streamHeader(const QString &strDomain);
    static QString registerRequest(const QString &strUser, const QString &strPassword);
    // Whether the text holds the start of an iq element with id "reg2".
    static bool isRegisterAnswer(const QByteArray &baText);

signals:
    // Emitted once, just before the object goes: true when the server
    // answered the request with a result.
    void finished(bool bRegistered);

public slots:
    void SlotReadDataonSocket();

private slots:
    void SlotEnd();

private:
    void endExchange(bool bRegistered);

    QTcpSocket *vtcpEjabSocket = nullptr;
    QTimer *mpAnswerTimer = nullptr;
    QString vstrIp;
    QString vstrDomain;
    quint16 vnPort = 5222;
    QString vstrUName;
    QString vstrPssWrd;
    QByteArray mbaAnswer;
    bool mbEnded = false;
};

#endif
