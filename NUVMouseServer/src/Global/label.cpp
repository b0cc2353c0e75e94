#include "label.h"

#include "CScreens.h"
#include "CXDisplay.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QTimer>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

const int snIdleMs = 10000;     // no move for this long starts the fade
const int snFadeTickMs = 100;
const qreal sdFadeStep = 0.02;  // per tick: about five seconds from full to gone

const QSize scPictureSize(20, 25); // where the overlay shows its pointer picture

// The pointer picture's shape at the size it is shown: opaque wherever the
// drawing is not fully transparent, scaled smoothly (premultiplied white,
// so its alpha is the coverage). Made once: the drawing itself is far
// larger than what is shown, and a copy of it for every overlay would cost
// each connection hundreds of KiB.
const QImage &pointerShape()
{
    static const QImage soShape = [] {
        QImage oDrawing(QStringLiteral(":/img/c1.png"));
        if (oDrawing.isNull()) {
            qWarning("NUVMouseServer: the pointer picture :/img/c1.png is missing");
            return QImage();
        }
        oDrawing = oDrawing.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < oDrawing.height(); ++y) {
            QRgb *pLine = reinterpret_cast<QRgb *>(oDrawing.scanLine(y));
            for (int x = 0; x < oDrawing.width(); ++x)
                pLine[x] = qAlpha(pLine[x]) == 0 ? 0u : 0xffffffffu;
        }
        return oDrawing.scaled(scPictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }();
    return soShape;
}

} // namespace

QImage Label::pointerPicture(const QColor &oColour)
{
    QImage oPicture = pointerShape();
    for (int y = 0; y < oPicture.height(); ++y) {
        QRgb *pLine = reinterpret_cast<QRgb *>(oPicture.scanLine(y));
        for (int x = 0; x < oPicture.width(); ++x)
            pLine[x] = qPremultiply(qRgba(oColour.red(), oColour.green(), oColour.blue(), qAlpha(pLine[x])));
    }
    return oPicture;
}

QColor Label::colourFor(int nRed, int nGreen, int nBlue)
{
    if (nRed <= 50 && nGreen <= 50 && nBlue <= 50)
        return QColor(255, 255, 255, 255);
    return QColor(nRed, nGreen, nBlue, 255);
}

Label::Label(QWidget *parent)
    : QLabel(parent)
{
    const QRect rDesktop = Screens::desktop();
    const int nWidth = rDesktop.width();
    const int nHeight = rDesktop.height();
    mnDesktopLeft = rDesktop.left();
    mnDesktopTop = rDesktop.top();

    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint
                   | Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoMousePropagation);
    setGeometry(nWidth / 2, nHeight - 100, 100, 50);

    vpImageLabel = new QLabel(this);
    vpImageLabel->setGeometry(QRect(QPoint(0, 0), scPictureSize));
    vpImageLabel->setAttribute(Qt::WA_TranslucentBackground);
    vpImageLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    vpTextLabel = new QLabel(this);
    vpTextLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A user's name is shown as typed, never read as markup.
    vpTextLabel->setTextFormat(Qt::PlainText);

    // Never seeded: the same sequence of colours at every start.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const int nRed = qrand() % 256;
    const int nGreen = qrand() % 256;
    const int nBlue = qrand() % 256;
    QT_WARNING_POP
    vcolor = colourFor(nRed, nGreen, nBlue);

    vpImageLabel->setPixmap(QPixmap::fromImage(pointerPicture(vcolor)));

    nDesktopWidth = nWidth;
    nDesktopHeight = nHeight;
    vbMouseDownFlag = false;
    vbMouseCursorFlag = false;
    timer = new QTimer(this);
    connect(timer, SIGNAL(timeout()), this, SLOT(slotTimeout()));
    timer->start(snIdleMs);
    timrOpaque = new QTimer;
    timrOpaque->setInterval(snFadeTickMs);
    connect(timrOpaque, SIGNAL(timeout()), this, SLOT(slotHideCrsr()));
}

Label::~Label()
{
    delete timrOpaque;
}

void Label::warpRealPointer(float x, float y)
{
    Display *pDisplay = CXDisplay::display();
    if (!pDisplay)
        return;
    XWarpPointer(pDisplay, None, CXDisplay::rootWindow(), 0, 0, 0, 0, int(x), int(y));
    XFlush(pDisplay);
}

