/*
 * Keeps one TCP link to a unit alive from a repeating timer. Each timeout runs ConnectToT7, which
 * dials only when the socket is unconnected and then picks the next period. Incoming data is
 * checked only for the login invitation, which Login answers through WriteToClient, the same path
 * forwarded commands take.
 */
#include "nuvapiclient.h"

#include "CUnitConfig.h"
#include "cserver.h"
#include "logfile.h"

#include <QDebug>
#include <QTcpSocket>

int CNuvApiClient::nCount = 0;

// Nothing is dialled here: the first attempt comes when the timer first fires, RetryMs later, and
// needs a running event loop.
CNuvApiClient::CNuvApiClient(const QString &strT7Ip, CServer *pServer, QObject *parent)
    : QObject(parent)
    , mClientTimer(this)
    , csrvrObj(pServer)
    , vstrIp(strT7Ip)
{
    CLogFile::WriteLog(QStringLiteral("CNuvApiClient"), QStringLiteral("Constructer 0"));
    connect(&mClientTimer, &QTimer::timeout, this, &CNuvApiClient::SlotTimeout);
    CLogFile::WriteLog(QStringLiteral("CNuvApiClient"), QStringLiteral("Constructer"));
    nCount = 0;
    mClientTimer.start(RetryMs);
}

quint16 CNuvApiClient::unitPort() const
{
    const int nPort = CUnitConfig::intValue(QStringLiteral("central/unit_port"), UnitPort);
    // The range is checked before the cast because quint16 would wrap: 70000 would become 4464,
    // whereas here it falls back to 9982.
    return nPort > 0 && nPort < 65536 ? quint16(nPort) : quint16(UnitPort);
}

bool CNuvApiClient::isConnected() const
{
    return vClientSocket && vClientSocket->state() == QAbstractSocket::ConnectedState;
}

void CNuvApiClient::SlotTimeout()
{
    ConnectToT7(vstrIp);
}

void CNuvApiClient::ConnectToT7(const QString &strT7Ip)
{
    if (!vClientSocket) {
        CLogFile::WriteLog(QStringLiteral("CNuvApiClient"), QStringLiteral("ConnectToT7"));
        // One socket for the life of the link, reused for every reconnection,
        // so its signals are connected once.
        vClientSocket = new QTcpSocket(this);
        connect(vClientSocket, &QTcpSocket::readyRead, this, &CNuvApiClient::SlotReadyRead);
        connect(vClientSocket, &QTcpSocket::disconnected, this, &CNuvApiClient::SlotDisconnect);
    }
    // A socket in any other state is left alone, so a timeout on a live link does not disturb it.
    if (vClientSocket->state() == QAbstractSocket::UnconnectedState) {
        ++nCount;
        vClientSocket->connectToHost(strT7Ip, unitPort(), QIODevice::ReadWrite);
        if (vClientSocket->waitForConnected(ConnectWaitMs)) {
            qDebug() << "T7 Connected";
            // Commands to the unit are small request records.
            vClientSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            nCount = 0;
            mClientTimer.start(ConnectedCheckMs);
        } else {
            // A wait that ran out leaves nothing half-open for the next attempt.
            vClientSocket->abort();
            mClientTimer.start(RetryMs);
        }
    }
    // Must follow the dial, since it overrides the RetryMs just set. With a single link failing
    // repeatedly, attempts 1 to 4 are each followed by 20 s, the fifth by 10 min and the sixth by
    // 20 s again, because the test is for equality.
    if (nCount == 5)
        mClientTimer.start(ConnectedCheckMs);
}

void CNuvApiClient::SlotReadyRead()
{
    QByteArray baData = vClientSocket->readAll();
    const int nNul = baData.indexOf('\0');
    if (nNul >= 0)
        baData.truncate(nNul);
    // A unit of this system greets with the reply line "Login"; older units
    // with "Login:". Everything else (the unit's answers) is dropped.
    const QString strText = QString::fromLatin1(baData).trimmed();
    // The whole trimmed chunk is compared, so "Login" followed by a line end matches but "Login"
    // followed by other text does not.
    if (strText.compare(QLatin1String("Login"), Qt::CaseInsensitive) == 0
        || strText.compare(QLatin1String("Login:"), Qt::CaseInsensitive) == 0)
        Login();
}

void CNuvApiClient::SlotDisconnect()
{
    // Restarting cuts short the 10 min period of a connected link, so redialling starts 20 s after
    // the loss.
    mClientTimer.start(RetryMs);
}

void CNuvApiClient::Login()
{
    // The master account's password is a setting of the central server; it
    // is never logged.
    const QString strPassword = CUnitConfig::stringValue(QStringLiteral("accounts/master_password"), QString());
    const CCommandRecord oLogin(QStringLiteral("tessalomaster"), strPassword, QStringLiteral("Login"));
    const QString strRecord = oLogin.serializeIndented();
    // An empty record means the password could not be serialized; nothing is sent and the
    // connection stays open.
    if (strRecord.isEmpty()) {
        CLogFile::WriteLog(QStringLiteral("CNuvApiClient::Login"),
                           QStringLiteral("not sent: the master password holds a control character"));
        return;
    }
    WriteToClient(strRecord);
}

void CNuvApiClient::WriteToClient(const QString &strData)
{
    // The socket exists only after the first dial; until then the text is dropped silently.
    if (!vClientSocket)
        return;
    QByteArray baData = strData.toLocal8Bit();
    const int nNul = baData.indexOf('\0');
    if (nNul >= 0)
        baData.truncate(nNul);
    vClientSocket->write(baData);
}

// The final digit reflects the link state just before the write: 1 means the record was passed to
// the socket, not that the unit carried it out. The requester is answered either way, provided a
// server was given.
void CNuvApiClient::SendXMLTOT7Admin(QTcpSocket *pAnotherSocket, const QString &strData, const QString &strParam)
{
    QString strAnswer = QStringLiteral("Matrix|") + vstrIp + QLatin1Char('|') + strParam;
    if (isConnected()) {
        WriteToClient(strData);
        strAnswer += QStringLiteral("|1");
    } else {
        strAnswer += QStringLiteral("|0");
    }
    if (csrvrObj)
        csrvrObj->WriteToRequestedClient(pAnotherSocket, strAnswer);
}
