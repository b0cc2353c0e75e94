#ifndef DELEGATE_H
#define DELEGATE_H

#include <QStyledItemDelegate>

// Paints the client's table cells without hover highlight, with a thin grey
// line under each cell.
class Delegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit Delegate(QObject *pParent = nullptr) : QStyledItemDelegate(pParent) {}
    void paint(QPainter *pPainter, const QStyleOptionViewItem &oOption, const QModelIndex &oIndex) const override;
};

#endif
