#ifndef CSCCONTROL_SETTINGS_H
#define CSCCONTROL_SETTINGS_H

#include <QObject>
#include <QString>
#include <QStringList>

class CMainWindow;
class CStyleLoad;
class QTcpSocket;

// The settings program's one link to the control server (NUVApiServer) on
// 127.0.0.1:9982. The pages send their network, Wi-Fi, USB and language
// commands through it; the answers become page updates and messages.
//
// Wire grammar (Latin-1, one record per command, all thirteen fields always
// present):
//   "<P><UN>tessalosetting</UN><Pwd>" pwd "</Pwd><Cmd>" word "</Cmd>"
//   "<P1>" v "</P1>" ... "<P10>" v "</P10></P>\r\n"
// Values are XML-escaped, so a "<" or "&" typed into a page arrives as typed
// and can never open another field. Answers are Latin-1 words ending in
// CR LF; one read is one answer.
//
// The link has no timer: it connects and logs in once when it is made, and
// before each later command reconnects when it is unconnected (waiting up to
// one second, no new login). A command that cannot be written is dropped.
class CSCControl : public QObject
{
    Q_OBJECT
public:
    static const quint16 knPort = 9982;
    static const int knConnectWaitMs = 1000;
    static const int knWriteWaitMs = 500;

    CSCControl(CMainWindow *pOwner, QObject *pParent = nullptr);
    ~CSCControl() override;

    void CreateClientSock();
    // strUser is ignored: every record carries "tessalosetting".
    void SendCommand(const QString &strUser, const QString &strPassword, const QString &strCmd,
                     const QString &strP1, const QString &strP2, const QString &strP3,
                     const QString &strP4, const QString &strP5, const QString &strP6,
                     const QString &strP7, const QString &strP8, const QString &strP9,
                     const QString &strP10);
    void WriteToSocket(const QString &strText);
    // The brand message box; returns when the user closes it.
    void ShwMsgBox(const QString &strMessage);

    // The record as it goes on the wire, "\r\n" included; empty (and
    // logged) when a field holds a character a record cannot carry.
    static QString CommandRecord(const QString &strPassword, const QString &strCmd,
                                 const QStringList &lstParams);

    // The last reply received, trimmed.
    QString Reply() const { return mstrReply; }
    CStyleLoad *StyleLoad() const { return mpStyleLoad; }

    QTcpSocket *mpSocket = nullptr;

public slots:
    void SlotToReadData();

private:
    void onIpSetSuccessful();
    void onSsidSetSuccessful();
    void splitAddressReply(const QString &strReply);

    QString mstrReply;
    CMainWindow *mpOwner;
    CStyleLoad *mpStyleLoad;
};

#endif
