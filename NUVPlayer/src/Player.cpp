#include "Player.h"

#include "CRegisterRecord.h"

#include <QRegularExpression>

#include "CPlayerLog.h"
#include "CSocketWrite.h"
#include "CUnitConfig.h"
#include "CUnitKey.h"
#include "Global/PlayerCodes.h"
#include "MediaPlayer.h"
#include "ServerThread.h"
#include "clsSettings.h"
#include "crandromcode.h"
#include "cxmppaccounts.h"
#include "nuvplayvideo.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>


namespace {

const int snVersionNoticeMs = 5000;
const int snRaiseAgainMs = 2000;
// A "name in use" challenge is good for one answer on its connection, within
// this time.
const qint64 snChallengeMs = 60000;
const char *const scChallengeProperty = "tessaloHolderChallenge";

// Every line of the file, trimmed, as a decimal integer (0 when it is no
// number); the last line wins. False when the file does not open.
bool readIntLines(const QString &strPath, int &nValue, const std::function<void(int)> &fnEach = nullptr)
{
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream oStream(&oFile);
    while (!oStream.atEnd()) {
        nValue = oStream.readLine().trimmed().toInt();
        if (fnEach)
            fnEach(nValue);
    }
    return true;
}

} // namespace

Player::Player()
    : QWidget(nullptr)
{
    mcLabelLockScreen = new QLabel(this);
    QPalette oBlack;
    oBlack.setBrush(QPalette::Active, QPalette::Window, QBrush(Qt::black, Qt::SolidPattern));
    mcLabelLockScreen->setPalette(oBlack);
    setPalette(oBlack);

    nuvPlayer = new NUVPlayVideo(nullptr);

    // The listener is open from here on; the thread only connects its
    // signal. Waiting for it means no connection can come before the
    // accepting slot is connected.
    mcpServerThreadObj = new ServerThread;
    mcpServerThreadObj->start(QThread::InheritPriority);
    mcpServerThreadObj->wait();

    mcCRandomCode = new CRandromCode(nullptr);
    mcCRandomCode->deleteExisitngUser(1);

    mcclsSettings = new clsSettings;

    connect(mcpServerThreadObj, SIGNAL(ArriveNewData(QString, QTcpSocket *)), this,
            SLOT(StartProcess(QString, QTcpSocket *)));
    connect(nuvPlayer, SIGNAL(positionChanged(const float &)), this, SLOT(fGetCurrentPosition(const float &)));
    connect(nuvPlayer, SIGNAL(stateChanged()), this, SLOT(changePlayerState()));
    connect(nuvPlayer, SIGNAL(sAlredyPlaying()), this, SLOT(AlredyPlaying()));
    connect(nuvPlayer, SIGNAL(sMediaName(QString)), this, SLOT(MediaName(QString)));

    iPresentationMode = 0;
    iCaptureCard = -1;
    SetCaptureCardInfo();

    buildVersionNotice();

    strLogEnabled = CUnitConfig::flagExists(QStringLiteral("enabllog.txt")) ? QStringLiteral("1")
                                                                             : QStringLiteral("0");
}

Player::~Player() = default;

void Player::stop(int nLimitMs, const std::function<void()> &fnDone)
{
    auto pDone = std::make_shared<std::function<void()>>(fnDone);
    const auto fnOnce = [pDone]() {
        if (const std::function<void()> fn = std::exchange(*pDone, nullptr))
            fn();
    };
    QTimer::singleShot(nLimitMs, this, fnOnce);
    mcCRandomCode->stop(fnOnce);
}

void Player::buildVersionNotice()
{
    qwShowversionMissshow = new QWidget(nullptr);
    qwShowversionMissshow->setObjectName(QStringLiteral("frmShowVersionMiss"));
    qwShowversionMissshow->resize(885, 205);
    qwShowversionMissshow->setWindowTitle(
        QCoreApplication::translate("frmShowVersionMiss", "Client Version Missmatch"));
    qwShowversionMissshow->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    qwShowversionMissshow->setAttribute(Qt::WA_TranslucentBackground);

    QLabel *pLabel = new QLabel(qwShowversionMissshow);
    pLabel->setObjectName(QStringLiteral("lblTimerShow"));
    pLabel->setGeometry(2, 2, 882, 202);
    QFont oFont(QStringLiteral("Verdana"), 30);
    oFont.setBold(true);
    oFont.setWeight(75);
    pLabel->setFont(oFont);
    pLabel->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);\nbackground-color: rgb(0, 0, 0);"));
    pLabel->setTextFormat(Qt::AutoText);
    pLabel->setAlignment(Qt::AlignCenter);
    pLabel->setWordWrap(true);
    pLabel->setMargin(2);
    pLabel->setText(QCoreApplication::translate(
        "frmShowVersionMiss",
        "<html><head/><body><p>User is having older version of software, please upgrade to lateset "
        "version</p></body></html>"));
    uishowversionMiss.lblTimerShow = pLabel;
    qwShowversionMissshow->hide();
}