void Label::slotOnMouseMove(Label *, double x, double y)
{
    timer->start(snIdleMs);
    show();
    setWindowOpacity(1.0);
    timrOpaque->stop();

    x_pt = float(x);
    y_pt = float(y);
    // Written so that a value that is not a number ends on the far edge.
    if (!(x_pt <= float(nDesktopWidth)))
        x_pt = float(nDesktopWidth);
    if (!(x_pt >= float(mnDesktopLeft)))
        x_pt = float(mnDesktopLeft);
    if (!(y_pt <= float(nDesktopHeight)))
        y_pt = float(nDesktopHeight);
    if (!(y_pt >= float(mnDesktopTop)))
        y_pt = float(mnDesktopTop);

    if (vbMouseCursorFlag) {
        hide();
        move(int(x_pt), int(y_pt));
        warpRealPointer(x_pt - 2, y_pt - 2);
    }
    move(int(x_pt), int(y_pt));
    if (vbMouseDownFlag)
        warpRealPointer(x_pt - 2, y_pt - 2);
}

void Label::slotOnMouseMoveHide(Label *)
{
}

void Label::slotPressOrReleaseMouseButton(bool bLeft, bool bPress, int, int)
{
    Display *pDisplay = CXDisplay::display();
    if (!pDisplay)
        return;
    const QPoint oAt = pos();
    if (bPress) {
        warpRealPointer(oAt.x() - 2, oAt.y() - 2);
        if (bLeft) {
            XTestFakeButtonEvent(pDisplay, 1, True, 0);
        } else {
            hide();
            XTestFakeButtonEvent(pDisplay, 3, True, 0);
        }
    } else if (bLeft) {
        vbMouseDownFlag = false;
        XTestFakeButtonEvent(pDisplay, 1, False, 0);
    } else {
        XTestFakeButtonEvent(pDisplay, 3, False, 0);
    }
    XFlush(pDisplay);
}

// Grab control keeps another client's grab from holding the event back; the
// sync makes each key reach the X server before the next record is read. The
// key itself is not written out: what a user types may be a password.
void Label::slotSendKeyStroke(int nKeycode)
{
    Display *pDisplay = CXDisplay::display();
    if (!pDisplay)
        return;
    qDebug() << "kCode";
    XTestGrabControl(pDisplay, True);
    XTestFakeKeyEvent(pDisplay, unsigned(nKeycode), True, 0);
    XSync(pDisplay, False);
    XTestGrabControl(pDisplay, False);
}

void Label::slotSendKeyStrokeUp(int nKeycode)
{
    Display *pDisplay = CXDisplay::display();
    if (!pDisplay)
        return;
    XTestGrabControl(pDisplay, True);
    XTestFakeKeyEvent(pDisplay, unsigned(nKeycode), False, 0);
    XSync(pDisplay, False);
    XTestGrabControl(pDisplay, False);
    XFlush(pDisplay);
}

void Label::slotSetLabelInItCtrl(QString strName)
{
    const QString strText = strName.trimmed();
    const QFont oFont(QStringLiteral("verdana"), 12);
    const int nTextWidth = QFontMetrics(oFont).horizontalAdvance(strText);
    vpTextLabel->setFont(oFont);
    vpTextLabel->setGeometry(21, 21, nTextWidth + 20, 30);
    vpTextLabel->setStyleSheet(
        QStringLiteral("border:6px solid ; border-radius: 8px;background-color: white;border-color : ")
        + vcolor.name());
    vpTextLabel->setAlignment(Qt::AlignCenter);
    vpTextLabel->setText(strText);
    resize(nTextWidth + 41, 50);
}

void Label::slotGetMouseCursor()
{
    const QPoint oAt = QCursor::pos();
    qDebug().nospace() << "Get Mouse Cursor : " << " X : " << oAt.x() << " Y :" << oAt.y();
}

void Label::slotSetMouseCursor()
{
}

void Label::slotSetOriginalMouseCursor()
{
    show();
}

// The wheel turns pages: one Page Up or Page Down tap per record, whatever
// the amount.
void Label::slotSendMouseWheel(double dAmount)
{
    Display *pDisplay = CXDisplay::display();
    if (!pDisplay)
        return;
    const KeyCode nKey = XKeysymToKeycode(pDisplay, dAmount >= 0 ? XK_Prior : XK_Next);
    if (nKey != 0) {
        XTestFakeKeyEvent(pDisplay, nKey, True, 0);
        XTestFakeKeyEvent(pDisplay, nKey, False, 0);
    }
    XFlush(pDisplay);
}

void Label::slotMouseHideshow(int nHide)
{
    if (nHide)
        hide();
    else
        show();
}

void Label::slotTimeout()
{
    timrOpaque->start(snFadeTickMs);
}

void Label::slotHideCrsr()
{
    if (windowOpacity() < 0.01) {
        setWindowOpacity(0);
        hide();
        timrOpaque->stop();
    } else {
        setWindowOpacity(windowOpacity() - sdFadeStep);
    }
}
