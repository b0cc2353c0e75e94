// The unit's "ALERT" message box helper that the client and the settings
// program build their boxes with, on an X server of its own: what each option
// gives the box, the buttons' texts and default, and a modal box answered the
// way the tests answer every box.
#include "BoxAnswerer.h"
#include "CAlertBox.h"
#include "CScreens.h"
#include "ShellTestMain.h"

#include <QPushButton>
#include <QtTest>

// Checks the helper from two sides: two tests prepare a QMessageBox that is never shown and read
// its properties back, the third lets a real modal box run and looks at what it returns. Each
// function ending in _data fills a table, and Qt Test runs its partner once per row. The tests
// share no state, so they can run alone or in any order.
class TestAlertBox : public QObject
{
    Q_OBJECT
public:
    explicit TestAlertBox(TestEnv *) {}

private slots:
    void options_data();
    void options();
    void buttonsKeepTheirTextsAndDefault();
    void modalBoxAnswered_data();
    void modalBoxAnswered();
};

void TestAlertBox::options_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("placed");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<int>("flags");   // 0: the box's own, 1: on top alone, 2: on top added
    QTest::addColumn<bool>("information");

    const int nAll = AlertBox::Placed | AlertBox::Picture | AlertBox::OnTop;
    QTest::newRow("default: placed, picture, on top") << nAll << true << true << 1 << false;
    QTest::newRow("nothing but title and text") << int(AlertBox::NoOption) << false << false << 0 << false;
    // OnTop replaces the box's window flags while AddOnTop keeps them and adds the hint, so the
    // two expect different values in the flags column.
    QTest::newRow("on top added to the dialog's flags") << int(AlertBox::AddOnTop | AlertBox::Picture) << false << true
                                                        << 2 << false;
    QTest::newRow("information under the picture")
        << int(AlertBox::Placed | AlertBox::Information | AlertBox::Picture | AlertBox::AddOnTop) << true << true << 2
        << true;
    QTest::newRow("information without picture") << int(AlertBox::Information) << false << false << 0 << true;
}

void TestAlertBox::options()
{
    QFETCH(int, options);
    QFETCH(bool, placed);
    QFETCH(bool, picture);
    QFETCH(int, flags);
    QFETCH(bool, information);

    QMessageBox oBox;
    // Read before prepare() changes anything, as the value to compare the flags with later.
    const Qt::WindowFlags eOwn = oBox.windowFlags();
    // Text that looks like markup shows whether the helper escapes or strips it; the comparison is
    // on the stored string.
    AlertBox::prepare(oBox, QStringLiteral("ALERT"), QStringLiteral("<b>not markup</b>"), AlertBox::Options(options),
                      QStringLiteral("SomeQuestion"));
    QCOMPARE(oBox.windowTitle(), QStringLiteral("ALERT"));
    QCOMPARE(oBox.text(), QStringLiteral("<b>not markup</b>"));
    QCOMPARE(oBox.objectName(), QStringLiteral("SomeQuestion"));
    QVERIFY(!oBox.windowIcon().isNull());
    if (placed) {
        // A third of the desktop plus 20, in whole numbers: 1000 x 800 gives 333 + 20 = 353 and
        // 266 + 20 = 286.
        const QRect cDesktop = Screens::desktop();
        QCOMPARE(oBox.pos(), QPoint(cDesktop.width() / 3 + 20, cDesktop.height() / 3 + 20));
    }
    // A standard icon is also held as a pixmap, so Information without Picture still expects one
    // here.
    QCOMPARE(!oBox.iconPixmap().isNull(), picture || information);
    if (picture)
        QCOMPARE(oBox.iconPixmap().size(), QSize(32, 32));
    // With both options set icon() is left unchecked, because QMessageBox goes back to NoIcon once
    // it is given a pixmap.
    if (information && !picture)
        QCOMPARE(oBox.icon(), QMessageBox::Information);
    if (flags == 0)
        QCOMPARE(oBox.windowFlags(), eOwn);
    else if (flags == 1) {
        // Qt adjusts the flags a window is given, so the expected value comes from a second box
        // treated the same way and not from the bare constant.
        QMessageBox oReference;
        oReference.setWindowFlags(Qt::WindowStaysOnTopHint);
        QCOMPARE(oBox.windowFlags(), oReference.windowFlags());
        QVERIFY(oBox.windowFlags() != (eOwn | Qt::WindowStaysOnTopHint));
    }
    else
        QCOMPARE(oBox.windowFlags(), eOwn | Qt::WindowStaysOnTopHint);
}

