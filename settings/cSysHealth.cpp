/*
 * Judges the unit's server programs from two snapshots, process names and listening TCP ports,
 * plus a live question to the service manager. The constructor fills mlstProcesses and
 * mlstTcpPorts; a press of the button then runs the check methods, which combine these and colour
 * one frame each. Two text files in the private temp folder are shared state: the socket addresses
 * are written once and reread by checkNetStat, while the service state is rewritten by each
 * checkService call.
 */
#include "cSysHealth.h"

#include "CMainWindow.h"
#include "CPageSupport.h"
#include "CStyleLoad.h"
#include "CUnitConfig.h"
#include "CChildProcess.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QIcon>
#include <QProcess>
#include <QTextStream>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <cstring>

// Both snapshots are taken here, so making the window blocks until ps, and netstat where
// configured, has ended or timed out. mpStyleLoad has to exist before SetDefaultSetting, which
// dereferences it.
cSysHealth::cSysHealth(QWidget *parent)
    : QWidget(parent)
{
    setupUi(this);
    connect(btnChkStatus, &QPushButton::clicked, this, &cSysHealth::slotChkStatus);
    GetActiveProcesses();
    mpStyleLoad = new CStyleLoad(this);
    SetDefaultSetting();
    GetActiveTcpListeners();
    lblShareCollab->hide();
    frmShareCollab->hide();
}

cSysHealth::~cSysHealth()
{
    close();
}

// Empty when there is no private temp folder. A file with an empty name cannot be opened, so the
// port list then stays empty and the port checks come out red.
QString cSysHealth::TcpPortsFile()
{
    const QString strFolder = SettingsPage::privateTempFolder();
    return strFolder.isEmpty() ? QString() : strFolder + QStringLiteral("/ActiveTcpPorts.txt");
}

QString cSysHealth::ServiceStatusFile()
{
    const QString strFolder = SettingsPage::privateTempFolder();
    return strFolder.isEmpty() ? QString() : strFolder + QStringLiteral("/ServiceStatus.txt");
}

void cSysHealth::SetDefaultSetting()
{
    const QString strBrand = SettingsPage::brandOf(mpStyleLoad);
    const QString strIcon = SettingsPage::brandIcon(strBrand);
    if (!strIcon.isEmpty()) {
        setWindowTitle(SettingsPage::brandTitle(strBrand));
        setWindowIcon(QIcon(strIcon));
    }
    btnChkStatus->setStyleSheet(mpStyleLoad->StyleSheetBtn());
}

// Keeps the last word of each line, which is the command: "812 ? 00:00:03 epmd" gives "epmd". If
// ps does not start or end in time the list stays empty, and the checks that look for a process
// paint red.
void cSysHealth::GetActiveProcesses()
{
    CChildProcess oProcess;
    oProcess.setProcessChannelMode(QProcess::MergedChannels);
    oProcess.start(CUnitConfig::programPath(QStringLiteral("ps"), QStringLiteral("/bin/ps")), {QStringLiteral("-A")});
    if (!oProcess.waitForStarted(30000) || !oProcess.waitForFinished(30000))
        return;
    QTextStream oStream(oProcess.readAll());
    while (!oStream.atEnd()) {
        const QString strLine = oStream.readLine().trimmed();
        if (strLine.isEmpty())
            break;
        mlstProcesses.append(strLine.split(QLatin1Char(' ')).last());
    }
}

