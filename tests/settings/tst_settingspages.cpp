// The room name/code, authentication, volume and language pages as real
// windows: the files they write are read back, the messages they show are
// compared with their exact texts.
#include <QComboBox>
#include <QtTest>

#include "CAuthentication.h"
#include "CLanguageTrans.h"
#include "CNUVFunc.h"
#include "CRegionalLang.h"
#include "CRoomSettings.h"
#include "CStyleLoad.h"
#include "CVolumeSetting.h"
#include "BoxAnswerer.h"
#include "ShellTestMain.h"
#include "TestEnv.h"

// Drives the settings pages as live widgets and judges them by the files they leave in the config
// folder and the boxes they raise. The usual path is to write the input files, build the page,
// work its widgets, and read files and box texts back. The pages load their files while they are
// constructed, so input has to be on disk before the page object exists. The tests share one
// environment and one config folder, and the clearing before each run keeps them independent of
// each other. Rows whose expected file is empty rely on a missing file reading back as an empty
// byte array.
class TestSettingsPages : public QObject
{
    Q_OBJECT
public:
    // The environment is borrowed: this class keeps the pointer and does not delete it, so it has
    // to outlive the test object.
    explicit TestSettingsPages(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    // QtTest calls this before each test function and, for data driven ones, before each row, so
    // no row sees the files of the row before it.
    void init();
    void roomPageWithoutFiles();
    void roomNameOnAndOff();
    void roomCodeOffTakesAlwaysShow();
    void refreshTime();
    void refreshTimeFromFile();
    void customNameAnswer_data();
    void customNameAnswer();
    void authenticationLoads_data();
    void authenticationLoads();
    void presentationModeBox_data();
    void presentationModeBox();
    void authenticationApply_data();
    void authenticationApply();
    void databaseBasedClearsDirectory();
    void volumeSelection_data();
    void volumeSelection();
    void volumeApply_data();
    void volumeApply();
    void languageCodeAtStart_data();
    void languageCodeAtStart();
    void languageApply();
    void brandSheets();
    void scrambling_data();
    void scrambling();

private:
    void clearConfig();
    // A missing and an empty file both come back as an empty array. Where the difference matters a
    // test asks exists() as well, as volumeApply() does.
    QByteArray config(const QString &strName) const { return mpEnv->readFile(QStringLiteral("config/") + strName); }
    bool exists(const QString &strName) const { return QFile::exists(mpEnv->configDir() + QLatin1Char('/') + strName); }
    TestEnv *mpEnv;
};

// Used both for clearing and for the check that loading writes nothing. A page file that is not
// named here would survive into the next test and escape that check.
static const QStringList s_lstPageFiles = {
    QStringLiteral("roomname.txt"), QStringLiteral("roomnamevalueshow.txt"), QStringLiteral("roomcode.txt"),
    QStringLiteral("roomcodeshow.txt"), QStringLiteral("strDateTime.txt"), QStringLiteral("roomcodebothscreen.txt"),
    QStringLiteral("refreshtime.txt"), QStringLiteral("ipadd.txt"), QStringLiteral("chkPresentationMode.txt"),
    QStringLiteral("strOU_GroupFile.txt"), QStringLiteral("strADSettings.txt"), QStringLiteral("language.txt"),
    QStringLiteral("audio/audiocard.txt"), QStringLiteral("audio/audioCmd.txt"), QStringLiteral("audio/ran.txt")};

void TestSettingsPages::clearConfig()
{
    // QFile::remove() only returns false when a file is not there, so the result is ignored and a
    // clean folder is fine.
    for (const QString &strName : s_lstPageFiles)
        QFile::remove(mpEnv->configDir() + QLatin1Char('/') + strName);
    // The brand marker lies beside the config folder, not in it. Left over from brandSheets(), it
    // would switch titles and labels to the other brand in the tests that follow.
    QFile::remove(mpEnv->home() + QStringLiteral("/oro.txt"));
}

void TestSettingsPages::init()
{
    clearConfig();
}

// Pins the defaults of a page that finds none of its files, and that building it has no side
// effects: no file is created and no reboot message appears, although a refresh time gets
// selected.
void TestSettingsPages::roomPageWithoutFiles()
{
    BoxAnswerer oBoxes;
    CRoomSettings oPage(nullptr);
    QVERIFY(!oPage.chkShowRoomName->isChecked());
    QVERIFY(!oPage.chkActvatRCode->isChecked());
    QVERIFY(!oPage.chkShwDateOnWal->isChecked());
    QCOMPARE(oPage.cmbRefreshTime->currentText(), QStringLiteral("30"));
    QVERIFY(oPage.leRoomName->text().isEmpty());
    // ColorText() gives the numbers out of the button's style sheet with their spacing, so the
    // blanks after the commas count in this comparison.
    QCOMPARE(CRoomSettings::ColorText(oPage.btnColorBox1->styleSheet()), QStringLiteral("0, 0, 0"));
    for (const QString &strName : s_lstPageFiles)
        QVERIFY2(!exists(strName), qPrintable(strName));
    QVERIFY(oBoxes.mlstTexts.isEmpty());
}

void TestSettingsPages::roomNameOnAndOff()
{
    // With no custom name on disk the page falls back to this address for the name field.
    mpEnv->writeConfigFile(QStringLiteral("ipadd.txt"), "10.1.2.3");
    mpEnv->writeConfigFile(QStringLiteral("roomnamevalueshow.txt"), "Blue Room\n");
    // The custom name is only shown once the name is switched on.
    QFile::remove(mpEnv->configDir() + QStringLiteral("/roomnamevalueshow.txt"));
    CRoomSettings oPage(nullptr);
    oPage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oPage));
    // A check box reacts only to clicks on its indicator and label. The default click position is
    // the middle of the widget, which can lie to the right of a short label, so the click goes 5
    // pixels from the left edge at half height.
    QTest::mouseClick(oPage.chkShowRoomName, Qt::LeftButton, {}, QPoint(5, oPage.chkShowRoomName->height() / 2));
    QVERIFY(oPage.chkShowRoomName->isChecked());
    // Switching the name on stores its colour, not the name: the text is the fresh button's "0, 0,
    // 0" with its blanks, plus a line end.
    QCOMPARE(config(QStringLiteral("roomname.txt")), QByteArray("0, 0, 0\n"));
    QCOMPARE(oPage.leRoomName->text(), QStringLiteral("10.1.2.3"));
    QVERIFY(oPage.leRoomName->isEnabled());

    // The custom name is put on disk while the box is on, so that the next click has a file to
    // remove. Without it the check that the file is gone would prove nothing.
    mpEnv->writeConfigFile(QStringLiteral("roomnamevalueshow.txt"), "Blue Room\n");
    QTest::mouseClick(oPage.chkShowRoomName, Qt::LeftButton, {}, QPoint(5, oPage.chkShowRoomName->height() / 2));
    QVERIFY(!exists(QStringLiteral("roomname.txt")));
    QVERIFY(!exists(QStringLiteral("roomnamevalueshow.txt")));
    QVERIFY(oPage.leRoomName->text().isEmpty());
    QVERIFY(!oPage.leRoomName->isEnabled());
    // Switching off resets the colour with a sheet that has no blanks between the numbers, unlike
    // the one a fresh page starts with, so this text is compared whole.
    QCOMPARE(oPage.btnColorBox1->styleSheet(), QStringLiteral("background-color: rgb(0,0,0);"));
}

