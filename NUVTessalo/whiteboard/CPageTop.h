#ifndef CPAGETOP_H
#define CPAGETOP_H

#include <QHash>

class QGraphicsItem;
class QGraphicsScene;

// The stacking value of each page's topmost item, kept so that new board
// content can be stacked without sorting a page's items at every pointer
// event. A page is scanned once, when it is first asked for or after its top
// item went; from then on every path that adds, raises or takes off board
// content tells this cache (the views, the page scenes and the controller).
class CPageTop
{
public:
    // Stacking value of the topmost item of pPage; bEmpty tells a page that
    // holds no item at all (the value is then 0).
    double topValue(QGraphicsScene *pPage, bool *pbEmpty = nullptr);
    // pItem was added to its page or got a new stacking value.
    void noteRaised(QGraphicsItem *pItem);
    // pItem is about to leave pPage (removed or deleted).
    void noteLeaving(QGraphicsScene *pPage, QGraphicsItem *pItem);
    // Every item of pPage went (cleared) or the page itself goes.
    void forget(QGraphicsScene *pPage);

private:
    struct Entry
    {
        QGraphicsItem *mpItem = nullptr; // null: the page is empty
        double mdZ = 0.0;
    };
    QHash<const QGraphicsScene *, Entry> mhashTops;
};

#endif
