// Draws the client's own simple artwork into res/Images (run by makeart.sh).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QDir>
#include <functional>

static const QColor kBlue(27, 127, 197), kRed(196, 15, 57), kGrey(64, 64, 65), kLight(232, 232, 232);
// save() puts the slash between this directory and the file name; main() must set it before the
// first picture is drawn.
static QString s_dir;

// Takes one picture from blank image to file. Each call makes a fresh painter, so pens, brushes
// and transforms set for one picture can't leak into the next. draw runs before save() returns,
// which is why callers may pass lambdas that capture their locals by reference. The file format
// follows the suffix in name.
static void save(const QString &name, int w, int h, const std::function<void(QPainter &)> &draw)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so without this fill the parts a picture leaves unpainted
    // would hold garbage instead of being see-through.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p);
    // The painter must let go of the image before it is written. Its destructor runs only at the
    // end of the function, so without this call it would still be active during the save.
    p.end();
    img.save(s_dir + "/" + name);
}

static void letterIcon(const QString &name, int w, int h, const QColor &bg, const QString &text, int pt)
{
    save(name, w, h, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), w / 6.0, h / 6.0);
        p.setPen(Qt::white);
        QFont f("DejaVu Sans", pt, QFont::Bold);
        p.setFont(f);
        p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, text);
    });
}

static void cross(const QString &name, int s, const QColor &c)
{
    save(name, s, s, [&](QPainter &p) {
        // Integer division sets both sizes. For s = 25 the pen is 25 / 7 = 3 wide and the margin
        // 25 / 4 = 6, so the strokes run from 6 to 19; for s = 15 they are 2 and 3. The margin
        // leaves room for the round caps.
        p.setPen(QPen(c, qMax(2, s / 7), Qt::SolidLine, Qt::RoundCap));
        const int m = s / 4;
        p.drawLine(m, m, s - m, s - m);
        p.drawLine(s - m, m, m, s - m);
    });
}

// A tool-button picture of 80 x 60: a rounded plate with a simple symbol.
static void toolIcon(const QString &name, const QColor &c, const std::function<void(QPainter &)> &symbol)
{
    save(name, 80, 60, [&](QPainter &p) {
        p.setPen(QPen(c, 3));
        p.setBrush(Qt::NoBrush);
        // The plate covers x 14 to 66 and y 6 to 54, so its centre is (40, 30); the symbols are
        // laid out around that point in absolute coordinates.
        p.drawRoundedRect(QRectF(14, 6, 52, 48), 8, 8);
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
        // The symbol starts with a solid brush, so shapes come out filled unless the callback
        // first sets NoBrush. smallIcon() and boardIcon() start with no brush instead.
        p.setBrush(c);
        symbol(p);
    });
}

// A 32 x 32 picture for the participant list's and the shared-folder
// browser's table cells.
static void smallIcon(const QString &name, const QColor &c, const std::function<void(QPainter &)> &symbol)
{
    save(name, 32, 32, [&](QPainter &p) {
        p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        symbol(p);
    });
}

// Whiteboard tool pictures, 40 x 40: a symbol in the bar's white on a dark
// round plate, so they read on the grey bar.
static void boardIcon(const QString &name, const std::function<void(QPainter &)> &symbol)
{
    save(name, 40, 40, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kGrey);
        p.drawEllipse(QRectF(1, 1, 38, 38));
        // Set after the plate, so that the symbol inherits a white pen instead of NoPen and is
        // centred on (20, 20).
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        symbol(p);
    });
}

// Stand and foot scale with the screen: for (24, 15, 32, 22) the stem drops 22 / 3, about 7.3,
// below y = 37 and the foot reaches 32 / 4 = 8 to each side of x = 40. The brush stays changed on
// return, so what the caller draws next is filled or hollow like the screen.
static void monitor(QPainter &p, const QRectF &screen, bool filled)
{
    p.setBrush(filled ? p.pen().color() : QColor(Qt::transparent));
    p.drawRect(screen);
    const qreal cx = screen.center().x();
    p.drawLine(QPointF(cx, screen.bottom()), QPointF(cx, screen.bottom() + screen.height() / 3));
    p.drawLine(QPointF(cx - screen.width() / 4, screen.bottom() + screen.height() / 3),
               QPointF(cx + screen.width() / 4, screen.bottom() + screen.height() / 3));
}

