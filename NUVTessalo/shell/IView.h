#ifndef IVIEW_H
#define IVIEW_H

// A view whose rows can be highlighted by a hover source (the table
// delegate holds its window as one).
class IView
{
public:
    virtual ~IView() = default;
    virtual void setMouseOver(int nRow, int nX, int nY) = 0;
};

#endif
