#ifndef ROOMSCREENS_SUPPORT_H
#define ROOMSCREENS_SUPPORT_H

// What the room screen tests share: the wallpaper, a unit's config folder
// that shows everything, and pixel counting in screenshots.
#include "TestEnv.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonValue>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>

namespace {

const QColor kcNameColour(255, 255, 0);
const QColor kcCodeColour(0, 255, 0);
const QColor kcDateColour(255, 255, 255);

// The room unit's wallpaper, drawn here: a blue-green gradient with a pale disc.
QImage Wallpaper(const QSize &oSize)
{
    QImage oImage(oSize, QImage::Format_RGB32);
    QPainter oPainter(&oImage);
    QLinearGradient oGradient(0, 0, 0, oSize.height());
    oGradient.setColorAt(0, QColor(20, 60, 120));
    oGradient.setColorAt(1, QColor(10, 120, 110));
    oPainter.fillRect(oImage.rect(), oGradient);
    oPainter.setPen(Qt::NoPen);
    oPainter.setBrush(QColor(255, 255, 255, 40));
    oPainter.drawEllipse(QPointF(oSize.width() * 0.7, oSize.height() * 0.3), oSize.height() * 0.45,
                         oSize.height() * 0.45);
    return oImage;
}

QRect RectOf(const QJsonValue &v)
{
    const QJsonArray a = v.toArray();
    return QRect(a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt());
}

// Pixels of the image inside the rectangle that are within 60 of the colour
// on every channel.
int CountNear(const QImage &oImage, const QRect &oRect, const QColor &oColour)
{
    int n = 0;
    const QRect oClip = oRect & oImage.rect();
    for (int y = oClip.top(); y <= oClip.bottom(); ++y) {
        for (int x = oClip.left(); x <= oClip.right(); ++x) {
            const QColor c = oImage.pixelColor(x, y);
            if (qAbs(c.red() - oColour.red()) < 60 && qAbs(c.green() - oColour.green()) < 60
                && qAbs(c.blue() - oColour.blue()) < 60)
                ++n;
        }
    }
    return n;
}

QString Tool(const QString &strName)
{
    return QStandardPaths::findExecutable(strName);
}

// Config folder of a unit that shows everything, with distinct colours.
void WriteFullConfig(TestEnv &oEnv)
{
    oEnv.writeConfigFile(QStringLiteral("roomname.txt"), "255,255,0\n");
    oEnv.writeConfigFile(QStringLiteral("roomcode.txt"), "0,255,0\n");
    oEnv.writeConfigFile(QStringLiteral("roomcodeshow.txt"), "1\n");
    oEnv.writeConfigFile(QStringLiteral("strDateTime.txt"), "255,255,255\n");
    oEnv.writeConfigFile(QStringLiteral("roomnamevalueshow.txt"), "Board Room 2\n");
    oEnv.writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"), "exit 0\n");
}

bool PutWallpaper(const TestEnv &oEnv, const QString &strDisplay, const QSize &oSize)
{
    const QString strPicture = oEnv.configDir() + QStringLiteral("/Default.png");
    if (!Wallpaper(oSize).save(strPicture, "PNG"))
        return false;
    QProcess oTool;
    QProcessEnvironment oProcEnv = oEnv.environment();
    oProcEnv.insert(QStringLiteral("DISPLAY"), strDisplay);
    oProcEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    oTool.setProcessEnvironment(oProcEnv);
    oTool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/roomscreens_wallpaper"), {strPicture});
    return oTool.waitForFinished(60000) && oTool.exitCode() == 0;
}

} // namespace

#endif
