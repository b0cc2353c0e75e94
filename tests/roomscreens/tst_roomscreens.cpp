// The room screens as a person in the room sees them: the room code object
// and its windows run in a probe process under an X server of their own, over a wallpaper, and the tests read back where the
// windows and their labels are, what they say, in which size and colour, and
// what the screenshot shows there.
#include "TestEnv.h"
#include "roomscreens.h"
#include "roomscreens_support.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>

#include <functional>

namespace {

// The probe program: the room code object with its screens, driven over stdin.
class CProbe
{
public:
    // Asks the probe to quit and kills it only after 3 s without an exit. The tests declare the
    // probe after their TestEnv, so it is destroyed first, while the environment it runs in still
    // exists. The wait after kill() lets the process end before QProcess itself is destroyed.
    ~CProbe()
    {
        if (moProcess.state() == QProcess::Running) {
            moProcess.write("quit\n");
            if (!moProcess.waitForFinished(3000)) {
                moProcess.kill();
                moProcess.waitForFinished(3000);
            }
        }
    }

    // True once the probe has printed "ready", and only then may commands be sent. A probe that
    // does not start within 5 s, dies early or says something else first gives false. The
    // environment and the channels must be set before the process starts.
    bool start(const TestEnv &oEnv, const QString &strDisplay)
    {
        QProcessEnvironment oProcEnv = oEnv.environment();
        // These two replace whatever the test run itself has set, so the probe opens real X
        // windows on the server of this test and not on the desktop of whoever runs it.
        oProcEnv.insert(QStringLiteral("DISPLAY"), strDisplay);
        oProcEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        moProcess.setProcessEnvironment(oProcEnv);
        // Answers are read from standard output alone. Qt's warnings go to standard error and
        // would otherwise be taken for an answer.
        moProcess.setProcessChannelMode(QProcess::SeparateChannels);
        moProcess.setReadChannel(QProcess::StandardOutput);
        moProcess.start(QCoreApplication::applicationDirPath() + QStringLiteral("/roomscreens_probe"),
                        QStringList());
        if (!moProcess.waitForStarted(5000))
            return false;
        return readLine() == QLatin1String("ready");
    }

    // One line out, one line back. The answers carry no number that ties them to a command, so the
    // probe must answer each command with exactly one line, or later answers would be read for the
    // wrong command. A dead or silent probe gives an empty string, which fails a comparison with
    // "ok".
    QString command(const QString &strCommand)
    {
        // write() only queues the bytes; the waiting in readLine() is what sends them, as no event
        // loop runs here.
        moProcess.write(strCommand.toUtf8() + '\n');
        return readLine();
    }

    // The state of the windows at this moment, as one line of JSON; take a new dump after a
    // command that changes something. An answer that is no JSON object gives an empty object, in
    // which visible() reads false, numbers 0 and texts empty.
    QJsonObject dump()
    {
        return QJsonDocument::fromJson(command(QStringLiteral("dump")).toUtf8()).object();
    }

    // A label of a window in the dump, with its place on the X screen.
    static QJsonObject label(const QJsonObject &oDump, const QString &strWindow, int nIndex)
    {
        return oDump.value(strWindow).toObject().value(QStringLiteral("labels")).toArray().at(nIndex).toObject();
    }
    // The label's place comes relative to its window, so it is moved by the window's corner: a
    // label at 10,5 in a window at 20,910 starts at 30,915. The cut with the window drops what
    // sticks out, since that part is not drawn on the screen.
    static QRect labelOnScreen(const QJsonObject &oDump, const QString &strWindow, int nIndex)
    {
        const QRect oWindow = RectOf(oDump.value(strWindow).toObject().value(QStringLiteral("geometry")));
        QRect oLabel = RectOf(label(oDump, strWindow, nIndex).value(QStringLiteral("geometry")));
        oLabel.translate(oWindow.topLeft());
        return oLabel & oWindow;
    }
    static bool visible(const QJsonObject &oDump, const QString &strWindow)
    {
        return oDump.value(strWindow).toObject().value(QStringLiteral("visible")).toBool();
    }
    static QRect geometry(const QJsonObject &oDump, const QString &strWindow)
    {
        return RectOf(oDump.value(strWindow).toObject().value(QStringLiteral("geometry")));
    }

private:
    // The next answer without its line end, or an empty string after the deadline or when the
    // probe has ended. Waiting in slices of 200 ms lets the loop see the end of the process early
    // instead of sitting out the whole minute.
    QString readLine()
    {
        QElapsedTimer oTimer;
        oTimer.start();
        // A deadline, not a pause: the probe answers in well under a second,
        // but its first answer (fonts, the X connection) can take many on a
        // machine whose every core is building.
        while (!moProcess.canReadLine() && oTimer.elapsed() < 60000
               && moProcess.state() == QProcess::Running)
            moProcess.waitForReadyRead(200);
        // Asked once more, because the loop also ends when the process stops, and a line it wrote
        // just before that still counts.
        if (!moProcess.canReadLine())
            return QString();
        return QString::fromUtf8(moProcess.readLine()).trimmed();
    }

