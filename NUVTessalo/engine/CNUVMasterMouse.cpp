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
    // Units from version 14 keep the pointer link for the mouse pad (from 16
    // always): the capture ends, the link stays. Otherwise the client goes.
    const int nVersion = mpData->GetT7Version();
    const int nPad = mpPrefrences ? mpPrefrences->GetMousePadVal() : 0;
    if (nVersion > 15 || (nVersion > 13 && nPad != 0)) {
        mpMouseClient->EndCapture();
        return;
    }
    CloseMouseClient();
}

void CNUVMaster::CloseMouseClient()
{
    if (!mpMouseClient)
        return;
    mpMouseClient->CloseCollaborationSocket();
    delete mpMouseClient;
    mpMouseClient = nullptr;
}
