// The room screens of the real display program, started as the room unit
// starts it, under Xvfb over a wallpaper: the windows are seen from outside
// through the X server, the commands go over its port 9984, and a screenshot
// shows what the room sees.
#include "TestEnv.h"
#include "UnitKeyPeer.h"
#include "roomscreens_support.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <functional>

namespace {

// The display program's visible windows on the X screen, sorted.
QList<QRect> ProgramWindows(const TestEnv &oEnv)
{
    QProcess oTool;
    oTool.setProcessEnvironment(oEnv.environment());
    oTool.start(Tool(QStringLiteral("xdotool")),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                 QStringLiteral("NUVPlayer"), QStringLiteral("getwindowgeometry"), QStringLiteral("%@")});
    oTool.waitForFinished(10000);
    // "Window N", "  Position: X,Y (screen: 0)", "  Geometry: WxH" per window.
    QList<QRect> lstRects;
    QPoint oPos;
    for (const QString &strLine : QString::fromUtf8(oTool.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList lstWords = strLine.simplified().split(QLatin1Char(' '));
        if (lstWords.size() < 2)
            continue;
        if (lstWords.at(0) == QLatin1String("Position:")) {
            oPos = QPoint(lstWords.at(1).section(QLatin1Char(','), 0, 0).toInt(),
                          lstWords.at(1).section(QLatin1Char(','), 1, 1).toInt());
        } else if (lstWords.at(0) == QLatin1String("Geometry:")) {
            lstRects << QRect(oPos, QSize(lstWords.at(1).section(QLatin1Char('x'), 0, 0).toInt(),
                                          lstWords.at(1).section(QLatin1Char('x'), 1, 1).toInt()));
        }
    }
    std::sort(lstRects.begin(), lstRects.end(),
              [](const QRect &a, const QRect &b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    return lstRects;
}

QString Describe(const QList<QRect> &lst)
{
    QStringList lstText;
    for (const QRect &o : lst)
        lstText << QStringLiteral("%1,%2 %3x%4").arg(o.x()).arg(o.y()).arg(o.width()).arg(o.height());
    return lstText.join(QStringLiteral("; "));
}

QList<QRect> WaitForWindows(const TestEnv &oEnv, const std::function<bool(const QList<QRect> &)> &fnDone)
{
    QElapsedTimer oTimer;
    oTimer.start();
    QList<QRect> lst = ProgramWindows(oEnv);
    while (!fnDone(lst) && oTimer.elapsed() < 30000) {
        QTest::qWait(300);
        lst = ProgramWindows(oEnv);
    }
    return lst;
}

} // namespace

class TestNuvPlayerScreens : public QObject
{
    Q_OBJECT

private slots:
    void roomDisplay_data();
    void roomDisplay();
};

void TestNuvPlayerScreens::roomDisplay_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("codeOnlyY");
    QTest::addColumn<bool>("waitForCodeOnlyToGo");
    QTest::newRow("1920x1080") << "1920x1080x24" << 880 << true;
    QTest::newRow("1280x1024") << "1280x1024x24" << 819 << false;
}

void TestNuvPlayerScreens::roomDisplay()
{
    QFETCH(QString, screen);
    QFETCH(int, codeOnlyY);
    QFETCH(bool, waitForCodeOnlyToGo);
    if (Tool(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed: cannot see the program's windows from outside");

    TestEnv oEnv;
    WriteFullConfig(oEnv);
    const QString strDisplay = oEnv.startXvfb(screen);
    QVERIFY2(!strDisplay.isEmpty(), "Xvfb did not start");
    const QSize oSize(screen.section(QLatin1Char('x'), 0, 0).toInt(), screen.section(QLatin1Char('x'), 1, 1).toInt());
    QVERIFY(PutWallpaper(oEnv, strDisplay, oSize));
    QVERIFY(oEnv.startProgram(QStringLiteral("NUVPlayer")));
    QVERIFY(TestEnv::waitForPort(9984, 20000));

    const QRect oNameWindow(20, oSize.height() - 170, 770, 114);
    auto fnCodeOnly = [&](const QList<QRect> &lst) {
        for (const QRect &o : lst) {
            if (o.y() == codeOnlyY && o.x() + o.width() == oSize.width())
                return o;
        }
        return QRect();
    };

    // At start: the room name window bottom left and the date window top
    // right (its right part may run past the edge); no code-only window.
    QList<QRect> lst = WaitForWindows(oEnv, [&](const QList<QRect> &l) { return l.size() == 2; });
    QCOMPARE(lst.size(), 2);
    QVERIFY2(lst.contains(oNameWindow), qPrintable(Describe(lst)));
    QCOMPARE(lst.at(0).y(), 10);
    QVERIFY(lst.at(0).x() > oSize.width() / 2);
    QVERIFY(fnCodeOnly(lst).isNull());

    // A client asks for the code.
    TestEnv::exchange(9984, CUnitKey::record() + "showRcode|", 1000, 200);
    lst = WaitForWindows(oEnv, [&](const QList<QRect> &l) { return !fnCodeOnly(l).isNull(); });
    const QRect oCodeOnly = fnCodeOnly(lst);
    QVERIFY2(!oCodeOnly.isNull(), qPrintable(Describe(lst)));

    // What the room sees now.
    const QString strShot = oEnv.path(QStringLiteral("nuvplayer-screens-")
                                      + QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png"));
    QProcess oGrab;
    oGrab.setProcessEnvironment(oEnv.environment());
    oGrab.start(QCoreApplication::applicationDirPath() + QStringLiteral("/roomscreens_grab"), {strShot});
    QVERIFY(oGrab.waitForFinished(10000));
    QCOMPARE(oGrab.exitCode(), 0);
    const QImage oShot(strShot);
    QCOMPARE(oShot.size(), oSize);
    const QRect oNameHalf(oNameWindow.x(), oNameWindow.y(), oNameWindow.width(), oNameWindow.height() / 2);
    const QRect oCodeHalf = oNameHalf.translated(0, oNameWindow.height() / 2);
    QVERIFY(CountNear(oShot, oNameHalf, kcNameColour) > 200);
    QCOMPARE(CountNear(oShot, oNameHalf, kcCodeColour), 0);
    QVERIFY(CountNear(oShot, oCodeHalf, kcCodeColour) > 100);
    QVERIFY(CountNear(oShot, lst.at(0), kcDateColour) > 100);
    QVERIFY(CountNear(oShot, oCodeOnly, Qt::white) > oCodeOnly.width() * oCodeOnly.height() / 3);
    QVERIFY(CountNear(oShot, oCodeOnly, Qt::black) > 300);
    const QPoint oMiddle(oSize.width() / 3, oSize.height() / 2);
    QCOMPARE(oShot.pixelColor(oMiddle), Wallpaper(oSize).pixelColor(oMiddle));

    // "<HideAll>": the room name and date windows go, the code-only window stays.
    TestEnv::exchange(9984, CUnitKey::record() + "<HideAll>", 1000, 200);
    lst = WaitForWindows(oEnv, [&](const QList<QRect> &l) { return l.size() == 1; });
    QCOMPARE(lst.size(), 1);
    QCOMPARE(fnCodeOnly(lst), oCodeOnly);

    // "<ShowAll>": back again.
    TestEnv::exchange(9984, CUnitKey::record() + "<ShowAll>", 1000, 200);
    lst = WaitForWindows(oEnv, [&](const QList<QRect> &l) { return l.contains(oNameWindow); });
    QVERIFY2(lst.contains(oNameWindow), qPrintable(Describe(lst)));

    // The code it shows is the one it wrote for the control server.
    const QByteArray baCode = oEnv.readFile(QStringLiteral("config/roomcodevalue.txt"));
    QCOMPARE(baCode.size(), 4);
    QVERIFY(!baCode.contains('0'));

    if (!waitForCodeOnlyToGo)
        return;
    // After its 15 s the code-only window goes by itself.
    lst = WaitForWindows(oEnv, [&](const QList<QRect> &l) { return fnCodeOnly(l).isNull(); });
    QVERIFY2(fnCodeOnly(lst).isNull(), qPrintable(Describe(lst)));
    QCOMPARE(lst.size(), 2);
}

QTEST_MAIN(TestNuvPlayerScreens)
#include "tst_nuvplayer_screens.moc"
