#ifndef COLORPICKER_H
#define COLORPICKER_H

#include <QBrush>
#include <QFrame>

class WhiteBoardController;

// The full bar's pen choices: a colour swatch or a pen-size picture, each
// inside a frame that takes the click (also a click on the swatch or the
// picture) and marks the current choice. The frames show nothing but that
// mark.

// What the swatch and the size picture share: a boxed face that passes a
// press on to the frame around it.
class PickerFace : public QFrame
{
    Q_OBJECT
public:
    PickerFace(WhiteBoardController *pController, QWidget *pParent);
    WhiteBoardController *mpController;

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
};

class ColorPicker : public PickerFace
{
    Q_OBJECT
public:
    ColorPicker(WhiteBoardController *pController, QWidget *pParent);
    QBrush mBrush;

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
};

class SizePicker : public PickerFace
{
    Q_OBJECT
public:
    SizePicker(WhiteBoardController *pController, QWidget *pParent);
    bool mbFirstImg = false;
    bool mbSecondImg = false;
    bool mbThirdImg = false;
    void drawFirstImg() { drawImg(0); }
    void drawSecondImg() { drawImg(1); }
    void drawThirdImg() { drawImg(2); }

protected:
    void paintEvent(QPaintEvent *pEvent) override;

private:
    void drawImg(int nIndex);
};

// What the colour and the size frames share: the selection mark, and moving
// it to the frame clicked last.
class PickerFrame : public QFrame
{
    Q_OBJECT
public:
    PickerFrame(WhiteBoardController *pController, QWidget *pParent);
    WhiteBoardController *mpController;
    bool mbSelected = false;
    bool mbErase = false;
    void drawRect();
    void eraseRect();

protected:
    void paintEvent(QPaintEvent *pEvent) override;
    // Unmarks the frame marked last and marks pFrame, which becomes both
    // the current and the last one.
    template <class Frame> static void moveMark(Frame *pFrame, Frame *&pPrev, Frame *&pCur)
    {
        if (pPrev)
            pPrev->eraseRect();
        pCur = pFrame;
        pFrame->drawRect();
        pPrev = pCur;
    }
};

class OuterFrameForColor : public PickerFrame
{
    Q_OBJECT
public:
    OuterFrameForColor(WhiteBoardController *pController, QWidget *pParent);
    QBrush mBrush;

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
};

class OuterFrameForPenSize : public PickerFrame
{
    Q_OBJECT
public:
    OuterFrameForPenSize(WhiteBoardController *pController, QWidget *pParent);

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
};

#endif