static void bubble(QPainter &p, const QRectF &r)
{
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 4, r.height() / 4);
    QPolygonF tail;
    // The tail's upper corners lie one unit inside the body so that the shapes overlap and
    // united() can merge them. Drawn separately, the body's lower edge would cross the tail. For
    // (24, 15, 32, 20) the tail starts at y = 34 and its tip is near (29.3, 41.7).
    tail << QPointF(r.left() + r.width() / 4, r.bottom() - 1) << QPointF(r.left() + r.width() / 6, r.bottom() + r.height() / 3)
         << QPointF(r.left() + r.width() / 2.5, r.bottom() - 1);
    QPainterPath tailPath;
    tailPath.addPolygon(tail);
    tailPath.closeSubpath();
    p.drawPath(path.united(tailPath));
}

// The points are fractions of s, the length of the arrow's left edge. The tail reaches 1.1 * s
// below the tip, so a tip at y = 15 with s = 26 ends at 43.6. Fill and outline come from the
// caller's brush and pen.
static void cursorArrow(QPainter &p, const QPointF &tip, qreal s)
{
    QPolygonF arrow;
    arrow << tip << tip + QPointF(0, s) << tip + QPointF(s * 0.28, s * 0.75) << tip + QPointF(s * 0.5, s * 1.1)
          << tip + QPointF(s * 0.62, s * 1.02) << tip + QPointF(s * 0.42, s * 0.68) << tip + QPointF(s * 0.75, s * 0.68);
    p.drawPolygon(arrow);
}

// The caller sets the outline pen first: its colour also fills the eyes, while the yellow is fixed
// here. The proportions follow r, whatever its size.
static void face(QPainter &p, const QRectF &r, bool wide)
{
    p.setBrush(QColor(250, 200, 40));
    p.drawEllipse(r);
    p.setBrush(p.pen().color());
    const qreal e = r.width() / 12;
    p.drawEllipse(QPointF(r.left() + r.width() * 0.35, r.top() + r.height() * 0.38), e, e);
    p.drawEllipse(QPointF(r.left() + r.width() * 0.65, r.top() + r.height() * 0.38), e, e);
    p.setBrush(Qt::NoBrush);
    const QRectF mouth(r.left() + r.width() * 0.25, r.top() + r.height() * (wide ? 0.35 : 0.42), r.width() * 0.5,
                       r.height() * (wide ? 0.42 : 0.32));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
    // Starting at 200 and sweeping 140 degrees ends at 340, which passes the bottom at 270 and
    // gives a smile. With wide set, the box is higher and taller, so the curve is deeper.
    p.drawArc(mouth, 200 * 16, 140 * 16);
}

static void letters(QPainter &p, const QRectF &r, const QString &text, int pt)
{
    p.setFont(QFont("DejaVu Sans", pt, QFont::Bold));
    p.drawText(r, Qt::AlignCenter, text);
}

static void folder(QPainter &p, const QRectF &r)
{
    QPolygonF shape;
    // The tab takes the left 40 percent of the top edge, then slopes down to the body. For (3, 7,
    // 26, 19) it turns at x = 13.4 and meets the body at (16, 10.42). drawPolygon() closes the
    // left side itself.
    shape << r.topLeft() << QPointF(r.left() + r.width() * 0.4, r.top()) << QPointF(r.left() + r.width() * 0.5, r.top() + r.height() * 0.18)
          << QPointF(r.right(), r.top() + r.height() * 0.18) << r.bottomRight() << r.bottomLeft();
    p.drawPolygon(shape);
}

static void boardText(const QString &name, const QString &text, int pt)
{
    boardIcon(name, [&](QPainter &p) {
        p.setFont(QFont("DejaVu Sans", pt, QFont::Bold));
        p.drawText(QRect(0, 0, 40, 40), Qt::AlignCenter, text);
    });
}

