#include "cserver.h"

#include "CUnitConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QtEndian>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamWriter>

#include <pwd.h>
#include <unistd.h>

// The unit's wired network settings and the XMPP server that follows the
// unit's address.
//
// The interface file holds KEY=value lines. "IpInfo" reads the address,
// mask (NETMASK, or PREFIX converted), gateway and name servers from it (a
// unit without the file gets the settings the machine runs with);
// "IpSetting" rewrites only the lines whose keys the unit's own set-up uses
// (IPADDR0, NETMASK0, PREFIX0, GATEWAY0/GATEWAY, DNS1, DNS2), copies every
// other line unchanged and adds no key, writes the address to ipadd.txt and
// the name servers to resolv.conf, restarts the network service and then
// sets the XMPP server up for the new address: its configuration is filled
// from a template ("NUVHOST" the dotted address, "HOSTIP" the address with
// commas), the server is restarted, the shared roster group "everyone" is
// made and the fixed accounts are imported. Every value that reaches these
// files and the ejabberdctl arguments is an address checked beforehand.
//
// Like the rest of the server this runs on the one thread: the network
// restart and the XMPP server's restart hold every other request until they
// are done, except for the one-second pause before the accounts are made.

namespace {

constexpr int kOutsideProgramTimeoutMs = 120000;
constexpr int kNetworkSettleMs = 2000;
constexpr int kAccountStepDelayMs = 1000;

QString InterfaceFilePath()
{
    return CUnitConfig::sysPath(QStringLiteral("/etc/sysconfig/network-scripts/ifcfg-eth0"));
}

// One account as an XMPP server import file (XEP-0227), readable by its
// owner alone; on a unit where the XMPP server runs as its own user, the
// folder and the file are handed to that user.
bool WriteAccountImport(const QString &strPath, const QString &strHost, const QString &strName,
                        const QString &strPassword)
{
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    oFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QXmlStreamWriter oXml(&oFile);
    oXml.writeStartDocument();
    oXml.writeDefaultNamespace(QStringLiteral("urn:xmpp:pie:0"));
    oXml.writeStartElement(QStringLiteral("server-data"));
    oXml.writeStartElement(QStringLiteral("host"));
    oXml.writeAttribute(QStringLiteral("jid"), strHost);
    oXml.writeEmptyElement(QStringLiteral("user"));
    oXml.writeAttribute(QStringLiteral("name"), strName);
    oXml.writeAttribute(QStringLiteral("password"), strPassword);
    oXml.writeEndDocument();
    oFile.close();
    if (oFile.error() != QFileDevice::NoError)
        return false;
    if (const struct passwd *pUser = getpwnam("ejabberd")) {
        const QByteArray baFolder = QFile::encodeName(QFileInfo(strPath).absolutePath());
        if (chown(baFolder.constData(), pUser->pw_uid, pUser->pw_gid) != 0
            || chown(QFile::encodeName(strPath).constData(), pUser->pw_uid, pUser->pw_gid) != 0)
            return false;
    }
    return true;
}

} // namespace

bool CServer::IsIpv4Address(const QString &strText)
{
    static const QRegularExpression sQuad(
        QStringLiteral("\\A(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])"
                       "(\\.(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])){3}\\z"));
    return sQuad.match(strText).hasMatch();
}

// ---- reading --------------------------------------------------------------------

void CServer::ShwNtwrkConfig(QTcpSocket *pSocket)
{
    if (!FindAndShwNtwrkValues()) {
        WriteToRequestedClient(pSocket, QStringLiteral("Ip_Read_Abort"));
        return;
    }
    WriteToRequestedClient(pSocket, QStringLiteral("IP:%1|SUB:%2|GAT:%3|DNS:%4|")
                                        .arg(clientInfo.strP1, clientInfo.strP2, clientInfo.strP3, clientInfo.strP4));
}