void Player::SetCaptureCardInfo()
{
    const QString strCards = CUnitConfig::configFile(QStringLiteral("CaptureCardInfo.txt"));
    if (QFileInfo::exists(strCards))
        readIntLines(strCards, iCaptureCard);

    const QString strMode = CUnitConfig::configFile(QStringLiteral("chkPresentationMode.txt"));
    if (QFileInfo::exists(strMode)) {
        iPresentationMode = 1;
        readIntLines(strMode, iPresentationMode, [this](int n) {
            nuvPlayer->writeLog(QStringLiteral("showing presentation mode -- ") + QString::number(n));
        });
    }

    const QString strGroup = CUnitConfig::configFile(QStringLiteral("strOU_GroupFile.txt"));
    if (QFileInfo::exists(strGroup)) {
        nuvPlayer->writeLog(QStringLiteral("coming to read file for group"));
        readIntLines(strGroup, iAD_OU_Grp, [this](int n) { nuvPlayer->writeLog(QString::number(n)); });
    }

    QFile oAd(CUnitConfig::configFile(QStringLiteral("strADSettings.txt")));
    if (oAd.exists() && oAd.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream oStream(&oAd);
        int nLine = 0;
        while (!oStream.atEnd()) {
            const QString strLine = oStream.readLine().trimmed();
            if (nLine == 0)
                strDomainName = strLine;
            else if (nLine == 1)
                strStaffProfile = strLine;
            else if (nLine == 2)
                strParticipantProfile = strLine;
            ++nLine;
        }
    }
}

QString Player::addressText(const QHostAddress &oAddress)
{
    bool bIpv4 = false;
    const quint32 nIpv4 = oAddress.toIPv4Address(&bIpv4);
    if (bIpv4)
        return QHostAddress(nIpv4).toString();
    return oAddress.toString();
}

QString Player::peerAddressText(const QTcpSocket *socket)
{
    if (!socket)
        return QString();
    return addressText(socket->peerAddress());
}

bool Player::isUnitConnection(const QTcpSocket *socket)
{
    return CUnitKey::isOwnProgram(socket);
}

void Player::writeReply(QTcpSocket *socket, const QString &strReply)
{
    if (socket && socket->state() == QAbstractSocket::ConnectedState) {
        // Out now, not on the event loop's next turn: the asker is waiting.
        CSocketWrite::writeNow(socket, strReply.toUtf8());
    }
}

void Player::ShowLockedScreen()
{
    const QRect oScreen = QGuiApplication::primaryScreen()->geometry();
    mcLabelLockScreen->setGeometry(0, 0, oScreen.width(), oScreen.height());
    mcLabelLockScreen->setCursor(QCursor(Qt::BlankCursor));
    setGeometry(oScreen);
    setCursor(QCursor(Qt::BlankCursor));

    QPalette oPalette;
    oPalette.setBrush(QPalette::Active, QPalette::Window, QBrush(Qt::black, Qt::SolidPattern));
    oPalette.setBrush(QPalette::Active, QPalette::WindowText, QBrush(Qt::white, Qt::SolidPattern));
    mcLabelLockScreen->setPalette(oPalette);
    mcLabelLockScreen->setAutoFillBackground(true);
    QFont oFont(QStringLiteral("Helvetica"), 42);
    oFont.setWeight(75);
    oFont.setItalic(false);
    mcLabelLockScreen->setFont(oFont);
    mcLabelLockScreen->setText(QStringLiteral("Presenter's screen is locked"));
    mcLabelLockScreen->setAlignment(Qt::AlignCenter);

    mcLabelLockScreen->show();
    show();
    mbLockShowing = true;
}

void Player::hideLockedScreen()
{
    mcLabelLockScreen->setText(QString());
    mcLabelLockScreen->hide();
    hide();
    mbLockShowing = false;
}

