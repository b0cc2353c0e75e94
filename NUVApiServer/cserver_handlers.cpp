#include "cserver.h"

// The command words this build carries out, by id of vMapCmdToEnum. A word
// that is in the table but has no handler here is answered like an unknown
// word ("InvalidCommand|" and the word).
void CServer::InstallCommandHandlers()
{
    RegisterCommand(0, Check::None, [this](const CCommandParser::CmdInformation &, QTcpSocket *, const QString &) {
        logIn();
    });
    // Settings files, network, XMPP server, volume, power and USB.
    InstallUnitCommands();

    // Meeting commands: the room unit's own client carries them out and
    // answers with a "Response" record.
    const Handler fnRelay = [this](const CCommandParser::CmdInformation &oCmd, QTcpSocket *, const QString &strFd) {
        SendCmdToTessaloAdmin(oCmd.mcstrUN, oCmd.mcstrCmd, oCmd.mcstrP1, oCmd.mcstrP2, oCmd.mcstrP3, strFd);
    };
    for (int nId : {3, 4, 13, 14, 32, 33, 34, 35})
        RegisterCommand(nId, Check::Routed, fnRelay);

    RegisterCommand(17, Check::Session,
                    [this](const CCommandParser::CmdInformation &oCmd, QTcpSocket *pSocket, const QString &) {
                        HandleResponse(oCmd, pSocket);
                    });
    RegisterCommand(18, Check::Session,
                    [this](const CCommandParser::CmdInformation &oCmd, QTcpSocket *pSocket, const QString &) {
                        HandleUpdate(oCmd, pSocket);
                    });
}
