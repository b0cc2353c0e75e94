#ifndef CMOUSECLIENTCAPTURE_H
#define CMOUSECLIENTCAPTURE_H

#include "CEventTap.h"
#include "CMouseClient.h"

#include <QSet>
#include <QVector>

// The participant build's capture for the collaboration mouse client, over
// the input tap of platform/eventtap. The unit's display is taken to lie
// above this screen: pushing the pointer against the top edge (y 0 or -1)
// hands control to it on the next pass of the event loop; during control
// the cursor is hidden, the input is held from this desktop's applications,
// every move (warped back to the centre each time), button, wheel notch and
// key becomes a pointer record; moving the remote pointer down past the
// unit's bottom edge gives control back with the cursor at the top edge.
//
// Control + Option + Escape (Ctrl+Alt+Esc on a PC keyboard) also gives
// control back at once; the Escape of it is not sent, and the modifiers the
// unit still holds are released there.
class CMouseClientCapture : public CMouseCapture
{
public:
    // File of the data folder whose first line is the wheel's scaling.
    static const char *const kScrollScalingFile;
    static const int knKeyTableSize = 65535;

    // Makes this the build's capture (participant build's start).
    static void install();

    void InstallHooking(CMouseClient *pClient) override;
    void UninstallHooking(CMouseClient *pClient) override;
    void loadKeyTable(CMouseClient *pClient) override;
    void ShowHideMouse(CMouseClient *pClient) override;
    void SetCursorPosition(CMouseClient *pClient, int x, int y) override;
    double getScrollSpeed(CMouseClient *pClient) override;
    void StartCollaboration(CMouseClient *pClient) override;
    // Input capture is possible: an X display with XInput 2.2 and XTest.
    bool accessibilityEnabled() override;

    // The wire key code of a virtual key code; 65535 for none.
    static int keyEntry(qint64 nKeyCode);

    static EventTap::Tap *eventTap;
    static EventTap::RunLoopSource *runLoopSource;
    static QVector<qint32> skeyTable;
    // Modifier keys the unit holds (sent as pressed by "flags changed").
    static QSet<int> ssetHeldModifiers;
    // The Escape of the release combination: its key up is not sent either.
    static bool sbSwallowEscapeUp;
};

EventTap::Event *handleCGEvent(void *pProxy, quint32 nType, EventTap::Event *pEvent, void *pUserData);

#endif
