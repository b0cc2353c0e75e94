#include "cserver.h"

#include "CUnitKey.h"

#include <QDebug>
#include <QTcpSocket>
#include <QTimer>

// The display link: one connection to the room display program on
// 127.0.0.1:9984, tried every 2000 ms while it is down.

namespace {
// How long a volume query may stay unanswered before the next text goes.
constexpr int PlayerAnswerWaitMs = 2000;
// The pause after a text that has no answer.
constexpr int PlayerTextGapMs = 200;
} // namespace

void CServer::SlotConnectToPlayer()
{
    mlstPlayerQueue.clear();
    mbPlayerBusy = false;
    if (mpPlayerPaceTimer)
        mpPlayerPaceTimer->stop();
    if (vPlayerSocket) {
        vPlayerSocket->disconnect(this);
        vPlayerSocket->abort();
        vPlayerSocket->deleteLater();
        vPlayerSocket = nullptr;
    }
    vPlayerSocket = new QTcpSocket(this);
    if (vnWhoAmI == 0 && ConnectToPlayer(QHostAddress(QHostAddress::LocalHost)))
        qDebug() << "Connected to" << vPlayerSocket->peerAddress().toString();
    if (vPlayerSocket->state() == QAbstractSocket::ConnectedState) {
        // Volume queries wait for their answer: no Nagle wait on the link.
        vPlayerSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(vPlayerSocket, &QTcpSocket::readyRead, this, &CServer::SlotReadPlayerData);
        connect(vPlayerSocket, &QTcpSocket::disconnected, this, &CServer::SlotOnPlayerDisconnect);
        if (timer)
            timer->stop();
    }
}

bool CServer::ConnectToPlayer(const QHostAddress &oAddress)
{
    vPlayerSocket->connectToHost(oAddress, PlayerPort);
    if (!vPlayerSocket->waitForConnected(PlayerConnectWaitMs))
        return false;
    // The display keeps its volume and its other unit-only words for the
    // unit's own programs: the link opens with the unit key.
    CUnitKey::present(vPlayerSocket);
    return true;
}

void CServer::SlotOnPlayerDisconnect()
{
    // Texts for a link that has gone are dropped.
    mlstPlayerQueue.clear();
    mbPlayerBusy = false;
    if (mpPlayerPaceTimer)
        mpPlayerPaceTimer->stop();
    if (timer)
        timer->start(PlayerRetryMs);
}

bool CServer::IsPlayerConnected() const
{
    return vPlayerSocket && vPlayerSocket->state() == QAbstractSocket::ConnectedState;
}

void CServer::WriteToPlayer(const QString &strData)
{
    // Nothing is written while the link is down.
    if (!IsPlayerConnected())
        return;
    mlstPlayerQueue.append(strData);
    PumpPlayerQueue();
}

// The display program takes each read as one command text, so texts go out
// one at a time: a volume query waits for its answer (at most
// PlayerAnswerWaitMs), any other text leaves a short gap before the next, so
// that the display program has read it on its own.
void CServer::PumpPlayerQueue()
{
    if (!mpPlayerPaceTimer) {
        mpPlayerPaceTimer = new QTimer(this);
        mpPlayerPaceTimer->setSingleShot(true);
        connect(mpPlayerPaceTimer, &QTimer::timeout, this, [this]() {
            mbPlayerBusy = false;
            PumpPlayerQueue();
        });
    }
    if (mbPlayerBusy || mlstPlayerQueue.isEmpty())
        return;
    if (!IsPlayerConnected()) {
        mlstPlayerQueue.clear();
        return;
    }
    const QString strText = mlstPlayerQueue.takeFirst();
    vPlayerSocket->write(strText.toLatin1());
    vPlayerSocket->flush();
    mbPlayerBusy = true;
    mpPlayerPaceTimer->start(strText.startsWith(QLatin1String("getVol")) ? PlayerAnswerWaitMs : PlayerTextGapMs);
}

void CServer::SlotReadPlayerData()
{
    if (!vPlayerSocket)
        return;
    // One read is one answer: the text up to its first NUL byte.
    QByteArray baData = vPlayerSocket->readAll();
    const int nNul = baData.indexOf('\0');
    if (nNul >= 0)
        baData.truncate(nNul);
    const QString strText = QString::fromLatin1(baData);
    qDebug() << "Data: " << strText;

    const QStringList lstFields = strText.split(QLatin1Char('|'));
    if (!strText.startsWith(QLatin1String("getVol")) || lstFields.size() < 3)
        return;
    // The requester is found by the connection id that travelled with the
    // query; one that has gone gets nothing.
    GetAndReturnResult(QStringLiteral("Vol|Get|") + lstFields.at(1), lstFields.at(2));
    // The query in flight is answered: the next text may go.
    if (mpPlayerPaceTimer)
        mpPlayerPaceTimer->stop();
    mbPlayerBusy = false;
    PumpPlayerQueue();
}

void CServer::ChkAndSendVolumeDetail(const QString &p1, const QString &p2, const QString &strSockFD)
{
    if (p1.compare(QLatin1String("Get"), Qt::CaseInsensitive) == 0) {
        WriteToPlayer(QStringLiteral("getVol|") + strSockFD);
    } else if (p1.compare(QLatin1String("Set"), Qt::CaseInsensitive) == 0) {
        if (p2.isEmpty()) {
            GetAndReturnResult(QStringLiteral("Vol|Set|Error2"), strSockFD);
            return;
        }
        const int nLevel = p2.toInt(); // 0 when it is no number
        if (nLevel < 1 || nLevel > 100) {
            GetAndReturnResult(QStringLiteral("Vol|Set|Error1"), strSockFD);
            return;
        }
        // Sent as received ("050" stays "050"); a successful change has no reply.
        WriteToPlayer(QStringLiteral("setVol|") + p2);
    }
}
