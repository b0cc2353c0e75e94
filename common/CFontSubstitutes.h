#ifndef CFONTSUBSTITUTES_H
#define CFONTSUBSTITUTES_H

#include <QFont>
#include <QString>

// The windows are laid out for Verdana, which Linux desktops do not ship.
// Their usual fallback (DejaVu Sans) is wider and cuts the labels; Liberation
// Sans (Debian's fonts-liberation2) is narrower and fits the layouts. Used
// only where Verdana itself is missing. Called by every program with windows
// before its first window is made.
inline void installFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("Liberation Sans"));
}

#endif
