#ifndef PANELSUPPORT_H
#define PANELSUPPORT_H

#include <QIcon>
#include <QString>

class CMainWindow;
class QAbstractButton;
class QTableWidgetItem;

// Small pieces the collaboration panels share.
namespace PanelSupport {

// The panels' confirmation: a modal "ALERT" box without parent, Yes and
// Cancel, Yes the default, kept on top at a third of the desktop plus 20
// pixels. True only for Yes (Cancel, Escape and the frame's close say no).
bool confirm(const QString &strText);

// Icons of buttons and cells come from the resource set; the path is kept
// with the widget ("iconPath") so that the shown state can be read back
// even where the image itself is missing from the set.
void setButtonIcon(QAbstractButton *pButton, const QString &strPath);
QString buttonIcon(const QAbstractButton *pButton);
void setItemIcon(QTableWidgetItem *pItem, const QString &strPath);
QString itemIcon(const QTableWidgetItem *pItem);
// The role under which a cell keeps its icon path.
const int knIconRole = 0x0101;

// Offers one file to a member by XMPP file transfer with the given
// description (the transfer mode word), through the engine's transfer.
void fileToSend(CMainWindow *pWindow, const QString &strJid, const QString &strPath, const QString &strDescription);

// Programs the unit runs from the panels, from their [programs] setting:
// started detached with an argument list, never through a shell line.
bool startProgram(const QString &strProgram, const QStringList &lstArgs, const char *pszLog);

} // namespace PanelSupport

#endif
