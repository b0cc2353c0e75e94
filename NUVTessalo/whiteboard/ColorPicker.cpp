/*
 * Paints the pen choices and turns a click into a pen colour or width. A swatch or size picture
 * leaves the press unaccepted, so Qt hands it to the frame around it. The frame writes its value
 * into the controller, calls the controller's slot and then moves the mark, using two frame
 * pointers that the controller holds. Painting works from flags or a brush, so these have to be
 * set before the repaint.
 */
#include "ColorPicker.h"

#include <QPainter>
#include <QPixmap>

#include "CNUVFunc.h"
#include "WhiteBoardController.h"

PickerFrame::PickerFrame(WhiteBoardController *pController, QWidget *pParent)
    : QFrame(pParent), mpController(pController)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);
}

// Sets one flag and clears the other, as eraseRect() does the other way round, so paintEvent() has
// one case to paint. Before the first call both are false and nothing is painted.
void PickerFrame::drawRect()
{
    mbSelected = true;
    mbErase = false;
    repaint();
}

void PickerFrame::eraseRect()
{
    mbSelected = false;
    mbErase = true;
    repaint();
}

// The mark of the chosen frame, or the background over a mark that went.
void PickerFrame::paintEvent(QPaintEvent *)
{
    QPainter oPainter(this);
    oPainter.setRenderHint(QPainter::Antialiasing);
    if (mbErase)
        oPainter.fillRect(rect(), palette().window());
    else if (mbSelected)
        oPainter.drawRect(rect().adjusted(0, 0, -1, -1));
}

PickerFace::PickerFace(WhiteBoardController *pController, QWidget *pParent)
    : QFrame(pParent), mpController(pController)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
}

// The default handling ignores the press, so it reaches the frame around.
void PickerFace::mousePressEvent(QMouseEvent *pEvent) { QWidget::mousePressEvent(pEvent); }

ColorPicker::ColorPicker(WhiteBoardController *pController, QWidget *pParent) : PickerFace(pController, pParent)
{
    CNUVFunc::WriteLog(QStringLiteral("CPS"), QStringLiteral("C"));
    CNUVFunc::WriteLog(QStringLiteral("CPE"), QStringLiteral("C"));
}

void ColorPicker::mousePressEvent(QMouseEvent *pEvent)
{
    CNUVFunc::WriteLog(QStringLiteral("CPMPES"), QStringLiteral("C"));
    PickerFace::mousePressEvent(pEvent);
    CNUVFunc::WriteLog(QStringLiteral("CPMPEE"), QStringLiteral("C"));
}

void ColorPicker::paintEvent(QPaintEvent *)
{
    CNUVFunc::WriteLog(QStringLiteral("CPPES"), QStringLiteral("S"));
    QPainter oPainter(this);
    oPainter.setRenderHint(QPainter::Antialiasing);
    oPainter.setBrush(mBrush);
    oPainter.drawRect(0, 0, width() - 1, height() - 1);
    CNUVFunc::WriteLog(QStringLiteral("CPPEE"), QString::number(width()) + QLatin1Char('-') + QString::number(height()));
}

SizePicker::SizePicker(WhiteBoardController *pController, QWidget *pParent) : PickerFace(pController, pParent) {}

// Index 1 sets mbSecondImg and clears the other two, so a new size replaces the old picture.
void SizePicker::drawImg(int nIndex)
{
    mbFirstImg = nIndex == 0;
    mbSecondImg = nIndex == 1;
    mbThirdImg = nIndex == 2;
    repaint();
}

void SizePicker::paintEvent(QPaintEvent *)
{
    const char *pszPicture = mbFirstImg ? ":/l/smallPen.png"
        : mbSecondImg                   ? ":/l/mediumPen.png"
        : mbThirdImg                    ? ":/l/largePen.png"
                                        : nullptr;
    // Until a picture is chosen nothing is painted, not even the box, since QFrame's own painting
    // is not called.
    if (!pszPicture)
        return;
    QPainter oPainter(this);
    oPainter.setRenderHint(QPainter::Antialiasing);
    oPainter.drawPixmap(rect(), QPixmap(QLatin1String(pszPicture)));
}

OuterFrameForColor::OuterFrameForColor(WhiteBoardController *pController, QWidget *pParent)
    : PickerFrame(pController, pParent)
{
}

void OuterFrameForColor::mousePressEvent(QMouseEvent *)
{
    mpController->mclrPen = mBrush.color();
    mpController->SlotSetPenColor();
    // Clicking the marked frame again unmarks and then marks it, so the mark stays.
    moveMark(this, mpController->mpPrevColorFrame, mpController->mpCurColorFrame);
}

OuterFrameForPenSize::OuterFrameForPenSize(WhiteBoardController *pController, QWidget *pParent)
    : PickerFrame(pController, pParent)
{
}

void OuterFrameForPenSize::mousePressEvent(QMouseEvent *)
{
    // A frame missing from the map gives width 0. The width is stored before the slot runs, so the
    // slot can read it.
    mpController->mnPenWidth = mpController->mmapSizeFrameToWidth.value(this, 0);
    mpController->SlotSetPenWidth();
    moveMark(this, mpController->mpPrevSizeFrame, mpController->mpCurSizeFrame);
}
