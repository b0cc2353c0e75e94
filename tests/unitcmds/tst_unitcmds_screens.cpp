// The whiteboard flag file on a desktop with two screens: the test starts an
// X server of its own with two screens before the application exists, so the
// room unit's own client sees both.
#include <QtTest>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>

#include "CGatewayTraits.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"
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

// Starts "Xvfb :N -screen 0 ... -screen 1 ..." on a free display and points
// the application at it before it exists; the server is stopped when the
// tests end.
int main(int argc, char **argv)
{
    qint64 nServer = 0;
    for (int n = 170; n < 260 && !nServer; ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        qint64 nPid = 0;
        if (!QProcess::startDetached(QStringLiteral("Xvfb"),
                                     QStringList() << QStringLiteral(":%1").arg(n) << QStringLiteral("-screen")
                                                   << QStringLiteral("0") << QStringLiteral("800x600x24")
                                                   << QStringLiteral("-screen") << QStringLiteral("1")
                                                   << QStringLiteral("800x600x24") << QStringLiteral("-nolisten")
                                                   << QStringLiteral("tcp") << QStringLiteral("-noreset"),
                                     QString(), &nPid))
            break;
        bool bUp = false;
        for (int i = 0; i < 100 && !bUp; ++i) {
            QThread::msleep(50);
            bUp = QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n));
        }
        if (bUp) {
            nServer = nPid;
            qputenv("DISPLAY", QByteArray(":") + QByteArray::number(n));
            qputenv("QT_QPA_PLATFORM", "xcb");
        } else {
            ::kill(pid_t(nPid), SIGKILL);
        }
    }
    int nResult = 0;
    {
        QApplication oApp(argc, argv);
        TestUnitCmdsScreens oTest;
        nResult = QTest::qExec(&oTest, argc, argv);
    }
    if (nServer)
        ::kill(pid_t(nServer), SIGTERM);
    return nResult;
}

#include "tst_unitcmds_screens.moc"
