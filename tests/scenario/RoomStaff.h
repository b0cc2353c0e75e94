#ifndef ROOMSTAFF_H
#define ROOMSTAFF_H

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;
class TestEnv;

// What the two laptops of the room scenario share: the participant's client
// (room_scenario) and the staff member's (the same program started again
// with ROOM_SCENARIO_ROLE=staff, on an X server and data folder of its own).
namespace RoomScenarioShared {

// The client ends its outside programs with "killall -9 <name>", which on a
// laptop ends only the laptop's own; here the laptops share the machine with
// the room unit, so the stand-in ends only processes of this program's own
// tree, and the unit's viewer and relay stay.
void installOwnTreeKillall(TestEnv *pEnv);

// A real pointer click (xdotool on this program's X server) in the middle of
// a widget.
bool clickWidget(QWidget *pWidget);
bool movePointerOnto(QWidget *pWidget);

// The texts of the bubbles the chat panel of this client's window shows now.
QStringList chatBubbles(QWidget *pMainWindow);

// The login of an account in a room that admits accounts only, as its user
// meets it: the user name typed as a nick name with the room code opens the
// window's account fields (unless they are open already), and the user
// name, password and code are typed there and Login clicked. Returns why it
// could not get that far, or "" once the second Login was clicked; the
// caller waits for what the room answers. (The Login button is clicked
// through Qt: it slides while the fields open.)
QString accountLogin(QWidget *pMainWindow, const QString &strUser, const QString &strPassword,
                     const QString &strCode);

// Runs the staff member's laptop: logs in with an account of the room's
// staff, grants the display by a click on its allow window when told, and
// chats; its steps are reported as "staff: ..." lines on stdout and it reads
// "grant" and "quit" on stdin.
int runStaffLaptop(TestEnv *pEnv, int argc, char **argv);

} // namespace RoomScenarioShared

#endif