    QProcess moProcess;
};

} // namespace

// The tests with a probe each build their own configuration, X server and probe, so nothing
// carries over from one test or data row to the next. The usual order is files, server, wallpaper
// where a screenshot needs one, probe, "showcode", dump. Only dateText() does without all of this
// and calls the formatting directly.
class TestRoomScreens : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void flagFiles_data();
    void flagFiles();
    void hideAndShow();
    void codeOnlyWindowFor15Seconds();
    void twoScreens_data();
    void twoScreens();
    void dateText_data();
    void dateText();
};

// The expected values for a full-size and a smaller screen. 1280 is 33 % less than 1920, fraction
// dropped. The font sizes fit a cut that is itself rounded down: 26 * 33 / 100 is 8, leaving 18;
// 20 loses 6 and gives 14; 48 loses 15 and gives 33. The heights are 1080 - 200 = 880, and 1024
// less a fifth, 819.2, giving 819.
void TestRoomScreens::layout_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("factor");
    QTest::addColumn<int>("namePoints");
    QTest::addColumn<int>("datePoints");
    QTest::addColumn<int>("codeOnlyPoints");
    QTest::addColumn<bool>("codeOnlyFamilySet");
    QTest::addColumn<int>("codeOnlyY");

    // 1920 wide: the form sizes stand; the code-only window 200 above the bottom.
    QTest::newRow("1920x1080") << "1920x1080x24" << 0 << 26 << 20 << 48 << true << 880;
    // 33 % smaller: sizes cut by a third, the code-only label in a font that
    // sets nothing but its size, the window a fifth of the height up.
    QTest::newRow("1280x1024") << "1280x1024x24" << 33 << 18 << 14 << 33 << false << 819;
}

