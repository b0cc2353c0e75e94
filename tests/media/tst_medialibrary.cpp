// The media panel of the room unit's own client with its library store and
// its Play records: files admitted into the library and read back from the
// client store with sqlite3, the records as they reach a display link on
// 127.0.0.1:9984 (a listener of this test), the status texts of the display
// program handed in through the engine's reader, and the panel's notices.
#include "MediaSupport.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace MediaSupport;

namespace {

// The display link's other end: keeps what the client wrote.
class DisplayPeer : public QTcpServer
{
public:
    // One newConnection signal can stand for several waiting sockets, so the loop takes them until
    // none is left. What every connection sends goes into the same buffer, so a test need not care
    // whether the client reused a connection or opened a new one.
    DisplayPeer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *pSocket = nextPendingConnection())
                connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket] { mbaData += pSocket->readAll(); });
        });
    }
    // The Play records received since the last call: once nExpected have
    // come, and whatever follows them within a short window.
    QList<QByteArray> takeRecords(int nExpected = 0)
    {
        (void)QTest::qWaitFor([&]() { return mbaData.count("</Play>") >= nExpected; }, 10000);
        // With nExpected 0 the wait above ends at once, and these 100 ms are the only time an
        // unwanted record has to turn up. Tests that expect an empty list rely on this pause.
        QTest::qWait(100);
        QList<QByteArray> lstRecords;
        int nAt;
        while ((nAt = mbaData.indexOf("</Play>")) >= 0) {
            // Text in front of the first opening tag is dropped. For "getPlS<Play>x</Play>" nStart
            // is 6 and nAt is 13, so mid(6, 14) gives the record alone, 7 being the length of the
            // closing tag.
            const int nStart = mbaData.indexOf("<Play>");
            lstRecords << mbaData.mid(nStart, nAt + 7 - nStart);
            mbaData.remove(0, nAt + 7);
        }
        // Throws away what is not a whole record, such as a "getPlS" request. A record still cut
        // off at this moment is lost too, so callers pass the number they expect.
        mbaData.clear();
        return lstRecords;
    }
    // Public because some tests look for text that is not a Play record, such as "getVol|", or
    // clear the buffer without waiting.
    QByteArray mbaData;
};

// Finds the middle of the slider's handle in the slider's own coordinates, as the mouse functions
// of QTest take them. The handle moves with the value, so call this after the value has been set.
QPoint handleCenter(QSlider *pSlider)
{
    // QSlider fills such an option in a protected method, so the fields the style needs to place
    // the handle are copied by hand.
    QStyleOptionSlider oOption;
    oOption.initFrom(pSlider);
    oOption.orientation = pSlider->orientation();
    oOption.minimum = pSlider->minimum();
    oOption.maximum = pSlider->maximum();
    oOption.sliderPosition = pSlider->sliderPosition();
    oOption.sliderValue = pSlider->value();
    // A vertical slider has its maximum at the top unless its appearance is inverted, while a
    // horizontal one is only reversed when it is. With the wrong flag the handle would be looked
    // for at the mirrored position.
    oOption.upsideDown = pSlider->orientation() == Qt::Vertical ? !pSlider->invertedAppearance()
                                                                 : pSlider->invertedAppearance();
    return pSlider->style()->subControlRect(QStyle::CC_Slider, &oOption, QStyle::SC_SliderHandle, pSlider).center();
}

// Builds the exact bytes expected on the display link. The defaults fit a plain transport command
// from the user set by setLoggedIn. The handle field also carries the seek position, as in
// record(22, "37"), and baFiles goes in unchanged, so callers write any escaping themselves.
QByteArray record(int nOperation, const QByteArray &baHandle = "1", const QByteArray &baFiles = "<File></File>",
                  const QByteArray &baUser = "tester")
{
    return "<Play><Commands><OSType>en</OSType><Operation>" + QByteArray::number(nOperation)
        + "</Operation><UserHandle>" + baHandle + "</UserHandle><UserNickName>" + baUser
        + "</UserNickName><LocalIP>127.0.0.1</LocalIP><FileSelected>" + baFiles
        + "</FileSelected></Commands></Play>";
}

} // namespace

// All tests share one main window, one panel, one display listener and one store file, and the
// play state is static in CMedia. init() brings the shared state back to a known point before each
// test and each data row, and tests that need a known library call resetLibrary() themselves. Qt
// Test runs the private slots in the order declared here and pairs a slot with its _data slot by
// name.
class TestMediaLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void admission_data();
    void admission();
    void sameFileTwice();
    void goneFilesStayStored();
    void deleteCheckedFiles();
    void sizes_data();
    void sizes();
    void playRecords_data();
    void playRecords();
    void transportSends();
    void nextPreviousThrottle();
    void statusTexts_data();
    void statusTexts();
    void refusals();
    void participantAsksForDisplay();
    void seekAndVolume();
    void displayProgramDown();

