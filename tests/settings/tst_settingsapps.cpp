// The Third Party Apps page and its names and icons window: the list file
// and the icon files beside it, read back after every change.
#include <QImage>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "CAdvanceIconSet.h"
#include "CThirdPartyApp.h"
#include "BoxAnswerer.h"
#include "ShellTestMain.h"
#include "TestEnv.h"

// Drives the apps page and its names window through their public members, then compares the
// outcome with the bytes of config/thirdpartyApps.txt and the icon files beside it. A test starts
// from the directory that init has cleared, writes its list and icons first and builds the page
// after that, because the rows are expected as soon as the constructor returns. Tests that click
// show the page and wait for it to be exposed first. The last test builds the names window alone,
// without the page.
class TestSettingsApps : public QObject
{
    Q_OBJECT
public:
    explicit TestSettingsApps(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void init();
    void readsTheList_data();
    void readsTheList();
    void ninthCellOpensSecondRow();
    void removeRebuildsInOrder();
    void sharedIconKeptUntilLastRemoved();
    void removingTheOnlyEntryEmptiesTheFile();
    void renameRewritesTheFile();
    void removedRowTakesItsButton();

private:
    QByteArray listFile() const { return mpEnv->readFile(QStringLiteral("config/thirdpartyApps.txt")); }
    bool exists(const QString &strName) const { return QFile::exists(mpEnv->configDir() + QLatin1Char('/') + strName); }
    void writeIcon(const QString &strName, Qt::GlobalColor eColour);
    TestEnv *mpEnv;
};

// Qt Test calls this before each test function and each data row. Without it the "no file" row
// could find a list left by an earlier test, and the checks for deleted icons could be met or
// broken by old files. Only PNG files and the list are removed; the rest of the configuration
// stays.
void TestSettingsApps::init()
{
    QDir oConfig(mpEnv->configDir());
    for (const QString &strName : oConfig.entryList(QStringList() << QStringLiteral("*.png") << QStringLiteral("thirdpartyApps.txt")))
        oConfig.remove(strName);
}

// The icon belongs to an entry through its name, which is the program's file name plus ".png":
// /opt/B.exe goes with B.exe.png. A failed QVERIFY here leaves only this helper; the calling test
// is marked as failed but runs on.
void TestSettingsApps::writeIcon(const QString &strName, Qt::GlobalColor eColour)
{
    QImage oImage(8, 8, QImage::Format_RGB32);
    oImage.fill(eColour);
    QVERIFY(oImage.save(mpEnv->configDir() + QLatin1Char('/') + strName, "PNG"));
}

void TestSettingsApps::readsTheList_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("paths");
    // An empty array stands for an absent file: readsTheList then writes nothing, and reading the
    // missing file back has to give empty bytes too.
    QTest::newRow("no file") << QByteArray() << QStringList() << QStringList();
    // Four lines give two entries. The second line is empty and the third holds only blanks and a
    // CR, so a plain test for an empty line would let the third one through.
    QTest::newRow("blank lines skipped") << QByteArray("/opt/a/One.exe|One\n\n   \r\n/opt/b/Two.exe|Second\n")
                                         << QStringList{QStringLiteral("One"), QStringLiteral("Second")}
                                         << QStringList{QStringLiteral("/opt/a/One.exe"), QStringLiteral("/opt/b/Two.exe")};
    // With no bar in the line the name comes from the file name, less its last suffix only:
    // Viewer.old.exe becomes Viewer.old, not Viewer.
    QTest::newRow("path only") << QByteArray("/opt/apps/Viewer.old.exe\n") << QStringList{QStringLiteral("Viewer.old")}
                               << QStringList{QStringLiteral("/opt/apps/Viewer.old.exe")};
    QTest::newRow("third field dropped") << QByteArray("/opt/P.exe|N|X\n") << QStringList{QStringLiteral("N")}
                                         << QStringList{QStringLiteral("/opt/P.exe")};
    // The letter takes two bytes in UTF-8, so decoding byte by byte would show two characters. The
    // CR before the line feed must not end up in the name.
    QTest::newRow("CR LF and UTF-8") << QByteArray("/opt/Caf\xc3\xa9.exe|Caf\xc3\xa9\r\n")
                                     << QStringList{QString::fromUtf8("Caf\xc3\xa9")}
                                     << QStringList{QString::fromUtf8("/opt/Caf\xc3\xa9.exe")};
}