void TestAlertBox::buttonsKeepTheirTextsAndDefault()
{
    QMessageBox oBox;
    AlertBox::prepare(oBox, QStringLiteral("ALERT"), QStringLiteral("q"));
    AlertBox::setButtons(oBox,
                         {{QMessageBox::Yes, QStringLiteral("Ja")},
                          {QMessageBox::YesToAll, QStringLiteral("YesToAll")},
                          {QMessageBox::Cancel, QStringLiteral("Abbrechen")}},
                         QMessageBox::Cancel);
    QCOMPARE(oBox.buttons().size(), 3);
    QCOMPARE(oBox.button(QMessageBox::Yes)->text(), QStringLiteral("Ja"));
    QCOMPARE(oBox.button(QMessageBox::YesToAll)->text(), QStringLiteral("YesToAll"));
    QCOMPARE(oBox.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    QCOMPARE(oBox.defaultButton(), oBox.button(QMessageBox::Cancel));

    // Without a default the box keeps its own choice.
    QMessageBox oOk;
    AlertBox::setButtons(oOk, {{QMessageBox::Ok, QStringLiteral("Ok")}});
    QCOMPARE(oOk.standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(oOk.button(QMessageBox::Ok)->text(), QStringLiteral("Ok"));
}

void TestAlertBox::modalBoxAnswered_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    // NoButton names no button to press, and the row then expects Yes back.
    QTest::newRow("the default") << int(QMessageBox::NoButton) << int(QMessageBox::Yes);
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << int(QMessageBox::Cancel);
    QTest::newRow("yes to all") << int(QMessageBox::YesToAll) << int(QMessageBox::YesToAll);
}

// The file question every file drop and share asks, answered as a user
// would: the button pressed comes back, Yes is the default.
void TestAlertBox::modalBoxAnswered()
{
    QFETCH(int, answer);
    QFETCH(int, result);
    // Has to exist before the question is asked, since the call below blocks until the modal box
    // is closed.
    BoxAnswerer oAnswerer(static_cast<QMessageBox::StandardButton>(answer));
    const QMessageBox::StandardButton eResult = AlertBox::askFileQuestion(
        {QStringLiteral("ALERT"), QStringLiteral("Share?"), QStringLiteral("FileQuestion"),
         AlertBox::Placed | AlertBox::Information | AlertBox::Picture | AlertBox::OnTop, QStringLiteral("Yes"),
         QStringLiteral("Yes To All"), QStringLiteral("Cancel")});
    QCOMPARE(int(eResult), result);
    // Comparing whole lists also proves that exactly one box appeared.
    QCOMPARE(oAnswerer.mlstTitles, QStringList{QStringLiteral("ALERT")});
    QCOMPARE(oAnswerer.mlstTexts, QStringList{QStringLiteral("Share?")});
    // The order of the buttons depends on the platform's style, so the captions are sorted before
    // they are compared.
    QStringList lstButtons = oAnswerer.mlstButtons;
    lstButtons.sort();
    QCOMPARE(lstButtons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Yes"), QStringLiteral("Yes To All")}));
    QVERIFY(oAnswerer.mbDefaultYes);
}

SHELL_TEST_MAIN(TestAlertBox)
#include "tst_alertbox.moc"
