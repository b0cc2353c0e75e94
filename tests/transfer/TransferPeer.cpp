/*
 * Drives a Python peer script as a child process, with one line of compact JSON for a command on
 * its standard input and for an event on its standard output. readLines turns that output into
 * mlstEvents, and waitFor and has search the list from its start, so an event that came before the
 * wait began still counts. A caller that needs a fresh event must tell it apart by a stream id, a
 * ping id or an index. start has to succeed first, because it fills the JID that fullJid and
 * bareJid return.
 */
#include "TransferPeer.h"

#include "CNUVAlertWindow.h"
#include "CUnitConfig.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QUuid>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>

TransferPeer::TransferPeer(const QString &strUser, const QString &strPassword, const QString &strOutDir,
                           const QStringList &lstExtraArgs, QObject *pParent)
    : QObject(pParent)
{
    // A peer of another unit's XMPP server ("--host" among the extra
    // arguments) is an account of that server's domain.
    const int nHost = lstExtraArgs.indexOf(QStringLiteral("--host"));
    // A trailing "--host" with no value after it falls back to the configured host. The option
    // stays in lstExtraArgs, so the script receives it as well.
    const QString strHost = nHost >= 0 && nHost + 1 < lstExtraArgs.size()
        ? lstExtraArgs.at(nHost + 1)
        : CUnitConfig::stringValue(QStringLiteral("xmpp/host"), QStringLiteral("127.0.0.1"));
    QStringList lstArgs{script(), QStringLiteral("--jid"), strUser + QLatin1Char('@') + strHost + QStringLiteral("/peer"),
                        QStringLiteral("--password"), strPassword, QStringLiteral("--out"), strOutDir};
    lstArgs << lstExtraArgs;
    mcProcess.setProgram(QStringLiteral("/usr/bin/python3"));
    mcProcess.setArguments(lstArgs);
    // Standard error stays apart, so that what Python prints there cannot break up the JSON lines
    // that readLines parses.
    mcProcess.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&mcProcess, &QProcess::readyReadStandardOutput, this, &TransferPeer::readLines);
}

TransferPeer::~TransferPeer()
{
    // The script gets 3 s to leave by itself. The second wait lets the killed process end before
    // the QProcess member is destroyed.
    if (mcProcess.state() != QProcess::NotRunning) {
        command(QJsonObject{{"cmd", "quit"}});
        if (!mcProcess.waitForFinished(3000)) {
            mcProcess.kill();
            mcProcess.waitForFinished(3000);
        }
    }
}

QString TransferPeer::script()
{
    return QStringLiteral(TRANSFER_PEER_SCRIPT);
}

bool TransferPeer::start(int nTimeoutMs)
{
    mcProcess.start();
    if (!mcProcess.waitForStarted(5000))
        return false;
    // nTimeoutMs covers the login alone and comes on top of the 5 s for launching. On a timeout
    // waitFor returns an empty object, which leaves the JID empty and makes start fail.
    const QJsonObject oReady = waitFor(QStringLiteral("ready"), {}, nTimeoutMs);
    mstrFullJid = oReady.value(QStringLiteral("jid")).toString();
    return !mstrFullJid.isEmpty();
}

QString TransferPeer::bareJid() const
{
    return mstrFullJid.section(QLatin1Char('/'), 0, 0);
}

void TransferPeer::command(const QJsonObject &oCommand)
{
    // Compact JSON holds no raw line break, so the one added here marks the end of the command.
    mcProcess.write(QJsonDocument(oCommand).toJson(QJsonDocument::Compact) + '\n');
    mcProcess.waitForBytesWritten(1000);
}

QString TransferPeer::sendFile(const QString &strTo, const QString &strPath, const QString &strDescription,
                               const QJsonObject &oExtra)
{
    // The inserts below replace keys of the same name, so oExtra can add fields such as "name" or
    // "hold" but not change the receiver or the path.
    QJsonObject oCommand = oExtra;
    oCommand.insert(QStringLiteral("cmd"), QStringLiteral("send"));
    oCommand.insert(QStringLiteral("to"), strTo);
    oCommand.insert(QStringLiteral("path"), strPath);
    oCommand.insert(QStringLiteral("desc"), strDescription);
    // With 7 events stored, an "offered" at index 3 belongs to an earlier file and is passed over,
    // while one at index 7 is taken. indexOf compares by value and finds the first equal event.
    const int nBefore = mlstEvents.size();
    command(oCommand);
    const QJsonObject oOffered = waitFor(QStringLiteral("offered"), [this, nBefore](const QJsonObject &o) {
        return mlstEvents.indexOf(o) >= nBefore;
    });
    return oOffered.value(QStringLiteral("sid")).toString();
}