private:
    QString media(const QString &strName) const { return mpEnv->path(QStringLiteral("media/") + strName); }
    // Creates or overwrites a file of exactly nSize bytes in the media folder.
    void writeFile(const QString &strName, int nSize);
    void resetLibrary();
    // Toggles the check of a row, so two calls for the same row cancel each other.
    void clickRow(int nRow);

    TestEnv *mpEnv = nullptr;
    DisplayPeer *mpDisplay = nullptr;
    CMainWindow *mpWindow = nullptr;
    CMultimediaWindow *mpPanel = nullptr;
    // Path of the client's store file, which the tests read and empty with the sqlite3 program
    // while the client is running.
    QString mstrStore;
    NoticeRecorder *mpNotices = nullptr;
    // Set by statusTexts so that the next init() waits for delayed checks. The other tests leave
    // it alone and so avoid the delay.
    bool mbStatusTimers = false;
};

// Sets up everything once, in an order that matters: the environment comes before the window, the
// listener is up before the client connects, and the notice recorder is in place before the window
// can show a notice.
void TestMediaLibrary::initTestCase()
{
    // The expected texts use English digit grouping, as in "1,023 bytes", so the default locale is
    // fixed and the machine's own setting plays no part.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    mpEnv = new TestEnv;
    QDir().mkpath(mpEnv->path(QStringLiteral("media")));
    mpDisplay = new DisplayPeer;
    // The port is fixed, so two runs on one machine cannot go on at the same time. A failure here
    // ends the whole run, as Qt Test skips the tests when initTestCase fails.
    QVERIFY2(mpDisplay->listen(QHostAddress::LocalHost, 9984), "port 9984 is taken");
    installBuildTraits();
    mpNotices = new NoticeRecorder;
    mpWindow = new CMainWindow;
    mpWindow->show();
    setLoggedIn(mpWindow);
    mpWindow->Master()->ConnectToRegisterServer(QStringLiteral("127.0.0.1"));
    mstrStore = mpEnv->path(QStringLiteral("NUVNew.db"));
    QVERIFY(QFileInfo::exists(mstrStore));
    // The top bar replaces the login form, as at the end of a login.
    mpWindow->animationFinished();
    mpPanel = openPanel(mpWindow);
    QVERIFY(mpPanel);
    QTRY_VERIFY(mpPanel->isVisible());
    // Once this text has arrived, the client's connection is known to work, and no test has to
    // allow for the time it takes to set up. The next init() discards the text through
    // takeRecords().
    QTRY_VERIFY(mpDisplay->mbaData.contains("getPlS"));
}

// The window goes first because it was built on top of the others. The pointers start as null, so
// this also works when initTestCase stopped early. The panel was obtained from the window and is
// not deleted here.
void TestMediaLibrary::cleanupTestCase()
{
    delete mpWindow;
    delete mpNotices;
    delete mpDisplay;
    delete mpEnv;
}

void TestMediaLibrary::init()
{
    // The check that follows a stop report runs 2 s later; let those of
    // the status rows pass before the next test.
    if (mbStatusTimers) {
        // The 2300 ms are longer than the 2 s of the delayed check. Without the wait, a check from
        // one row could change the play state in the middle of the next test.
        QTest::qWait(2300);
        mbStatusTimers = false;
    }
    // Alerts are closed before the recorder is emptied, so that the next test starts with no alert
    // on screen and no notice in the list.
    closeAlerts();
    mpNotices->take();
    CMedia::SetPlayState(0);
    mpPanel->DsbEnbPlayPannel(true);
    // Undoes what participantAsksForDisplay and refusals change. It is done here and not at the
    // end of those tests because a failed check leaves a test early.
    mpWindow->Master()->mpData->mstrGroupId = QStringLiteral("4");
    mpWindow->Master()->mpData->mbViewing = false;
    // Called last, to drop records that the steps above or the previous test may still have
    // caused.
    mpDisplay->takeRecords();
}