// The kernel's socket table (/proc/net/tcp or tcp6): one socket a line,
//   sl local_address rem_address st ...
// with the local address as hex "0100007F:0CEA" (IPv4: one 32-bit word) or 32
// hex digits (IPv6: four 32-bit words), each word in the machine's byte
// order, the port in plain hex, and st 0A for a listening socket. Returns
// the listening local addresses the way netstat -ltn prints them.
QStringList cSysHealth::ListeningAddresses(const QByteArray &baTable)
{
    QStringList lstAddresses;
    const QList<QByteArray> lstLines = baTable.split('\n');
    for (int i = 1; i < lstLines.size(); ++i) {
        const QList<QByteArray> lstColumns = lstLines.at(i).simplified().split(' ');
        if (lstColumns.size() < 4 || lstColumns.at(3) != "0A")
            continue;
        const QList<QByteArray> lstLocal = lstColumns.at(1).split(':');
        if (lstLocal.size() != 2)
            continue;
        bool bPort = false;
        const uint nPort = lstLocal.at(1).toUInt(&bPort, 16);
        const QByteArray baHex = lstLocal.at(0);
        // Only 8 or 32 digits may pass, so that baRaw has 4 or 16 bytes; the word loop and the
        // 16-byte setAddress below would otherwise read past its end.
        if (!bPort || nPort > 65535 || (baHex.size() != 8 && baHex.size() != 32))
            continue;
        // fromHex skips what is no hex digit; such an address is no address.
        if (!std::all_of(baHex.begin(), baHex.end(), [](char c) { return std::isxdigit(uchar(c)); }))
            continue;
        QByteArray baRaw = QByteArray::fromHex(baHex);
        // Each word was printed as a host-order number: turn it back into
        // the bytes in memory, which are the address in network order.
        for (int w = 0; w < baRaw.size(); w += 4) {
            quint32 nWord = qFromBigEndian<quint32>(baRaw.constData() + w);
            std::memcpy(baRaw.data() + w, &nWord, 4);
        }
        QHostAddress oAddress;
        if (baRaw.size() == 4)
            oAddress.setAddress(qFromBigEndian<quint32>(baRaw.constData()));
        else
            oAddress.setAddress(reinterpret_cast<const quint8 *>(baRaw.constData()));
        lstAddresses << oAddress.toString() + QLatin1Char(':') + QString::number(nPort);
    }
    return lstAddresses;
}

