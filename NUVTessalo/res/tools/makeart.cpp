// Draws the client's own simple artwork into res/Images (run by makeart.sh).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QDir>
#include <functional>

static const QColor kBlue(27, 127, 197), kRed(196, 15, 57), kGrey(64, 64, 65), kLight(232, 232, 232);
static QString s_dir;

static void save(const QString &name, int w, int h, const std::function<void(QPainter &)> &draw)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p);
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
        p.drawRoundedRect(QRectF(14, 6, 52, 48), 8, 8);
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(c);
        symbol(p);
    });
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    s_dir = argc > 1 ? argv[1] : "Images";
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
        p.drawPoint(QPointF(11, 15));
    });
    save("tessalosetting.png", 39, 53, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(4, 12, 31, 31));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(13, 21, 13, 13));
        p.setBrush(kBlue);
        for (int i = 0; i < 8; ++i) {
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
    // Frames of the busy animation; makeart.sh joins them into loading.gif.
    for (int i = 0; i < 8; ++i)
        save(QString("frame%1.png").arg(i), 100, 100, [i](QPainter &p) {
            p.fillRect(0, 0, 100, 100, Qt::white);
            for (int k = 0; k < 8; ++k) {
                QColor c = kBlue;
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
    return 0;
}