void Player::StartProcess(QString text, QTcpSocket *socket)
{
    // The connection may go while a handler runs (a failed write): it is
    // deleted only later, from the event loop, but never written to once
    // unconnected.
    QPointer<QTcpSocket> pSocket(socket);

    text = text.trimmed();
    // Older senders write "&" bare, which no XML reader accepts; our own
    // clients escape it. Only a bare "&" is made well-formed, so an escaped
    // name is not escaped twice and read back as "&amp;".
    if (text.contains(QLatin1Char('&'))) {
        static const QRegularExpression sBareAmpersand(
            QStringLiteral("&(?!(?:amp|lt|gt|quot|apos|#[0-9]+|#x[0-9A-Fa-f]+);)"));
        text.replace(sBareAmpersand, QStringLiteral("&amp;"));
    }
    nuvPlayer->writeLog(QStringLiteral("coming to accept commands"));

    // The display's own state changes only on the unit's own word.
    const bool bFromUnit = isUnitConnection(pSocket);
    const QString strSender = bFromUnit ? QString() : peerAddressText(pSocket);
    const bool bPresenter = !bFromUnit && !strSender.isEmpty() && mlstPresenters.contains(strSender);
    const auto refused = [this](const char *pcWhat) {
        nuvPlayer->writeLog(QLatin1String(pcWhat) + QStringLiteral(" refused: not from the unit"));
    };

    // Like every command word, the lock is the word the text starts with: a
    // text that merely holds it (a field, a file name, a web address) is not
    // the command.
    const bool bScreenLock = text.startsWith(QLatin1String(PlayerCommandWord::ScreenLock));
    if (bFromUnit) {
        if (bScreenLock)
            ShowLockedScreen();
        else if (mbLockShowing)
            hideLockedScreen();
    } else if (bScreenLock) {
        refused("scrlock");
    }

    // Split only for the words that take arguments: the frequent queries
    // ("getPlS") need no list.
    const auto fields = [&text]() { return text.split(QLatin1Char('|'), Qt::KeepEmptyParts); };
    // "<HideAll>" and "<ShowAll>" may name, each after a "|", the addresses
    // of the members who may play media (the presenters, the staff); older
    // clients send the words alone (nobody).
    const auto namedPresenters = [&fields]() {
        QStringList lstPresenters;
        const QStringList lstFields = fields();
        for (int n = 1; n < lstFields.size(); ++n) {
            const QHostAddress oAddress(lstFields.at(n).trimmed());
            if (!oAddress.isNull())
                lstPresenters << addressText(oAddress);
        }
        return lstPresenters;
    };

    if (text.startsWith(QLatin1String(PlayerCommandWord::PlayRecord))) {
        if (bFromUnit) {
            nuvPlayer->ProcessCommand(text, pSocket);
        } else if (bPresenter) {
            nuvPlayer->ProcessCommand(text, pSocket, strSender);
        } else {
            nuvPlayer->writeLog(QStringLiteral("Play record refused: the sender does not present"));
        }
    } else if (text.startsWith(QLatin1String(PlayerCommandWord::RegisterRecord))) {
        RegisterUser(text, pSocket);
    } else if (text.startsWith(QLatin1String(PlayerCommandWord::HideAll))) {
        if (!bFromUnit) {
            refused("HideAll");
            return;
        }
        mlstPresenters = namedPresenters();
        nuvPlayer->writeLog(QStringLiteral("hide  msg comes"));
        nuvPlayer->writeLog(QStringLiteral("media players: [") + mlstPresenters.join(QLatin1Char(' ')) + QStringLiteral("]"));
        mcCRandomCode->hideAll(1);
        if (nuvPlayer->isMediaPlaying()) {
            nuvPlayer->raise();
            QTimer::singleShot(snRaiseAgainMs, nuvPlayer, SLOT(SlotRaiseMediaPlayer()));
        }
    } else if (text.startsWith(QLatin1String(PlayerCommandWord::ShowAll))) {
        if (!bFromUnit) {
            refused("ShowAll");
            return;
        }
        mlstPresenters = namedPresenters();
        nuvPlayer->writeLog(QStringLiteral("showall msg comes"));
        nuvPlayer->writeLog(QStringLiteral("media players: [") + mlstPresenters.join(QLatin1Char(' ')) + QStringLiteral("]"));
        if (!nuvPlayer->isMediaPlaying())
            mcCRandomCode->hideAll(0);
    } else if (text.startsWith(QLatin1String(PlayerCommandWord::StartMouse))) {
        const QStringList lstFields = fields();
        if (lstFields.size() < 3) {
            nuvPlayer->writeLog(QStringLiteral("startM without user and address ignored"));
            return;
        }
        // The pointer client only ever joins the machine that asked for it.
        const QString strPeer = peerAddressText(pSocket);
        if (lstFields.at(2).trimmed() != strPeer) {
            nuvPlayer->writeLog(QStringLiteral("startM refused: address is not the sender's"));
            return;
        }
        mcclsSettings->MousePlay(lstFields.at(1), strPeer, 1);
    } else if (text.startsWith(QLatin1String(PlayerCommandWord::StopMouse))) {
        const QStringList lstFields = fields();
        if (lstFields.size() < 3) {
            nuvPlayer->writeLog(QStringLiteral("stopM without user and address ignored"));
            return;
        }
        // Like the start, a stop from elsewhere concerns its sender only.
        if (!bFromUnit && lstFields.at(2).trimmed() != strSender) {
            nuvPlayer->writeLog(QStringLiteral("stopM refused: address is not the sender's"));
            return;
        }
        mcclsSettings->MousePlay(lstFields.at(1), lstFields.at(2), 0);
    } else if (text.startsWith(QLatin1String(PlayerCommandWord::SetVolume))) {
        // The presenter's media panel has a volume slider too.
        if (!bFromUnit && !bPresenter) {
            refused("setVol");
            return;
        }
        const QStringList lstFields = fields();
        if (lstFields.size() < 2) {
            nuvPlayer->writeLog(QStringLiteral("setVol without level ignored"));
            return;
        }
        bool bOk = false;
        const double dLevel = lstFields.at(1).trimmed().toDouble(&bOk);
        if (!bOk || !std::isfinite(dLevel)) {
            // Two commands run together ("setVol|50getVol|") must not mute the room.
            nuvPlayer->writeLog(QStringLiteral("setVol with a level that is no number ignored"));
            return;
        }
        mcclsSettings->setVolume(float(dLevel));
    } else if (text.startsWith(QLatin1String(PlayerCommandWord::GetVolume))) {
        const QStringList lstFields = fields();
        if (lstFields.size() < 2) {
            nuvPlayer->writeLog(QStringLiteral("getVol without \"|\" ignored"));
            return;
        }
        const QString strVolume = QString::number(double(mcclsSettings->getVolume()), 'g', 6);
        QString strReply = QStringLiteral("getVol|") + strVolume;
        if (!lstFields.at(1).trimmed().isEmpty())
            strReply += QLatin1Char('|') + lstFields.at(1);
        writeReply(pSocket, strReply);
    } else if (text.startsWith(QLatin1String(PlayerCommandWord::GetPlayState))) {
        const bool bPlaying = nuvPlayer->isMediaPlaying();
        QString strReply = QStringLiteral("getPlS|0");
        if (QGuiApplication::screens().size() > 1) {
            if (bPlaying)
                strReply = QStringLiteral("getPlS|3");
        } else if (bPlaying) {
            strReply = QStringLiteral("getPlS|") + QLatin1Char('1');
        }
        if (pSocket && pSocket->state() == QAbstractSocket::ConnectedState) {
            pSocket->flush();
            writeReply(pSocket, strReply);
        }
    } else if (text.startsWith(QLatin1String(PlayerCommandWord::ShowRoomCode))) {
        if (!bFromUnit) {
            refused("showRcode");
            return;
        }
        mcCRandomCode->RandomCode(1);
    }
}