// Uses boardIcon() and boardText() for pictures on the round plate and goes straight to save() for
// those with another size or shape. It needs s_dir and the application object, since text drawing
// needs fonts.
static void whiteboardArt()
{
    boardIcon("pen.png", [](QPainter &p) {
        p.drawLine(QPointF(12, 28), QPointF(27, 13));
        p.drawLine(QPointF(10, 30), QPointF(12, 28));
    });
    boardIcon("eraser.png", [](QPainter &p) {
        p.drawRect(QRectF(11, 15, 18, 10));
        p.drawLine(QPointF(17, 15), QPointF(17, 25));
    });
    boardIcon("clearPage.png", [](QPainter &p) {
        p.drawRect(QRectF(13, 10, 14, 20));
        p.drawLine(QPointF(16, 17), QPointF(24, 25));
        p.drawLine(QPointF(24, 17), QPointF(16, 25));
    });
    boardText("Text.png", "T", 16);
    boardText("ChangeFont.png", "Aa", 11);
    boardIcon("FileBrowser.png", [](QPainter &p) {
        p.drawRect(QRectF(10, 14, 20, 14));
        p.drawLine(QPointF(10, 14), QPointF(14, 10));
        p.drawLine(QPointF(14, 10), QPointF(19, 10));
    });
    boardIcon("Image.png", [](QPainter &p) {
        p.drawRect(QRectF(10, 12, 20, 16));
        p.drawLine(QPointF(12, 26), QPointF(18, 19));
        p.drawLine(QPointF(18, 19), QPointF(22, 23));
        p.drawLine(QPointF(22, 23), QPointF(24, 21));
        p.drawLine(QPointF(24, 21), QPointF(28, 26));
        p.drawEllipse(QPointF(24, 16), 1.5, 1.5);
    });
    boardIcon("Notes1.png", [](QPainter &p) {
        p.drawRect(QRectF(12, 9, 16, 22));
        for (int y = 15; y <= 25; y += 5)
            p.drawLine(QPointF(15, y), QPointF(25, y));
    });
    boardIcon("PageSave.png", [](QPainter &p) {
        p.drawRect(QRectF(11, 11, 18, 18));
        p.drawRect(QRectF(15, 11, 10, 6));
    });
    boardIcon("display.png", [](QPainter &p) {
        p.drawRect(QRectF(10, 11, 20, 14));
        p.drawLine(QPointF(20, 25), QPointF(20, 30));
        p.drawLine(QPointF(15, 30), QPointF(25, 30));
    });
    boardIcon("Pointer.png", [](QPainter &p) {
        QPolygonF arrow;
        arrow << QPointF(14, 9) << QPointF(14, 29) << QPointF(19, 24) << QPointF(23, 31) << QPointF(26, 29)
              << QPointF(22, 22) << QPointF(28, 22);
        p.drawPolygon(arrow);
    });
    boardIcon("captureArea.png", [](QPainter &p) {
        // Replaces the solid pen from boardIcon(). Dash lengths are counted in pen widths, so a
        // wider pen would also stretch the dashes.
        p.setPen(QPen(Qt::white, 2, Qt::DashLine));
        p.drawRect(QRectF(10, 12, 20, 16));
    });
    boardIcon("previousPage.png", [](QPainter &p) {
        p.drawLine(QPointF(24, 11), QPointF(15, 20));
        p.drawLine(QPointF(15, 20), QPointF(24, 29));
    });
    boardIcon("nextPage.png", [](QPainter &p) {
        p.drawLine(QPointF(16, 11), QPointF(25, 20));
        p.drawLine(QPointF(25, 20), QPointF(16, 29));
    });
    boardText("newDocument.png", "+", 20);
    boardIcon("WideDesktop.png", [](QPainter &p) {
        p.drawRect(QRectF(7, 14, 12, 10));
        p.drawRect(QRectF(21, 14, 12, 10));
    });
    boardIcon("CloseWB.png", [](QPainter &p) {
        p.drawLine(QPointF(13, 13), QPointF(27, 27));
        p.drawLine(QPointF(27, 13), QPointF(13, 27));
    });
    save("DownArrow.png", 26, 19, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kGrey);
        p.drawPolygon(QPolygonF() << QPointF(5, 5) << QPointF(21, 5) << QPointF(13, 15));
    });
    save("pages_open.png", 20, 40, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kGrey);
        p.drawRoundedRect(QRectF(0, 0, 20, 40), 5, 5);
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 13), QPointF(13, 20));
        p.drawLine(QPointF(13, 20), QPointF(7, 27));
    });
    // The eraser's cursor: the 50 x 50 outline of what the eraser sweeps.
    save("transparentcircle.png", 50, 50, [](QPainter &p) {
        p.setPen(QPen(kGrey, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 46, 46));
    });
    const struct { const char *name; QColor colour; } swatches[] = {
        {"RedColor.png", Qt::red}, {"GreenColor.png", Qt::green}, {"BlueColor.png", Qt::blue},
        {"YellowColor.png", Qt::yellow}, {"BlackColor.png", Qt::black}};
    for (const auto &s : swatches)
        save(s.name, 15, 15, [&](QPainter &p) {
            p.setPen(QPen(Qt::white, 1));
            p.setBrush(s.colour);
            // The half-unit offset puts the 1-wide border exactly on whole pixels: it covers 0 to
            // 1 and 14 to 15. At whole coordinates, antialiasing would spread each edge over two
            // pixels and blur it.
            p.drawRect(QRectF(0.5, 0.5, 14, 14));
        });
    const struct { const char *name; double width; } pens[] = {
        {"smallPen.png", 2}, {"mediumPen.png", 4}, {"largePen.png", 7}};
    for (const auto &s : pens)
        save(s.name, 16, 14, [&](QPainter &p) {
            p.setPen(QPen(Qt::black, s.width, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(3, 7), QPointF(13, 7));
        });
}

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while the application object is built, so this must come first.
    // The offscreen plugin needs no display, which lets the tool run in a plain build shell.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Read after app is built, because QGuiApplication removes the options it recognises from argc
    // and argv. What then remains first is the target directory.
    s_dir = argc > 1 ? argv[1] : "Images";
    // Creates missing parent directories too and accepts a path that exists already;
    // QImage::save() would not create the directory.
    QDir().mkpath(s_dir);

    letterIcon("icon-32x32.png", 32, 32, kBlue, "T", 16);
    letterIcon("icon-60x60.png", 60, 60, kBlue, "T", 30);
    save("login_back.png", 400, 400, [](QPainter &p) {
        QLinearGradient g(0, 0, 0, 400);
        g.setColorAt(0, QColor(255, 255, 255));
        g.setColorAt(1, QColor(226, 236, 245));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRect(0, 0, 400, 400);
        p.setBrush(kBlue);
        p.drawRect(0, 0, 400, 70);
        p.setPen(Qt::white);
        p.setFont(QFont("DejaVu Sans", 22, QFont::Bold));
        p.drawText(QRect(0, 0, 400, 70), Qt::AlignCenter, "Room Login");
    });
    cross("login_back_cross.png", 15, Qt::white);
    cross("cross.png", 25, QColor(90, 90, 90));
    cross("CLOSE.png", 15, kGrey);
    save("notvalid.png", 22, 20, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 30, 30));
        p.drawEllipse(QRectF(2, 1, 18, 18));
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 5), QPointF(11, 11));
        // A point takes the shape of the pen's cap, so the round 2.5 pen makes this the dot under
        // the bar.
        p.drawPoint(QPointF(11, 15));
    });
    save("tessalosetting.png", 39, 53, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(4, 12, 31, 31));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(13, 21, 13, 13));
        p.setBrush(kBlue);
        // The teeth are one rectangle turned in steps of 45 degrees around (19.5, 27.5), the
        // centre of disc and hub. Each spans 13 to 19 from that centre while the disc's radius is
        // 15.5, so it overlaps by 2.5 and sticks out by 3.5.
        for (int i = 0; i < 8; ++i) {
            // This saves the painter's state, not a file. Without the save and restore, each
            // translate and rotate would add to the previous ones and the teeth would drift away.
            p.save();
            p.translate(19.5, 27.5);
            p.rotate(45 * i);
            p.drawRect(QRectF(-3, -19, 6, 6));
            p.restore();
        }
    });
    for (const auto &bar : {std::make_pair(QString("TOP-BAR.png"), kLight), std::make_pair(QString("TOP-BAR_white.png"), QColor(250, 250, 250))})
        save(bar.first, 545, 86, [&](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(bar.second);
            p.drawRect(0, 0, 545, 86);
            p.setBrush(QColor(205, 205, 205));
            p.drawRect(0, 84, 545, 2);
        });
    toolIcon("FEATURES.png", kBlue, [](QPainter &p) {
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                p.drawRect(QRectF(27 + c * 15, 15 + r * 16, 10, 10));
    });
    toolIcon("PRESENT-OFF.png", kBlue, [](QPainter &p) {
        // Drops the fill preset by toolIcon(), so the screen is hollow. PRESENT-ON.png keeps the
        // preset and has the same coordinates, so the two differ in fill and colour.
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(24, 15, 32, 22));
        p.drawLine(40, 37, 40, 45);
        p.drawLine(32, 45, 48, 45);
    });
    toolIcon("PRESENT-ON.png", kRed, [](QPainter &p) {
        p.drawRect(QRectF(24, 15, 32, 22));
        p.drawLine(40, 37, 40, 45);
        p.drawLine(32, 45, 48, 45);
    });
    toolIcon("PARTICIPANTS.png", kBlue, [](QPainter &p) {
        p.drawEllipse(QRectF(28, 14, 10, 10));
        p.drawEllipse(QRectF(42, 14, 10, 10));
        // A chord from 0 over 180 degrees is the upper half of the ellipse, closed by a straight
        // line. The box is 20 high from y = 27, so the shoulders end at y = 37.
        p.drawChord(QRectF(24, 27, 18, 20), 0, 180 * 16);
        p.drawChord(QRectF(38, 27, 18, 20), 0, 180 * 16);
    });
    toolIcon("WHITEBOARD.png", kBlue, [](QPainter &p) {
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        path.moveTo(24, 38);
        path.cubicTo(32, 12, 44, 44, 56, 18);
        p.drawPath(path);
    });
    save("HELP.png", 15, 15, [](QPainter &p) {
        p.setPen(QPen(kGrey, 1.5));
        p.drawEllipse(QRectF(1, 1, 13, 13));
        p.setFont(QFont("DejaVu Sans", 7, QFont::Bold));
        p.drawText(QRect(0, 0, 15, 15), Qt::AlignCenter, "?");
    });
    save("MINIMIZE.png", 15, 15, [](QPainter &p) {
        p.setPen(QPen(kGrey, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(3, 11, 12, 11);
    });
    save("pausedisp.png", 27, 23, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRect(QRectF(8, 4, 4, 15));
        p.drawRect(QRectF(15, 4, 4, 15));
    });
    save("fullscreen.png", 27, 23, [](QPainter &p) {
        p.setPen(QPen(kBlue, 2));
        p.drawRect(QRectF(6, 4, 15, 15));
        p.drawLine(9, 7, 18, 16);
    });
    for (const auto &logo : {std::make_pair(QString("Nuvalight.png"), kBlue), std::make_pair(QString("Nuvalight_Connct.png"), kRed)})
        save(logo.first, 22, 86, [&](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(logo.second);
            p.drawRect(0, 0, 22, 86);
            p.setBrush(Qt::white);
            QPolygonF arrow;
            arrow << QPointF(7, 35) << QPointF(15, 43) << QPointF(7, 51);
            p.drawPolygon(arrow);
        });
    save("alert.png", 289, 189, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 250, 250));
        p.drawRoundedRect(QRectF(0, 0, 289, 189), 6, 6);
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(0, 0, 289, 30), 6, 6);
        // The rounded header has rounded lower corners as well; this strip from y = 20 to 30
        // squares them off, as the radius is just 6.
        p.drawRect(QRectF(0, 20, 289, 10));
        p.setPen(Qt::white);
        p.setFont(QFont("DejaVu Sans", 10, QFont::Bold));
        p.drawText(QRect(10, 0, 200, 30), Qt::AlignVCenter | Qt::AlignLeft, "ALERT");
    });
    save("stopcollaboration.png", 80, 60, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawRoundedRect(QRectF(20, 10, 40, 40), 6, 6);
    });
    for (const auto &n : {std::make_pair(QString("networkSlow.png"), QColor(230, 160, 20)), std::make_pair(QString("networkCritical.png"), QColor(210, 30, 30))})
        save(n.first, 50, 50, [&](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(n.second);
            // Top and height change together so that the bars share a baseline: (40 - 9i) + (6 +
            // 9i) is 46 for each i. The heights are 6, 15, 24 and 33.
            for (int i = 0; i < 4; ++i)
                p.drawRect(QRectF(6 + i * 10, 40 - i * 9, 7, 6 + i * 9));
        });
    // The settings login's on-screen keyboard button.
    save("Keyboard.png", 32, 32, [](QPainter &p) {
        p.setPen(QPen(kBlue, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2, 8, 28, 17), 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 5; ++c)
                p.drawRect(QRectF(5.5 + c * 4.5, 11 + r * 4.5, 3, 3));
        p.drawRect(QRectF(9, 20, 14, 2.5));
    });
    // The display button while a request to present waits for an answer.
    static const QColor kAmber(230, 160, 20), kGreen(40, 160, 80), kMuted(160, 160, 160);
    toolIcon("PRESENT-Waiting.png", kAmber, [](QPainter &p) {
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(24, 15, 32, 22));
        p.drawLine(40, 37, 40, 45);
        p.drawLine(32, 45, 48, 45);
        p.drawLine(40, 26, 40, 20);
        p.drawLine(40, 26, 45, 29);
    });
    save("resumedisp.png", 27, 23, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        QPolygonF play;
        play << QPointF(9, 4) << QPointF(20, 11.5) << QPointF(9, 19);
        p.drawPolygon(play);
    });
    // The room unit's mark on the allow window.
    save("tessalologo.png", 101, 41, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(1, 5, 31, 31), 6, 6);
        // letters() draws with the current pen, which is still NoPen from the plate, so without
        // this line the T would not appear.
        p.setPen(Qt::white);
        letters(p, QRectF(1, 5, 31, 31), "T", 16);
        p.setPen(kBlue);
        letters(p, QRectF(34, 0, 67, 41), "Tessalo", 11);
    });

    // Feature panel buttons (80 x 60).
    toolIcon("startcollaboration.png", kGreen, [](QPainter &p) {
        QPolygonF play;
        play << QPointF(32, 16) << QPointF(52, 30) << QPointF(32, 44);
        p.drawPolygon(play);
    });
    toolIcon("CHAT.png", kBlue, [](QPainter &p) {
        p.setBrush(Qt::NoBrush);
        bubble(p, QRectF(24, 15, 32, 20));
    });
    toolIcon("CLOUD.png", kBlue, [](QPainter &p) {
        QPainterPath cloud;
        cloud.addEllipse(QRectF(24, 26, 16, 14));
        cloud.addEllipse(QRectF(31, 17, 20, 20));
        cloud.addEllipse(QRectF(42, 25, 15, 15));
        cloud.addRect(QRectF(32, 30, 18, 10));
        // simplified() merges the overlapping pieces into one outline. Without it their inner
        // edges would be stroked, and the path's default odd-even rule would leave holes where two
        // pieces overlap.
        p.drawPath(cloud.simplified());
    });
    toolIcon("FILETRANSFER.png", kBlue, [](QPainter &p) {
        p.drawLine(26, 24, 52, 24);
        p.drawLine(46, 18, 52, 24);
        p.drawLine(28, 38, 54, 38);
        p.drawLine(28, 38, 34, 44);
    });
    toolIcon("MULTIMEDIA.png", kBlue, [](QPainter &p) {
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(24, 16, 32, 28));
        p.setBrush(kBlue);
        QPolygonF play;
        play << QPointF(35, 22) << QPointF(47, 30) << QPointF(35, 38);
        p.drawPolygon(play);
    });
    toolIcon("PIPMode.png", kBlue, [](QPainter &p) {
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(22, 15, 36, 28));
        p.setBrush(kBlue);
        p.drawRect(QRectF(41, 30, 13, 9));
    });
    for (const auto &rd : {std::make_pair(QString("REMOTEDESKTOP.png"), kBlue), std::make_pair(QString("REMOTEDESKTOP_active.png"), kRed)})
        toolIcon(rd.first, rd.second, [&](QPainter &p) {
            // monitor() leaves a transparent brush behind, so the circle that follows is a ring
            // although toolIcon() started with a solid brush.
            monitor(p, QRectF(24, 15, 32, 22), false);
            p.drawEllipse(QRectF(35, 21, 10, 10));
        });
    for (const auto &ss : {std::make_pair(QString("SCREENSHARE.png"), kBlue), std::make_pair(QString("SCREENSHARE_active.png"), kRed)})
        toolIcon(ss.first, ss.second, [&](QPainter &p) {
            monitor(p, QRectF(24, 15, 32, 22), false);
            p.drawLine(33, 30, 46, 21);
            p.drawLine(40, 21, 46, 21);
            p.drawLine(46, 21, 46, 27);
        });
    toolIcon("SETTINGS.png", kBlue, [](QPainter &p) {
        // The teeth come first here: the disc with radius 11 then hides their inner ends, which
        // start at 9, and they show 4 units beyond it. The hub is painted opaque white, not cut
        // out, so the button's background does not show through it.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(40, 30);
            p.rotate(45 * i);
            p.drawRect(QRectF(-3, -15, 6, 6));
            p.restore();
        }
        p.drawEllipse(QRectF(29, 19, 22, 22));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(35, 25, 10, 10));
    });
    toolIcon("browser.png", kBlue, [](QPainter &p) {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(26, 16, 28, 28));
        p.drawEllipse(QRectF(34, 16, 12, 28));
        p.drawLine(26, 30, 54, 30);
    });
    toolIcon("displaycontrol.png", kBlue, [](QPainter &p) { cursorArrow(p, QPointF(33, 15), 26); });
    toolIcon("displaycontroldisable.png", kMuted, [](QPainter &p) {
        cursorArrow(p, QPointF(33, 15), 26);
        p.setPen(QPen(kRed, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(24, 44, 56, 16);
    });
    toolIcon("gotomeeting.png", kBlue, [](QPainter &p) { letters(p, QRectF(14, 6, 52, 48), "GTM", 12); });
    toolIcon("microsoftlync.png", kBlue, [](QPainter &p) { letters(p, QRectF(14, 6, 52, 48), "L", 22); });
    toolIcon("skype.png", kBlue, [](QPainter &p) { letters(p, QRectF(14, 6, 52, 48), "S", 22); });
    toolIcon("webex2.png", kBlue, [](QPainter &p) { letters(p, QRectF(14, 6, 52, 48), "W", 22); });
    toolIcon("reboot.png", kBlue, [](QPainter &p) {
        p.setBrush(Qt::NoBrush);
        // Starts at 60 degrees and sweeps 300 counter-clockwise round to 0, which leaves a gap at
        // the upper right. The arc starts near (46.5, 18.7), and the triangle below is placed over
        // that end as the arrowhead.
        p.drawArc(QRectF(27, 17, 26, 26), 60 * 16, 300 * 16);
        p.setBrush(kBlue);
        QPolygonF head;
        head << QPointF(44, 12) << QPointF(52, 19) << QPointF(42, 22);
        p.drawPolygon(head);
    });
    toolIcon("shutdown.png", kRed, [](QPainter &p) {
        p.setBrush(Qt::NoBrush);
        // From 120 over 300 degrees ends at 420, the same as 60. The gap of 60 degrees is
        // therefore centred on the top, where the vertical stroke passes through.
        p.drawArc(QRectF(27, 17, 26, 26), 120 * 16, 300 * 16);
        p.drawLine(40, 14, 40, 29);
    });
    toolIcon("thirdpartyapps.png", kBlue, [](QPainter &p) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawEllipse(QRectF(28 + c * 10, 18 + r * 10, 4, 4));
    });
    // The number in the label is one ahead of the file name: thirdpartyinput.png reads HDMI 1 and
    // thirdpartyinput1.png reads HDMI 2.
    for (const auto &in : {std::make_pair(QString("thirdpartyinput.png"), QString("1")), std::make_pair(QString("thirdpartyinput1.png"), QString("2"))})
        toolIcon(in.first, kBlue, [&](QPainter &p) {
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(22, 17, 36, 14));
            p.setPen(kBlue);
            letters(p, QRectF(14, 32, 52, 20), "HDMI " + in.second, 8);
        });
    for (const auto &t : {std::make_pair(QString("touch.png"), kBlue), std::make_pair(QString("touch-disable.png"), kMuted)})
        toolIcon(t.first, t.second, [&](QPainter &p) {
            p.drawEllipse(QRectF(35, 25, 10, 10));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(28, 18, 24, 24));
        });

    // Table cells of the participant list and the shared-folder browser.
    for (const auto &m : {std::make_pair(QString("PRESENT-ON_small.png"), kRed), std::make_pair(QString("displaySmallActive.png"), kRed),
                          std::make_pair(QString("displaySmallWaiting.png"), kAmber)})
        smallIcon(m.first, m.second, [](QPainter &p) { monitor(p, QRectF(5, 6, 22, 15), true); });
    for (const auto &c : {std::make_pair(QString("chatsmallActive.png"), kBlue), std::make_pair(QString("chatsmallActiveOn.png"), kRed)})
        smallIcon(c.first, c.second, [](QPainter &p) { bubble(p, QRectF(4, 6, 24, 15)); });
    for (const auto &d : {std::make_pair(QString("displaycontrol_small.png"), kBlue), std::make_pair(QString("displaycontrol_small_on.png"), kRed)})
        smallIcon(d.first, d.second, [](QPainter &p) {
            p.setBrush(p.pen().color());
            cursorArrow(p, QPointF(10, 4), 20);
        });
    for (const auto &f : {std::make_pair(QString("filetransferactive.png"), kBlue), std::make_pair(QString("filetransferactivenew.png"), kRed)})
        smallIcon(f.first, f.second, [](QPainter &p) {
            p.drawRect(QRectF(8, 4, 16, 22));
            p.drawLine(16, 9, 16, 20);
            p.drawLine(12, 16, 16, 20);
            p.drawLine(20, 16, 16, 20);
        });
    smallIcon("smily.png", kGrey, [](QPainter &p) { face(p, QRectF(3, 3, 26, 26), false); });
    smallIcon("fopen.png", kBlue, [](QPainter &p) { folder(p, QRectF(3, 7, 26, 19)); });
    save("Folder-up-48.png", 48, 48, [](QPainter &p) {
        p.setPen(QPen(kBlue, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        folder(p, QRectF(4, 10, 40, 30));
        p.drawLine(24, 34, 24, 20);
        p.drawLine(18, 26, 24, 20);
        p.drawLine(30, 26, 24, 20);
    });
    // The picture is 64 x 64; the number in its name is not its size.
    save("Delete-Trash-256.png", 64, 64, [](QPainter &p) {
        p.setPen(QPen(kGrey, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(12, 16, 52, 16);
        p.drawRect(QRectF(26, 8, 12, 8));
        p.drawRect(QRectF(16, 16, 32, 40));
        for (int x : {26, 32, 38})
            p.drawLine(x, 24, x, 48);
    });
    save("bigsmile.png", 60, 60, [](QPainter &p) {
        p.setPen(QPen(kGrey, 3, Qt::SolidLine, Qt::RoundCap));
        face(p, QRectF(4, 4, 52, 52), true);
    });
    save("chat_icons.png", 26, 18, [](QPainter &p) {
        p.setPen(QPen(kGrey, 1.5, Qt::SolidLine, Qt::RoundCap));
        face(p, QRectF(5, 1, 16, 16), true);
    });
    save("pairingactive.png", 50, 50, [](QPainter &p) {
        p.setPen(QPen(kBlue, 4));
        p.drawEllipse(QRectF(6, 15, 22, 20));
        p.drawEllipse(QRectF(22, 15, 22, 20));
    });
    // Frames of the busy animation; makeart.sh joins them into loading.gif.
    for (int i = 0; i < 8; ++i)
        save(QString("frame%1.png").arg(i), 100, 100, [i](QPainter &p) {
            // GIF pixels are either opaque or clear, so the faded dots need a solid ground to
            // blend with before the frames are joined.
            p.fillRect(0, 0, 100, 100, Qt::white);
            for (int k = 0; k < 8; ++k) {
                QColor c = kBlue;
                // k - i runs from -7 to 7, and adding 8 keeps the remainder from going negative.
                // Alpha then goes from 31 to 248 around the ring. In frame 0 dot 7 is strongest;
                // in frame 1, k = 0 gives (7 + 1) * 31 = 248. The strong dot thus moves one place
                // per frame, and frame 7 leads back into frame 0.
                c.setAlpha(((k - i + 8) % 8 + 1) * 31);
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.save();
                p.translate(50, 50);
                p.rotate(45 * k);
                p.drawEllipse(QRectF(-7, -40, 14, 14));
                p.restore();
            }
        });
    whiteboardArt();
    return 0;
}
