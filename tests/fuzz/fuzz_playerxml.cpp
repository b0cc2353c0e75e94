// The display program's XML readers (Register, Play, panel commands,
// command and media lists) over any document: no crash, no file or network
// access, and a record that is read really names its fields.
#include "FuzzSupport.h"
#include "driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    const QByteArray baDoc = fuzzBytes(pData, nSize); // QByteArray ends with NUL
    const char *pcDoc = baDoc.constData();
    CRegisterCommandXML oRegister;
    if (!oRegister.ProcessCommand(pcDoc))
        FUZZ_CHECK(CRegisterCommandXML::sRegisterCommand.mcStrUserName.isEmpty());
    CServerCommandsXML oPlay;
    oPlay.ProcessCommand(pcDoc);
    CPanelCommandXML oPanel;
    oPanel.ProcessCommand(pcDoc);
    CCommandXML oCommands(pcDoc);
    CMediaXML oMedia(pcDoc);
    return 0;
}
