// Draws the settings program's own simple artwork into res/Images (run by
// makeart.sh): plain plates with a caption in the brand colours.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

// Output directory, taken from the first argument; main() sets it before the first plate() or
// caption() call, since both build their file paths from it.
static QString s_dir;
static const QColor kBlue(0, 147, 208), kGrey(64, 64, 65), kRed(196, 15, 57);

// With a null format QImage::save() picks the file type from the name's extension; a given format
// overrides it.
static void plate(const QString &name, int w, int h, const QColor &bg, const QString &text, int px,
                  const char *format = nullptr)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    // The plate is inset by one pixel on each side so its smoothed edge stays inside the image: a
    // 32x32 icon gets a 30x30 plate at (1, 1).
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 5, 5);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(px);
    p.setFont(f);
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, text);
    // Painting has to end before the image is saved.
    p.end();
    img.save(s_dir + QLatin1Char('/') + name, format);
}

// Unlike plate(), draws only the text, on a transparent 260x60 image, so the colour must stand out
// against whatever lies behind it.
static void caption(const QString &name, const QColor &c, const QString &text)
{
    QImage img(260, 60, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(c);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(36);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, text);
    p.end();
    img.save(s_dir + QLatin1Char('/') + name);
}

int main(int argc, char **argv)
{
    // Must be set before the application object, which loads the platform plugin when constructed;
    // offscreen lets fonts be drawn without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    s_dir = QString::fromLocal8Bit(argv[1]);
    plate(QStringLiteral("icon-32x32.png"), 32, 32, kBlue, QStringLiteral("T"), 20);
    plate(QStringLiteral("oroicon-32x32.png"), 32, 32, kRed, QStringLiteral("O"), 20);
    // The explicit format puts PNG data into a file named .ico.
    plate(QStringLiteral("settings.ico"), 32, 32, kGrey, QStringLiteral("S"), 20, "PNG");
    {
        // No transparent fill is needed here: the format has no alpha, and the gradient covers all
        // of the image.
        QImage img(539, 81, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient g(0, 0, 0, 81);
        g.setColorAt(0, kBlue);
        g.setColorAt(1, QColor(0, 90, 150));
        p.fillRect(img.rect(), g);
        p.end();
        img.save(s_dir + QStringLiteral("/TOP-BAR.png"));
    }
    caption(QStringLiteral("tessalobig.png"), Qt::white, QStringLiteral("Tessalo"));
    caption(QStringLiteral("ORO_Setting.png"), kRed, QStringLiteral("ORO"));
    plate(QStringLiteral("CLOSE.png"), 16, 16, kGrey, QStringLiteral("x"), 12);
    plate(QStringLiteral("KeyBoard.png"), 51, 40, kGrey, QStringLiteral("Kb"), 16);
    plate(QStringLiteral("ImgBrowser.png"), 32, 32, kBlue, QStringLiteral("W"), 18);
    plate(QStringLiteral("notvalid.png"), 22, 20, Qt::red, QStringLiteral("!"), 14);
    plate(QStringLiteral("Audio.png"), 100, 70, kBlue, QStringLiteral("Audio"), 18);
    plate(QStringLiteral("Display.PNG"), 100, 70, kBlue, QStringLiteral("Display"), 18, "PNG");
    plate(QStringLiteral("Folder.png"), 100, 70, kBlue, QStringLiteral("Log"), 18);
    plate(QStringLiteral("SystemHealth.png"), 100, 70, kBlue, QStringLiteral("Health"), 18);
    plate(QStringLiteral("clock.png"), 100, 50, kBlue, QStringLiteral("Clock"), 18);
    plate(QStringLiteral("TaskManger.png"), 100, 45, kBlue, QStringLiteral("Tasks"), 18);
    plate(QStringLiteral("ControlPanel.png"), 100, 70, kBlue, QStringLiteral("Panel"), 18);
    plate(QStringLiteral("Language.png"), 100, 45, kBlue, QStringLiteral("Lang"), 18);
    return 0;
}