// The "always show" choice depends on the room code: switching the code off has to delete both
// files and to clear and disable the second box. Switching it on again must not bring the old
// colour back.
void TestSettingsPages::roomCodeOffTakesAlwaysShow()
{
    mpEnv->writeConfigFile(QStringLiteral("roomcode.txt"), "12,34,56\n");
    mpEnv->writeConfigFile(QStringLiteral("roomcodeshow.txt"), "1\n");
    CRoomSettings oPage(nullptr);
    QVERIFY(oPage.chkActvatRCode->isChecked());
    QVERIFY(oPage.chkAlwysShwOnWall->isChecked());
    // Trimmed because the file's line end may be carried along into the style sheet; only the
    // numbers matter here.
    QCOMPARE(CRoomSettings::ColorText(oPage.btnColorBox2->styleSheet()).trimmed(), QStringLiteral("12,34,56"));
    // The page is never shown in this test. setChecked() still emits the change signals, so the
    // page has to react to the state and not just to a mouse click.
    oPage.chkActvatRCode->setChecked(false);
    QVERIFY(!exists(QStringLiteral("roomcode.txt")));
    QVERIFY(!exists(QStringLiteral("roomcodeshow.txt")));
    QVERIFY(!oPage.chkAlwysShwOnWall->isChecked());
    QVERIFY(!oPage.chkAlwysShwOnWall->isEnabled());
    oPage.chkActvatRCode->setChecked(true);
    // The earlier 12,34,56 is gone: switching off reset the button to black, and that is what gets
    // stored now.
    QCOMPARE(config(QStringLiteral("roomcode.txt")), QByteArray("0,0,0\n"));
}