bool CServer::FindAndShwNtwrkValues()
{
    QFile oFile(InterfaceFilePath());
    if (!oFile.exists())
        return LiveNetworkValues();
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    clientInfo.strP1.clear();
    clientInfo.strP2.clear();
    clientInfo.strP3.clear();
    clientInfo.strP4.clear();
    clientInfo.strP5.clear();
    clientInfo.strP6.clear();

    // The value is the line without its key; whichever of a NETMASK and a
    // PREFIX line comes later decides the mask.
    const auto fnWithout = [](QString strLine, const char *pszKey) {
        return strLine.remove(QLatin1String(pszKey));
    };
    QTextStream oStream(&oFile);
    oStream.setCodec("UTF-8");
    while (!oStream.atEnd()) {
        const QString strLine = oStream.readLine();
        if (strLine.startsWith(QLatin1String("IPADDR"))) {
            if (strLine.contains(QLatin1String("IPADDR=")))
                clientInfo.strP1 = fnWithout(strLine, "IPADDR=");
            else if (strLine.contains(QLatin1String("IPADDR0=")))
                clientInfo.strP1 = fnWithout(strLine, "IPADDR0=");
            vstrIpAddress = clientInfo.strP1;
        }
        if (strLine.startsWith(QLatin1String("NETMASK"))) {
            if (strLine.contains(QLatin1String("NETMASK=")))
                clientInfo.strP2 = fnWithout(strLine, "NETMASK=");
            else if (strLine.contains(QLatin1String("NETMASK0=")))
                clientInfo.strP2 = fnWithout(strLine, "NETMASK0=");
            vstrSubNetMaskAddress = clientInfo.strP2;
        }
        if (strLine.startsWith(QLatin1String("PREFIX"))) {
            QString strPrefix;
            if (strLine.contains(QLatin1String("PREFIX=")))
                strPrefix = fnWithout(strLine, "PREFIX=");
            else if (strLine.contains(QLatin1String("PREFIX0=")))
                strPrefix = fnWithout(strLine, "PREFIX0=");
            clientInfo.strP2 = ConverteSlashNotatioToSubnetMask(strPrefix);
            vstrSubNetMaskAddress = clientInfo.strP2;
        }
        if (strLine.startsWith(QLatin1String("GATEWAY"))) {
            if (strLine.contains(QLatin1String("GATEWAY=")))
                clientInfo.strP3 = fnWithout(strLine, "GATEWAY=");
            else if (strLine.contains(QLatin1String("GATEWAY0=")))
                clientInfo.strP3 = fnWithout(strLine, "GATEWAY0=");
        }
        if (strLine.startsWith(QLatin1String("DNS1")))
            clientInfo.strP4 = fnWithout(strLine, "DNS1=");
        if (strLine.startsWith(QLatin1String("DNS2")))
            clientInfo.strP5 = fnWithout(strLine, "DNS2=");
    }
    oFile.close();
    return true;
}

// A unit without the interface file (a Debian machine has none): the
// settings the machine runs with for the unit's address (config/ipadd.txt,
// 127.0.0.1 without it): the mask of the interface that carries it, the
// default route's gateway (of that interface when it has one) and the first
// name server of resolv.conf. False when no interface carries the address.
bool CServer::LiveNetworkValues()
{
    QString strUnit = CUnitConfig::readValueFile(QStringLiteral("ipadd.txt"));
    if (strUnit.isEmpty())
        strUnit = QStringLiteral("127.0.0.1");
    const QHostAddress oUnit(strUnit);
    QString strMask;
    QString strInterface;
    for (const QNetworkInterface &oInterface : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry &oEntry : oInterface.addressEntries())
            if (!oUnit.isNull() && oEntry.ip() == oUnit) {
                strMask = oEntry.netmask().toString();
                strInterface = oInterface.name();
            }
    if (strInterface.isEmpty())
        return false;

    // Iface Destination Gateway Flags ...: a default route has destination
    // 0; the gateway is the address's bytes read as one number of the
    // machine's own byte order.
    QString strGateway;
    QFile oRoutes(CUnitConfig::sysPath(QStringLiteral("/proc/net/route")));
    if (oRoutes.open(QIODevice::ReadOnly | QIODevice::Text)) {
        oRoutes.readLine();
        while (!oRoutes.atEnd()) {
            const QList<QByteArray> lstFields = oRoutes.readLine().simplified().split(' ');
            bool bOk = false;
            const quint32 nGateway = lstFields.value(2).toUInt(&bOk, 16);
            if (lstFields.size() < 3 || lstFields.at(1) != "00000000" || !bOk || nGateway == 0)
                continue;
            const QString strFound = QHostAddress(qFromBigEndian(nGateway)).toString();
            if (QString::fromLatin1(lstFields.at(0)) == strInterface) {
                strGateway = strFound;
                break;
            }
            if (strGateway.isEmpty())
                strGateway = strFound;
        }
    }

    QString strDns;
    QFile oResolv(CUnitConfig::sysPath(QStringLiteral("/etc/resolv.conf")));
    if (oResolv.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!oResolv.atEnd() && strDns.isEmpty()) {
            const QList<QByteArray> lstFields = oResolv.readLine().simplified().split(' ');
            if (lstFields.size() >= 2 && lstFields.at(0) == "nameserver" && IsIpv4Address(QString::fromLatin1(lstFields.at(1))))
                strDns = QString::fromLatin1(lstFields.at(1));
        }
    }
    clientInfo.strP1 = oUnit.toString();
    clientInfo.strP2 = strMask;
    clientInfo.strP3 = strGateway;
    clientInfo.strP4 = strDns;
    clientInfo.strP5.clear();
    clientInfo.strP6.clear();
    vstrIpAddress = clientInfo.strP1;
    vstrSubNetMaskAddress = clientInfo.strP2;
    return true;
}