// Checks the same screen twice: first what the windows report about themselves in the dump, then
// whether the pixels of a screenshot agree at those places. Both halves use the one dump, so
// nothing that moves a window may come between it and the screenshot.
void TestRoomScreens::layout()
{
    QFETCH(QString, screen);
    QFETCH(int, factor);
    QFETCH(int, namePoints);
    QFETCH(int, datePoints);
    QFETCH(int, codeOnlyPoints);
    QFETCH(bool, codeOnlyFamilySet);
    QFETCH(int, codeOnlyY);

    TestEnv oEnv;
    WriteFullConfig(oEnv);
    const QString strDisplay = oEnv.startXvfb(screen);
    QVERIFY2(!strDisplay.isEmpty(), "Xvfb did not start");
    // The third part of the screen text is the colour depth and is not needed here.
    const QSize oSize(screen.section(QLatin1Char('x'), 0, 0).toInt(), screen.section(QLatin1Char('x'), 1, 1).toInt());
    QVERIFY(PutWallpaper(oEnv, strDisplay, oSize));

    CProbe oProbe;
    QVERIFY(oProbe.start(oEnv, strDisplay));
    // Has to come before the dump: the code-only window appears only on request.
    QCOMPARE(oProbe.command(QStringLiteral("showcode")), QStringLiteral("ok"));
    const QJsonObject d = oProbe.dump();
    // Stops here when the probe gave no usable answer, before the lookups below fall back to their
    // defaults.
    QVERIFY(!d.isEmpty());
    const int W = oSize.width();
    const int H = oSize.height();
    const QString strCode = d.value(QStringLiteral("code")).toString();
    QCOMPARE(strCode.size(), 4);
    QCOMPARE(d.value(QStringLiteral("factor")).toInt(), factor);
    // -1 stands when there is a single screen; twoScreens() expects 1080 here.
    QCOMPARE(d.value(QStringLiteral("iSDesktopHeight")).toInt(), -1);

    // Room name window, bottom left: name line above code line, both bold.
    QVERIFY(CProbe::visible(d, QStringLiteral("qtwidl")));
    // The 170 pixels do not shrink with the screen: the window starts at 910 on a height of 1080
    // and at 854 on 1024.
    QCOMPARE(CProbe::geometry(d, QStringLiteral("qtwidl")).topLeft(), QPoint(20, H - 170));
    const QJsonObject oName = CProbe::label(d, QStringLiteral("qtwidl"), 0);
    const QJsonObject oCode = CProbe::label(d, QStringLiteral("qtwidl"), 1);
    QCOMPARE(oName.value(QStringLiteral("text")).toString(), QStringLiteral("Room Name: Board Room 2"));
    QCOMPARE(oCode.value(QStringLiteral("text")).toString(), QStringLiteral("Code: ") + strCode);
    QCOMPARE(oName.value(QStringLiteral("pointSize")).toInt(), namePoints);
    QCOMPARE(oCode.value(QStringLiteral("pointSize")).toInt(), namePoints);
    QVERIFY(oName.value(QStringLiteral("bold")).toBool());
    QCOMPARE(oName.value(QStringLiteral("styleSheet")).toString(), QStringLiteral("color: rgb(255,255,0)"));
    QCOMPARE(oCode.value(QStringLiteral("styleSheet")).toString(), QStringLiteral("color: rgb(0,255,0)"));
    const QRect oNameRect = CProbe::labelOnScreen(d, QStringLiteral("qtwidl"), 0);
    const QRect oCodeRect = CProbe::labelOnScreen(d, QStringLiteral("qtwidl"), 1);
    // bottom() is the last row inside the label, so labels that just touch have it one above the
    // top of the next.
    QVERIFY(oNameRect.bottom() <= oCodeRect.top());
    // The rectangle is already cut to the window, so this shows that the whole name fits and no
    // part of it is clipped.
    QVERIFY(oNameRect.width() >= oName.value(QStringLiteral("textWidth")).toInt());

    // Date window, top right: its text ends 30 pixels from the right edge.
    QVERIFY(CProbe::visible(d, QStringLiteral("qtDateTime")));
    const QJsonObject oDate = CProbe::label(d, QStringLiteral("qtDateTime"), 0);
    const QRect oDateWindow = CProbe::geometry(d, QStringLiteral("qtDateTime"));
    QCOMPARE(oDateWindow.top(), 10);
    // Measured by the text and not by the window, whose right part may be wider than the text.
    // With a text 400 wide on a 1920 screen the window starts at 1490, and the text ends at 1890.
    QCOMPARE(oDateWindow.left() + oDate.value(QStringLiteral("textWidth")).toInt(), W - 30);
    QCOMPARE(oDate.value(QStringLiteral("pointSize")).toInt(), datePoints);
    QCOMPARE(oDate.value(QStringLiteral("styleSheet")).toString(), QStringLiteral("color: rgb(255,255,255)"));
    // The text follows the clock, so only the separator is checked here; dateText() checks the
    // wording with a fixed time.
    QVERIFY(oDate.value(QStringLiteral("text")).toString().contains(QStringLiteral(" | ")));

    // Code-only window, bottom right, the label's text plus 10 pixels wide.
    QVERIFY(CProbe::visible(d, QStringLiteral("qtRoomCodeOnly")));
    const QJsonObject oBig = CProbe::label(d, QStringLiteral("qtRoomCodeOnly"), 0);
    const int w = oBig.value(QStringLiteral("textWidth")).toInt();
    QCOMPARE(oBig.value(QStringLiteral("text")).toString(), QStringLiteral("Code: ") + strCode);
    QCOMPARE(oBig.value(QStringLiteral("pointSize")).toInt(), codeOnlyPoints);
    QCOMPARE(oBig.value(QStringLiteral("familySet")).toBool(), codeOnlyFamilySet);
    // The window touches the right edge of the screen. A text 300 wide on a 1920 screen gives x =
    // 1610 and a width of 310, which ends at 1920. Its height is exactly one line of text.
    QCOMPARE(CProbe::geometry(d, QStringLiteral("qtRoomCodeOnly")),
             QRect(W - w - 10, codeOnlyY, w + 10, oBig.value(QStringLiteral("lineHeight")).toInt()));
    QVERIFY(!CProbe::visible(d, QStringLiteral("qtRoomCodeReplication")));
    QVERIFY(!CProbe::visible(d, QStringLiteral("qtRoomCodeOnlyReplication")));

    // What the room sees: the texts in their colours where the labels are,
    // the white plate of the code-only window, the wallpaper elsewhere.
    const QString strShot = oEnv.path(QStringLiteral("roomscreens-")
                                      + QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png"));
    // Must follow within the 15 s that the code-only window stays after "showcode".
    QCOMPARE(oProbe.command(QStringLiteral("shot ") + strShot), QStringLiteral("ok"));
    QImage oShot(strShot);
    QCOMPARE(oShot.size(), oSize);
    // The pixel counts are lower limits that tell drawn text from none, not exact sizes, because
    // the number of pixels depends on the installed font and its smoothing.
    QVERIFY(CountNear(oShot, oNameRect, kcNameColour) > 200);
    QVERIFY(CountNear(oShot, oCodeRect, kcCodeColour) > 100);
    // No pixel of the code's colour in the name line: the two lines neither overlap nor have their
    // colours swapped.
    QCOMPARE(CountNear(oShot, oNameRect, kcCodeColour), 0);
    QVERIFY(CountNear(oShot, oDateWindow, kcDateColour) > 100);
    const QRect oBigRect = CProbe::geometry(d, QStringLiteral("qtRoomCodeOnly"));
    // A third of the area in white can only come from the plate, as the text on it is black.
    QVERIFY(CountNear(oShot, oBigRect, Qt::white) > oBigRect.width() * oBigRect.height() / 3);
    QVERIFY(CountNear(oShot, oBigRect, Qt::black) > 500);
    const QImage oWall = Wallpaper(oSize);
    // A point outside all the windows: 640,540 on the large screen is left of the right-hand
    // windows and above the room name window. The wallpaper must show there unchanged.
    const QPoint oMiddle(W / 3, H / 2);
    QCOMPARE(oShot.pixelColor(oMiddle), oWall.pixelColor(oMiddle));
}

// Each row names the files to write and what must then be seen. The rows show that for several of
// these files it is the presence that counts, while the content only sets a colour or a text.
void TestRoomScreens::flagFiles_data()
{
    // A file is cut at its first "=", and nothing after it means a file that exists but is empty.
    QTest::addColumn<QStringList>("files");      // name=content; content "\n" separated
    QTest::addColumn<bool>("nameWindow");
    QTest::addColumn<QString>("nameLine");
    QTest::addColumn<bool>("codeLine");
    QTest::addColumn<bool>("codeOnlyAppears");
    QTest::addColumn<bool>("dateWindow");
    QTest::addColumn<QString>("dateStyle");
    QTest::addColumn<QString>("nameStyle");

    const QString strRed = QStringLiteral("background-color: rgb(255, 0, 0);");
    // The blanks around the address are gone in the shown line. Without strDateTime.txt the date
    // window stays away and its label keeps the style of the form.
    QTest::newRow("name only: no code line, no code-only window")
        << QStringList{"roomname.txt=0,0,0", "ipadd.txt=  192.168.4.20 "} << true
        << "Room Name: 192.168.4.20" << false << false << false << strRed << "color: rgb(0,0,0)";
    // The room name window appears although both of its lines are empty: roomcode.txt alone brings
    // it up, but the code line in it needs roomcodeshow.txt.
    QTest::newRow("code without roomcodeshow: code-only window still shows it")
        << QStringList{"roomcode.txt=1,2,3"} << true << "" << false << true << false << strRed << "";
    // The file for both screens brings up nothing by itself when there is only one screen.
    QTest::newRow("neither name nor code: no room name window")
        << QStringList{"strDateTime.txt=9,9,9", "roomcodebothscreen.txt=1"} << false << "" << false << false << true
        << "color: rgb(9,9,9)" << "";
    // The empty date file still shows the date window, only without a colour of its own. Of the
    // two colours in roomname.txt the second one is used, and without a name or address file a
    // built-in address is shown.
    QTest::newRow("empty date file: the form's red plate")
        << QStringList{"strDateTime.txt=", "roomname.txt=255,0,0\n0,0,255"} << true << "Room Name: 10.10.10.10"
        << false << false << true << strRed << "color: rgb(0,0,255)";
    // The blank after the colon counts: it lies inside the JSON text, so the trimming of the
    // answer line does not touch it.
    QTest::newRow("empty room name file wins over the address")
        << QStringList{"roomname.txt=1,1,1", "roomnamevalueshow.txt=", "ipadd.txt=10.0.0.9", "roomcode.txt=0,0,0",
                       "roomcodeshow.txt=1", "roomcodebothscreen.txt=1"}
        << true << "Room Name: " << true << true << false << strRed << "color: rgb(1,1,1)";
}

// Runs one combination of files through a fresh probe, then asks for "<ShowAll>" to see that a
// command cannot bring up a window the files rule out. There is no wallpaper, as no screenshot is
// taken.
void TestRoomScreens::flagFiles()
{
    QFETCH(QStringList, files);
    QFETCH(bool, nameWindow);
    QFETCH(QString, nameLine);
    QFETCH(bool, codeLine);
    QFETCH(bool, codeOnlyAppears);
    QFETCH(bool, dateWindow);
    QFETCH(QString, dateStyle);
    QFETCH(QString, nameStyle);

    TestEnv oEnv;
    oEnv.writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"), "exit 0\n");
    // Written before the probe starts, so it finds them in place from its first moment.
    for (const QString &strFile : files)
        oEnv.writeConfigFile(strFile.section(QLatin1Char('='), 0, 0), strFile.section(QLatin1Char('='), 1).toUtf8());
    const QString strDisplay = oEnv.startXvfb(QStringLiteral("1920x1080x24"));
    QVERIFY2(!strDisplay.isEmpty(), "Xvfb did not start");

    CProbe oProbe;
    QVERIFY(oProbe.start(oEnv, strDisplay));
    QCOMPARE(oProbe.command(QStringLiteral("showcode")), QStringLiteral("ok"));
    QJsonObject d = oProbe.dump();
    const QString strCode = d.value(QStringLiteral("code")).toString();
    QCOMPARE(CProbe::visible(d, QStringLiteral("qtwidl")), nameWindow);
    QCOMPARE(CProbe::label(d, QStringLiteral("qtwidl"), 0).value(QStringLiteral("text")).toString(), nameLine);
    QCOMPARE(CProbe::label(d, QStringLiteral("qtwidl"), 0).value(QStringLiteral("styleSheet")).toString(), nameStyle);
    // A null QString compares equal to an empty one, so this also holds for a label whose text is
    // "".
    QCOMPARE(CProbe::label(d, QStringLiteral("qtwidl"), 1).value(QStringLiteral("text")).toString(),
             codeLine ? QStringLiteral("Code: ") + strCode : QString());
    QCOMPARE(CProbe::visible(d, QStringLiteral("qtRoomCodeOnly")), codeOnlyAppears);
    // The code-only label carries the code whether or not it may be shown.
    QCOMPARE(CProbe::label(d, QStringLiteral("qtRoomCodeOnly"), 0).value(QStringLiteral("text")).toString(),
             QStringLiteral("Code: ") + strCode);
    QCOMPARE(CProbe::visible(d, QStringLiteral("qtDateTime")), dateWindow);
    // The timer for the date runs only when there is a date window to keep up to date.
    QCOMPARE(d.value(QStringLiteral("dateTimerActive")).toBool(), dateWindow);
    QCOMPARE(CProbe::label(d, QStringLiteral("qtDateTime"), 0).value(QStringLiteral("styleSheet")).toString(), dateStyle);
    // One screen: the second-screen copies never show.
    QVERIFY(!CProbe::visible(d, QStringLiteral("qtRoomCodeReplication")));
    QVERIFY(!CProbe::visible(d, QStringLiteral("qtRoomCodeOnlyReplication")));

    // "<ShowAll>" shows no more than the files allow.
    QCOMPARE(oProbe.command(QStringLiteral("showall")), QStringLiteral("ok"));
    d = oProbe.dump();
    QCOMPARE(CProbe::visible(d, QStringLiteral("qtwidl")), nameWindow);
    QCOMPARE(CProbe::visible(d, QStringLiteral("qtDateTime")), dateWindow);
}

// Follows the windows through hiding and showing again. The order matters: the code is requested
// before hiding, the date tick comes while hidden, and an old text is put into the date label just
// before showing, so that a label left as it was would be noticed.
void TestRoomScreens::hideAndShow()
{
    TestEnv oEnv;
    WriteFullConfig(oEnv);
    oEnv.writeConfigFile(QStringLiteral("enabllog.txt"));
    // The folder is made before the probe starts; the log is read back from it at the end.
    QDir().mkpath(oEnv.path(QStringLiteral("Tessalolog")));
    const QString strDisplay = oEnv.startXvfb(QStringLiteral("1920x1080x24"));
    QVERIFY2(!strDisplay.isEmpty(), "Xvfb did not start");
    CProbe oProbe;
    QVERIFY(oProbe.start(oEnv, strDisplay));

    QCOMPARE(oProbe.command(QStringLiteral("showcode")), QStringLiteral("ok"));
    QCOMPARE(oProbe.command(QStringLiteral("hideall")), QStringLiteral("ok"));
    QJsonObject d = oProbe.dump();
    QVERIFY(!CProbe::visible(d, QStringLiteral("qtwidl")));
    QVERIFY(!CProbe::visible(d, QStringLiteral("qtDateTime")));
    QCOMPARE(d.value(QStringLiteral("iShowingAll")).toInt(), 0);
    // The code-only window asked for just before stays for its 15 s.
    QVERIFY(CProbe::visible(d, QStringLiteral("qtRoomCodeOnly")));

    // A date tick while hidden keeps the date window hidden.
    QCOMPARE(oProbe.command(QStringLiteral("date")), QStringLiteral("ok"));
    QVERIFY(!CProbe::visible(oProbe.dump(), QStringLiteral("qtDateTime")));

    // The window comes back with the time of now, not the one it showed
    // when it was hidden (the minute tick did not touch it meanwhile).
    QCOMPARE(oProbe.command(QStringLiteral("datetext 01:00 am | long ago")), QStringLiteral("ok"));
    // Taken before the command, because the minute may change while it runs. Shown at the turn
    // from 14:05 to 14:06, the label may rightly hold either, so the text is compared with the
    // time before and the time after.
    const QDateTime oBefore = QDateTime::currentDateTime();
    QCOMPARE(oProbe.command(QStringLiteral("showall")), QStringLiteral("ok"));
    d = oProbe.dump();
    QVERIFY(CProbe::visible(d, QStringLiteral("qtwidl")));
    QVERIFY(CProbe::visible(d, QStringLiteral("qtDateTime")));
    QCOMPARE(d.value(QStringLiteral("iShowingAll")).toInt(), 1);
    const QString strShown = CProbe::label(d, QStringLiteral("qtDateTime"), 0).value(QStringLiteral("text")).toString();
    // Format and language come from the probe, so the comparison uses what it really works with.
    const QString strFormat = d.value(QStringLiteral("dateFormat")).toString();
    const QString strLanguage = d.value(QStringLiteral("langCode")).toString();
    QVERIFY2(strShown == CRoomScreens::DateText(oBefore, strFormat, strLanguage)
                 || strShown == CRoomScreens::DateText(QDateTime::currentDateTime(), strFormat, strLanguage),
             qPrintable(strShown));
    QCOMPARE(oProbe.command(QStringLiteral("date")), QStringLiteral("ok"));
    QVERIFY(CProbe::visible(oProbe.dump(), QStringLiteral("qtDateTime")));

    const QByteArray baLog = oEnv.readFile(QStringLiteral("Tessalolog/PlayerLog.txt"));
    // The four lines must follow each other directly, with CR LF ends; other entries may stand
    // before and after them.
    QVERIFY2(baLog.contains("1\r\n0\r\nqtwidl show mst \r\ndate time show... \r\n"), baLog.constData());
}

// The times in this test: first request at 0 s, second at about 8 s, look at 17 s. A timer that
// was not started anew would have hidden the window at 15 s; started anew it runs until about 23
// s.
void TestRoomScreens::codeOnlyWindowFor15Seconds()
{
    TestEnv oEnv;
    WriteFullConfig(oEnv);
    const QString strDisplay = oEnv.startXvfb(QStringLiteral("1920x1080x24"));
    QVERIFY2(!strDisplay.isEmpty(), "Xvfb did not start");
    CProbe oProbe;
    QVERIFY(oProbe.start(oEnv, strDisplay));
    const QString strWindow = QStringLiteral("qtRoomCodeOnly");

    // Not there before anyone asks.
    QVERIFY(!CProbe::visible(oProbe.dump(), strWindow));
    QElapsedTimer oSinceFirst;
    QCOMPARE(oProbe.command(QStringLiteral("showcode")), QStringLiteral("ok"));
    // Started after the answer, so it lags slightly behind the probe's own timer and 17 s here are
    // at least 17 s there.
    oSinceFirst.start();
    QVERIFY(CProbe::visible(oProbe.dump(), strWindow));

    // A second request 8 s later starts the 15 s anew: still there 17 s
    // after the first.
    QTest::qWait(8000);
    QCOMPARE(oProbe.command(QStringLiteral("showcode")), QStringLiteral("ok"));
    QElapsedTimer oSinceSecond;
    oSinceSecond.start();
    // On a slow machine the 17 s may already be over; the wait is then zero and not negative.
    QTest::qWait(int(qMax<qint64>(0, 17000 - oSinceFirst.elapsed())));
    // Normally about 9 s have passed since the second request. If the machine was so slow that it
    // is 14 s or more, the window may rightly be gone, and the look is left out.
    if (oSinceSecond.elapsed() < 14000)
        QVERIFY(CProbe::visible(oProbe.dump(), strWindow));

    // Then it goes by itself.
    bool bGone = false;
    // The limit is twice the 15 s, and looking every half second ends the test soon after the
    // window goes.
    while (!bGone && oSinceSecond.elapsed() < 30000) {
        QTest::qWait(500);
        bGone = !CProbe::visible(oProbe.dump(), strWindow);
    }
    QVERIFY(bGone);
    // The timer must have stopped as well, and not go on firing with nothing left to hide.
    QVERIFY(!oProbe.dump().value(QStringLiteral("timerHideActive")).toBool());
    // The room name window is not touched by any of this.
    QVERIFY(CProbe::visible(oProbe.dump(), QStringLiteral("qtwidl")));
}

void TestRoomScreens::twoScreens_data()
{
    QTest::addColumn<bool>("bothScreens");
    QTest::newRow("roomcodebothscreen.txt present") << true;
    QTest::newRow("roomcodebothscreen.txt absent") << false;
}

// The same configuration on two screens, with and without the file for both. The main screen must
// look the same in both rows; only whether the copies are visible may differ.
void TestRoomScreens::twoScreens()
{
    QFETCH(bool, bothScreens);
    TestEnv oEnv;
    WriteFullConfig(oEnv);
    if (bothScreens)
        oEnv.writeConfigFile(QStringLiteral("roomcodebothscreen.txt"), "1\n");
    // Two 1920 x 1080 screens side by side (Xvfb cannot give Qt two screens).
    const QString strDisplay = oEnv.startDualHead(QStringLiteral("1920x1080"));
    // A machine that cannot provide such a server skips the test instead of failing it.
    if (strDisplay.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no two-screen X server here: ") + oEnv.dualHeadUnavailable()));
    // One picture across both screens, 2 * 1920 wide.
    QVERIFY(PutWallpaper(oEnv, strDisplay, QSize(3840, 1080)));

    CProbe oProbe;
    QVERIFY(oProbe.start(oEnv, strDisplay));
    QCOMPARE(oProbe.command(QStringLiteral("showcode")), QStringLiteral("ok"));
    const QJsonObject d = oProbe.dump();
    QCOMPARE(d.value(QStringLiteral("screens")).toArray().size(), 2);
    QCOMPARE(d.value(QStringLiteral("iSDesktopHeight")).toInt(), 1080);
    const QString strCode = d.value(QStringLiteral("code")).toString();

    // Main screen as on a single 1920 x 1080 one.
    QCOMPARE(CProbe::geometry(d, QStringLiteral("qtwidl")).topLeft(), QPoint(20, 910));
    QVERIFY(CProbe::visible(d, QStringLiteral("qtRoomCodeOnly")));

    // The copies: 20 pixels right of the second screen's left edge, and the
    // code-only copy ending 10 pixels left of its right edge, a fifth up.
    QCOMPARE(CProbe::visible(d, QStringLiteral("qtRoomCodeReplication")), bothScreens);
    QCOMPARE(CProbe::visible(d, QStringLiteral("qtRoomCodeOnlyReplication")), bothScreens);
    // Checked in both rows: the copies have their place, texts and colours even when they are not
    // shown. 1920 + 20 gives 1940, and 1080 - 170 gives 910.
    QCOMPARE(CProbe::geometry(d, QStringLiteral("qtRoomCodeReplication")).topLeft(), QPoint(1940, 910));
    const QJsonObject oCopyName = CProbe::label(d, QStringLiteral("qtRoomCodeReplication"), 0);
    QCOMPARE(oCopyName.value(QStringLiteral("text")).toString(), QStringLiteral("Room Name: Board Room 2"));
    QCOMPARE(oCopyName.value(QStringLiteral("styleSheet")).toString(), QStringLiteral("color: rgb(255,255,0)"));
    QCOMPARE(CProbe::label(d, QStringLiteral("qtRoomCodeReplication"), 1).value(QStringLiteral("text")).toString(),
             QStringLiteral("Code: ") + strCode);
    const QJsonObject oCopyBig = CProbe::label(d, QStringLiteral("qtRoomCodeOnlyReplication"), 0);
    QCOMPARE(oCopyBig.value(QStringLiteral("text")).toString(), QStringLiteral("Code: ") + strCode);
    const int w2 = oCopyBig.value(QStringLiteral("textWidth")).toInt();
    const int h2 = oCopyBig.value(QStringLiteral("lineHeight")).toInt();
    // With a text 300 wide the copy starts at 3530 and is 310 wide, up to 3840. 864 is 1080 less
    // its fifth, 216, where the main screen's window stands at 880. The copy is also 10 pixels
    // higher than a line, unlike that window.
    QCOMPARE(CProbe::geometry(d, QStringLiteral("qtRoomCodeOnlyReplication")),
             QRect(3840 - w2 - 10, 864, w2 + 10, h2 + 10));
    QVERIFY(CProbe::visible(d, QStringLiteral("qtDateTime")));

    const QString strShot = oEnv.path(QStringLiteral("roomscreens-two-screens-")
                                      + (bothScreens ? QStringLiteral("copies") : QStringLiteral("no-copies"))
                                      + QStringLiteral(".png"));
    QCOMPARE(oProbe.command(QStringLiteral("shot ") + strShot), QStringLiteral("ok"));
    const QImage oShot(strShot);
    QCOMPARE(oShot.size(), QSize(3840, 1080));
    const QRect oCopyNameRect = CProbe::labelOnScreen(d, QStringLiteral("qtRoomCodeReplication"), 0);
    // Works in both directions: with the file the name must be drawn on the second screen, without
    // it the same place must stay below the limit. The place is known even for a hidden copy, as
    // the dump holds its geometry.
    QCOMPARE(CountNear(oShot, oCopyNameRect, kcNameColour) > 200, bothScreens);
    QVERIFY(CountNear(oShot, CProbe::labelOnScreen(d, QStringLiteral("qtwidl"), 0), kcNameColour) > 200);
}

// One afternoon time in the two clock formats and two languages. With "ap" in the format "hh"
// counts to 12, so 14:05 becomes 02:05 pm.
void TestRoomScreens::dateText_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    const QString str24 = QStringLiteral("hh:mm | dddd dd MMMM yyyy");
    const QString str12 = QStringLiteral("hh:mm ap | dddd dd MMMM yyyy");
    QTest::newRow("24hour.txt, en") << str24 << "en" << "14:05 | Tuesday 08 March 2016";
    QTest::newRow("12-hour clock, en") << str12 << "en" << "02:05 pm | Tuesday 08 March 2016";
    QTest::newRow("24hour.txt, de") << str24 << "de" << QString::fromUtf8("14:05 | Dienstag 08 März 2016");
}

// A fixed time and a static call: the result depends on neither the clock nor an X server. Day and
// month names must follow the language passed in, not the locale of the machine.
void TestRoomScreens::dateText()
{
    QFETCH(QString, format);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    const QDateTime oWhen(QDate(2016, 3, 8), QTime(14, 5));
    QCOMPARE(CRoomScreens::DateText(oWhen, format, language), expected);
}

// Supplies the application object that applicationDirPath() needs to find the probe. The moc file
// is included below because the test class is defined in this source and not in a header.
QTEST_MAIN(TestRoomScreens)
#include "tst_roomscreens.moc"
