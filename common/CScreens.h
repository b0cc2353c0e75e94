#ifndef CSCREENS_H
#define CSCREENS_H

#include <QGuiApplication>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QScreen>

// The screens as the programs count them: screen n is the n-th of
// QGuiApplication::screens(), screen 0 the primary one (on the unit's
// Xinerama head Qt never reports another as primary), the numbering the
// desktop widget's screen calls used. A screen that is not there has a null
// geometry, as it had there; the desktop is all screens together.
namespace Screens {

inline int count()
{
    return QGuiApplication::screens().size();
}

// The primary screen's number: the first in the list, by Qt's own rule.
inline int primary()
{
    return qMax(0, QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
}

inline QScreen *screen(int nScreen = 0)
{
    const QList<QScreen *> lstScreens = QGuiApplication::screens();
    return nScreen >= 0 && nScreen < lstScreens.size() ? lstScreens.at(nScreen) : nullptr;
}

inline QRect geometry(int nScreen = 0)
{
    const QScreen *pScreen = screen(nScreen);
    return pScreen ? pScreen->geometry() : QRect();
}

inline QRect availableGeometry(int nScreen = 0)
{
    const QScreen *pScreen = screen(nScreen);
    return pScreen ? pScreen->availableGeometry() : QRect();
}

// The screen that holds the point; screen 0 when none does.
inline QRect geometryAt(const QPoint &oPoint)
{
    const QScreen *pScreen = QGuiApplication::screenAt(oPoint);
    return pScreen ? pScreen->geometry() : geometry(0);
}

// The rectangle around every screen (the whole desktop).
inline QRect desktop()
{
    QRect oDesktop;
    for (const QScreen *pScreen : QGuiApplication::screens())
        oDesktop |= pScreen->geometry();
    return oDesktop;
}

} // namespace Screens

#endif