void TestSettingsApps::readsTheList()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, names);
    QFETCH(QStringList, paths);
    if (!file.isEmpty())
        mpEnv->writeConfigFile(QStringLiteral("thirdpartyApps.txt"), file);
    CThirdPartyApp oPage;
    QTableWidget *pTable = oPage.AdvanceIconSet()->tableWidget;
    // Both sizes are checked before the loop because a failed QCOMPARE returns, which keeps the
    // indexed calls below within range.
    QCOMPARE(oPage.vBtnAppList.size(), names.size());
    QCOMPARE(pTable->rowCount(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(pTable->item(i, CAdvanceIconSet::NameColumn)->text(), names.at(i));
        QCOMPARE(pTable->item(i, CAdvanceIconSet::PathColumn)->text(), paths.at(i));
    }
    // Reading writes nothing.
    QCOMPARE(listFile(), file);
}

void TestSettingsApps::ninthCellOpensSecondRow()
{
    QByteArray baFile;
    for (int i = 1; i <= 9; ++i)
        baFile += QStringLiteral("/opt/App%1.exe|App%1\n").arg(i).toUtf8();
    mpEnv->writeConfigFile(QStringLiteral("thirdpartyApps.txt"), baFile);
    CThirdPartyApp oPage;
    QCOMPARE(oPage.tblAppWidget->columnCount(), 8);
    QCOMPARE(oPage.tblAppWidget->rowCount(), 2);
    // Entry i sits in row i / 8 and column i % 8: index 7 is the last cell of row 0, index 8 the
    // first cell of row 1.
    QCOMPARE(oPage.tblAppWidget->cellWidget(0, 7), oPage.vCellWidgetList.at(7));
    QCOMPARE(oPage.tblAppWidget->cellWidget(1, 0), oPage.vCellWidgetList.at(8));
    QCOMPARE(oPage.vBtnAppList.at(8)->objectName(), QStringLiteral("App9"));
    // The remove button carries the entry's name with an X appended, so App9 and App9X belong
    // together.
    QCOMPARE(oPage.vBtnRemoveList.at(8)->objectName(), QStringLiteral("App9X"));
}

void TestSettingsApps::removeRebuildsInOrder()
{
    mpEnv->writeConfigFile(QStringLiteral("thirdpartyApps.txt"),
                           "/opt/A.exe|A\n/opt/B.exe|B\n/opt/C.exe|C\n/opt/D.exe|D\n/opt/E.exe|E\n");
    writeIcon(QStringLiteral("B.exe.png"), Qt::red);
    CThirdPartyApp oPage;
    oPage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oPage));
    QTest::mouseClick(oPage.vBtnRemoveList.at(1), Qt::LeftButton);
    QCOMPARE(listFile(), QByteArray("/opt/A.exe|A\n/opt/C.exe|C\n/opt/D.exe|D\n/opt/E.exe|E\n"));
    QCOMPARE(oPage.vBtnAppList.size(), 4);
    // D moved from index 3 to index 2. The button lists and the table of the names window have to
    // close the gap together, as both are addressed by position.
    QCOMPARE(oPage.vBtnAppList.at(2)->objectName(), QStringLiteral("D"));
    QTableWidget *pTable = oPage.AdvanceIconSet()->tableWidget;
    QCOMPARE(pTable->rowCount(), 4);
    QCOMPARE(pTable->item(2, CAdvanceIconSet::NameColumn)->text(), QStringLiteral("D"));
    QCOMPARE(oPage.AdvanceIconSet()->vBtnChangeIconList.size(), 4);
    // No other entry runs a program named B.exe, so its icon goes with it.
    QVERIFY(!exists(QStringLiteral("B.exe.png")));
    // The discarded cells are released once control is back in the loop.
    QTRY_COMPARE(oPage.tblAppWidget->findChildren<QPushButton *>().size(), 8);
}

void TestSettingsApps::sharedIconKeptUntilLastRemoved()
{
    // Both programs are called Tool.exe in different directories, so they share the one icon file
    // Tool.exe.png.
    mpEnv->writeConfigFile(QStringLiteral("thirdpartyApps.txt"), "/opt/a/Tool.exe|T1\n/opt/b/Tool.exe|T2\n");
    writeIcon(QStringLiteral("Tool.exe.png"), Qt::blue);
    CThirdPartyApp oPage;
    oPage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oPage));
    QTest::mouseClick(oPage.vBtnRemoveList.at(0), Qt::LeftButton);
    QVERIFY(exists(QStringLiteral("Tool.exe.png")));
    QCOMPARE(listFile(), QByteArray("/opt/b/Tool.exe|T2\n"));
    // Index 0 again, since T2 moved to the front after the first removal. Now no entry needs the
    // icon.
    QTest::mouseClick(oPage.vBtnRemoveList.at(0), Qt::LeftButton);
    QVERIFY(!exists(QStringLiteral("Tool.exe.png")));
}

