#ifndef COLLABXWINDOW_H
#define COLLABXWINDOW_H

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

// A plain X window of the test's own on a display the test process does not
// draw on (the room unit's): mapped, given the focus, and recording the X
// keycodes of the key presses and releases it receives; filled with one
// colour, a part of a test pattern. Kept apart from the tests because Xlib's
// macros clash with Qt's headers.
class CollabXWindow
{
public:
    explicit CollabXWindow(const QString &strDisplay, const QSize &oSize = QSize(300, 200),
                           unsigned long nRgb = 0xffffff);
    ~CollabXWindow();

    bool isOpen() const { return mpDisplay != nullptr && mnWindow != 0; }
    // Maps the window at the given place and gives it the focus.
    void show(const QPoint &oAt);
    // Reads what has arrived; presses as +keycode, releases as -keycode.
    QList<int> keys();
    // The X keycode of a keysym name ("a", "Caps_Lock") on this display.
    int keycodeOf(const char *pcKeysym) const;
    QPoint pointer() const;
    // Input made through XTest on this display, as a mouse would make it.
    void moveTo(const QPoint &oTo) const;
    void moveBy(int dx, int dy) const;
    void button(int nButton, bool bPress) const;

    // What the display shows at a point, as 0xRRGGBB; -1 without the display.
    static long screenPixel(const QString &strDisplay, const QPoint &oAt);

private:
    void *mpDisplay = nullptr;
    unsigned long mnWindow = 0;
    QList<int> mlstKeys;
};

#endif