// A failed check in this helper marks the test as failed but returns only from the helper, so the
// calling test still goes on to its next line.
void TestMediaLibrary::writeFile(const QString &strName, int nSize)
{
    QFile oFile(media(strName));
    QVERIFY(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file object closes when the method returns, which flushes the data. The caller can
    // therefore rely on the size on disk straight away.
    oFile.write(QByteArray(nSize, 'x'));
}

// Empties the library: table, store and the panel's list.
void TestMediaLibrary::resetLibrary()
{
    // The delete button takes the checked files away too.
    mpPanel->mcPushBtnDeleteMedia->click();
    mpPanel->MediaControl()->DeleteMedia(mpPanel->MediaControl()->MediaLibrary());
    // Rows can be in the store without being shown, as goneFilesStayStored proves, so the table is
    // also emptied directly.
    QProcess::execute(QStringLiteral("sqlite3"), {mstrStore, QStringLiteral("delete from MediaInformationTable")});
    // The store was changed from outside, so the library has to be read again before the panel's
    // list is filled from it.
    mpPanel->MediaControl()->ReadMediaTable();
    mpPanel->FillMediaLibrary(mpPanel->MediaControl()->MediaLibrary());
    QCOMPARE(mpPanel->mcTblWidgetMediaList->rowCount(), 0);
}

void TestMediaLibrary::clickRow(int nRow)
{
    QTableWidget *pTable = mpPanel->mcTblWidgetMediaList;
    // Column 0 holds the check mark. The click goes to column 1 of the same row, so the check
    // changes through the panel's handling of the click and not through the check box itself.
    const QRect cRect = pTable->visualItemRect(pTable->item(nRow, 1));
    // visualItemRect gives viewport coordinates, so the click has to be sent to the viewport and
    // not to the table.
    QTest::mouseClick(pTable->viewport(), Qt::LeftButton, Qt::NoModifier, cRect.center());
}

// Each row gives a batch of files, the names that must end up in the list and the notices in
// order. Besides a number, the size may be "dir", which creates a folder of that name.
void TestMediaLibrary::admission_data()
{
    QTest::addColumn<QStringList>("files");     // "name:size", size -1: not created
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("notices");
    const QString strFormat = QStringLiteral("This file format is not supported by media player.");
    const QString strZero = QStringLiteral("Files with zero size not added in media list.");
    const QString strChars = QStringLiteral("Special charatcers are not allowed in media name.");
    QTest::newRow("lower-case mkv") << QStringList{"clip.mkv:100"} << QStringList{"clip.mkv"} << QStringList{};
    // Two files are refused for their format here, yet one notice is expected for the whole batch.
    QTest::newRow("mp3 and no suffix refused")
        << QStringList{"song.mp3:100", "noext:100", "film.mp4:100"} << QStringList{"film.mp4"}
        << QStringList{strFormat};
    QTest::newRow("rmvb and any RM") << QStringList{"a.rmvb:10", "b.rmx:10"} << QStringList{"a.rmvb", "b.rmx"}
                                     << QStringList{};
    // first.avi comes before the bad name and is kept, while later.avi is never reached although
    // its own name is fine.
    QTest::newRow("refused character stops the batch")
        << QStringList{"first.avi:10", "bad#name.avi:10", "later.avi:10"} << QStringList{"first.avi"}
        << QStringList{strChars};
    // The empty file causes the notice. The missing one is left out without a word, and the good
    // file after them is still admitted.
    QTest::newRow("empty and missing files")
        << QStringList{"empty.mov:0", "missing.mov:-1", "good.mov:10"} << QStringList{"good.mov"}
        << QStringList{strZero};
    QTest::newRow("folder counts as empty") << QStringList{"folder.mp4:dir", "ok.mpg:5"} << QStringList{"ok.mpg"}
                                            << QStringList{strZero};
    QTest::newRow("all three faults in order")
        << QStringList{"x.txt:3", "zero.wmv:0", "odd'name.wmv:3"} << QStringList{}
        << QStringList{strFormat, strZero, strChars};
    QTest::newRow("blank and non-ASCII names") << QStringList{"my clip.mp4:7", "\u00e9t\u00e9.mkv:9"}
                                               << QStringList{"my clip.mp4", "\u00e9t\u00e9.mkv"} << QStringList{};
}

void TestMediaLibrary::admission()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notices);
    resetLibrary();
    mpNotices->take();
    QStringList lstPaths;
    for (const QString &strSpec : files) {
        const QString strName = strSpec.section(QLatin1Char(':'), 0, 0);
        const QString strSize = strSpec.section(QLatin1Char(':'), 1);
        // Files from earlier rows stay on the disk, so the name is cleared first. Otherwise a file
        // given as "missing.mov:-1" might still exist.
        QFile::remove(media(strName));
        // This has to be tested before the number, because "dir" converts to 0 and would create an
        // empty file. A size of -1 matches neither branch, so nothing is created.
        if (strSize == QLatin1String("dir"))
            QDir().mkpath(media(strName));
        else if (strSize.toInt() >= 0)
            writeFile(strName, strSize.toInt());
        lstPaths << media(strName);
    }
    mpPanel->MediaControl()->SetMediaData(lstPaths);
    // Passing the expected number makes take() wait for late notices, and its short extra wait
    // catches one too many.
    QCOMPARE(mpNotices->take(notices.size()), notices);
    QCOMPARE(tableNames(mpPanel), shown);
    QStringList lstRows;
    for (const QString &strName : shown) {
        const QFileInfo oInfo(media(strName));
        // For film.mp4 with 100 bytes this gives "film.mp4|MP4|100 bytes|" and the full path. The
        // fixed word "bytes" holds only below 1024, so the sizes in the data rows must stay under
        // that.
        lstRows << strName + QLatin1Char('|') + oInfo.suffix().toUpper() + QLatin1Char('|')
                       + QString::number(oInfo.size()) + QStringLiteral(" bytes|") + oInfo.absoluteFilePath();
    }
    QCOMPARE(storeRows(mstrStore), lstRows);
    // The type and size columns of the table.
    for (int nRow = 0; nRow < shown.size(); ++nRow) {
        QCOMPARE(mpPanel->mcTblWidgetMediaList->item(nRow, 1)->text(), QFileInfo(shown.at(nRow)).suffix().toUpper());
        // Column 3 shows the absolute path. The size is in column 2, which sameFileTwice checks.
        QCOMPARE(mpPanel->mcTblWidgetMediaList->item(nRow, 3)->text(), QFileInfo(media(shown.at(nRow))).absoluteFilePath());
    }
}

