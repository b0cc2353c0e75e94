#ifndef CNUVAPICLIENT_H
#define CNUVAPICLIENT_H

#include "CCommandRecord.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

class CNUVMaster;
class CNuvApiClientParser;
class QTcpSocket;
class QTimer;

// The room unit's own client's link to the control server on the same
// machine (127.0.0.1:9982). The link logs in as the admin account, carries
// out the commands the server relays to it and answers each with a
// "Response" record; the engine pushes "Update" records through it.
//
// Wire grammar, both ways (Latin-1):
//   record := "<P><UN>" t "</UN><Pwd>" t "</Pwd><Cmd>" t "</Cmd>"
//             "<P1>" t "</P1>" ... "<P10>" t "</P10></P>"
// We write records back to back with nothing after "</P>"; the server writes
// each relayed record in one write followed by "\r\n". Reads are collected
// until a record's "</P>", so a record split over several reads is handled
// once it is whole and several records in one read are all handled, in order.
//
// Connecting: the reconnect timer (20 s) makes one attempt per tick while the
// socket is unconnected; the attempt that brings the attempt count to 3 stops
// the timer whatever its outcome (a machine without a control server gives up
// after one minute); a disconnection restarts the timer.
class CNuvApiClient : public QObject
{
    Q_OBJECT
public:
    static const quint16 knPort = 9982;
    static const int knReconnectMs = 20000;
    static const int knConnectWaitMs = 1000;
    static const int knWriteWaitMs = 500;

    CNuvApiClient(CNUVMaster *pEngine, QObject *pParent = nullptr);
    ~CNuvApiClient() override;

    void SendCommand(const QString &strUN, const QString &strPwd, const QString &strCmd,
                     const QString &strP1, const QString &strP2, const QString &strP3,
                     const QString &strP4, const QString &strP5, const QString &strP6,
                     const QString &strP7, const QString &strP8, const QString &strP9,
                     const QString &strP10);
    void SendResultToServer(const QString &strResult, const QString &strRequester);
    void WriteToSocket(const QString &strText);
    void init();
    void CheckCmd();

    void ChkAndSendPListDetail(const QString &strUN, const QString &strP1, QString strP2, const QString &strP7);
    void ChkAndSendHDMIDetail(const QString &strUN, const QString &strP1, const QString &strP2, const QString &strP7);
    void ChkAndSendDisplayDetails(const QString &strUN, const QString &strP1, const QString &strP2,
                                  const QString &strP3, const QString &strP7);
    void ResetT7(const QString &strP7);
    void ChkAndSendShareScreen(const QString &strUN, const QString &strP1, const QString &strP7);
    void ChkAndOpenWhiteBoard(const QString &strUN, const QString &strP1, const QString &strP7);
    void ChkAndLaunchApp(const QString &strUN, const QString &strP1, const QString &strP2, const QString &strP7);
    void ChkAndSetControl(const QString &strUN, const QString &strP1, const QString &strP2, const QString &strP7);
    void GetThirdPartyApps(const QString &strP7);

    void ShwMsgBox(const QString &strText);

    // The record text as it goes on the wire (values escaped for XML).
    static QString RecordText(const QString &strUN, const QString &strPwd, const QString &strCmd,
                              const QStringList &lstParams);

    // State seen by the tests.
    int AttemptCount() const { return mnAttempts; }
    bool TimerActive() const;
    QTcpSocket *Socket() const { return mpSocket; }
    QString ReceivedText() const { return mstrReceived; }

public slots:
    void SlotToReadData();
    void SlotOnDisconnected();
    void CreateClientSocket();

private:
    void handleRecord(const QString &strRecord);
    QStringList applicationNames();

    CNUVMaster *mpEngine;
    CNuvApiClientParser *mpParser;
    QTcpSocket *mpSocket = nullptr;
    QMap<QString, int> mmapApiCommandTable;
    QString mstrReceived;
    CCommandRecord::Input moInput; // bytes read and not yet handled
    QTimer *mpReconnectTimer;
    int mnAttempts = 0;
    bool mbSocketHooked = false;
};

#endif