void TestSettingsPages::refreshTime()
{
    BoxAnswerer oBoxes;
    CRoomSettings oPage(nullptr);
    // findText() gives -1 when there is no such entry; that would clear the selection and the file
    // comparison below would fail.
    oPage.cmbRefreshTime->setCurrentIndex(oPage.cmbRefreshTime->findText(QStringLiteral("10")));
    // The value is stored without a line end and is already on disk when the index change returns.
    // The message is waited for separately because it may come up later.
    QCOMPARE(config(QStringLiteral("refreshtime.txt")), QByteArray("10"));
    QTRY_COMPARE(oBoxes.mlstTexts, QStringList() << QStringLiteral("Please reboot the system."));
    QCOMPARE(oBoxes.mlstTitles, QStringList() << QStringLiteral("Tessalo"));
}

void TestSettingsPages::refreshTimeFromFile()
{
    // Blanks and a line end around the number are accepted: " 50 \n" selects the entry "50".
    mpEnv->writeConfigFile(QStringLiteral("refreshtime.txt"), " 50 \n");
    CRoomSettings oPage(nullptr);
    QCOMPARE(oPage.cmbRefreshTime->currentText(), QStringLiteral("50"));
    // A number that is not among the entries selects nothing, rather than falling back to the
    // default of 30 used when the file is absent.
    mpEnv->writeConfigFile(QStringLiteral("refreshtime.txt"), "7");
    CRoomSettings oUnknown(nullptr);
    QCOMPARE(oUnknown.cmbRefreshTime->currentIndex(), -1);
}

void TestSettingsPages::customNameAnswer_data()
{
    // The button travels as a plain int, a type QtTest columns take without registration, and is
    // cast back where the answerer is built.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("yes") << int(QMessageBox::Yes) << QByteArray("Room 4\n");
    QTest::newRow("no") << int(QMessageBox::No) << QByteArray("old\n");
}

void TestSettingsPages::customNameAnswer()
{
    QFETCH(int, answer);
    QFETCH(QByteArray, file);
    // The old name has to be there first, so that the "no" row can show that it stays untouched.
    mpEnv->writeConfigFile(QStringLiteral("roomnamevalueshow.txt"), "old\n");
    CRoomSettings oPage(nullptr);
    // The blanks around the name are there to be cut: the "yes" row expects exactly "Room 4" and a
    // line end.
    oPage.leRoomName->setText(QStringLiteral("  Room 4 "));
    // Made after the page and just before the click, so that the one recorded text can only come
    // from Apply.
    BoxAnswerer oBoxes{QMessageBox::StandardButton(answer)};
    QTest::mouseClick(oPage.btnApply, Qt::LeftButton);
    // A failed comparison leaves the function, so first() below is not reached with an empty list.
    QCOMPARE(oBoxes.mlstTexts.size(), 1);
    QVERIFY(oBoxes.mlstTexts.first().startsWith(QStringLiteral("Enabling a Custom Name require DNS server configuration")));
    QCOMPARE(config(QStringLiteral("roomnamevalueshow.txt")), file);
}