void Player::fGetCurrentPosition(const float &position)
{
    nuvPlayer->bCurrentPlayListPoistion = position;
    if (!nuvPlayer->bStopMediaCalled) {
        const QString strPosition = QString::number(double(position), 'g', 6);
        if (!nuvPlayer->myboolPlayeStreaming)
            writeReply(nuvPlayer->iSocketPlayer, strPosition);
    }
    if (nuvPlayer->vcpMediaPlayer)
        nuvPlayer->vcpMediaPlayer->SetSeekBarValue(position);
}

void Player::changePlayerState()
{
    const int nState = nuvPlayer->mediaPlayerState();
    if (nState < eStateStopped)
        return;
    if (nState == eStateStopped || nState == eStateEnded) {
        nuvPlayer->writeLog(QStringLiteral("clean socket to null player state changed"));
        if (!nuvPlayer->myboolPlayeStreaming)
            WriteBackMessage(MediaStatusCode::Stopped);
        return;
    }
    if (nState == eStateError) {
        nuvPlayer->writeLog(QStringLiteral("ERROR clean socket to null player state changed"));
        nuvPlayer->StopVideo();
        WriteBackMessage(MediaStatusCode::Stopped);
    }
}

void Player::AlredyPlaying()
{
    nuvPlayer->writeLog(QStringLiteral("media already player"));
    WriteBackMessage(MediaStatusCode::MediaPrefix);
}

