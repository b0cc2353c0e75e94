// Mouse collaboration: the engine's one collaboration mouse client.
#include "CNUVMaster.h"

#include "CEngineTrace.h"
#include "CMouseClient.h"
#include "CPrefrences.h"

void CNUVMaster::SrtStpMouseServer(const QString &strWord)
{
    engineTrace("SrtStpMouseServer", strWord);
    if (strWord == QLatin1String("START")) {
        // One client at a time; a kept one is closed already.
        if (mpMouseClient) {
            mpMouseClient->CloseCollaborationSocket();
            delete mpMouseClient;
        }
        mpMouseClient = new CMouseClient(this, this);
        mpMouseClient->ConnectToServer(mpData->mstrUnitAddress, mpData->mstrUserName);
        return;
    }
    if (!mpMouseClient)
        return;
    // The close always comes first, so the capture never outlives the link.
    mpMouseClient->CloseCollaborationSocket();
    const int nVersion = mpData->GetT7Version();
    const int nPad = mpPrefrences ? mpPrefrences->GetMousePadVal() : 0;
    if (nVersion > 15 || (nVersion > 13 && nPad != 0))
        return;
    delete mpMouseClient;
    mpMouseClient = nullptr;
}