void TestSettingsPages::authenticationLoads_data()
{
    // The first three columns are file contents, the other four the state expected of the page. A
    // kind of 2 selects the OU choice and 1 does not. In "role file wins" the mode file says 1,
    // the value for the database, yet the existing kind file puts the page on the directory. The
    // same mode without a kind file gives the database row, with the directory group disabled.
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("directory");
    QTest::addColumn<bool>("ouBased");
    QTest::addColumn<bool>("settingsEnabled");
    QTest::newRow("no files") << QByteArray() << QByteArray() << QByteArray() << false << false << false << false;
    QTest::newRow("directory, OU") << QByteArray("2\n") << QByteArray("2\n") << QByteArray("ksb.test\nMods\nParts\n")
                                   << true << true << true << true;
    QTest::newRow("role file wins") << QByteArray("1\n") << QByteArray("1\n") << QByteArray() << true << true << false
                                    << true;
    QTest::newRow("database") << QByteArray("1\n") << QByteArray() << QByteArray() << true << false << false << false;
}

void TestSettingsPages::authenticationLoads()
{
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, kind);
    QFETCH(QByteArray, settings);
    QFETCH(bool, on);
    QFETCH(bool, directory);
    QFETCH(bool, ouBased);
    QFETCH(bool, settingsEnabled);
    // An empty column means that the file is not created at all, so these rows test absence and
    // not an empty file.
    if (!mode.isEmpty())
        mpEnv->writeConfigFile(QStringLiteral("chkPresentationMode.txt"), mode);
    if (!kind.isEmpty())
        mpEnv->writeConfigFile(QStringLiteral("strOU_GroupFile.txt"), kind);
    if (!settings.isEmpty())
        mpEnv->writeConfigFile(QStringLiteral("strADSettings.txt"), settings);
    BoxAnswerer oBoxes;
    CAuthentication oPage(nullptr);
    QCOMPARE(oPage.chkActvatPresentMode->isChecked(), on);
    QCOMPARE(oPage.rbActiveDir->isChecked(), directory);
    QCOMPARE(oPage.rbOUBased->isChecked(), ouBased);
    QCOMPARE(oPage.gbAuthenticateMode->isEnabled(), on);
    QCOMPARE(oPage.gbActiveDirSettings->isEnabled(), settingsEnabled);
    if (!settings.isEmpty()) {
        // The settings file holds one value per line: the domain comes from the first and the
        // participant from the third.
        QCOMPARE(oPage.leActivDirDomain->text(), QStringLiteral("ksb.test"));
        QCOMPARE(oPage.leParticipant->text(), QStringLiteral("Parts"));
    }
    QCOMPARE(oPage.lblTessaloGrp->text(), QStringLiteral("Tessalo Group / OU"));
    // Loading writes nothing.
    QCOMPARE(config(QStringLiteral("chkPresentationMode.txt")), mode);
    QVERIFY(oBoxes.mlstTexts.isEmpty());
}

void TestSettingsPages::presentationModeBox_data()
{
    // Switching the mode on writes 2 when a directory settings file is present and 1 when there is
    // none, with no kind file in either row.
    QTest::addColumn<bool>("settingsFile");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("no directory file") << false << QByteArray("1\n");
    QTest::newRow("settings file only") << true << QByteArray("2\n");
}

