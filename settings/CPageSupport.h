#ifndef CPAGESUPPORT_H
#define CPAGESUPPORT_H

#include <QMessageBox>
#include <QString>
#include <QStringList>

class CMainWindow;
class CStyleLoad;
class QFrame;
class QProgressBar;
class QWidget;

// What the settings pages share: the brand's look of their message boxes
// and "Please Wait" windows, the commands they send over the main window's
// control link, and the outside programs they start.
namespace SettingsPage {

// The brand value a page's CStyleLoad holds ("Tessalo", or the Oro brand).
QString brandOf(const CStyleLoad *pStyle);
bool isTessalo(const QString &strBrand);
bool isOro(const QString &strBrand);
// "Tessalo", "ORO" or "" and the matching icon resource.
QString brandTitle(const QString &strBrand);
QString brandIcon(const QString &strBrand);

// A modal box without parent at a third of the desktop plus 20, always on
// top, titled and iconed by brand. Returns the button pressed.
QMessageBox::StandardButton showBox(const QString &strBrand, const QString &strText,
                                    QMessageBox::StandardButtons eButtons = QMessageBox::Ok,
                                    QMessageBox::StandardButton eDefault = QMessageBox::Ok,
                                    bool bWhite = true, bool bIconPixmap = true);

// The application-modal "Please Wait" window of a page: 200 x 100 at the
// main window's position plus 200, hidden until the page's first timer tick.
QFrame *createWaitFrame(const QWidget *pMainWindow, const QString &strBrand, QProgressBar **ppBar);
// Closes and deletes a wait window; the pointer becomes null.
void dropWaitFrame(QFrame *&pFrame);

// One command record over the main window's control link; every field not
// given is empty. Nothing is sent while the link does not exist.
void sendCommand(CMainWindow *pMainWindow, const QString &strCmd, const QString &strP1 = QString(),
                 const QString &strP2 = QString(), const QString &strP3 = QString(),
                 const QString &strP4 = QString(), const QString &strP5 = QString());

// Runs an outside program ([programs]/<name> in unit.ini, else strDefault)
// with an argument list, no shell, and waits for it to end. Returns its exit
// code, or -1 when it could not be started or crashed. Its output goes to the
// settings program's own, unless bKeepOutput is false (a program whose
// complaints are the usual case).
int runProgram(const QString &strName, const QString &strDefault, const QStringList &lstArgs,
               bool bKeepOutput = true);
// Starts an outside program in the background; false when it cannot start.
bool startProgram(const QString &strName, const QString &strDefault, const QStringList &lstArgs);

// The folder at which the control server mounts a USB drive.
QString usbMountFolder();

// "Tessalo" in the system temporary folder, for the program's scratch files:
// made with mode 0700 when missing, and used only when it is a real folder
// (no link) of this user that nobody else may write to. Empty, with a log
// line, when it is not.
QString privateTempFolder();

} // namespace SettingsPage

#endif