void TestMediaLibrary::sameFileTwice()
{
    resetLibrary();
    writeFile(QStringLiteral("twice.mp4"), 2048);
    // The file is offered twice in one batch and then once more in a batch of its own, so both
    // kinds of duplicate are covered.
    mpPanel->MediaControl()->SetMediaData({media(QStringLiteral("twice.mp4")), media(QStringLiteral("twice.mp4"))});
    mpPanel->MediaControl()->SetMediaData({media(QStringLiteral("twice.mp4"))});
    QCOMPARE(tableNames(mpPanel), QStringList{QStringLiteral("twice.mp4")});
    QCOMPARE(storeRows(mstrStore),
             QStringList{QStringLiteral("twice.mp4|MP4|2 KB|") + media(QStringLiteral("twice.mp4"))});
    QCOMPARE(mpPanel->mcTblWidgetMediaList->item(0, 2)->text(), QStringLiteral("2 KB"));
    // Shown but not stored: it is stored again.
    QProcess::execute(QStringLiteral("sqlite3"), {mstrStore, QStringLiteral("delete from MediaInformationTable")});
    // The row was deleted behind the client's back while the panel still lists the file. Adding it
    // again must restore the store row without a second line in the table.
    mpPanel->MediaControl()->SetMediaData({media(QStringLiteral("twice.mp4"))});
    QCOMPARE(storeRows(mstrStore).size(), 1);
    QCOMPARE(tableNames(mpPanel).size(), 1);
}

// A file removed from the disk is not shown by the next panel, and its row
// stays in the store.
void TestMediaLibrary::goneFilesStayStored()
{
    resetLibrary();
    writeFile(QStringLiteral("stays.avi"), 10);
    writeFile(QStringLiteral("goes.avi"), 10);
    mpPanel->MediaControl()->SetMediaData({media(QStringLiteral("stays.avi")), media(QStringLiteral("goes.avi"))});
    QVERIFY(QFile::remove(media(QStringLiteral("goes.avi"))));
    // A second panel fills its list from the store when it is built, so it stands for the next
    // start of the client. The shared panel is not touched.
    CMultimediaWindow oNext(nullptr, mpWindow);
    QCOMPARE(tableNames(&oNext), QStringList{QStringLiteral("stays.avi")});
    QCOMPARE(storeRows(mstrStore).size(), 2);
}

void TestMediaLibrary::deleteCheckedFiles()
{
    resetLibrary();
    for (const char *pszName : {"one.mp4", "two.mp4", "three.mp4"})
        writeFile(QLatin1String(pszName), 10);
    mpPanel->MediaControl()->SetMediaData(
        {media(QStringLiteral("one.mp4")), media(QStringLiteral("two.mp4")), media(QStringLiteral("three.mp4"))});
    // Nothing checked: the button does nothing.
    mpPanel->mcPushBtnDeleteMedia->click();
    QCOMPARE(tableNames(mpPanel).size(), 3);
    // A click checks a row, a second one unchecks it again.
    clickRow(0);
    QCOMPARE(mpPanel->mcTblWidgetMediaList->item(0, 0)->checkState(), Qt::Checked);
    // PendingFiles holds the full paths of the checked rows, and the delete button works on these
    // files.
    QCOMPARE(mpPanel->PendingFiles(), QStringList{media(QStringLiteral("one.mp4"))});
    clickRow(0);
    QCOMPARE(mpPanel->mcTblWidgetMediaList->item(0, 0)->checkState(), Qt::Unchecked);
    QVERIFY(mpPanel->PendingFiles().isEmpty());
    // With rows 0 and 2 checked, only the middle file may survive. This would show a deletion that
    // loses its place once the first row is gone.
    clickRow(0);
    clickRow(2);
    mpPanel->mcPushBtnDeleteMedia->click();
    QCOMPARE(tableNames(mpPanel), QStringList{QStringLiteral("two.mp4")});
    QCOMPARE(storeRows(mstrStore), QStringList{QStringLiteral("two.mp4|MP4|10 bytes|") + media(QStringLiteral("two.mp4"))});
    QVERIFY(mpPanel->PendingFiles().isEmpty());
    // A path the library does not hold only refills the table.
    mpPanel->MediaControl()->DeleteMedia({media(QStringLiteral("never.mp4"))});
    QCOMPARE(tableNames(mpPanel), QStringList{QStringLiteral("two.mp4")});
}

// The column "back" is the number of bytes the text converts to, which can be less than the size
// it came from because the text is cut to whole units.
void TestMediaLibrary::sizes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("back");
    QTest::newRow("0") << qint64(0) << "0 bytes" << qint64(0);
    // A text in plain bytes converts back to 0; the larger units give a number.
    QTest::newRow("1023") << qint64(1023) << "1,023 bytes" << qint64(0);
    QTest::newRow("1024") << qint64(1024) << "1 KB" << qint64(1024);
    // 1,572,864 bytes are shown as "1 MB", which converts back to 1,048,576.
    QTest::newRow("1.5 MB truncates") << (qint64(1) << 20) + (qint64(1) << 19) << "1 MB" << qint64(1 << 20);
    // One byte short of a gigabyte stays in megabytes and is cut, not rounded: 1023.99 becomes
    // "1,023 MB", which is 1,072,693,248 bytes.
    QTest::newRow("2^30 - 1") << (qint64(1) << 30) - 1 << "1,023 MB" << qint64(1023) * (1 << 20);
    QTest::newRow("1 GB") << (qint64(1) << 30) << "1 GB" << (qint64(1) << 30);
    QTest::newRow("3 TB") << (qint64(3) << 40) << "3 TB" << (qint64(3) << 40);
}

