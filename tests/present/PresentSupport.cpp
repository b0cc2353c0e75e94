/*
 * Stands in for the display program on the loopback port and gives the tests helpers for
 * processes, files and account names. The server answers inside each socket's readyRead handler,
 * so it needs a running event loop, and it appends what every connection sends to one buffer that
 * tests can poll. The process helpers read /proc anew on each call, so a result is only a
 * snapshot.
 */
#include "PresentSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpSocket>

#include <signal.h>

AdminDisplay::AdminDisplay(QObject *pParent)
    : QTcpServer(pParent)
{
    connect(this, &QTcpServer::newConnection, this, &AdminDisplay::onNewConnection);
}

bool AdminDisplay::start()
{
    return listen(QHostAddress::LocalHost, 9984);
}

void AdminDisplay::onNewConnection()
{
    while (QTcpSocket *pSocket = nextPendingConnection()) {
        mlstSockets << pSocket;
        connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket]() {
            const QByteArray baData = pSocket->readAll();
            mbaReceived += baData;
            if (baData.contains("<Register>"))
                pSocket->write("<Register><UN>1</UN><Pwd>127.0.0.1-15-0-1</Pwd><Rcode></Rcode><P1>2</P1>"
                               "<P2>1</P2><P3></P3><P4></P4></Register>");
            // The gateway's commands have no terminator: a play-state
            // question may share a read with a "<ShowAll>" before it.
            for (int n = baData.count("getPlS"); n > 0; --n)
                pSocket->write("getPlS|0");
        });
    }
}

// The pid comes ahead of the command line: "/x/7001.exe" run with argument 7001 as pid 812 gives
// "812", "/x/7001.exe", "7001", so the first argument is at index 2.
QList<QStringList> Procs::running(const QString &strPrefix)
{
    QList<QStringList> lstFound;
    const QStringList lstEntries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &strEntry : lstEntries) {
        bool bOk = false;
        strEntry.toInt(&bOk);
        if (!bOk)
            continue;
        QFile oFile(QStringLiteral("/proc/") + strEntry + QStringLiteral("/cmdline"));
        if (!oFile.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lstParts = oFile.readAll().split('\0');
        // A kernel thread's command line is empty and splits into one empty part, which no
        // non-empty prefix matches; an empty prefix would match every readable process.
        if (lstParts.isEmpty() || !QString::fromLocal8Bit(lstParts.first()).startsWith(strPrefix))
            continue;
        QStringList lstLine;
        lstLine << strEntry;
        for (const QByteArray &ba : lstParts)
            if (!ba.isEmpty())
                lstLine << QString::fromLocal8Bit(ba);
        lstFound << lstLine;
    }
    return lstFound;
}

void Procs::killAll(const QString &strPrefix)
{
    for (const QStringList &lst : running(strPrefix))
        ::kill(lst.first().toInt(), SIGKILL);
}

bool Procs::isRunning(qint64 nPid)
{
    if (nPid <= 0)
        return false;
    QFile oStat(QStringLiteral("/proc/") + QString::number(nPid) + QStringLiteral("/stat"));
    if (!oStat.open(QIODevice::ReadOnly))
        return false;
    // A zombie has ended; only its parent has not collected it yet.
    const QByteArray baStat = oStat.readAll();
    // The program name stands in parentheses and may itself hold ")" or spaces, so the last ")" is
    // the one to count from: in "812 (a) b) Z 1" the state is two characters after it.
    const int nClose = baStat.lastIndexOf(')');
    return nClose < 0 || baStat.mid(nClose + 2, 1) != "Z";
}

QByteArray fileText(const QString &strPath)
{
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::ReadOnly))
        return QByteArray();
    return oFile.readAll();
}

QString uniqueUser(const QString &strPrefix)
{
    // The clock part repeats after 100000000 ms, about 28 hours; the random 0 to 999 separates
    // names made in the same millisecond.
    return strPrefix + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000)
        + QString::number(QRandomGenerator::global()->bounded(1000));
}
