// The pointer server's key table (clients' key values to X keycodes) and the
// rule that picks an overlay's colour, on their own.

#include "CKeyTable.h"
#include "label.h"

#include <QTest>

class tst_MouseKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { CKeyTable::load(); }
    void keycode_data();
    void keycode();
    void colour_data();
    void colour();
};

void tst_MouseKeys::keycode_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("keycode");

    QTest::newRow("upper-case letter") << int('A') << 38;
    QTest::newRow("lower-case z shares its key") << int('z') << 52;
    QTest::newRow("p is past the keypad range") << int('p') << 33;
    QTest::newRow("keypad code over the letter a") << 97 << 87;
    QTest::newRow("l keeps the letter") << 108 << 46;
    QTest::newRow("backquote is keypad 0") << int('`') << 90;
    QTest::newRow("shifted digit") << int('@') << 11;
    QTest::newRow("client code of the minus key") << -1019 << 20;
    QTest::newRow("less-than on the extra key") << int('<') << 94;
    QTest::newRow("Return") << -1007 << 36;
    QTest::newRow("the same entry by its low 16 bits") << 64529 << 36;
    QTest::newRow("Super: the later pair wins") << -1046 << 134;
    QTest::newRow("Control code is right Alt") << -1011 << 108;
    QTest::newRow("F1 by its keysym") << 65470 << 67;
    QTest::newRow("F12 by its keysym") << 65481 << 96;
    QTest::newRow("F1 by the pad's code has no key") << -1029 << 255;
    QTest::newRow("value 0 (what a bad number becomes)") << 0 << 255;
    QTest::newRow("a Qt key code lands on its low 16 bits") << 16777219 << 51;
    QTest::newRow("Tab by its old code") << 25 << 23;
}

void tst_MouseKeys::keycode()
{
    QFETCH(int, value);
    QFETCH(int, keycode);
    QCOMPARE(int(CKeyTable::keycodeFor(value)), keycode);
}

void tst_MouseKeys::colour_data()
{
    QTest::addColumn<QList<int>>("components");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("all dark becomes white") << QList<int>{10, 20, 30} << QColor(255, 255, 255);
    QTest::newRow("all at 50 still white") << QList<int>{50, 50, 50} << QColor(255, 255, 255);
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

QTEST_APPLESS_MAIN(tst_MouseKeys)

#include "tst_mousekeys.moc"
