#ifndef IVIEW_H
#define IVIEW_H

// The row highlight of the side panels with tables (media, participants,
// ...): a hover source may call it with the row under the pointer; the
// other two values are not used. One interface for every panel, beside the
// table delegate that holds its panel as one.
class IView
{
public:
    virtual ~IView() = default;
    virtual void setMouseOver(int nRow, int nX, int nY) = 0;
};

#endif
