#ifndef COLORPICKER_H
#define COLORPICKER_H

#include <QBrush>
#include <QFrame>

class WhiteBoardController;

// The full bar's pen choices: a colour swatch or a pen-size picture, each
// inside a frame that takes the click (also a click on the swatch or the
// picture) and marks the current choice. The frames show nothing but that
// mark.
class ColorPicker : public QFrame
{
    Q_OBJECT
public:
    ColorPicker(WhiteBoardController *pController, QWidget *pParent);
    QBrush mBrush;
    WhiteBoardController *mpController;

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
};

// What the colour and the size frames share: the selection mark.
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

class SizePicker : public QFrame
{
    Q_OBJECT
public:
    SizePicker(WhiteBoardController *pController, QWidget *pParent);
    WhiteBoardController *mpController;
    bool mbFirstImg = false;
    bool mbSecondImg = false;
    bool mbThirdImg = false;
    void drawFirstImg();
    void drawSecondImg();
    void drawThirdImg();

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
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
