#ifndef XDOTOOLDRAG_H
#define XDOTOOLDRAG_H

#include <QList>
#include <QPoint>
#include <QStringList>

// The xdotool arguments of a left-button drag along the points: pressed at
// the first, released at the last, and each point a motion of its own (a
// short pause between them, as a hand moves, so that the X server does not
// hand them on merged).
inline QStringList xdotoolDragArgs(const QList<QPoint> &lstPoints)
{
    if (lstPoints.isEmpty())
        return QStringList();
    QStringList lstArgs{QStringLiteral("mousemove"), QString::number(lstPoints.first().x()),
                        QString::number(lstPoints.first().y()), QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 1; i < lstPoints.size(); ++i)
        lstArgs << QStringLiteral("sleep") << QStringLiteral("0.02") << QStringLiteral("mousemove")
                << QString::number(lstPoints.at(i).x()) << QString::number(lstPoints.at(i).y());
    lstArgs << QStringLiteral("sleep") << QStringLiteral("0.02") << QStringLiteral("mouseup") << QStringLiteral("1");
    return lstArgs;
}

#endif
