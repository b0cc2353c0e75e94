#include "CLinuxViewerClnt.h"

#include "CUnitKey.h"

#include "CNUVMaster.h"
#include "CUnitConfig.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

CLinuxViewerClnt::CLinuxViewerClnt(CNUVMaster *pEngine, QObject *pParent)
    : QObject(pParent)
    , mpEngine(pEngine)
    , mpSocket(new QTcpSocket)
    , mpRedialTimer(new QTimer(this))
{
    // The link is dialled by its first send (the logged-in code at the end
    // of the room login), not here: an engine that never sends never
    // reaches for the viewer's port.
    connect(mpSocket, &QTcpSocket::readyRead, this, &CLinuxViewerClnt::SlotReadyToRead);
    connect(mpSocket, &QTcpSocket::disconnected, this, &CLinuxViewerClnt::onDisconnected);
    connect(mpSocket, &QTcpSocket::connected, this, &CLinuxViewerClnt::onConnected);
    mpRedialTimer->setInterval(knReconnectMs);
    connect(mpRedialTimer, &QTimer::timeout, this, &CLinuxViewerClnt::onRedial);
}

CLinuxViewerClnt::~CLinuxViewerClnt()
{
    mpSocket->disconnect(this);
    delete mpSocket;
}

void CLinuxViewerClnt::CreateClientSocket()
{
    mpSocket->connectToHost(QStringLiteral("127.0.0.1"), knPort, QIODevice::ReadWrite);
}

void CLinuxViewerClnt::onDisconnected()
{
    mbRedialing = false;
    if (mpEngine && mpEngine->mbLoggedIn && !mpRedialTimer->isActive())
        mpRedialTimer->start();
}

void CLinuxViewerClnt::onRedial()
{
    if (!mpEngine || !mpEngine->mbLoggedIn || mpSocket->state() == QAbstractSocket::ConnectedState) {
        mpRedialTimer->stop();
        return;
    }
    if (mpSocket->state() != QAbstractSocket::UnconnectedState)
        mpSocket->abort();
    // Without waiting: the engine's own work goes on meanwhile.
    mbRedialing = true;
    CreateClientSocket();
}

void CLinuxViewerClnt::onConnected()
{
    // The viewer takes its link only from the unit's own programs: the unit
    // key goes first, before any item.
    CUnitKey::present(mpSocket);
    mpRedialTimer->stop();
    if (!mbRedialing)
        return;
    mbRedialing = false;
    if (mpEngine)
        mpEngine->ViewerLinkRestored();
}

void CLinuxViewerClnt::sendItem(const QByteArray &baItem)
{
    if (mpSocket->state() == QAbstractSocket::UnconnectedState)
        CreateClientSocket();
    if (mpSocket->state() != QAbstractSocket::ConnectedState)
        mpSocket->waitForConnected(knConnectWaitMs);
    if (mpSocket->state() != QAbstractSocket::ConnectedState) {
        // A connection still pending would hold every later send back.
        if (mpSocket->state() == QAbstractSocket::ConnectingState
            || mpSocket->state() == QAbstractSocket::HostLookupState)
            mpSocket->abort();
        return;
    }
    mpSocket->write(baItem);
    mpSocket->waitForBytesWritten(knWriteWaitMs);
}

void CLinuxViewerClnt::SendCommand(int nValue)
{
    char aBytes[4];
    qToLittleEndian<qint32>(nValue, aBytes);
    sendItem(QByteArray(aBytes, 4));
}

void CLinuxViewerClnt::SendCommand(const QString &strText)
{
    sendItem(strText.toLatin1());
}

void CLinuxViewerClnt::SlotReadyToRead()
{
    const QByteArray baData = mpSocket->readAll();
    const int nNul = baData.indexOf('\0');
    const QString strText = QString::fromLatin1(nNul >= 0 ? baData.left(nNul) : baData);
    const QString strCode = strText.left(2).trimmed();
    if (strCode == QLatin1String("26"))
        mpEngine->onSlotSetCaptureCardState(true);
    else if (strCode == QLatin1String("27"))
        mpEngine->onSlotSetCaptureCardState(false);
    else if (strCode == QLatin1String("30"))
        mpEngine->slotShowRcode();
    else
        appendToAnswerFile(baData);
}

QString CLinuxViewerClnt::AnswerFilePath()
{
    return CUnitConfig::configFile(QStringLiteral("DataFromViewerSocket.txt"));
}

qint64 CLinuxViewerClnt::AnswerFileLimit()
{
    return qMax(1024, CUnitConfig::intValue(QStringLiteral("client/viewer_answer_file_max_bytes"), 1024 * 1024));
}

// The answer file only grows with answers nobody reads; once it would pass
// its limit, the older half goes and the newer half stays.
void CLinuxViewerClnt::appendToAnswerFile(const QByteArray &baData)
{
    const QString strPath = AnswerFilePath();
    const qint64 nLimit = AnswerFileLimit();
    QFile oFile(strPath);
    if (oFile.exists() && oFile.size() + baData.size() > nLimit) {
        QByteArray baKept;
        if (oFile.open(QIODevice::ReadOnly)) {
            const qint64 nKeep = qMax<qint64>(0, nLimit / 2 - baData.size());
            if (nKeep > 0 && oFile.size() > nKeep)
                oFile.seek(oFile.size() - nKeep);
            baKept = nKeep > 0 ? oFile.readAll() : QByteArray();
            oFile.close();
        }
        if (!oFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        oFile.write(baKept);
        oFile.close();
    }
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    // An answer bigger than the whole limit keeps only its newest part.
    oFile.write(baData.size() > nLimit ? baData.right(int(nLimit)) : baData);
}
