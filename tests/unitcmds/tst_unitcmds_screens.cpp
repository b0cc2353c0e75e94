// The whiteboard flag file on a desktop with two screens: the test runs on an
// X server of its own with two screens, started before the application
// exists, so the room unit's own client sees both.
#include <QtTest>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>

#include <sys/stat.h>
#include <sys/types.h>

#include "CGatewayTraits.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "ShellTestMain.h"
#include "TestEnv.h"

class TestUnitCmdsScreens : public QObject
{
    Q_OBJECT
private slots:
    void whiteboardFlagFile();
    void captureCardCount_data();
    void captureCardCount();
};

void TestUnitCmdsScreens::whiteboardFlagFile()
{
    if (QGuiApplication::screens().size() < 2)
        QSKIP("the X server of the test did not come up with two screens");
    TestEnv oEnv;
    CBuildTraits::install(new CGatewayTraits);
    CMainWindow oWindow;
    CNUVMaster *pMaster = oWindow.Master();
    const QString strFile = oEnv.configDir() + QStringLiteral("/whiteboardon.txt");
    QVERIFY(QDir().mkpath(oEnv.configDir()));

    pMaster->CreatRmvWhiteBrdFile(1);
    QCOMPARE(oEnv.readFile(QStringLiteral("config/whiteboardon.txt")), QByteArray("1"));
    struct stat oStat;
    QCOMPARE(::stat(QFile::encodeName(strFile).constData(), &oStat), 0);
    QCOMPARE(int(oStat.st_mode & 0777), 0644);
    // Opened again: the file is written once, not again.
    QFile oFile(strFile);
    QVERIFY(oFile.open(QIODevice::WriteOnly));
    oFile.write("kept");
    oFile.close();
    pMaster->CreatRmvWhiteBrdFile(1);
    QCOMPARE(oEnv.readFile(QStringLiteral("config/whiteboardon.txt")), QByteArray("kept"));
    pMaster->CreatRmvWhiteBrdFile(0);
    QVERIFY(!QFile::exists(strFile));
    // A config folder that cannot take the file: nothing written, no crash.
    pMaster->mpData->mstrConfigPath = oEnv.path(QStringLiteral("missing/config"));
    pMaster->CreatRmvWhiteBrdFile(1);
    QVERIFY(!QFile::exists(pMaster->mpData->mstrConfigPath + QStringLiteral("/whiteboardon.txt")));
}

void TestUnitCmdsScreens::captureCardCount_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("count");
    QTest::newRow("two inputs") << QByteArray("2\n") << true << 2;
    QTest::newRow("blanks around") << QByteArray("  1 \r\n") << true << 1;
    QTest::newRow("not a number") << QByteArray("two") << true << 0;
    QTest::newRow("empty file") << QByteArray() << true << 0;
    QTest::newRow("missing file") << QByteArray() << false << 0;
}

void TestUnitCmdsScreens::captureCardCount()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, present);
    QFETCH(int, count);
    TestEnv oEnv;
    CBuildTraits::install(new CGatewayTraits);
    CMainWindow oWindow;
    if (present)
        oEnv.writeConfigFile(QStringLiteral("CaptureCardInfo.txt"), content);
    QCOMPARE(oWindow.Master()->GetNoOfCards(), count);
}

// The X server, with two screens, is there before the application object.
int main(int argc, char **argv)
{
    return runWithOwnXServer(
        argc, argv,
        [argc, argv](TestEnv *) {
            TestUnitCmdsScreens oTest;
            return QTest::qExec(&oTest, argc, argv);
        },
        QStringLiteral("800x600x24"), {QStringLiteral("-screen"), QStringLiteral("1"), QStringLiteral("800x600x24")});
}

#include "tst_unitcmds_screens.moc"
