#include "CSCControl.h"

#include "CBrandMessageBox.h"
#include "CCommandRecord.h"
#include "CSettingsOwner.h"
#include "CStyleLoad.h"
#include "CUnitConfig.h"
#include "CUnitKey.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>

// Every record of this program carries this user name, whatever the caller
// passes; the control server records the connection under it at Login.
static const char s_szUser[] = "tessalosetting";

CSCControl::CSCControl(CMainWindow *pOwner, QObject *pParent)
    : QObject(pParent)
    , mpOwner(pOwner)
    , mpStyleLoad(new CStyleLoad(this))
{
    CreateClientSock();
}

CSCControl::~CSCControl()
{
    if (mpSocket) {
        mpSocket->disconnect(this);
        mpSocket->abort();
        delete mpSocket;
    }
}

QString CSCControl::CommandRecord(const QString &strPassword, const QString &strCmd, const QStringList &lstParams)
{
    const CCommandRecord oRecord(QLatin1String(s_szUser), strPassword, strCmd, lstParams);
    const QString strText = oRecord.serialize();
    if (strText.isEmpty()) {
        qWarning("TessaloSettings: %s not sent: its field %s holds a control character", qPrintable(strCmd),
                 qPrintable(oRecord.unwritableField()));
        return QString();
    }
    return strText + QStringLiteral("\r\n");
}

void CSCControl::CreateClientSock()
{
    if (!mpSocket)
        mpSocket = new QTcpSocket;
    if (mpSocket->state() == QAbstractSocket::UnconnectedState) {
        mpSocket->connectToHost(QHostAddress(QHostAddress::LocalHost), knPort, QIODevice::ReadWrite);
        // The unit key first: the server lets the unit's own programs in
        // without a password.
        if (mpSocket->waitForConnected(knConnectWaitMs))
            CUnitKey::present(mpSocket);
    }
    // Sent whether or not the connection came up: WriteToSocket tries once
    // more and drops it silently when the server is not there.
    SendCommand(QString(), QString(), QStringLiteral("Login"), QString(), QString(), QString(), QString(), QString(),
                QString(), QString(), QString(), QString(), QString());
    connect(mpSocket, &QTcpSocket::readyRead, this, &CSCControl::SlotToReadData, Qt::UniqueConnection);
}

void CSCControl::SendCommand(const QString &, const QString &strPassword, const QString &strCmd,
                             const QString &strP1, const QString &strP2, const QString &strP3, const QString &strP4,
                             const QString &strP5, const QString &strP6, const QString &strP7, const QString &strP8,
                             const QString &strP9, const QString &strP10)
{
    WriteToSocket(CommandRecord(strPassword, strCmd,
                                QStringList() << strP1 << strP2 << strP3 << strP4 << strP5 << strP6 << strP7
                                              << strP8 << strP9 << strP10));
}

void CSCControl::WriteToSocket(const QString &strText)
{
    if (!mpSocket || strText.isEmpty())
        return;
    if (mpSocket->state() == QAbstractSocket::UnconnectedState) {
        mpSocket->connectToHost(QHostAddress(QHostAddress::LocalHost), knPort, QIODevice::ReadWrite);
        if (!mpSocket->waitForConnected(knConnectWaitMs))
            return;
        CUnitKey::present(mpSocket);
    }
    // Host lookup, connecting or closing: the text is dropped, not queued.
    if (mpSocket->state() != QAbstractSocket::ConnectedState)
        return;
    mpSocket->write(strText.toLatin1());
    mpSocket->waitForBytesWritten(knWriteWaitMs);
}

void CSCControl::ShwMsgBox(const QString &strMessage)
{
    BrandMessageBox::show(mpStyleLoad->appName(), strMessage);
}

void CSCControl::SlotToReadData()
{
    // One read is one reply; nothing is split at CR LF, so two replies that
    // arrive together match no reply word.
    QByteArray baData = mpSocket->readAll();
    const int nNul = baData.indexOf('\0');
    if (nNul >= 0)
        baData.truncate(nNul);
    mstrReply = QString::fromLatin1(baData).trimmed();

    if (mstrReply == QLatin1String("Ip_Read_Abort")) {
        ShwMsgBox(tr("You can not read network config file."));
    } else if (mstrReply == QLatin1String("Ip_Set_Successful")) {
        onIpSetSuccessful();
    } else if (mstrReply == QLatin1String("Ip_Set_Unsuccessful")) {
        ShwMsgBox(tr("There is a problem to apply network settings."));
    } else if (mstrReply == QLatin1String("SSID_Set_Successful")) {
        onSsidSetSuccessful();
    } else if (mstrReply == QLatin1String("SSID_Set_Unsuccessful")) {
        ShwMsgBox(tr("Prefrences not updated."));
    } else {
        splitAddressReply(mstrReply);
    }
}

void CSCControl::onIpSetSuccessful()
{
    SettingsOwner::lanUpdateDatabase(mpOwner);
    SettingsOwner::lanEndWait(mpOwner);
    SettingsOwner::lanUpdateIpaddTxt(mpOwner, SettingsOwner::lanAddressText(mpOwner).trimmed());
    QString strText = SettingsOwner::prefsUpdatedText(mpOwner);
    if (strText.isEmpty())
        strText = QCoreApplication::translate("cConfiguration",
                                              "Prefrences updated successfully, please reboot the system.");
    ShwMsgBox(strText);
}

void CSCControl::onSsidSetSuccessful()
{
    // The control server has stored the SSID; the key files follow the key
    // field: no key means an open access point.
    if (SettingsOwner::hasWifiPage(mpOwner)) {
        if (SettingsOwner::wifiKeyText(mpOwner).isEmpty()) {
            const QString strKeyFile = CUnitConfig::configPath() + QStringLiteral("/wifi/apkey.txt");
            if (QFile::exists(strKeyFile))
                QFile::remove(strKeyFile);
            SettingsOwner::wifiCreateNewApFile(mpOwner);
        } else {
            SettingsOwner::wifiCreatePasswordFile(mpOwner);
        }
    }
    const QString strButton = SettingsOwner::wifiLastButton(mpOwner);
    if (strButton == QLatin1String("btnCreateUSB"))
        SettingsOwner::wifiCreateUSBClient(mpOwner);
    else if (strButton == QLatin1String("btnApply"))
        ShwMsgBox(tr("Prefrences updated successfully, please reboot the system."));
}

void CSCControl::splitAddressReply(const QString &strReply)
{
    SettingsOwner::lanSplitValues(mpOwner, strReply);
}
