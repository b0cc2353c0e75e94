#ifndef PLAYER_H
#define PLAYER_H

#include "driver.h"

#include <QHostAddress>
#include <QLabel>
#include <QString>
#include <QTcpSocket>
#include <QWidget>

#include <functional>

class CRandromCode;
class NUVPlayVideo;
class ServerThread;
class clsSettings;

// Widgets of the client-version notice window.
struct frmShowVersionMiss
{
    QLabel *lblTimerShow = nullptr;
};

// The central object of the display program. It owns the command server,
// the stream player, the room code and accounts object and the volume and
// pointer control for the whole run; every command text reaches
// StartProcess() and is handled there or handed on. It reads the unit
// settings that the register handshake needs, shows the locked-screen
// notice, and relays the media player's position, state and media name to
// the connected clients.
//
// Who may send what: the unit's own programs (a connection whose peer
// address is its local address) send everything. Anyone else may register,
// ask (getVol, getPlS), start and stop the pointer client towards its own
// address, and, while the unit's client names its address among the members
// who may play media ("<HideAll>|address|..." or "<ShowAll>|address|..."),
// send Play records for its own file relay and set the volume. Everything else from elsewhere is refused with
// a trace line and no reply.
//
// Dispatch, in this order (first match handles the text; case-sensitive;
// arguments are "|"-separated fields):
//   0  "scrlock" anywhere   show the locked-screen notice, then go on;
//      anything else        takes a showing notice down
//   1  <Play>...            stream player
//   2  <Register>...        register handshake, Register reply
//   3  <HideAll>            hide the room screens, raise a playing player
//   4  <ShowAll>            show the room screens unless media plays
//   5  startM|user|addr     pointer client towards the sender's address
//   6  stopM|user|addr      end the user's pointer client
//   7  setVol|level         set the volume (a level that is no number is ignored)
//   8  getVol|[tag]         "getVol|" volume ["|" tag]
//   9  getPlS               "getPlS|0", "getPlS|1" or "getPlS|3"
//  10  showRcode            show the room code
class Player : public QWidget
{
    Q_OBJECT
public:
    Player();
    ~Player() override;

    // Ends what the program holds on its servers before it exits (a stop
    // signal): the unit database connection and the XMPP service session,
    // each closed as a client leaves. fnDone runs once both are closed, or
    // after nLimitMs at most.
    void stop(int nLimitMs, const std::function<void()> &fnDone);

    void ShowLockedScreen();
    void SetCaptureCardInfo();
    void WriteBackMessage(const char *text);
    void RegisterUser(QString text, QTcpSocket *socket);

    bool isLockNoticeShowing() const { return mbLockShowing; }
    ServerThread *server() const { return mcpServerThreadObj; }

    // The peer address of a connection, IPv4-mapped addresses in dotted form.
    static QString peerAddressText(const QTcpSocket *socket);
    static QString addressText(const QHostAddress &oAddress);
    // Whether a connection is one of the unit's own programs: it opened
    // with the unit key (its address proves nothing).
    static bool isUnitConnection(const QTcpSocket *socket);
    // The members the unit's client last named in "<HideAll>" or "<ShowAll>".
    QStringList presenterAddresses() const { return mlstPresenters; }
    // The Rcode of a Register reply for a client that did not send the code.
    static QString roomCodeMismatch(const QString &strTyped);

public slots:
    void StartProcess(QString text, QTcpSocket *socket);
    void fGetCurrentPosition(const float &position);
    void changePlayerState();
    void AlredyPlaying();
    void MediaName(QString name);
    void SlotShowStreamTimer();

private:
    void buildVersionNotice();
    void hideLockedScreen();
    void writeReply(QTcpSocket *socket, const QString &strReply);
    // Whether strProof answers the challenge this connection got for the
    // name (CRegisterRecord::holderProof with the name's holder key); the
    // challenge is good for that one answer.
    bool provesHolder(QTcpSocket *pSocket, const QString &strUser, const QString &strProof);
    // A new challenge of the connection for the name, when its holder could
    // prove a hold; else empty.
    QString holderChallenge(QTcpSocket *pSocket, const QString &strUser);

    NUVPlayVideo *nuvPlayer = nullptr;
    ServerThread *mcpServerThreadObj = nullptr;
    QLabel *mcLabelLockScreen = nullptr;
    int iCaptureCard = -1;
    int iPresentationMode = 0;
    int iAD_OU_Grp = 0;
    QString strDomainName;
    QString strStaffProfile;
    QString strParticipantProfile;
    CRegisterCommandXML mcCRegisterCommandXML;
    CRandromCode *mcCRandomCode = nullptr;
    clsSettings *mcclsSettings = nullptr;
    frmShowVersionMiss uishowversionMiss;
    QWidget *qwShowversionMissshow = nullptr;
    QString strLogEnabled;
    bool mbLockShowing = false;
    QStringList mlstPresenters;
};

#endif
