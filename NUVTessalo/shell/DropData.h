#ifndef DROPDATA_H
#define DROPDATA_H

#include "CNUVFunc.h"

#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>

// The files and links a drop carries. On X a drop's data is fetched from the
// drag's source only when the drop happens; when that fetch comes back with
// nothing (a source that did not answer in time, or a drag of plain text),
// the drop is refused, so the source learns that it was not taken instead of
// reporting a copy that went nowhere.
inline QList<QUrl> DroppedUrls(QDropEvent *pEvent, const QString &strWhere)
{
    const QList<QUrl> lstUrls = pEvent->mimeData() ? pEvent->mimeData()->urls() : QList<QUrl>();
    if (lstUrls.isEmpty()) {
        pEvent->ignore();
        CNUVFunc::WriteLog(strWhere, QStringLiteral("NOURL"));
    }
    return lstUrls;
}

#endif