void TestSettingsPages::presentationModeBox()
{
    QFETCH(bool, settingsFile);
    QFETCH(QByteArray, written);
    if (settingsFile)
        mpEnv->writeConfigFile(QStringLiteral("strADSettings.txt"), "d\nm\np\n");
    // The answer is "No" for both clicks, and both changes still have to reach the disk.
    BoxAnswerer oBoxes(QMessageBox::No);
    CAuthentication oPage(nullptr);
    oPage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oPage));
    const QPoint ptBox(5, oPage.chkActvatPresentMode->height() / 2);
    QTest::mouseClick(oPage.chkActvatPresentMode, Qt::LeftButton, {}, ptBox);
    // "No" does not undo the change.
    QCOMPARE(config(QStringLiteral("chkPresentationMode.txt")), written);
    QVERIFY(oPage.gbAuthenticateMode->isEnabled());
    // The second click switches the mode off again. Only the mode file goes; the directory
    // settings stay for a later return.
    QTest::mouseClick(oPage.chkActvatPresentMode, Qt::LeftButton, {}, ptBox);
    QVERIFY(!exists(QStringLiteral("chkPresentationMode.txt")));
    QCOMPARE(exists(QStringLiteral("strADSettings.txt")), settingsFile);
    // The text contains a no-break space, which looks like a plain one in an editor. It is built
    // from its code so that nobody replaces it by accident.
    const QString strConfirm = QStringLiteral("Kindly reboot the server for impact. ") + QChar(0x00A0)
        + QStringLiteral("Do you want to proceed?");
    QCOMPARE(oBoxes.mlstTexts, QStringList() << strConfirm << strConfirm);
}

void TestSettingsPages::authenticationApply_data()
{
    // The blank check trims, so three blanks are refused, but what is saved is not trimmed: "
    // ksb.test " keeps both its blanks in the file. Refused rows expect no file content.
    QTest::addColumn<QString>("domain");
    QTest::addColumn<bool>("groupBased");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("blank domain") << QStringLiteral("   ") << true << QStringLiteral("Value can not be blank.") << QByteArray();
    QTest::newRow("no group or OU") << QStringLiteral("ksb.test") << false
                                    << QStringLiteral("Please Select atleast one option from GroupBased and OUBased.")
                                    << QByteArray();
    QTest::newRow("kept as typed") << QStringLiteral(" ksb.test ") << true
                                   << QStringLiteral("Preferences are updated. Please reboot the system.")
                                   << QByteArray(" ksb.test \nMods\nParts\n");
}

void TestSettingsPages::authenticationApply()
{
    QFETCH(QString, domain);
    QFETCH(bool, groupBased);
    QFETCH(QString, message);
    QFETCH(QByteArray, file);
    // Mode 2 makes the page start on the directory, where the fields of this test belong. The kind
    // file then decides whether one of the two choices is selected; without it Apply has to ask
    // for one.
    mpEnv->writeConfigFile(QStringLiteral("chkPresentationMode.txt"), "2\n");
    if (groupBased)
        mpEnv->writeConfigFile(QStringLiteral("strOU_GroupFile.txt"), "1\n");
    CAuthentication oPage(nullptr);
    oPage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oPage));
    oPage.leActivDirDomain->setText(domain);
    oPage.leModerator->setText(QStringLiteral("Mods"));
    oPage.leParticipant->setText(QStringLiteral("Parts"));
    // Created after loading and filling in, so the list holds only what Apply says.
    BoxAnswerer oBoxes;
    QTest::mouseClick(oPage.btnApply, Qt::LeftButton);
    QCOMPARE(oBoxes.mlstTexts, QStringList() << message);
    QCOMPARE(config(QStringLiteral("strADSettings.txt")), file);
    // Only the blank domain sends the focus back to its field. focusWidget() is asked on the page
    // because it also works when the window is not the active one.
    if (file.isEmpty() && domain.trimmed().isEmpty())
        QCOMPARE(oPage.focusWidget(), static_cast<QWidget *>(oPage.leActivDirDomain));
}