void TestMediaLibrary::sizes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QFETCH(qint64, back);
    QCOMPARE(CMedia::FormateFilesize(bytes), text);
    QCOMPARE(CMedia::ConvertFilesizeToBytes(text), back);
    // The comma must be skipped in parsing, so this gives 1,047,552. If parsing stopped at the
    // comma, the result would be 1024.
    QCOMPARE(CMedia::ConvertFilesizeToBytes(QStringLiteral("1,023 KB")), qint64(1023) * 1024);
    QCOMPARE(CMedia::ConvertFilesizeToBytes(QString()), qint64(0));
}

void TestMediaLibrary::playRecords_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QByteArray>("expected");
    // The address ends in a slash and the path begins with one, which gives the double slash in
    // the expected text.
    QTest::newRow("one file, no line feed")
        << QStringList{"/m/a.mp4"} << record(14, "1", "<File>ftp://127.0.0.1:9954//m/a.mp4</File>");
    QTest::newRow("three files in order, each with a line feed")
        << QStringList{"/m/b.mp4", "/m/a.mp4", "/m/c.mkv"}
        << record(14, "1",
                  "<File>ftp://127.0.0.1:9954//m/b.mp4\n</File><File>ftp://127.0.0.1:9954//m/a.mp4\n</File>"
                  "<File>ftp://127.0.0.1:9954//m/c.mkv\n</File>");
    QTest::newRow("blank in the path") << QStringList{"/m/my clip.mp4"}
                                       << record(14, "1", "<File>ftp://127.0.0.1:9954//m/my clip.mp4</File>");
    // The expected name is spelled out byte by byte, so the check does not depend on how the
    // compiler stores the literal.
    QTest::newRow("non-ASCII path as UTF-8 bytes")
        << QStringList{"/m/\u00e9t\u00e9.mp4"} << record(14, "1", "<File>ftp://127.0.0.1:9954//m/\xc3\xa9t\xc3\xa9.mp4</File>");
    QTest::newRow("markup in a folder name") << QStringList{"/m/a<b>&c/x.mp4"}
                                             << record(14, "1", "<File>ftp://127.0.0.1:9954//m/a&lt;b&gt;&amp;c/x.mp4</File>");
    // An empty selection leaves the file list with no entry at all, unlike the transport commands,
    // which carry one empty File element.
    QTest::newRow("empty selection") << QStringList{} << record(14, "1", "");
}

// Play with the given files checked: the record as it reaches the display link.
void TestMediaLibrary::playRecords()
{
    QFETCH(QStringList, files);
    QFETCH(QByteArray, expected);
    // The paths of the data rows are made up and this test creates none of them. PlayRecord only
    // has to turn them into text.
    QCOMPARE(mpPanel->MediaControl()->PlayRecord(CMedia::eOPMacSPlay, QStringLiteral("1"), files), expected);

    // The same through the library object, from the panel's checked rows.
    resetLibrary();
    writeFile(QStringLiteral("p1.mp4"), 10);
    writeFile(QStringLiteral("p2.mp4"), 10);
    mpPanel->MediaControl()->SetMediaData({media(QStringLiteral("p1.mp4")), media(QStringLiteral("p2.mp4"))});
    // The rows are clicked in reverse, but the record must list p1.mp4 first: the order of the
    // table counts, not the order of the clicks.
    clickRow(1);
    clickRow(0);
    mpDisplay->takeRecords();
    mpPanel->mcPushBtnPlay->click();
    const QByteArray baOwn = "ftp://127.0.0.1:9954/";
    QCOMPARE(mpDisplay->takeRecords(1),
             QList<QByteArray>{record(14, "1", "<File>" + baOwn + media(QStringLiteral("p1.mp4")).toUtf8() + "\n</File><File>"
                                                   + baOwn + media(QStringLiteral("p2.mp4")).toUtf8() + "\n</File>")});
    // The play states seen in these tests are 0 for nothing playing, 1 for playing and 2 for
    // paused.
    QCOMPARE(CMedia::PlayState(), 1);
    // Stop resets the state; the second click now starts from nothing again.
    mpPanel->mcPushBtnStop->click();
    QCOMPARE(mpDisplay->takeRecords(1), QList<QByteArray>{record(12)});
    QCOMPARE(CMedia::PlayState(), 0);
}

