// The LAN page against the real control server (NUVApiServer from
// build/bin), which reads and judges the unit's interface file under the
// scratch system root: the values it reports fill the page, and a refused
// change or an unreadable file ends in the page's messages.
#include <QtTest>

#include <QDir>

#include "CLANSetting.h"
#include "CMainWindow.h"
#include "CSCControl.h"
#include "BoxAnswerer.h"
#include "SettingsTestSupport.h"
#include "ShellTestMain.h"

class TestSettingsApi : public QObject
{
    Q_OBJECT
public:
    explicit TestSettingsApi(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void serverValuesFillThePage();
    void refusedAddressEndsTheWait();
    void unreadableFileIsReported();
    void withoutTheFileTheMachinesSettingsShow();

private:
    QString interfaceFile() const
    {
        return mpEnv->path(QStringLiteral("sys/etc/sysconfig/network-scripts/ifcfg-eth0"));
    }
    void writeInterface(const QByteArray &baText);

    TestEnv *mpEnv;
    BoxAnswerer *mpBoxes = nullptr;
    CMainWindow *mpWindow = nullptr;
};

void TestSettingsApi::initTestCase()
{
    if (!mpEnv->servicesUp())
        QSKIP("the unit's services are not running");
    prepareScratchUnit(mpEnv);
    installStandIns(mpEnv);
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    mpBoxes = new BoxAnswerer;
    QProcess *pServer = mpEnv->startProgram(QStringLiteral("NUVApiServer"));
    QVERIFY(pServer->state() == QProcess::Running);
    QVERIFY2(TestEnv::waitForPort(9982, 15000), "NUVApiServer did not come up on 9982");
}

void TestSettingsApi::cleanup()
{
    delete mpWindow;
    mpWindow = nullptr;
    mpBoxes->clear();
}

void TestSettingsApi::cleanupTestCase()
{
    delete mpBoxes;
    mpBoxes = nullptr;
}

void TestSettingsApi::writeInterface(const QByteArray &baText)
{
    QDir().mkpath(QFileInfo(interfaceFile()).absolutePath());
    QFile oFile(interfaceFile());
    QVERIFY(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    oFile.write(baText);
}

void TestSettingsApi::serverValuesFillThePage()
{
    writeInterface("DEVICE=eth0\nIPADDR=10.20.30.40\nNETMASK=255.255.255.0\nGATEWAY=10.20.30.1\nDNS1=10.20.30.2\n");
    mpWindow = openSettingsWindow();
    CLANSetting *pPage = mpWindow->mpLANSetting;
    QTRY_COMPARE_WITH_TIMEOUT(pPage->leIPAddrs->text(), QStringLiteral("10.20.30.40"), 15000);
    QCOMPARE(pPage->leSubMask->text(), QStringLiteral("255.255.255.0"));
    QCOMPARE(pPage->leDfaultGateway->text(), QStringLiteral("10.20.30.1"));
    QCOMPARE(pPage->leDNSSrvr1->text(), QStringLiteral("10.20.30.2"));
    QVERIFY(mpBoxes->mlstTexts.isEmpty());
}

void TestSettingsApi::refusedAddressEndsTheWait()
{
    writeInterface("IPADDR=10.20.30.40\nNETMASK=255.255.255.0\n");
    const QByteArray baBefore = mpEnv->readFile(QStringLiteral("sys/etc/sysconfig/network-scripts/ifcfg-eth0"));
    mpWindow = openSettingsWindow();
    CLANSetting *pPage = mpWindow->mpLANSetting;
    QTRY_COMPARE_WITH_TIMEOUT(pPage->leIPAddrs->text(), QStringLiteral("10.20.30.40"), 15000);
    pPage->leIPAddrs->setText(QStringLiteral("10.20.30.400"));
    QTest::mouseClick(pPage->btnAplySeting, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(mpBoxes->mlstTexts,
                              QStringList{QStringLiteral("There is a problem to apply network settings.")}, 15000);
    QTRY_VERIFY(!pPage->mpWaitFrame);
    QVERIFY(!pPage->mTimerWait.isActive());
    QCOMPARE(mpEnv->readFile(QStringLiteral("sys/etc/sysconfig/network-scripts/ifcfg-eth0")), baBefore);
    QVERIFY(!QFile::exists(mpEnv->configDir() + QStringLiteral("/ipadd.txt")));
}

// An interface file that cannot be read (a folder in its place) is
// reported and fills nothing.
void TestSettingsApi::unreadableFileIsReported()
{
    QFile::remove(interfaceFile());
    QVERIFY(QDir().mkpath(interfaceFile()));
    mpWindow = openSettingsWindow();
    QTRY_COMPARE_WITH_TIMEOUT(mpBoxes->mlstTexts, QStringList{QStringLiteral("You can not read network config file.")},
                              15000);
    QCOMPARE(mpWindow->mpLANSetting->leIPAddrs->text(), QString());
    QVERIFY(QDir(interfaceFile()).removeRecursively());
}

// A fresh unit has no interface file (a Debian machine has none): the page
// shows the settings the machine runs with for the unit's address, and no
// box.
void TestSettingsApi::withoutTheFileTheMachinesSettingsShow()
{
    QFile::remove(interfaceFile());
    mpEnv->writeConfigFile(QStringLiteral("ipadd.txt"), "127.0.0.1\n");
    mpWindow = openSettingsWindow();
    CLANSetting *pPage = mpWindow->mpLANSetting;
    QTRY_COMPARE_WITH_TIMEOUT(pPage->leIPAddrs->text(), QStringLiteral("127.0.0.1"), 15000);
    QCOMPARE(pPage->leSubMask->text(), QStringLiteral("255.0.0.0"));
    QVERIFY(mpBoxes->mlstTexts.isEmpty());
    mpEnv->removeConfigFile(QStringLiteral("ipadd.txt"));
}

SHELL_TEST_MAIN(TestSettingsApi)
#include "tst_settingsapi.moc"