QString CServer::ConverteSlashNotatioToSubnetMask(const QString &strSlashNotation)
{
    if (strSlashNotation.contains(QLatin1Char('.')))
        return strSlashNotation;
    QString strNumber = strSlashNotation;
    strNumber.remove(QLatin1Char('/'));
    const int n = strNumber.toInt(); // 0 when it is no number
    const int nWhole = n / 8;
    const int nRest = n % 8;
    const QString strPart = QString::number(vmapNetTable.value(nRest, 0));
    switch (nWhole) {
    case 1:
        return QStringLiteral("255.") + strPart + QStringLiteral(".0.0");
    case 2:
        return QStringLiteral("255.255.") + strPart + QStringLiteral(".0");
    case 3:
        return QStringLiteral("255.255.255.") + strPart;
    case 4:
        return QStringLiteral("255.255.255.255");
    default:
        return strPart + QStringLiteral(".0.0.0");
    }
}

int CServer::ConvertSubnetMaskToSlashNotation(const QString &strSubNetmask)
{
    if (!strSubNetmask.contains(QLatin1Char('.')))
        return strSubNetmask.toInt();
    int nBits = 0;
    for (const QString &strPart : strSubNetmask.split(QLatin1Char('.'), Qt::KeepEmptyParts)) {
        if (strPart == QLatin1String("255"))
            nBits += 8;
        else
            nBits += vmapSlashTable.value(strPart.toInt(), 0);
    }
    return nBits;
}

// ---- writing --------------------------------------------------------------------

void CServer::SetToNtwrkFile(const CCommandParser::CmdInformation &oCmd, QTcpSocket *pSocket)
{
    // The values end up in system files and in the XMPP server's set-up:
    // the address and the mask must be addresses, the gateway and the name
    // servers addresses or empty. Anything else changes nothing.
    const bool bValid = IsIpv4Address(oCmd.mcstrP1) && IsIpv4Address(oCmd.mcstrP2)
        && (oCmd.mcstrP3.isEmpty() || IsIpv4Address(oCmd.mcstrP3))
        && (oCmd.mcstrP4.isEmpty() || IsIpv4Address(oCmd.mcstrP4))
        && (oCmd.mcstrP5.isEmpty() || IsIpv4Address(oCmd.mcstrP5));
    if (!bValid) {
        LogFile(QStringLiteral("IpSetting"), QStringLiteral("refused: a value is not an address"));
        WriteToRequestedClient(pSocket, QStringLiteral("Ip_Set_Unsuccessful"));
        return;
    }
    if (!SetValToNtwrkConfigFile(oCmd)) {
        WriteToRequestedClient(pSocket, QStringLiteral("Ip_Set_Unsuccessful"));
        return;
    }

    const int nRestart = RunAndWait(CUnitConfig::programPath(QStringLiteral("service"), QStringLiteral("/usr/sbin/service")),
                                    {QStringLiteral("network"), QStringLiteral("restart")}, kOutsideProgramTimeoutMs);
    LogFile(QStringLiteral("IpSetting"), QStringLiteral("network restart ended with %1").arg(nRestart));
    QThread::msleep(kNetworkSettleMs);

    SPendingIpSetting oPending;
    auto it = vmapSocktWidAuthnticatdUser.constFind(pSocket);
    if (it != vmapSocktWidAuthnticatdUser.constEnd())
        oPending.nConnection = it->nSocketDescrptr;
    oPending.strUserName = oCmd.mcstrUN;
    oPending.strHost = oCmd.mcstrP1;
    mlstPendingIpSettings.append(oPending);
    ConfigEjabberd(oCmd.mcstrP1);
}

