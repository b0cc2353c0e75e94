#ifndef SETTINGSTESTSUPPORT_H
#define SETTINGSTESTSUPPORT_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class CMainWindow;
class QTcpServer;
class QTcpSocket;
class TestEnv;

// The control server as the settings program meets it: a listener on
// 127.0.0.1:9982 that keeps every record the settings program sends, split
// at CR LF, and answers the program's newest connection with the bytes a
// test gives it.
class ControlListener : public QObject
{
    Q_OBJECT
public:
    ControlListener();
    ~ControlListener() override;

    bool isListening() const;
    QList<QByteArray> records() const { return mlstRecords; }
    // Records whose command word is strCmd.
    QList<QByteArray> recordsOf(const QString &strCmd) const;
    void clear() { mlstRecords.clear(); }
    // Writes an answer to the settings program's newest connection.
    bool answer(const QByteArray &baReply);
    // Waits until at least nCount records carry strCmd.
    bool waitFor(const QString &strCmd, int nCount = 1, int nTimeoutMs = 10000);

    // The exact bytes of one record from this program.
    static QByteArray record(const QString &strCmd, const QStringList &lstParams = QStringList());

private:
    void onReadyRead(QTcpSocket *pSocket);

    QTcpServer *mpServer;
    QPointer<QTcpSocket> mpLatest;
    QList<QTcpSocket *> mlstOurs;                 // connections of the settings program
    QList<QByteArray> mlstRecords;
    QHash<QTcpSocket *, QByteArray> mmapPending; // bytes after each connection's last CR LF
};

// Recording stand-ins for the outside programs the pages start, named in
// the scratch unit.ini. Each appends one line "<name> <arguments>" to
// calls.txt; "scp" also copies (and fails while scp.fail exists), "ps", "netstat" and "service" print the
// files ps.out, netstat.out and service-<name>.out of the scratch home.
void installStandIns(TestEnv *pEnv);
QStringList recordedCalls(TestEnv *pEnv);
void clearCalls(TestEnv *pEnv);

// Environment of a scratch unit: own HOME, temporary folder, system root
// (the USB mount folder lies under it) and desktop session name.
void prepareScratchUnit(TestEnv *pEnv, const QString &strDesktop = QStringLiteral("LXDE"));
QString usbFolder(TestEnv *pEnv);

// The window as a successful settings login leaves it: built, init() run,
// the login dialog closed.
CMainWindow *openSettingsWindow();

#endif
