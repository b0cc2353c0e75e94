#ifndef ROOMDISPLAYUSER_H
#define ROOMDISPLAYUSER_H

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

// A room user at the room display: the pointer and keyboard of the unit's X
// server (xdotool), and what a user sees of its windows (xwininfo). The
// programs of the unit are other processes: all the scenario knows of them
// is what this display shows. The scenario runs in the unit's network
// namespace, where the display's socket is the unit's own; a user of a unit
// in another namespace names it (X servers of different namespaces may have
// the same display number, and each one is reached only in its own).
class RoomDisplayUser
{
public:
    explicit RoomDisplayUser(const QString &strDisplay, const QString &strNetns = QString());
    // Gives the keyboard back the keys it had (addKeys).
    ~RoomDisplayUser();
    RoomDisplayUser(const RoomDisplayUser &) = delete;
    RoomDisplayUser &operator=(const RoomDisplayUser &) = delete;

    // The shown top-level window titled exactly strTitle: its place on the
    // display, and its X id in *pstrId; a null rectangle when none is shown.
    QRect window(const QString &strTitle, QString *pstrId = nullptr) const;
    QSize displaySize() const;

    // A click at a point of the display, once the window strId is the one
    // under the pointer there (a click on another window would do something
    // else). Returns why it did not click, or "".
    QString clickOn(const QString &strId, const QPoint &cAt) const;
    // A stroke: the button pressed at the first point, moved through the
    // others and released at the last.
    bool stroke(const QList<QPoint> &lstPoints) const;
    bool type(const QString &strText) const;
    // Puts keysyms that the display's keyboard lacks (its keymap is plain US)
    // on keycodes of its own that carry nothing, as a keyboard of the room's
    // language would have them: typing them then needs no keymap change in
    // the middle of the typing, which the receiving program may read after
    // the change is undone.
    QString addKeys(const QStringList &lstKeysyms);

    // The output of a program run against the display; *pbOk when it ended
    // with status 0.
    QString run(const QString &strProgram, const QStringList &lstArgs, bool *pbOk = nullptr) const;
    // A program of the display's user started in the display's namespace,
    // with the display: the program and arguments for QProcess.
    QStringList command(const QString &strProgram, const QStringList &lstArgs) const;
    QString display() const { return mstrDisplay; }

private:
    QString mstrDisplay;
    QString mstrNetns;
    QList<int> mlstAddedKeycodes;
};

#endif