bool CServer::SetValToNtwrkConfigFile(const CCommandParser::CmdInformation &oCmd)
{
    const QString strInterface = InterfaceFilePath();
    if (!QFileInfo::exists(strInterface))
        return false;

    // The new interface file is built before anything is written, so a file
    // that cannot be read leaves the unit's address file as it was.
    QFile oIn(strInterface);
    if (!oIn.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QString strContent;
    QString strNewAddress = vstrIpAddress;
    {
        QTextStream oStream(&oIn);
        oStream.setCodec("UTF-8");
        while (!oStream.atEnd()) {
            QString strLine = oStream.readLine();
            if (strLine.startsWith(QLatin1String("IPADDR0"))) {
                strLine = QStringLiteral("IPADDR0=") + oCmd.mcstrP1;
                strNewAddress = oCmd.mcstrP1;
            }
            if (strLine.startsWith(QLatin1String("NETMASK0")))
                strLine = QStringLiteral("NETMASK0=") + oCmd.mcstrP2;
            if (strLine.startsWith(QLatin1String("PREFIX0")))
                strLine = QStringLiteral("PREFIX0=") + QString::number(ConvertSubnetMaskToSlashNotation(oCmd.mcstrP2));
            if (strLine.startsWith(QLatin1String("GATEWAY0")))
                strLine = QStringLiteral("GATEWAY=") + oCmd.mcstrP3;
            if (strLine.startsWith(QLatin1String("GATEWAY")))
                strLine = QStringLiteral("GATEWAY=") + oCmd.mcstrP3;
            if (strLine.startsWith(QLatin1String("DNS1")))
                strLine = QStringLiteral("DNS1=") + oCmd.mcstrP4;
            if (strLine.startsWith(QLatin1String("DNS2")))
                strLine = QStringLiteral("DNS2=") + oCmd.mcstrP5;
            strContent += strLine + QLatin1Char('\n');
        }
    }
    oIn.close();

    QFile oAddress(vstrConfigPath + QStringLiteral("/ipadd.txt"));
    if (!oAddress.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    oAddress.write(oCmd.mcstrP1.toLatin1());
    oAddress.close();

    // Replaced as a whole, so the unit never finds half a file.
    QSaveFile oOut(strInterface);
    if (!oOut.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    oOut.write(strContent.toUtf8());
    if (!oOut.commit())
        return false;
    vstrIpAddress = strNewAddress;

    WriteToResolveConf(oCmd.mcstrP4, oCmd.mcstrP5);
    return true;
}

void CServer::WriteToResolveConf(const QString &strDns1, const QString &strDns2)
{
    QFile oFile(CUnitConfig::sysPath(QStringLiteral("/etc/resolv.conf")));
    if (!oFile.exists())
        return;
    // An empty name server gets no line; with none at all the file is kept.
    QByteArray baContent;
    for (const QString &strServer : {strDns1, strDns2}) {
        if (!strServer.isEmpty())
            baContent += "nameserver " + strServer.toUtf8() + "\n";
    }
    if (baContent.isEmpty())
        return;
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        LogFile(QStringLiteral("IpSetting"), QStringLiteral("cannot write resolv.conf"));
        return;
    }
    oFile.write(baContent);
    oFile.close();
}

// ---- the XMPP server ---------------------------------------------------------------

void CServer::ConfigEjabberd(const QString &strIpAddress)
{
    const QString strTemplate = vstrConfigPath + QStringLiteral("/chat/ejabberd.cfg.def");
    const QString strFilled = vstrConfigPath + QStringLiteral("/chat/ejabberd.cfg");
    const auto fnGiveUp = [this](const QString &strWhy) {
        // The network is already changed; the requester learns that the
        // whole change did not go through, and the unit is not restarted.
        LogFile(QStringLiteral("ConfigEjabberd"), strWhy);
        if (mlstPendingIpSettings.isEmpty())
            return;
        const SPendingIpSetting oPending = mlstPendingIpSettings.takeLast();
        GetAndReturnResult(QStringLiteral("Ip_Set_Unsuccessful"), QString::number(oPending.nConnection));
    };

    if (QFileInfo::exists(strFilled))
        QFile::remove(strFilled);
    QFile oOut(strFilled);
    if (!oOut.open(QIODevice::WriteOnly | QIODevice::Text)) {
        fnGiveUp(QStringLiteral("cannot write ") + strFilled);
        return;
    }
    QFile oIn(strTemplate);
    if (!oIn.open(QIODevice::ReadOnly | QIODevice::Text)) {
        oOut.close();
        fnGiveUp(QStringLiteral("cannot read ") + strTemplate);
        return;
    }
    QString strCommas = strIpAddress;
    strCommas.replace(QLatin1Char('.'), QLatin1Char(','));
    {
        QTextStream oRead(&oIn);
        QTextStream oWrite(&oOut);
        oRead.setCodec("UTF-8");
        oWrite.setCodec("UTF-8");
        while (!oRead.atEnd()) {
            QString strLine = oRead.readLine();
            strLine.replace(QLatin1String("NUVHOST"), strIpAddress);
            strLine.replace(QLatin1String("HOSTIP"), strCommas);
            oWrite << strLine << '\n';
        }
    }
    oIn.close();
    oOut.close();

    const QString strInstalled = CUnitConfig::sysPath(QStringLiteral("/etc/ejabberd/ejabberd.cfg"));
    if (QFileInfo::exists(strInstalled))
        QFile::remove(strInstalled);
    if (!QFile::copy(strFilled, strInstalled))
        LogFile(QStringLiteral("ConfigEjabberd"), QStringLiteral("cannot install ") + strInstalled);

    const QString strCtl = CUnitConfig::programPath(QStringLiteral("ejabberdctl"), QStringLiteral("/usr/sbin/ejabberdctl"));
    // The waits give the XMPP server time to go down and come up; ejabberdctl
    // returns before it has.
    RunAndWait(strCtl, {QStringLiteral("stop")}, kOutsideProgramTimeoutMs);
    QThread::msleep(ulong(qMax(0, CUnitConfig::intValue(QStringLiteral("xmpp/stop_wait_ms"), 5000))));
    RunAndWait(strCtl, {QStringLiteral("start")}, kOutsideProgramTimeoutMs);
    QThread::msleep(ulong(qMax(0, CUnitConfig::intValue(QStringLiteral("xmpp/start_wait_ms"), 7000))));

    QTimer::singleShot(kAccountStepDelayMs, this, [this]() { SlotExecuteEjabberdCommands(); });
}

void CServer::SlotExecuteEjabberdCommands()
{
    // Each scheduled step answers the request that scheduled it, in order.
    if (mlstPendingIpSettings.isEmpty())
        return;
    const SPendingIpSetting oPending = mlstPendingIpSettings.takeFirst();
    // The accounts go on the address the configuration was just filled with.
    const QString &strHost = oPending.strHost;
    const QString strCtl = CUnitConfig::programPath(QStringLiteral("ejabberdctl"), QStringLiteral("/usr/sbin/ejabberdctl"));
    const QString strEveryone = QStringLiteral("everyone");
    RunAndWait(strCtl, {QStringLiteral("srg_create"), strEveryone, strHost, strEveryone, QStringLiteral("all"), strEveryone},
               kOutsideProgramTimeoutMs);
    RunAndWait(strCtl, {QStringLiteral("srg_user_add"), QStringLiteral("@all@"), strHost, strEveryone, strHost},
               kOutsideProgramTimeoutMs);

    const QString strService = CUnitConfig::stringValue(QStringLiteral("accounts/service_password"), QStringLiteral("t4skbr2e659"));
    const QString strAdmin = CUnitConfig::stringValue(QStringLiteral("accounts/admin_password"), QStringLiteral("v4rnish2qt7e"));
    const QList<QPair<QString, QString>> lstAccounts = {
        {QStringLiteral("nuvadmin"), strService},       {QStringLiteral("tessaloadmin"), strAdmin},
        {QStringLiteral("oroadmin"), strAdmin},         {QStringLiteral("tessalomaster"), strAdmin},
        {QStringLiteral("oromaster"), strAdmin}};
    // The passwords reach the server in a file only it may read (an import
    // takes only accounts that do not exist yet, as a registration does);
    // on a command line every local user would see them.
    // The server's import stops at the first account that exists already,
    // so each account has a file of its own.
    for (const auto &oAccount : lstAccounts) {
        QTemporaryDir oFolder(CUnitConfig::configPath() + QStringLiteral("/chat/accounts-XXXXXX"));
        const QString strFile = oFolder.filePath(QStringLiteral("account.xml"));
        if (!oFolder.isValid() || !WriteAccountImport(strFile, strHost, oAccount.first, oAccount.second))
            LogFile(QStringLiteral("ConfigEjabberd"), QStringLiteral("cannot write the account file of ") + oAccount.first);
        else if (RunAndWait(strCtl, {QStringLiteral("import_piefxis"), strFile}, kOutsideProgramTimeoutMs) != 0)
            LogFile(QStringLiteral("ConfigEjabberd"), QStringLiteral("not made (it may exist already): ") + oAccount.first);
        oFolder.remove();
    }
    LogFile(QStringLiteral("ConfigEjabberd"), QStringLiteral("XMPP server set up for ") + strHost);

    const QString strFd = QString::number(oPending.nConnection);
    GetAndReturnResult(QStringLiteral("Ip_Set_Successful"), strFd);
    // The settings program restarts the unit itself when it wants to.
    if (oPending.strUserName != QLatin1String("tessalosetting"))
        RebootTheSystem(strFd);
}