// Starts from a complete directory setup and walks to the database and back. Leaving the directory
// throws its two files and its field texts away, so coming back starts without a choice until one
// is clicked.
void TestSettingsPages::databaseBasedClearsDirectory()
{
    mpEnv->writeConfigFile(QStringLiteral("chkPresentationMode.txt"), "2\n");
    mpEnv->writeConfigFile(QStringLiteral("strOU_GroupFile.txt"), "2\n");
    mpEnv->writeConfigFile(QStringLiteral("strADSettings.txt"), "d\nm\np\n");
    CAuthentication oPage(nullptr);
    oPage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oPage));
    QTest::mouseClick(oPage.rbDatabseBased, Qt::LeftButton, {}, QPoint(5, oPage.rbDatabseBased->height() / 2));
    QCOMPARE(config(QStringLiteral("chkPresentationMode.txt")), QByteArray("1\n"));
    QVERIFY(!exists(QStringLiteral("strOU_GroupFile.txt")));
    QVERIFY(!exists(QStringLiteral("strADSettings.txt")));
    QVERIFY(oPage.leActivDirDomain->text().isEmpty());
    QVERIFY(!oPage.rbOUBased->isChecked());
    QVERIFY(!oPage.gbActiveDirSettings->isEnabled());
    // Back to the directory: no group/OU choice, empty fields.
    QTest::mouseClick(oPage.rbActiveDir, Qt::LeftButton, {}, QPoint(5, oPage.rbActiveDir->height() / 2));
    QCOMPARE(config(QStringLiteral("chkPresentationMode.txt")), QByteArray("2\n"));
    QVERIFY(!exists(QStringLiteral("strOU_GroupFile.txt")));
    // Picking OU writes its kind file at once, without Apply.
    QTest::mouseClick(oPage.rbOUBased, Qt::LeftButton, {}, QPoint(5, oPage.rbOUBased->height() / 2));
    QCOMPARE(config(QStringLiteral("strOU_GroupFile.txt")), QByteArray("2\n"));
}

void TestSettingsPages::volumeSelection_data()
{
    // The card name is compared as it stands in the file. "HDMI" selects its entry, while "HDMI\n"
    // matches none and leaves the box without a selection, as a missing file does.
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<QString>("shown");
    QTest::newRow("HDMI") << QByteArray("HDMI") << QStringLiteral("HDMI");
    QTest::newRow("HDMI with line end") << QByteArray("HDMI\n") << QString();
    QTest::newRow("analog") << QByteArray("Analog Output") << QStringLiteral("Analog Output");
    QTest::newRow("no file") << QByteArray() << QString();
}

void TestSettingsPages::volumeSelection()
{
    QFETCH(QByteArray, card);
    QFETCH(QString, shown);
    if (!card.isEmpty())
        mpEnv->writeConfigFile(QStringLiteral("audio/audiocard.txt"), card);
    CVolumeSetting oWindow(nullptr);
    QCOMPARE(oWindow.windowTitle(), QStringLiteral("Volume Control"));
    QCOMPARE(oWindow.cmbAudioDevices->itemText(0), QStringLiteral("Analog Output"));
    QCOMPARE(oWindow.cmbAudioDevices->currentText(), shown);
    // The window is never shown, so isVisible() would be false for all its children. isHidden()
    // tells that the slider was hidden on purpose.
    QVERIFY(oWindow.sliderVolumeControl->isHidden());
}

void TestSettingsPages::volumeApply_data()
{
    // The last row has no selection: the card file is then written empty, while the command and
    // the script are those of the analog output.
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("script");
    QTest::newRow("HDMI") << 1 << QByteArray("HDMI") << QByteArray("output:hdmi-stereo") << QByteArray("hdmi");
    QTest::newRow("analog") << 0 << QByteArray("Analog Output") << QByteArray("output:analog-stereo") << QByteArray("analog");
    QTest::newRow("nothing chosen") << -1 << QByteArray() << QByteArray("output:analog-stereo") << QByteArray("analog");
}