void TestMediaLibrary::transportSends()
{
    CMedia *pMedia = mpPanel->MediaControl();
    // Nothing plays: pause, resume, stop, next, previous, forward, rewind send nothing.
    pMedia->PauseMedia();
    pMedia->PausethenPlay();
    pMedia->StopMedia();
    pMedia->NextMedia();
    pMedia->PrevMedia();
    pMedia->ForwardMedia();
    pMedia->RewindMedia();
    QVERIFY(mpDisplay->takeRecords().isEmpty());
    QCOMPARE(CMedia::PlayState(), 0);

    // The state is set by hand, so the transport calls can be tried without a file or a Play
    // record before them.
    CMedia::SetPlayState(1);
    pMedia->PauseMedia();
    QCOMPARE(CMedia::PlayState(), 2);
    pMedia->PauseMedia();   // paused: sent again
    pMedia->ForwardMedia(); // paused: resume first
    QCOMPARE(CMedia::PlayState(), 1);
    pMedia->RewindMedia();
    pMedia->SliderValueChange(37);
    pMedia->PausethenPlay();
    mpPanel->MediaLibraryObject()->StopMedia();
    // Seven calls give eight records, because forwarding while paused sends 9 to resume and then
    // 20. The two pauses give 8 and 8, rewind 21, the seek 22 with its position, resume 9 and stop
    // 12.
    QCOMPARE(mpDisplay->takeRecords(8), (QList<QByteArray>{record(8), record(8), record(9), record(20), record(21),
                                                          record(22, "37"), record(9), record(12)}));
    QCOMPARE(CMedia::PlayState(), 0);
    // A seek in any state sends and means playing.
    pMedia->SliderValueChange(0);
    QCOMPARE(mpDisplay->takeRecords(1), QList<QByteArray>{record(22, "0")});
    QCOMPARE(CMedia::PlayState(), 1);
}

// Next and previous share one throttle: a press within 2 s of the last one
// sent is held back and changes nothing.
void TestMediaLibrary::nextPreviousThrottle()
{
    // A new object has sent nothing yet, so its throttle is open whatever the panel's own object
    // did before. The play state is static and therefore shared with it.
    CMedia oMedia(mpWindow->Master(), mpPanel);
    CMedia::SetPlayState(2);
    oMedia.NextMedia();   // the first one always passes
    QCOMPARE(CMedia::PlayState(), 1);
    // The state goes back to paused so that a press that gets through would show as a change to 1.
    // Both presses below are held back, so it stays 2 and only record 10 arrives.
    CMedia::SetPlayState(2);
    oMedia.PrevMedia();
    oMedia.NextMedia();
    QCOMPARE(CMedia::PlayState(), 2);
    QCOMPARE(mpDisplay->takeRecords(1), QList<QByteArray>{record(10)});
    QTest::qWait(2500);
    oMedia.PrevMedia();
    QCOMPARE(mpDisplay->takeRecords(1), QList<QByteArray>{record(11)});
    QCOMPARE(CMedia::PlayState(), 1);
}

// Every row starts with the slider at 55 and the label "before". A 55 in the slider column
// therefore means that the text left the slider alone.
void TestMediaLibrary::statusTexts_data()
{
    QTest::addColumn<int>("stateBefore");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stateAfter");
    QTest::addColumn<int>("slider");
    QTest::addColumn<QString>("label");      // "" unchanged
    QTest::addColumn<bool>("enabled");       // the transport buttons afterwards
    QTest::addColumn<bool>("playingFlag");
    const QString strPlaying = QStringLiteral("Currently playing file:");
    // One text can carry two reports. The stop is handled first and the start after it, so the
    // state ends at 1 with the new file name in the label.
    QTest::newRow("stop then the next item") << 1 << "-1-3|ftp://127.0.0.1:9954//m/n\u00e4xt.mp4" << 1 << 0
                                             << strPlaying + "n\u00e4xt.mp4" << true << true;
    QTest::newRow("stop alone") << 1 << "-1" << 0 << 0 << strPlaying << true << false;
    // The room unit's own client counts a stream as media on the display.
    QTest::newRow("stream starts") << 1 << "-3|rtsp://10.0.0.9:5544/demo.sdp" << 0 << 0 << strPlaying << false
                                   << true;
    // The same stream as above but after a stop in the same text; here the media flag ends up
    // false.
    QTest::newRow("stop then a stream") << 0 << "-1-3|rtsp://10.0.0.9:5544/demo.sdp" << 0 << 0 << strPlaying
                                        << false << false;
    // The address is not this unit's own. The file name is shown, but the state stays 0 and the
    // transport buttons are disabled.
    QTest::newRow("someone else's file") << 0 << "-3|ftp://10.0.0.7:9954//v/film.mkv" << 0 << 0
                                         << strPlaying + "film.mkv" << false << true;
    QTest::newRow("refused") << 1 << "-4|" << 0 << 55 << "" << false << false;
    QTest::newRow("-2 changes nothing") << 1 << "-2" << 1 << 55 << "" << true << false;
    // The first 8 characters are "0.123456", which makes 12 on the slider's scale of hundredths.
    QTest::newRow("position cut to 8 characters") << 1 << "0.123456789123" << 1 << 12 << "" << true << false;
    QTest::newRow("position 0.5") << 1 << "0.5" << 1 << 50 << "" << true << false;
    // The end of the file is shown as 99, not 100.
    QTest::newRow("position 1 is the end") << 1 << "1" << 1 << 99 << "" << true << false;
    QTest::newRow("no number") << 1 << "abc" << 1 << 0 << "" << true << false;
    // The stop wins over the position: the slider goes to 0 and not to 42.
    QTest::newRow("position with a stop") << 1 << "0.42-1" << 0 << 0 << strPlaying << true << false;
}