void Player::MediaName(QString name)
{
    const QByteArray baText = (QLatin1String(MediaStatusCode::MediaPrefix) + name).toUtf8();
    WriteBackMessage(baText.constData());
    if (nuvPlayer->vcpMediaPlayer)
        nuvPlayer->vcpMediaPlayer->SetPlayingFileName(name);
}

void Player::WriteBackMessage(const char *text)
{
    const QByteArray baText(text);
    const QList<QTcpSocket *> lstSockets = mcpServerThreadObj->socketList;
    for (QTcpSocket *pSocket : lstSockets) {
        if (pSocket->state() == QAbstractSocket::ConnectedState) {
            pSocket->write(baText);
            mcpServerThreadObj->closeIfBacklogged(pSocket);
        }
    }
}

void Player::SlotShowStreamTimer()
{
    qwShowversionMissshow->hide();
}

namespace {

// The unit's own answers in every Register reply.
const char *const scUnitLevel = "15";
const char *const scUnitOsType = "1";

// The admin and master accounts of both brands pass the handshake at once.
bool isAdminName(const QString &strTrimmedName)
{
    static const char *const sNames[] = {"tessaloadmin", "tessalomaster", "oromaster", "oroadmin"};
    for (const char *pcName : sNames) {
        if (strTrimmedName == QLatin1String(pcName))
            return true;
    }
    return false;
}


// The answer to a Register record, in the record's own form. P4 carries the
// XMPP password of an admission (a client that does not know the field
// reads past it), or the challenge of a "name in use" answer; it is empty
// in every other answer.
QString registerReply(const QString &strResult, const QString &strPwd, const QString &strRoomCode,
                      const QString &strP1, const QString &strP2, const QString &strP3,
                      const QString &strP4 = QString())
{
    return CRegisterRecord(strResult, strPwd, strRoomCode, strP1, strP2, strP3, strP4).serialize();
}

// Whether two texts are equal, in a time that does not depend on where
// they differ.
bool sameText(const QString &strA, const QString &strB)
{
    const QByteArray baA = strA.toUtf8();
    const QByteArray baB = strB.toUtf8();
    if (baA.size() != baB.size())
        return false;
    char cDiffer = 0;
    for (int i = 0; i < baA.size(); ++i)
        cDiffer |= char(baA.at(i) ^ baB.at(i));
    return cDiffer == 0;
}

} // namespace

bool Player::provesHolder(QTcpSocket *pSocket, const QString &strUser, const QString &strProof)
{
    // The challenge goes with its first answer, right or wrong.
    const QStringList lstChallenge = pSocket ? pSocket->property(scChallengeProperty).toStringList() : QStringList();
    if (pSocket)
        pSocket->setProperty(scChallengeProperty, QVariant());
    if (strProof.isEmpty())
        return false;
    const QByteArray baKey = mcCRandomCode->holderKeyOf(strUser);
    const bool bProven = lstChallenge.size() == 3 && lstChallenge.at(0) == strUser.trimmed()
        && QDateTime::currentMSecsSinceEpoch() < lstChallenge.at(2).toLongLong() && !baKey.isEmpty()
        && sameText(CRegisterRecord::holderProof(baKey, lstChallenge.at(1), strUser), strProof);
    if (!bProven)
        mcCRandomCode->writeLog(QStringLiteral("proof of holding \"%1\" from %2 refused")
                                    .arg(strUser, peerAddressText(pSocket)));
    return bProven;
}

