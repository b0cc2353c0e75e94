#ifndef MOUSEXPROBE_H
#define MOUSEXPROBE_H

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

// What the X server shows, read over a connection of the test's own: the
// mapped top-level windows of one process (by _NET_WM_PID) and where the
// real pointer is. Kept apart from the tests because Xlib's macros clash
// with Qt's headers.
class MouseXProbe
{
public:
    explicit MouseXProbe(const QString &strDisplay);
    ~MouseXProbe();

    bool isOpen() const { return mpDisplay != nullptr; }
    // Geometry of every viewable top-level window of process nPid.
    QList<QRect> viewableWindowsOf(qint64 nPid) const;
    QPoint pointer() const;
    void warpPointer(const QPoint &oTo) const;
    // Gives the window the keyboard focus.
    void focus(unsigned long nWindow) const;
    // The X keycodes held down at the moment.
    QList<int> keysDown() const;

private:
    void *mpDisplay = nullptr;
};

#endif