void TestSettingsPages::volumeApply()
{
    QFETCH(int, index);
    QFETCH(QByteArray, card);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, script);
    // The unit's output scripts: each leaves its name behind.
    for (const char *pszName : {"hdmi", "analog"})
        mpEnv->writeScript(QStringLiteral("config/audio/%1.sh").arg(QLatin1String(pszName)),
                           QByteArray("printf ") + pszName + " > \"$TESSALO_HOME/config/audio/ran.txt\"\n");
    // The scripts have to exist before Apply runs one of them. The path inside them is expanded by
    // the shell when they run.
    CVolumeSetting oWindow(nullptr);
    oWindow.cmbAudioDevices->setCurrentIndex(index);
    BoxAnswerer oBoxes;
    QTest::mouseClick(oWindow.btnApply, Qt::LeftButton);
    QCOMPARE(config(QStringLiteral("audio/audiocard.txt")), card);
    // Needed for the row without a selection, where the comparison above would also pass if no
    // file had been written.
    QVERIFY(exists(QStringLiteral("audio/audiocard.txt")));
    QCOMPARE(config(QStringLiteral("audio/audioCmd.txt")), command);
    // Read without a retry, so Apply has to have waited for the script to finish before the click
    // returns.
    QCOMPARE(config(QStringLiteral("audio/ran.txt")), script);
    QCOMPARE(oBoxes.mlstTexts, QStringList() << QStringLiteral("Prefrences updated successfully, please reboot the system."));
}

void TestSettingsPages::languageCodeAtStart_data()
{
    // The code is what the translation class makes of the file, the index what the page selects: 0
    // for English, 1 for Russian and 2 for German. A code without an entry, such as "fr", is kept
    // by the first and shown as entry 0 by the second.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("index");
    QTest::newRow("absent") << QByteArray() << false << QStringLiteral("en") << 0;
    QTest::newRow("de with line end") << QByteArray("de\n") << true << QStringLiteral("de") << 2;
    QTest::newRow("not shipped") << QByteArray("fr") << true << QStringLiteral("fr") << 0;
    // The start reads the first line, the page the whole file trimmed.
    QTest::newRow("empty first line") << QByteArray("\nru") << true << QStringLiteral("en") << 1;
}

void TestSettingsPages::languageCodeAtStart()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, present);
    QFETCH(QString, code);
    QFETCH(int, index);
    if (present)
        mpEnv->writeConfigFile(QStringLiteral("language.txt"), file);
    // The cast gives the null pointer a type, so that overload resolution has something to go by.
    CLanguageTrans oLanguage(static_cast<CMainWindow *>(nullptr), mpEnv->home());
    QCOMPARE(oLanguage.languageCode(), code);
    // Constructing the object only finds the code; no translation is loaded yet, not even for
    // "de".
    QVERIFY(!oLanguage.isLoaded());
    CRegionalLang oPage(nullptr);
    QCOMPARE(oPage.cmbLang->currentIndex(), index);
    // Neither the class nor the page may create the language file when it was absent.
    QCOMPARE(exists(QStringLiteral("language.txt")), present);
}

void TestSettingsPages::languageApply()
{
    CRegionalLang oPage(nullptr);
    QCOMPARE(oPage.cmbLang->count(), 3);
    oPage.cmbLang->setCurrentIndex(2);
    BoxAnswerer oBoxes;
    QTest::mouseClick(oPage.btnApply, Qt::LeftButton);
    // Compared before the second Apply, because the answerer keeps adding to the same list.
    QCOMPARE(oBoxes.mlstTexts, QStringList() << QStringLiteral("Current language set to German"));
    // The bare code is stored without a line end.
    QCOMPARE(config(QStringLiteral("language.txt")), QByteArray("de"));
    oPage.cmbLang->setCurrentIndex(1);
    QTest::mouseClick(oPage.btnApply, Qt::LeftButton);
    QCOMPARE(config(QStringLiteral("language.txt")), QByteArray("ru"));
}

