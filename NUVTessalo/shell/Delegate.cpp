/*
 * Paints a cell in the standard way without its hover state, then draws a grey line over its
 * bottom edge.
 */
#include "Delegate.h"

#include <QPainter>

void Delegate::paint(QPainter *pPainter, const QStyleOptionViewItem &oOption, const QModelIndex &oIndex) const
{
    QStyleOptionViewItem oCell(oOption);
    initStyleOption(&oCell, oIndex);
    oCell.state &= ~QStyle::State_MouseOver;
    QStyledItemDelegate::paint(pPainter, oCell, oIndex);
    // Keeps the grey pen from carrying over into later painting.
    pPainter->save();
    pPainter->setPen(QColor(212, 212, 212));
    pPainter->drawLine(oCell.rect.bottomLeft(), oCell.rect.bottomRight());
    pPainter->restore();
}