QString Player::holderChallenge(QTcpSocket *pSocket, const QString &strUser)
{
    // Only for a name whose current XMPP password this run set: nothing
    // else could be proven.
    if (!pSocket || mcCRandomCode->holderKeyOf(strUser).isEmpty())
        return QString();
    const QString strChallenge = CRegisterRecord::drawChallenge();
    pSocket->setProperty(scChallengeProperty,
                         QStringList{strUser.trimmed(), strChallenge,
                                     QString::number(QDateTime::currentMSecsSinceEpoch() + snChallengeMs)});
    return strChallenge;
}

QString Player::roomCodeMismatch(const QString &strTyped)
{
    // Room codes have no 0: a run of zeros other than the typed text can
    // never be the code nor equal what the user typed.
    QString strValue = QStringLiteral("0000");
    while (strValue == strTyped.trimmed())
        strValue += QLatin1Char('0');
    return strValue;
}

void Player::RegisterUser(QString text, QTcpSocket *socket)
{
    QPointer<QTcpSocket> pSocket(socket);

    const QByteArray baDocument = text.trimmed().toUtf8();
    mcCRegisterCommandXML.ProcessCommand(baDocument.constData());
    const RegisterCommand oRecord = CRegisterCommandXML::sRegisterCommand;
    const QString strUser = oRecord.mcStrUserName;
    const QString strPassword = oRecord.mcStrPassword;
    const QString strUnitAddress = oRecord.mcStrPar1;
    const QString strLevel = oRecord.mnPar2.trimmed();
    const QString strAddress = peerAddressText(pSocket);

    if (iCaptureCard == -1)
        SetCaptureCardInfo();
    const QString strCards = QString::number(iCaptureCard);
    const QString strPwdField = strAddress + QLatin1Char('-') + QLatin1String(scUnitLevel) + QLatin1Char('-')
        + strLogEnabled + QLatin1Char('-') + QLatin1String(scUnitOsType);

    if (isAdminName(strUser.trimmed())) {
        writeReply(pSocket, registerReply(QLatin1String(RegisterResult::Accepted), strPwdField, QString(),
                                          QStringLiteral("2"), strCards, QString()));
        return;
    }

    const bool bAccountMode = iPresentationMode == 1 || iPresentationMode == 2;
    const QString strModeFlag = bAccountMode ? QStringLiteral("1") : QString();

    if (!(strLevel > QLatin1String("14"))) {
        // A fixed text: nothing the peer sent reaches the room display.
        uishowversionMiss.lblTimerShow->setText(
            QStringLiteral("A participant is running old version of software, please upgrading to latest version."));
        qwShowversionMissshow->show();
        QTimer::singleShot(snVersionNoticeMs, this, SLOT(SlotShowStreamTimer()));
        writeReply(pSocket, registerReply(QLatin1String(RegisterResult::Refused), strPwdField, QString(),
                                          QStringLiteral("2"), strCards, strModeFlag));
        return;
    }

    // While the room code is in force the reply carries it only to a client
    // that sent it; anyone else gets a value that cannot match, so the client
    // asks its user for the code. The code is drawn once per record, when it
    // is first needed.
    const bool bCodeInForce = QFileInfo::exists(CUnitConfig::configFile(QStringLiteral("roomcode.txt")));
    // An address that typed too many wrong codes is refused as a wrong code
    // is, without the code being drawn or shown (CRandromCode::checkRoomCode).
    QString strCurrentCode;
    bool bCodeChecked = false;
    bool bCodeRight = false;
    const auto codeMatches = [&]() {
        if (!bCodeInForce)
            return true;
        if (!bCodeChecked) {
            bCodeChecked = true;
            bCodeRight = mcCRandomCode->checkRoomCode(oRecord.mcStrRoomCode.trimmed(), strAddress, &strCurrentCode);
        }
        return bCodeRight;
    };
    // The final answer's room code: the code to a client that sent it,
    // a value that cannot match to anyone else.
    const auto replyCode = [&]() {
        return !bCodeInForce ? QString() : codeMatches() ? strCurrentCode : roomCodeMismatch(oRecord.mcStrRoomCode);
    };
    const auto finalReply = [&](const QString &strResult, int nRegistration, const QString &strGroup) {
        // The rows this handshake wrote are stored before the client reads
        // its answer.
        mcCRandomCode->commitWrites();
        const QString strRoomCode = replyCode();
        writeReply(pSocket, registerReply(strResult, strPwdField, strRoomCode, QString::number(nRegistration),
                                          strCards, strGroup));
    };
    // A refusal leaves no room login behind: the rows of this handshake go.
    const auto refuse = [&](const QString &strResult, int nRegistration, const QString &strGroup) {
        mcCRandomCode->rollbackWrites();
        finalReply(strResult, nRegistration, strGroup);
    };

    const bool bVisitor = !bAccountMode && strPassword == CRandromCode::visitorPassword() && !strUser.isEmpty();

    // A name the account tables cannot hold is refused before anything is
    // written or registered, with the refusal of the unit's mode: a refused
    // visitor, or an account user whom no account matched.
    const QString strUnstorable = CRandromCode::unstorableNameReason(strUser);
    if (!strUnstorable.isEmpty()) {
        mcCRandomCode->writeLog(QStringLiteral("name refused: ") + strUnstorable);
        if (bAccountMode)
            finalReply(QLatin1String(RegisterResult::Accepted), 1, QStringLiteral("0"));
        else
            finalReply(QLatin1String(RegisterResult::Refused), 0, QString());
        return;
    }

    // The room login and the account row of this handshake go to the
    // database in one transaction, committed before the reply (and, should
    // a path return without one, when this scope ends).
    mcCRandomCode->beginWrites();
    struct SCommit {
        CRandromCode *p;
        ~SCommit() { p->commitWrites(); }
    } oCommit{mcCRandomCode};
    // The name comes first: a name in the room is answered "in use" before
    // the room code is looked at, so it neither draws a code nor brings up
    // the code window. Its holder takes it over by proving that it holds
    // the name's current XMPP password: the reply carries a challenge (P4)
    // for that, which the client answers in P4 of its next record.
    const auto nameInUse = [&](const QString &strChallenge) {
        writeReply(pSocket, registerReply(QLatin1String(RegisterResult::NameInUse), strPwdField, QString(),
                                          QStringLiteral("2"), strCards, strModeFlag, strChallenge));
    };
    // A client that proved its hold is no new holder, whatever the rows say.
    const bool bHolder = provesHolder(pSocket, strUser, oRecord.mcStrPar4.trimmed());
    bool bNewHolder = false;
    if (!mcCRandomCode->IsUserAlreadyLoggedIn(strUser.trimmed(), strAddress, 0, bHolder, bVisitor && !bHolder,
                                              &bNewHolder)) {
        mcCRandomCode->commitWrites();
        nameInUse(holderChallenge(pSocket, strUser));
        return;
    }

    // Only a client with the room code in force (when it is) is admitted:
    // anyone else gets the same answer, but no account, no XMPP password and
    // no room login: it could log in to the room directly otherwise.
    const bool bAdmit = codeMatches();

    // An admission: the account's XMPP password is set on the unit's XMPP
    // server, and only then does the client get its answer, with that
    // password in P4. When the server does not set it in time, the client
    // gets the refusal given and the rows this handshake made go again.
    // A new holder of a visitor name gets its XMPP account made anew: nothing
    // the earlier holder left there (messages stored while it was away)
    // reaches it. A session of the name online on the XMPP server keeps the
    // name in use (unless the client proved its hold): the unit database
    // knows no such session when its room login went (a restart of this
    // program empties them), the XMPP server does.
    const auto admit = [&](int nRegistration, const QString &strGroup, const QString &strXmppPassword,
                           const QString &strRefusedResult, int nRefusedRegistration, const QString &strRefusedGroup,
                           bool bAnew) {
        const QList<CRandromCode::SInsertedRow> lstInserted = mcCRandomCode->takeInsertedRows();
        const QString strRoomCode = replyCode();
        const QString strName = strUser;
        const QString strFrom = strAddress;
        const QString strPwd = strPwdField;
        const QString strFlag = strModeFlag;
        mcCRandomCode->xmppAccounts()->setPassword(
            strName, strXmppPassword,
            [this, pSocket, lstInserted, strRoomCode, strName, strFrom, strPwd, strCards, nRegistration, strGroup,
             strXmppPassword, strRefusedResult, nRefusedRegistration, strRefusedGroup,
             strFlag](CXmppAccounts::Result eResult, const QString &strWhy) {
                if (eResult == CXmppAccounts::Result::Set) {
                    mcCRandomCode->rememberHolder(strName, strXmppPassword);
                    writeReply(pSocket, registerReply(QLatin1String(RegisterResult::Accepted), strPwd, strRoomCode,
                                                      QString::number(nRegistration), strCards, strGroup,
                                                      strXmppPassword));
                    return;
                }
                const QString strLine = QStringLiteral("admission of \"%1\" from %2 refused: %3")
                                            .arg(strName, strFrom, strWhy);
                qWarning("NUVPlayer: %s", qPrintable(strLine));
                mcCRandomCode->writeLog(strLine);
                mcCRandomCode->removeRows(lstInserted);
                if (eResult == CXmppAccounts::Result::InUse) {
                    writeReply(pSocket, registerReply(QLatin1String(RegisterResult::NameInUse), strPwd, QString(),
                                                      QStringLiteral("2"), strCards, strFlag,
                                                      holderChallenge(pSocket, strName)));
                    return;
                }
                writeReply(pSocket, registerReply(strRefusedResult, strPwd, strRoomCode,
                                                  QString::number(nRefusedRegistration), strCards, strRefusedGroup));
            },
            bAnew, bHolder);
        // The rows are stored while the XMPP server answers the first
        // requests (they carry no password and change nothing there), and
        // before the client can get its answer.
        mcCRandomCode->commitWrites();
    };

    if (bAccountMode) {
        mcCRandomCode->writeLog(QString::number(iPresentationMode));
        // Directory mode: every domain in order, then the unit database.
        const int nGroup = (iPresentationMode == 2)
            ? mcCRandomCode->CreateUserProfileDirectory(strUser, strPassword, strUnitAddress, strDomainName,
                                                        iAD_OU_Grp, strStaffProfile, strParticipantProfile)
            : mcCRandomCode->CreateUserProfile(strUser, strPassword, strUnitAddress);
        const QString strGroup = QString::number(nGroup);
        if (nGroup == 0 || !bAdmit) {
            refuse(QLatin1String(RegisterResult::Accepted), 1, strGroup);
            return;
        }
        const QString strTaken = mcCRandomCode->nameTakenReason(strUser, strPassword, false, bHolder);
        if (!strTaken.isEmpty()) {
            mcCRandomCode->writeLog(QStringLiteral("account \"%1\" refused: %2").arg(strUser, strTaken));
            refuse(QLatin1String(RegisterResult::Accepted), 1, QStringLiteral("0"));
            return;
        }
        // The account logs in to XMPP with its own password, where the XMPP
        // server takes that as it is; otherwise with one drawn for it.
        const QString strXmppPassword = CXmppAccounts::isPlainPassword(strPassword)
            ? strPassword
            : CXmppAccounts::drawPassword();
        admit(1, strGroup, strXmppPassword, QLatin1String(RegisterResult::Accepted), 1, QStringLiteral("0"), false);
        return;
    }
    if (!bVisitor) {
        refuse(QLatin1String(RegisterResult::Refused), 0, QString());
        return;
    }
    if (!bAdmit) {
        // The answer an admission would get, with nothing made.
        const int nRegistration = mcCRandomCode->CreateUser(strUser, strPassword, strUnitAddress, false);
        refuse(QLatin1String(RegisterResult::Accepted), qMax(1, nRegistration), QString());
        return;
    }
    // A name another account holds, under any spelling the XMPP server
    // takes for the same, is in use: the visitor picks another one.
    const QString strTaken = mcCRandomCode->nameTakenReason(strUser, strPassword, true, bHolder);
    if (!strTaken.isEmpty()) {
        mcCRandomCode->writeLog(QStringLiteral("visitor name \"%1\" refused: %2").arg(strUser, strTaken));
        mcCRandomCode->rollbackWrites();
        nameInUse(QString());
        return;
    }
    // A new visitor account is bounded per address and in all; a refused one
    // is answered like a refused visitor and leaves no row behind.
    if (!mcCRandomCode->AdmitNewVisitor(strUser, strAddress)) {
        refuse(QLatin1String(RegisterResult::Refused), 0, QString());
        return;
    }
    const int nRegistration = mcCRandomCode->CreateUser(strUser, strPassword, strUnitAddress, true);
    if (nRegistration == 0) {
        refuse(QLatin1String(RegisterResult::Refused), 0, QString());
        return;
    }
    // A visitor's XMPP password is new at every admission: the one an
    // earlier admission gave logs in no more.
    admit(nRegistration, QString(), CXmppAccounts::drawPassword(), QLatin1String(RegisterResult::Refused), 0,
          QString(), bNewHolder && !bHolder);
}
