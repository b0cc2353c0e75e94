/*
 * Sends a widget a made-up drag enter and then a drop over the same payload, without a mouse or a
 * drag source, and returns true if both events end up accepted.
 */
#ifndef PANELSTESTSUPPORT_H
#define PANELSTESTSUPPORT_H

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

#include "BoxAnswerer.h"

// Drag enter and drop of URLs at a point of the widget.
inline bool dropOn(QWidget *pTarget, const QPoint &cPoint, const QList<QUrl> &lstUrls,
                   const QString &strText = QString())
{
    // Both events only point at this object, so it must live until the drop is delivered.
    QMimeData oMime;
    if (!lstUrls.isEmpty())
        oMime.setUrls(lstUrls);
    if (!strText.isEmpty())
        oMime.setText(strText);
    QDragEnterEvent oEnter(cPoint, Qt::CopyAction, &oMime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &oEnter);
    QDropEvent oDrop(cPoint, Qt::CopyAction, &oMime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &oDrop);
    return oEnter.isAccepted() && oDrop.isAccepted();
}

#endif
