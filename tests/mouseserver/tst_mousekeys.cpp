// The pointer server's key table (clients' key values to X keycodes), the
// rule that picks an overlay's colour and the overlay's pointer picture, on
// their own.

#include "CKeyTable.h"
#include "label.h"

#include <QImage>
#include <QTest>

// Each check is a data table and a slot that runs once per row. The key table is loaded once,
// before the first row, because the lookups in keycode() read it; the colour and picture checks go
// through Label alone.
class tst_MouseKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { CKeyTable::load(); }
    void keycode_data();
    void keycode();
    void colour_data();
    void colour();
    void pointerPicture_data();
    void pointerPicture();
};

void tst_MouseKeys::keycode_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("keycode");

    QTest::newRow("upper-case letter") << int('A') << 38;
    QTest::newRow("lower-case z shares its key") << int('z') << 52;
    QTest::newRow("p is past the keypad range") << int('p') << 33;
    // 97 is also the character code of a lower-case a, yet it must give 87 and not the 38 that 'A'
    // gives: here the keypad meaning comes first.
    QTest::newRow("keypad code over the letter a") << 97 << 87;
    QTest::newRow("l keeps the letter") << 108 << 46;
    QTest::newRow("backquote is keypad 0") << int('`') << 90;
    QTest::newRow("shifted digit") << int('@') << 11;
    QTest::newRow("client code of the minus key") << -1019 << 20;
    QTest::newRow("less-than on the extra key") << int('<') << 94;
    QTest::newRow("Return") << -1007 << 36;
    // 65536 - 1007 = 64529, so this is the value of the row above cut to 16 bits, and both must
    // find keycode 36.
    QTest::newRow("the same entry by its low 16 bits") << 64529 << 36;
    QTest::newRow("Super: the later pair wins") << -1046 << 134;
    QTest::newRow("Control code is right Alt") << -1011 << 108;
    QTest::newRow("F1 by its keysym") << 65470 << 67;
    QTest::newRow("F12 by its keysym") << 65481 << 96;
    QTest::newRow("F1 by the pad's code has no key") << -1029 << 255;
    // 255 is the answer for a value that has no key.
    QTest::newRow("value 0 (what a bad number becomes)") << 0 << 255;
    // 16777219 is 16777216 + 3, so its low 16 bits hold 3.
    QTest::newRow("a Qt key code lands on its low 16 bits") << 16777219 << 51;
    QTest::newRow("Tab by its old code") << 25 << 23;
}

void tst_MouseKeys::keycode()
{
    QFETCH(int, value);
    QFETCH(int, keycode);
    // The cast gives QCOMPARE two ints, so a mismatch prints as numbers.
    QCOMPARE(int(CKeyTable::keycodeFor(value)), keycode);
}

void tst_MouseKeys::colour_data()
{
    QTest::addColumn<QList<int>>("components");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("all dark becomes white") << QList<int>{10, 20, 30} << QColor(255, 255, 255);
    QTest::newRow("all at 50 still white") << QList<int>{50, 50, 50} << QColor(255, 255, 255);
    // One component over the limit is enough, and the dark ones then stay as they are: 10 and 20
    // are not raised.
    QTest::newRow("one above 50 keeps it") << QList<int>{10, 20, 51} << QColor(10, 20, 51);
    QTest::newRow("bright stays") << QList<int>{200, 0, 0} << QColor(200, 0, 0);
}

void tst_MouseKeys::colour()
{
    QFETCH(QList<int>, components);
    QFETCH(QColor, colour);
    const QColor oGot = Label::colourFor(components[0], components[1], components[2]);
    QCOMPARE(oGot, colour);
    QCOMPARE(oGot.alpha(), 255);
}

void tst_MouseKeys::pointerPicture_data()
{
    QTest::addColumn<QColor>("colour");

    QTest::newRow("white") << QColor(255, 255, 255);
    QTest::newRow("red") << QColor(200, 0, 0);
    QTest::newRow("mixed") << QColor(10, 120, 51);
}

// The overlay's picture is made at the size it is shown; it must look as the
// whole drawing in the user's colour did once the overlay scaled it down.
void tst_MouseKeys::pointerPicture()
{
    QFETCH(QColor, colour);
    // Registers the compiled-in resources, which has to come before the image is loaded by its
    // resource path.
    Q_INIT_RESOURCE(mouseserver);
    QImage oDrawing(QStringLiteral(":/img/c1.png"));
    QVERIFY(!oDrawing.isNull());
    oDrawing = oDrawing.convertToFormat(QImage::Format_ARGB32);
    // Builds the expected drawing: each pixel that is not fully transparent takes the solid
    // colour, whatever its own alpha was. Soft edges therefore come from the scaling below alone.
    for (int y = 0; y < oDrawing.height(); ++y)
        for (int x = 0; x < oDrawing.width(); ++x)
            oDrawing.setPixel(x, y, qAlpha(oDrawing.pixel(x, y)) == 0 ? 0u : colour.rgba());
    const QImage oWanted = oDrawing.scaled(20, 25, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);

    // Compared as they are drawn: premultiplied.
    const QImage oGot = Label::pointerPicture(colour).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Checked before the loops, which use the coordinates of the got picture to read the wanted
    // one as well.
    QCOMPARE(oGot.size(), QSize(20, 25));
    int nOpaque = 0;
    int nClear = 0;
    for (int y = 0; y < oGot.height(); ++y) {
        for (int x = 0; x < oGot.width(); ++x) {
            const QRgb nGot = oGot.pixel(x, y);
            const QRgb nWanted = oWanted.pixel(x, y);
            nOpaque += qAlpha(nGot) == 255;
            nClear += qAlpha(nGot) == 0;
            // Edge pixels differ by rounding only.
            const auto near = [](int a, int b) { return qAbs(a - b) <= 2; };
            // Each of the four channels may be off by 2: 128 against 130 passes, 128 against 131
            // fails. The message gives the place and both pixels in hexadecimal, alpha first.
            QVERIFY2(near(qAlpha(nGot), qAlpha(nWanted)) && near(qRed(nGot), qRed(nWanted))
                         && near(qGreen(nGot), qGreen(nWanted)) && near(qBlue(nGot), qBlue(nWanted)),
                     qPrintable(QStringLiteral("at %1,%2: %3 for %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(nGot, 8, 16, QLatin1Char('0'))
                                    .arg(nWanted, 8, 16, QLatin1Char('0'))));
        }
    }
    // A pointer with an inside and an outside, not a blank or a block.
    QVERIFY(nOpaque > 50);
    // The picture has 20 * 25 = 500 pixels; at least 51 must be fully opaque and at least 51 fully
    // clear.
    QVERIFY(nClear > 50);
}

// Runs without an application object, which QImage and QColor do not need; a test that uses
// QPixmap or widgets would need another main.
QTEST_APPLESS_MAIN(tst_MouseKeys)

#include "tst_mousekeys.moc"