// Each text as the display link delivers it to the engine's reader.
void TestMediaLibrary::statusTexts()
{
    QFETCH(int, stateBefore);
    QFETCH(QString, text);
    QFETCH(int, stateAfter);
    QFETCH(int, slider);
    QFETCH(QString, label);
    QFETCH(bool, enabled);
    QFETCH(bool, playingFlag);
    CNUVData *pData = mpWindow->Master()->mpData.data();
    CMedia::SetPlayState(0);
    mpPanel->DsbEnbPlayPannel(true);
    mpPanel->mcLabelPlayingFileName->setText(QStringLiteral("before"));
    mpPanel->mcHoriSliderSeekBar->setValue(55);
    pData->mbMediaPlaying = false;
    CMedia::SetPlayState(stateBefore);

    // Set before the text is handed in, so that the next init() waits even if one of the checks
    // below ends this test early.
    mbStatusTimers = true;
    // The display link is read as Latin-1: names arrive as their UTF-8 bytes.
    mpWindow->Master()->ProcessSocketData(QString::fromLatin1(text.toUtf8()));
    QCOMPARE(CMedia::PlayState(), stateAfter);
    QCOMPARE(mpPanel->mcHoriSliderSeekBar->value(), slider);
    QCOMPARE(mpPanel->mcLabelPlayingFileName->text(), label.isEmpty() ? QStringLiteral("before") : label);
    QCOMPARE(mpPanel->mWidgetButtons->isEnabled(), enabled);
    QCOMPARE(pData->mbMediaPlaying, playingFlag);
}

void TestMediaLibrary::refusals()
{
    resetLibrary();
    writeFile(QStringLiteral("r.mp4"), 10);
    mpPanel->MediaControl()->SetMediaData({media(QStringLiteral("r.mp4"))});
    mpNotices->take();
    // Nothing plays, so each of the six buttons must give the same notice. The alert is closed
    // after every click so that the next one starts without it.
    for (QPushButton *pButton : {mpPanel->mcPushBtnPrevious, mpPanel->mcPushBtnRewind, mpPanel->mcPushBtnStop,
                                 mpPanel->mcPushBtnPause, mpPanel->mcPushBtnForward, mpPanel->mcPushBtnNext}) {
        pButton->click();
        QCOMPARE(mpNotices->take(1), QStringList{QStringLiteral("Please play media first.")});
        closeAlerts();
    }
    mpPanel->mcPushBtnPlay->click();
    QCOMPARE(mpNotices->take(1), QStringList{QStringLiteral("Please select media to play.")});
    closeAlerts();
    QVERIFY(mpDisplay->takeRecords().isEmpty());

    // Paused: the play button resumes without any row chosen.
    CMedia::SetPlayState(2);
    mpPanel->mcPushBtnPlay->click();
    QVERIFY(mpNotices->take().isEmpty());
    QCOMPARE(mpDisplay->takeRecords(1), QList<QByteArray>{record(9)});
    QCOMPARE(CMedia::PlayState(), 1);
    CMedia::SetPlayState(0);

    // While the user views another screen, nothing is played.
    mpWindow->Master()->mpData->mbViewing = true;
    // A row is checked, so the refusal can only come from the viewing flag and not from a missing
    // selection.
    clickRow(0);
    mpPanel->mcPushBtnPlay->click();
    QCOMPARE(mpNotices->take(1), QStringList{QStringLiteral("Please stop gateway view to start media")});
    closeAlerts();
    mpPanel->SlotItemDoubleClicked(mpPanel->mcTblWidgetMediaList->item(0, 1));
    QCOMPARE(mpNotices->take(1), QStringList{QStringLiteral("Please stop gateway view to start media")});
    // Leaves time for a record that is sent with a delay after the double click, before the link
    // is checked to be silent.
    QTest::qWait(700);
    QVERIFY(mpDisplay->takeRecords().isEmpty());
    QCOMPARE(CMedia::PlayState(), 0);
}

void TestMediaLibrary::participantAsksForDisplay()
{
    resetLibrary();
    writeFile(QStringLiteral("q.mp4"), 10);
    mpPanel->MediaControl()->SetMediaData({media(QStringLiteral("q.mp4"))});
    mpWindow->Master()->mpData->mstrGroupId = QStringLiteral("9");
    // A marker text, so that the change to "Display Me" is seen to come from the click. It is set
    // again before the double click for the same reason.
    mpWindow->mcpushbtnDisplay->setText(QStringLiteral("something else"));
    clickRow(0);
    mpPanel->mcPushBtnPlay->click();
    QCOMPARE(mpWindow->mcpushbtnDisplay->text(), QStringLiteral("Display Me"));
    mpWindow->mcpushbtnDisplay->setText(QStringLiteral("something else"));
    mpPanel->SlotItemDoubleClicked(mpPanel->mcTblWidgetMediaList->item(0, 1));
    QCOMPARE(mpWindow->mcpushbtnDisplay->text(), QStringLiteral("Display Me"));
    QTest::qWait(700);
    QVERIFY(mpDisplay->takeRecords().isEmpty());
    QCOMPARE(CMedia::PlayState(), 0);
}