void TransferPeer::message(const QString &strTo, const QString &strSubject, const QString &strBody)
{
    command(QJsonObject{{"cmd", "message"}, {"to", strTo}, {"subject", strSubject}, {"body", strBody}});
}

bool TransferPeer::roundTrip(const QString &strFullJid, int nTimeoutMs)
{
    const QString strId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    command(QJsonObject{{"cmd", "ping"}, {"to", strFullJid}, {"id", strId}});
    const QJsonObject oPong = waitFor(QStringLiteral("pong"), [&](const QJsonObject &o) {
        return o.value(QStringLiteral("id")).toString() == strId;
    }, nTimeoutMs);
    if (oPong.isEmpty() || !oPong.value(QStringLiteral("answered")).toBool()) {
        qWarning("gave up after %d ms waiting for %s to answer a ping", nTimeoutMs, qPrintable(strFullJid));
        return false;
    }
    return true;
}

bool TransferPeer::has(const QString &strEvent, const std::function<bool(const QJsonObject &)> &fnTest) const
{
    for (const QJsonObject &oEvent : mlstEvents)
        if (oEvent.value(QStringLiteral("ev")).toString() == strEvent && (!fnTest || fnTest(oEvent)))
            return true;
    return false;
}

QJsonObject TransferPeer::waitFor(const QString &strEvent, const std::function<bool(const QJsonObject &)> &fnTest,
                                  int nTimeoutMs)
{
    QElapsedTimer oClock;
    oClock.start();
    for (;;) {
        // The list is searched before the clock and the process are checked, so an event that
        // arrived during the last short wait is still returned.
        for (const QJsonObject &oEvent : qAsConst(mlstEvents))
            if (oEvent.value(QStringLiteral("ev")).toString() == strEvent && (!fnTest || fnTest(oEvent)))
                return oEvent;
        if (oClock.elapsed() > nTimeoutMs || mcProcess.state() == QProcess::NotRunning)
            return QJsonObject();
        // The client under test may live on this same thread, so its events have to run while the
        // peer is awaited.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        mcProcess.waitForReadyRead(10);
    }
}

QJsonObject TransferPeer::waitForSid(const QString &strEvent, const QString &strSid, int nTimeoutMs)
{
    return waitFor(strEvent, [strSid](const QJsonObject &o) { return o.value(QStringLiteral("sid")).toString() == strSid; },
                   nTimeoutMs);
}

void TransferPeer::readLines()
{
    // A read can end in the middle of a line. The part after the last line break stays in
    // mbaPending until the next read completes it.
    mbaPending += mcProcess.readAllStandardOutput();
    int nEnd;
    while ((nEnd = mbaPending.indexOf('\n')) >= 0) {
        const QByteArray baLine = mbaPending.left(nEnd);
        mbaPending.remove(0, nEnd + 1);
        const QJsonDocument oDoc = QJsonDocument::fromJson(baLine);
        if (oDoc.isObject())
            mlstEvents.append(oDoc.object());
    }
}

QString TransferPeer::sha256Of(const QString &strPath)
{
    // A file that cannot be opened gives an empty string, so a test can poll this until the file
    // is there and whole.
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash oHash(QCryptographicHash::Sha256);
    oHash.addData(&oFile);
    return QString::fromLatin1(oHash.result().toHex());
}

QByteArray TransferSupport::randomBytes(int nSize)
{
    QByteArray baData(nSize, Qt::Uninitialized);
    for (int i = 0; i < nSize; ++i)
        baData[i] = char(QRandomGenerator::global()->bounded(256));
    return baData;
}

QStringList TransferSupport::alertTexts()
{
    QStringList lstTexts;
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (CNUVAlertWindow *pAlert = qobject_cast<CNUVAlertWindow *>(pWidget))
            if (pAlert->isVisible())
                lstTexts << pAlert->mcTextToSet->toPlainText();
    return lstTexts;
}
