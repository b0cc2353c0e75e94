#ifndef IVIEW_H
#define IVIEW_H

// Side panels with tables offer this to highlight the row under the pointer.
class IView
{
public:
    virtual ~IView() = default;
    virtual void setMouseOver(int nRow, int nColumn, int nUnused) = 0;
};

#endif