void TestMediaLibrary::seekAndVolume()
{
    // A seek press while nothing plays puts the slider back to 0.
    mpPanel->mcHoriSliderSeekBar->setValue(40);
    // Taken after the value was set to 40, because the press has to land on the handle where it is
    // now.
    const QPoint cSeek = handleCenter(mpPanel->mcHoriSliderSeekBar);
    QTest::mousePress(mpPanel->mcHoriSliderSeekBar, Qt::LeftButton, Qt::NoModifier, cSeek);
    QTest::mouseRelease(mpPanel->mcHoriSliderSeekBar, Qt::LeftButton, Qt::NoModifier, cSeek);
    QCOMPARE(mpPanel->mcHoriSliderSeekBar->value(), 0);
    QVERIFY(mpDisplay->takeRecords().isEmpty());

    // The volume: asked for when the bar opens; a press sends the position.
    mpDisplay->takeRecords();
    mpPanel->mcPushBtnVolume->click();
    QVERIFY(mpPanel->mcWidgetVolumeBar->isVisible());
    QTRY_VERIFY(mpDisplay->mbaData.contains("getVol|"));
    // The listener never answers, so the reply is handed to the engine directly. 0.3 becomes 30 on
    // the slider.
    mpWindow->Master()->ProcessSocketData(QStringLiteral("getVol|0.3"));
    QCOMPARE(mpPanel->mcVolumeSlider->value(), 30);
    // The check below compares the whole buffer, so the earlier request has to be removed first.
    mpDisplay->mbaData.clear();
    QSlider *pVolume = mpPanel->mcVolumeSlider;
    // Pressing the handle itself keeps the value at 30, so the text sent must be exactly 0.3.
    const QPoint cHandle = handleCenter(pVolume);
    QTest::mousePress(pVolume, Qt::LeftButton, Qt::NoModifier, cHandle);
    QTRY_COMPARE(mpDisplay->mbaData, QByteArray("setVol|0.3"));
    mpDisplay->mbaData.clear();
    // Dragging afterwards sends nothing until the next press.
    QTest::mouseMove(pVolume, cHandle - QPoint(0, 30));
    QTest::mouseRelease(pVolume, Qt::LeftButton, Qt::NoModifier, cHandle - QPoint(0, 30));
    QTest::qWait(200);
    QVERIFY(mpDisplay->mbaData.isEmpty());
    // A press on the panel hides the bar.
    QTest::mouseClick(mpPanel, Qt::LeftButton, Qt::NoModifier, QPoint(500, 505));
    QVERIFY(!mpPanel->mcWidgetVolumeBar->isVisible());

    // With OS type 1 the volume cannot go below 20.
    mpWindow->Master()->mpData->SetOsType(1);
    // The limits are set when a panel is built, so the OS type is changed first and a second panel
    // is made to see them.
    CMultimediaWindow oOther(nullptr, mpWindow);
    QCOMPARE(oOther.mcVolumeSlider->minimum(), 20);
    QCOMPARE(oOther.mcVolumeSlider->maximum(), 100);
    // The engine's data is shared with the tests that follow, so the type is put back.
    mpWindow->Master()->mpData->SetOsType(0);
}

// The display program is not there: the record is dropped, the state moves
// as if it had gone out, and the client goes on.
void TestMediaLibrary::displayProgramDown()
{
    // Closing the server only ends listening; a connection already open would live on. The client
    // is therefore disconnected as well and finds nobody when it connects again.
    mpDisplay->close();
    mpWindow->Master()->DisconnectFrmRegisterServer();
    mpWindow->Master()->ConnectToRegisterServer(QStringLiteral("127.0.0.1"));
    resetLibrary();
    writeFile(QStringLiteral("down.mp4"), 10);
    mpPanel->MediaControl()->SetMediaData({media(QStringLiteral("down.mp4"))});
    clickRow(0);
    mpPanel->mcPushBtnPlay->click();
    QCOMPARE(CMedia::PlayState(), 1);
    mpPanel->mcPushBtnPause->click();
    QCOMPARE(CMedia::PlayState(), 2);
    mpPanel->mcPushBtnStop->click();
    QCOMPARE(CMedia::PlayState(), 0);
    QVERIFY(mpDisplay->mbaData.isEmpty());
    // It comes back: the next record reaches it on a new connection.
    QVERIFY(mpDisplay->listen(QHostAddress::LocalHost, 9984));
    // The row checked earlier still counts as the selection, so play has a file to send. The
    // answer is awaited because the new connection has to be made first.
    mpPanel->mcPushBtnPlay->click();
    QTRY_VERIFY(mpDisplay->mbaData.contains("<Operation>14</Operation>"));
}

// Creates the QApplication that the widgets and the event filter need. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMediaLibrary)
#include "tst_medialibrary.moc"