void TestSettingsPages::brandSheets()
{
    // Built while the marker file is absent, which selects the default brand. It is kept alive to
    // be asked again after the marker appears.
    CStyleLoad oTessalo(nullptr);
    QCOMPARE(oTessalo.appName(), QStringLiteral("Tessalo"));
    QVERIFY(oTessalo.StyleSheetForLogin().contains(QLatin1String("QPushButton:hover{background-color: rgb(25,172,223)")));
    QVERIFY(!oTessalo.StyleSheetForAuthentication().contains(QLatin1String("#lblTessaloGrp")));
    // Only the presence of the marker counts, so it is written empty. It has to exist before the
    // objects below are made, since each takes its brand at construction.
    mpEnv->writeConfigFile(QStringLiteral("../oro.txt"), QByteArray());
    CStyleLoad oOro(nullptr);
    // The instance made earlier keeps its brand.
    QCOMPARE(oTessalo.appName(), QStringLiteral("Tessalo"));
    QCOMPARE(oOro.appName(), QStringLiteral("Oro"));
    QCOMPARE(oOro.StyleSheetForLogin(),
             QStringLiteral("QPushButton#btnLogin{background-color:rgb(64,64,65);color:rgb(255, 255, 255);}"));
    QVERIFY(!oOro.StyleSheetForMainWindow().contains(QLatin1String("hover")));
    QVERIFY(oOro.StyleSheetForAuthentication().contains(QLatin1String("#lblTessaloGrp,#lblActivDirGrp{color:rgb(0,0,0);}")));
    QVERIFY(oOro.StyleSheetForTitle().contains(QLatin1String("Oro_Setting.png")));
    // The Oro brand names its boxes and its group label.
    BoxAnswerer oBoxes;
    CRoomSettings oPage(nullptr);
    // Changing the refresh time is used here merely to raise a message whose title can be read.
    oPage.cmbRefreshTime->setCurrentIndex(0);
    QTRY_COMPARE(oBoxes.mlstTitles, QStringList() << QStringLiteral("Oro"));
    CAuthentication oAuth(nullptr);
    QCOMPARE(oAuth.lblTessaloGrp->text(), QStringLiteral("Oro Group / OU"));
}

void TestSettingsPages::scrambling_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("scrambled");
    // Only this row pins the scrambled text itself. The two rows further down get their
    // expectation from the same function and compare conversions: U+00E9 fits in one Latin-1 byte,
    // while the euro sign has no Latin-1 code and is turned into a question mark.
    QTest::newRow("abc") << QStringLiteral("abc") << QStringLiteral("PT1RV1hwa2E=");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("e acute is one byte") << QString::fromUtf8("\xc3\xa9") << CNUVFunc::Encryption(QString::fromLatin1("\xe9"), true);
    QTest::newRow("euro becomes ?") << QString::fromUtf8("a\xe2\x82\xac") << CNUVFunc::Encryption(QStringLiteral("a?"), true);
}

void TestSettingsPages::scrambling()
{
    QFETCH(QString, text);
    QFETCH(QString, scrambled);
    QCOMPARE(CNUVFunc::Encryption(text, true), scrambled);
    // The euro row cannot be reversed: once the sign has become "?", unscrambling can only give
    // the "?" back.
    if (!text.contains(QChar(0x20AC)))
        QCOMPARE(CNUVFunc::Decryption(scrambled, true), text);
    // Without the flag nothing is scrambled; blanks are just replaced by underscores. This does
    // not depend on the row.
    QCOMPARE(CNUVFunc::Encryption(QStringLiteral("my room"), false), QStringLiteral("my_room"));
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// moc code has to be included below it.
SHELL_TEST_MAIN(TestSettingsPages)
#include "tst_settingspages.moc"