void TestSettingsApps::removingTheOnlyEntryEmptiesTheFile()
{
    mpEnv->writeConfigFile(QStringLiteral("thirdpartyApps.txt"), "relative/Only.exe|Only\n");
    writeIcon(QStringLiteral("Only.exe.png"), Qt::green);
    CThirdPartyApp oPage;
    oPage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oPage));
    QVERIFY(!oPage.vBtnAppList.first()->icon().isNull());
    QTest::mouseClick(oPage.vBtnRemoveList.at(0), Qt::LeftButton);
    // Existence is checked apart from the size, because a missing file also reads back as empty
    // bytes.
    QVERIFY(exists(QStringLiteral("thirdpartyApps.txt")));
    QCOMPARE(listFile().size(), 0);
    QVERIFY(!exists(QStringLiteral("Only.exe.png")));
    QCOMPARE(oPage.AdvanceIconSet()->tableWidget->rowCount(), 0);
}

void TestSettingsApps::renameRewritesTheFile()
{
    mpEnv->writeConfigFile(QStringLiteral("thirdpartyApps.txt"), "/opt/A.exe|A\nrel/B.exe|B\n");
    CThirdPartyApp oPage;
    CAdvanceIconSet *pWindow = oPage.AdvanceIconSet();
    QTableWidget *pTable = pWindow->tableWidget;
    // A change without the double-click is not saved at once.
    pTable->item(0, CAdvanceIconSet::NameColumn)->setText(QStringLiteral("Quiet"));
    QCOMPARE(listFile(), QByteArray("/opt/A.exe|A\nrel/B.exe|B\n"));
    // Calling the slot directly sets the mark that makes the next change of an item save the list.
    pWindow->slotCellDoubleClicked(1, CAdvanceIconSet::NameColumn);
    pTable->item(1, CAdvanceIconSet::NameColumn)->setText(QStringLiteral("Bee|x"));
    // Saving turns the relative path into an absolute one, based on the current directory. The
    // test computes it the same way, so it passes wherever it is started.
    const QString strAbsolute = QFileInfo(QStringLiteral("rel/B.exe")).absoluteFilePath();
    // A save writes the whole table, so the earlier, unsaved "Quiet" reaches the file together
    // with the new name. The bar in "Bee|x" is written as typed.
    QCOMPARE(QString::fromUtf8(listFile()),
             QStringLiteral("/opt/A.exe|Quiet\n") + strAbsolute + QStringLiteral("|Bee|x\n"));
    // The pending mark was used up by that save.
    pTable->item(0, CAdvanceIconSet::NameColumn)->setText(QStringLiteral("Again"));
    QVERIFY(!listFile().contains("Again"));
}

void TestSettingsApps::removedRowTakesItsButton()
{
    // The window's own write refuses an empty text.
    CAdvanceIconSet oWindow;
    oWindow.WriteThirdPartAppToFile(mpEnv->configDir(), QString());
    // init removed the list, so its absence shows that the call did not even create an empty file.
    QVERIFY(!exists(QStringLiteral("thirdpartyApps.txt")));
    oWindow.addApp(QStringLiteral("/opt/x/Pic.exe"), QStringLiteral("Pic"));
    oWindow.addApp(QStringLiteral("/opt/y/Other.exe"), QStringLiteral("Other"));
    oWindow.removeApp(0);
    QCOMPARE(oWindow.tableWidget->rowCount(), 1);
    QCOMPARE(oWindow.vBtnChangeIconList.size(), 1);
    // The button left in the list must be the very one in the row that moved up. The cast is there
    // because QCOMPARE wants both sides to have the same type.
    QCOMPARE(oWindow.tableWidget->cellWidget(0, CAdvanceIconSet::ChangeIconColumn),
             static_cast<QWidget *>(oWindow.vBtnChangeIconList.first()));
    QCOMPARE(oWindow.tableWidget->item(0, CAdvanceIconSet::PathColumn)->text(), QStringLiteral("/opt/y/Other.exe"));
}

SHELL_TEST_MAIN(TestSettingsApps)
#include "tst_settingsapps.moc"