// One local address per line ("0.0.0.0:9984", ":::80"), as netstat -ltn
// shows them; the port is what follows the last colon. A unit whose unit.ini
// names [programs]/netstat gets that program's list; otherwise the kernel's
// own tables are read, since a fresh Debian has no netstat.
void cSysHealth::GetActiveTcpListeners()
{
    QByteArray baAddresses;
    const QString strNetstat = CUnitConfig::programPath(QStringLiteral("netstat"), QString());
    if (strNetstat.isEmpty()) {
        for (const char *pszTable : {"/proc/net/tcp", "/proc/net/tcp6"}) {
            QFile oTable(QString::fromLatin1(pszTable));
            // The kernel reports the size as 0: read to the end.
            if (!oTable.open(QIODevice::ReadOnly))
                continue;
            for (const QString &strAddress : ListeningAddresses(oTable.readAll()))
                baAddresses += strAddress.toLatin1() + '\n';
        }
    } else {
        CChildProcess oProcess;
        oProcess.setProcessChannelMode(QProcess::SeparateChannels);
        oProcess.start(strNetstat, {QStringLiteral("-ltn")});
        if (oProcess.waitForStarted(30000) && oProcess.waitForFinished(30000)) {
            QTextStream oStream(oProcess.readAllStandardOutput());
            while (!oStream.atEnd()) {
                const QString strLine = oStream.readLine();
                if (!strLine.contains(QLatin1String("tcp")))
                    continue;
                const QStringList lstColumns = strLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (lstColumns.size() >= 4)
                    baAddresses += lstColumns.at(3).toLatin1() + '\n';
            }
        }
    }
    {
        // The inner block closes oOut, and so flushes it, before the same file is opened again for
        // reading.
        QFile oOut(TcpPortsFile());
        if (oOut.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            oOut.write(baAddresses);
    }
    QFile oFile(TcpPortsFile());
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream oStream(&oFile);
    while (!oStream.atEnd()) {
        const QString strLine = oStream.readLine();
        // For ":::80" the last colon is at index 2 and "80" remains; a port that is no number is
        // stored as 0. The list is added to, not cleared, so a second call would keep the old
        // ports.
        mlstTcpPorts.append(strLine.mid(strLine.lastIndexOf(QLatin1Char(':')) + 1).trimmed().toInt());
    }
}

// 1 when the service manager reports the service "active", else 0. The
// name is one of the fixed names of the checks below.
int cSysHealth::checkService(const QString &strName)
{
    CChildProcess oProcess;
    oProcess.setProcessChannelMode(QProcess::MergedChannels);
    oProcess.start(CUnitConfig::programPath(QStringLiteral("service"), QStringLiteral("/usr/sbin/service")),
                   {strName, QStringLiteral("status")});
    QByteArray baStates;
    if (oProcess.waitForStarted(30000) && oProcess.waitForFinished(30000)) {
        QTextStream oStream(oProcess.readAll());
        while (!oStream.atEnd()) {
            const QString strLine = oStream.readLine();
            if (!strLine.contains(QLatin1String("Active")))
                continue;
            // "Active: active (running)" stores "active" and "Active: inactive (dead)" stores
            // "inactive". The exit status is not consulted.
            const QStringList lstColumns = strLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            baStates += (lstColumns.size() >= 2 ? lstColumns.at(1).toLatin1() : QByteArray()) + '\n';
        }
    }
    {
        // Written even when the command failed or timed out: the empty file replaces the previous
        // service's answer, which would otherwise be read as this one's.
        QFile oOut(ServiceStatusFile());
        if (oOut.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            oOut.write(baStates);
    }
    QFile oFile(ServiceStatusFile());
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    QTextStream oStream(&oFile);
    QString strLast;
    while (!oStream.atEnd())
        strLast = oStream.readLine();
    return strLast.trimmed() == QLatin1String("active") ? 1 : 0;
}

int cSysHealth::checkNetStat(const QString &strEntry)
{
    QFile oFile(TcpPortsFile());
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return 1;
    QTextStream oStream(&oFile);
    while (!oStream.atEnd()) {
        if (oStream.readLine().trimmed() == strEntry)
            return 0;
    }
    return 1;
}

bool cSysHealth::hasPorts(std::initializer_list<int> lstPorts) const
{
    for (int nPort : lstPorts) {
        if (!mlstTcpPorts.contains(nPort))
            return false;
    }
    return true;
}

void cSysHealth::paint(QFrame *pFrame, bool bGreen)
{
    pFrame->setStyleSheet(bGreen ? QStringLiteral("background-color: green") : QStringLiteral("background-color: red"));
}

// The order of the && matters: the service manager is asked only if port 3306 was listening at
// construction, which otherwise spares a blocking program run.
void cSysHealth::checkDB()
{
    paint(frmDBSrvr, hasPorts({3306}) && checkService(QStringLiteral("mysqld")) == 1);
}

void cSysHealth::checkWebSrvr()
{
    paint(frmWebSrvr, hasPorts({80, 9981}) && checkService(QStringLiteral("httpd")) == 1);
}

void cSysHealth::checkNUVPlayer()
{
    paint(frmMediaplyr, hasPorts({9984}) && mlstProcesses.contains(QStringLiteral("NUVPlayer")));
}

void cSysHealth::checkChat()
{
    paint(frmChatSrvr, hasPorts({5222}) && mlstProcesses.contains(QStringLiteral("epmd")));
}

void cSysHealth::checkPV()
{
    paint(frmPresentViwr, hasPorts({9990, 9993}) && mlstProcesses.contains(QStringLiteral("vinagre")));
}

void cSysHealth::checkPVipad()
{
    paint(frmPViwrIPad, hasPorts({9987}) && mlstProcesses.contains(QStringLiteral("vinagre")));
}

void cSysHealth::checkFS()
{
    QString strAddress = QStringLiteral("10.10.10.10");
    QFile oFile(CMainWindow::ApplicationFolder() + QStringLiteral("/config/ipadd.txt"));
    if (oFile.exists()) {
        if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        strAddress = QString::fromUtf8(oFile.readAll()).trimmed();
    }
    paint(frmFileSharSrvr, mlstProcesses.contains(QStringLiteral("epmd")) &&
                               checkNetStat(strAddress + QStringLiteral(":7777")) == 0);
}

// Runs on the calling thread, and each service command may block it for up to 30 s to start and 30
// s to finish.
void cSysHealth::slotChkStatus()
{
    checkDB();
    checkWebSrvr();
    checkNUVPlayer();
    checkChat();
    checkPV();
    checkPVipad();
    checkFS();
}
