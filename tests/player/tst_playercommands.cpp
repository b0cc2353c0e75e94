// The real NUVPlayer under an X server of its own, driven over its command
// port 9984: replies, volume through a recording amixer, the locked-screen
// notice, the trace log switch, the pointer client copies, hostile input,
// and who may send what: a host on the network (a process of its own from
// 127.0.0.2) against the unit's own programs (127.0.0.1) and a presenter the
// unit's client names.

#include "OutsidePeer.h"
#include "TestEnv.h"
#include "playerclient.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// How long a test waits for what the program must do: its commands have no
// time limit of their own, and a busy machine or the sanitizer build is slow.
static const int kDeadlineMs = 20000;

// All slots share the one player process that initTestCase starts, so they run in declaration
// order against state that earlier slots leave behind: config files, the copies in the mouse
// folder and the trace log. A command is sent over PlayerClient, or through OutsidePeer when its
// origin matters. The slot then waits on the trace log and checks the effect in a record file, the
// X window list or /proc. A slot that changes the flag enabllog.txt must put it back, since
// settle() and settleFrom() count trace lines.
class tst_PlayerCommands : public QObject
{
    Q_OBJECT

private:
    // Its readFile() and path() take names relative to the same folder, so the volume level is
    // reachable both as "config/audiolevel.txt" and as configDir() plus "/audiolevel.txt".
    TestEnv mcEnv;
    // Set once in initTestCase. Later slots only read its state and process id, and no slot
    // restarts it, so a crash in one slot shows up in those after it.
    QProcess *mpPlayer = nullptr;
    QString mstrMixerRecord;
    QString mstrPointerRecord;
    // Null until initTestCase has opened it, and null again after cleanup, hence the null checks
    // before use.
    Display *mpDisplay = nullptr;
    // Static because the Xlib error handler is a plain function without an object. It is never set
    // back to 0: after one unexpected X error every later waitForLock() fails.
    static int snXErrors;

    // Counts occurrences, not lines, because the program writes its trace texts one after another
    // without a line break. With enabllog.txt absent the number stands still.
    int acceptedCount() const
    {
        return QString::fromUtf8(mcEnv.readFile(QStringLiteral("Tessalolog/PlayerLog.txt")))
            .count(QStringLiteral("coming to accept commands"));
    }

    // Sends a command that has no reply and waits until the program has
    // done it: its trace line shows that it is being handled, and since the
    // program serves one text at a time, the answer to a question on another
    // connection comes only once it is done.
    void settle(PlayerClient &oClient, const QByteArray &baCommand)
    {
        // Must be taken before the send. Taken afterwards, it could already include this command's
        // trace line and the wait below would run into its time limit.
        const int nBefore = acceptedCount();
        oClient.send(baCommand);
        // A time-out marks the test as failed but returns only from this helper; the calling slot
        // carries on with its next line.
        QTRY_VERIFY_WITH_TIMEOUT(acceptedCount() > nBefore, kDeadlineMs);
        // The marker is itself a traced text, so one settle() moves the count by two, for example
        // from 5 to 7. It also takes the lock notice down, which is why lockNotice() sends
        // "scrlock" without settle(). The comparison further requires that no media is playing.
        PlayerClient oMarker;
        QCOMPARE(oMarker.ask("getPlS"), QByteArray("getPlS|0"));
    }

    // Callers keep its size() and later search only mid(size), so the log file must not be deleted
    // between those two steps.
    QString traceLog() const
    {
        return QString::fromUtf8(mcEnv.readFile(QStringLiteral("Tessalolog/PlayerLog.txt")));
    }

    // settle() for a text that a host on the network sends, from a process
    // of its own; what the program wrote to it comes back.
    // A text that has a reply waits for it (baReply); one without waits a
    // moment for anything that should not come.
    QByteArray settleFrom(const QString &strFrom, const QByteArray &baCommand, const QByteArray &baReply = QByteArray())
    {
        const int nBefore = acceptedCount();
        const OutsidePeer::Result oResult =
            OutsidePeer::exchange(9984, {baCommand}, baReply, baReply.isEmpty() ? 300 : kDeadlineMs, strFrom);
        // The bracketed texts equal no reply of the program, so a caller's QCOMPARE fails and its
        // message names the step that went wrong. Callers that drop the result depend on their
        // trace log checks instead.
        if (!oResult.bConnected)
            return QByteArrayLiteral("<not connected>");
        // The QTRY macros contain a plain return and cannot be used in a function that returns a
        // value, hence qWaitFor with a text for the failure.
        if (!QTest::qWaitFor([&]() { return acceptedCount() > nBefore; }, kDeadlineMs))
            return QByteArrayLiteral("<not handled>");
        // Unlike in settle(), the answer is not compared: after an accepted play record the player
        // may report something other than "getPlS|0". Only the ordering that the answer proves is
        // wanted.
        PlayerClient oMarker;
        oMarker.ask("getPlS");
        return oResult.baReceived;
    }

    // Builds the one-line play record. The slots use operation 14 with a file address, 13 with a
    // stream name and 12 with an empty file to stop. Nothing is escaped, so the arguments must not
    // contain "<" or "&".
    static QByteArray playRecord(int nOperation, const QString &strLocalIp, const QString &strFile)
    {
        // The address and the file go in through one arg() call with two arguments, which fills
        // both places in a single pass. A per cent sign in the address is therefore not taken for
        // the file's place marker.
        return QStringLiteral("<Play><Commands><OSType>en</OSType><Operation>%1</Operation><UserHandle>1</UserHandle>"
                              "<UserNickName>guest</UserNickName><LocalIP>%2</LocalIP><FileSelected><File>%3</File>"
                              "</FileSelected></Commands></Play>")
            .arg(nOperation).arg(strLocalIp, strFile).toUtf8();
    }

    // Splits the record into runs, each a list of arguments. The lines -q, set, Master, 75%, --
    // give one run of four entries. Lines after the last "--" belong to a run still being written
    // and are left out, as are empty arguments.
    QList<QStringList> mixerRuns() const
    {
        QList<QStringList> lstRuns;
        QStringList lstCurrent;
        const QStringList lstLines = QString::fromUtf8(mcEnv.readFile(QStringLiteral("amixer.rec")))
                                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &strLine : lstLines) {
            if (strLine == QLatin1String("--")) {
                lstRuns << lstCurrent;
                lstCurrent.clear();
            } else {
                lstCurrent << strLine;
            }
        }
        return lstRuns;
    }

    // PIDs of the processes that run the given script copy.
    static QList<qint64> runningCopies(const QString &strCopy)
    {
        QList<qint64> lstPids;
        const QStringList lstEntries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &strEntry : lstEntries) {
            // /proc also holds folders such as "sys" or "bus"; only names that are numbers are
            // processes.
            bool bNumber = false;
            const qint64 nPid = strEntry.toLongLong(&bNumber);
            if (!bNumber)
                continue;
            QFile oCmd(QStringLiteral("/proc/%1/cmdline").arg(nPid));
            // A process may end between the listing and this open, which simply means that it is
            // not running.
            if (!oCmd.open(QIODevice::ReadOnly))
                continue;
            // The arguments are separated by NUL bytes. For a script started through its "#!"
            // line, entry 0 is the interpreter and entry 1 the script's path. The whole entry is
            // compared, so a user name with a blank works and "u1" does not match "u10". A process
            // that has ended but not yet been collected has an empty list and counts as gone.
            const QList<QByteArray> lstArgv = oCmd.readAll().split('\0');
            if (lstArgv.size() > 1 && lstArgv.at(1) == strCopy.toLocal8Bit())
                lstPids << nPid;
        }
        return lstPids;
    }

    // The lock notice is the program's top-level window "NUV Player" that
    // covers the whole 1920x1080 screen from 0,0. It is looked for on one X
    // connection of the test's own, held for the whole run: no program is
    // started per look, and a look that cannot be made fails the test where
    // a missing answer would have read as "not shown".
    enum class Lock { Missing, Hidden, Shown };

    // Xlib's default handler ends the whole test process on an error. With this one installed, the
    // failed call returns its failure status and the callers can skip that window. Xlib ignores
    // the value returned here.
    static int ignoreXError(Display *, XErrorEvent *pError)
    {
        // A window may go between the listing and the question about it.
        if (pError->error_code != BadWindow)
            ++snXErrors;
        return 0;
    }

    // The title as window lists show it: _NET_WM_NAME, else WM_NAME.
    QString title(Window nWindow)
    {
        // The two atoms are interned once, for the connection open at that moment. That holds
        // because the run uses a single connection and atoms last as long as the X server.
        static const Atom snNetName = XInternAtom(mpDisplay, "_NET_WM_NAME", False);
        static const Atom snUtf8 = XInternAtom(mpDisplay, "UTF8_STRING", False);
        Atom nType = 0;
        int nFormat = 0;
        unsigned long nItems = 0;
        unsigned long nAfter = 0;
        unsigned char *pData = nullptr;
        QString strTitle;
        // The length of 256 is in units of 32 bits, so up to 1024 bytes of title are read. A
        // property of another type still returns Success but with no items, which is why nItems is
        // tested as well.
        if (XGetWindowProperty(mpDisplay, nWindow, snNetName, 0, 256, False, snUtf8, &nType, &nFormat, &nItems,
                               &nAfter, &pData) == Success && pData && nItems > 0)
            strTitle = QString::fromUtf8(reinterpret_cast<const char *>(pData), int(nItems));
        // Freed outside the branch above because Xlib can hand back a buffer even when the
        // property holds no items.
        if (pData)
            XFree(pData);
        if (!strTitle.isEmpty())
            return strTitle;
        // Zeroed so that oName.value can be tested and freed correctly even when the call fails
        // without filling it.
        XTextProperty oName{nullptr, 0, 0, 0};
        if (XGetWMName(mpDisplay, nWindow, &oName) && oName.value)
            strTitle = QString::fromUtf8(reinterpret_cast<const char *>(oName.value), int(oName.nitems));
        if (oName.value)
            XFree(oName.value);
        return strTitle;
    }

    // Looks only at the direct children of the root window and does not go deeper. If several
    // windows match, one that is viewable wins over unmapped ones, whatever their order. With
    // pstrSeen given, it also appends a description of each window it could question.
    Lock lockWindow(QString *pstrSeen = nullptr)
    {
        Lock eLock = Lock::Missing;
        Window nRoot = 0;
        Window nParent = 0;
        Window *pChildren = nullptr;
        unsigned nChildren = 0;
        if (!mpDisplay || !XQueryTree(mpDisplay, DefaultRootWindow(mpDisplay), &nRoot, &nParent, &pChildren,
                                      &nChildren)) {
            // Missing alone would read as an answer. Counting the failed query as an X error keeps
            // waitForLock() from accepting it.
            ++snXErrors;
            return eLock;
        }
        for (unsigned i = 0; i < nChildren; ++i) {
            XWindowAttributes oAttributes;
            // A window that vanished after the listing gives no attributes and is passed over; its
            // BadWindow error is not counted.
            if (!XGetWindowAttributes(mpDisplay, pChildren[i], &oAttributes))
                continue;
            const QString strName = title(pChildren[i]);
            // Starts with null pointers so that the two frees below are skipped when the window
            // has no class.
            XClassHint oClass{nullptr, nullptr};
            // WM_CLASS: the program's name, then the application's.
            const QString strClass = XGetClassHint(mpDisplay, pChildren[i], &oClass) && oClass.res_name
                ? QString::fromLocal8Bit(oClass.res_name)
                : QString();
            if (oClass.res_name)
                XFree(oClass.res_name);
            if (oClass.res_class)
                XFree(oClass.res_class);
            // Viewable means that the window and all its ancestors are mapped; every other state
            // counts as hidden.
            const bool bViewable = oAttributes.map_state == IsViewable;
            // Done before the filter below, so that a window that nearly matches, such as one with
            // the right title and the wrong size, appears in the failure message. The notice
            // itself reads " [NUV Player NUVPlayer 1920x1080+0+0 viewable]".
            if (pstrSeen)
                *pstrSeen += QStringLiteral(" [%1 %2 %3x%4+%5+%6 %7]")
                                 .arg(strName, strClass)
                                 .arg(oAttributes.width)
                                 .arg(oAttributes.height)
                                 .arg(oAttributes.x)
                                 .arg(oAttributes.y)
                                 .arg(bViewable ? QStringLiteral("viewable") : QStringLiteral("unmapped"));
            // Title, class, position and size must all match, so another window of the player with
            // the same title is not taken for the notice.
            if (strName != QLatin1String("NUV Player") || strClass != QLatin1String("NUVPlayer")
                || oAttributes.x != 0 || oAttributes.y != 0 || oAttributes.width != 1920
                || oAttributes.height != 1080)
                continue;
            if (bViewable)
                eLock = Lock::Shown;
            else if (eLock == Lock::Missing)
                eLock = Lock::Hidden;
        }
        if (pChildren)
            XFree(pChildren);
        return eLock;
    }

    // Waits until the notice is as wanted; on a time-out the message names
    // every top-level window seen.
    bool waitForLock(Lock eWanted, QByteArray *pbaWhy)
    {
        // The loop looks at least once, then about every 20 ms. As the error count does not go
        // back to 0, a wait that begins after an X error uses up its full time and then fails.
        QDeadlineTimer oDeadline(kDeadlineMs);
        do {
            if (lockWindow() == eWanted && snXErrors == 0)
                return true;
            QTest::qWait(20);
        } while (!oDeadline.hasExpired());
        QString strSeen;
        // One last look after the deadline both fills the message and decides the result, so the
        // message describes the state that was judged, and a change during the final pause still
        // counts.
        const Lock eLast = lockWindow(&strSeen);
        *pbaWhy = QStringLiteral("lock window %1 (wanted %2), X errors %3, windows:%4")
                      .arg(int(eLast))
                      .arg(int(eWanted))
                      .arg(snXErrors)
                      .arg(strSeen)
                      .toUtf8();
        return eLast == eWanted && snXErrors == 0;
    }

private slots:
    void initTestCase()
    {
        // The X server comes first: the test's own connection and the player both need a display
        // to connect to.
        QVERIFY2(!mcEnv.startXvfb().isEmpty(), "Xvfb did not start");
        mpDisplay = XOpenDisplay(mcEnv.display().toLocal8Bit().constData());
        QVERIFY2(mpDisplay, "no X connection of the test's own");
        // Applies to the whole process, so it covers each X call that the test makes from here on.
        XSetErrorHandler(&tst_PlayerCommands::ignoreXError);
        // Never the shared unit database: a scratch one, or none at all.
        if (mcEnv.createScratchDatabase().isEmpty())
            mcEnv.setIniValue(QStringLiteral("database/name"), QStringLiteral("ksb_absent_for_test"));
        mcEnv.setIniValue(QStringLiteral("xmpp/port"), QStringLiteral("1"));

        mstrMixerRecord = mcEnv.path(QStringLiteral("amixer.rec"));
        // Stands in for the mixer: writes each argument on a line of its own and then "--" to
        // close the run, which is the form mixerRuns() reads. The record's path sits in single
        // quotes inside the script, so it must not contain one.
        const QString strMixer = mcEnv.writeScript(
            QStringLiteral("bin/amixer"),
            QByteArray("for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '") + mstrMixerRecord.toUtf8()
                + "'\necho -- >> '" + mstrMixerRecord.toUtf8() + "'\n");
        mstrPointerRecord = mcEnv.path(QStringLiteral("pointer.rec"));
        // Records $0 as well, which lets pointerClient() see that the user's copy was started and
        // not this original. The endless loop keeps the process alive until the player stops it,
        // so runningCopies() has something to find.
        const QString strPointer = mcEnv.writeScript(
            QStringLiteral("bin/synergyc"),
            QByteArray("printf '%s\\n' \"$0\" \"$@\" -- >> '") + mstrPointerRecord.toUtf8()
                + "'\nwhile :; do sleep 1; done\n");
        mcEnv.setIniValue(QStringLiteral("programs/amixer"), strMixer);
        mcEnv.setIniValue(QStringLiteral("programs/synergyc"), strPointer);
        QDir().mkpath(mcEnv.configDir() + QStringLiteral("/mouse"));
        // An empty file is enough, since its presence alone turns the trace log on. Without it the
        // first settle() would time out.
        mcEnv.writeConfigFile(QStringLiteral("enabllog.txt"));
        // The getVol rows of replies() expect this 50. They run before any slot that changes the
        // level.
        mcEnv.writeConfigFile(QStringLiteral("audiolevel.txt"), "50");
        mcEnv.writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"), "exit 0\n");

        // Started only now, so that the settings, the scripts and the config files written above
        // are in place when the program first reads them.
        mpPlayer = mcEnv.startProgram(QStringLiteral("NUVPlayer"));
        QVERIFY(mpPlayer->state() == QProcess::Running);
        // A running process may not be listening yet; without this wait the first client could be
        // turned away.
        QVERIFY2(TestEnv::waitForPort(9984), "NUVPlayer does not listen on 9984");
    }

    // Qt Test calls this even when initTestCase has failed, so the connection may never have been
    // opened.
    void cleanupTestCase()
    {
        if (mpDisplay)
            XCloseDisplay(mpDisplay);
        mpDisplay = nullptr;
    }

    // An empty reply column means that the command must stay unanswered.
    void replies_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("getPlS") << QByteArray("getPlS") << QByteArray("getPlS|0");
        QTest::newRow("getPlS blanks and line end") << QByteArray("  getPlS \r\n") << QByteArray("getPlS|0");
        // The length 19 is spelled out because the text contains a NUL: 6 for getPlS, 1 for the
        // NUL, 12 for "junk|getVol|". Without it QByteArray would stop after 6 bytes and the row
        // would test nothing new. The getVol after the NUL must bring no second reply.
        QTest::newRow("getPlS NUL then junk") << QByteArray("getPlS\0junk|getVol|", 19) << QByteArray("getPlS|0");
        // What arrives in one read is one text, so the repeated word still gets a single reply.
        QTest::newRow("two getPlS in one read") << QByteArray("getPlSgetPlS") << QByteArray("getPlS|0");
        QTest::newRow("GETPLS") << QByteArray("GETPLS") << QByteArray();
        QTest::newRow("getplS") << QByteArray("getplS") << QByteArray();
        QTest::newRow("getVol|") << QByteArray("getVol|") << QByteArray("getVol|50");
        QTest::newRow("getVol tag") << QByteArray("getVol|17") << QByteArray("getVol|50|17");
        QTest::newRow("getVol blank tag") << QByteArray("getVol| ") << QByteArray("getVol|50");
        // The tag ends at the next bar and keeps its blanks: " 7 |x" comes back as " 7 ". A tag of
        // blanks alone, as in the row before, is dropped together with its bar.
        QTest::newRow("getVol tag with blanks kept") << QByteArray("getVol| 7 |x") << QByteArray("getVol|50| 7 ");
        QTest::newRow("getVol without bar") << QByteArray("getVol") << QByteArray();
        QTest::newRow("getRcode") << QByteArray("getRcode|") << QByteArray();
        QTest::newRow("showRcode") << QByteArray("showRcode|") << QByteArray();
        QTest::newRow("HideAll") << QByteArray("<HideAll>") << QByteArray();
        QTest::newRow("ShowAll") << QByteArray("<ShowAll>") << QByteArray();
        QTest::newRow("unknown word") << QByteArray("hello|world") << QByteArray();
        QTest::newRow("startM without fields") << QByteArray("startM") << QByteArray();
        QTest::newRow("play record") << QByteArray("<Play><Commands><Operation>0</Operation></Commands></Play>")
                                     << QByteArray();
        // A hex escape takes in every hex digit that follows. The "t" after \xa9 ends it; a letter
        // from a to f there would become part of the escape.
        QTest::newRow("non-ASCII") << QByteArray("g\xc3\xa9tPlS") << QByteArray();
    }

    void replies()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, reply);
        PlayerClient oClient;
        QVERIFY(oClient.isConnected());
        // Silence can only be shown by waiting, so rows without a reply listen for 600 ms, while
        // the others get up to 20 seconds for their answer.
        QCOMPARE(oClient.ask(command, reply.isEmpty() ? 600 : 20000), reply);
        // The connection stays open for the next command.
        QCOMPARE(oClient.ask("getPlS"), QByteArray("getPlS|0"));
    }

    // Each row pairs a card file and a command with three results: the mixer's arguments, the
    // stored level and the reply to getVol. The null value QByteArray() stands for an absent file
    // and differs from an empty one.
    void volume_data()
    {
        QTest::addColumn<QByteArray>("card");       // content of audiocard.txt; null: no file
        QTest::addColumn<bool>("levelFile");        // audiolevel.txt exists beforehand
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("mixerArgs");     // "" when amixer must not run
        QTest::addColumn<QByteArray>("stored");     // audiolevel.txt afterwards (null: absent)
        QTest::addColumn<QByteArray>("getVol");

        QTest::newRow("card 1") << QByteArray("1\n") << true << QByteArray("setVol|75")
                                << "-c 1 -q set Master 75%" << QByteArray("75%") << QByteArray("getVol|75");
        // Card 0 brings no "-c" option, and neither does a card file that holds no number, as the
        // next row shows.
        QTest::newRow("card 0") << QByteArray("0") << true << QByteArray("setVol|75")
                                << "-q set Master 75%" << QByteArray("75%") << QByteArray("getVol|75");
        QTest::newRow("card no number") << QByteArray("abc") << true << QByteArray("setVol|60")
                                        << "-q set Master 60%" << QByteArray("60%") << QByteArray("getVol|60");
        // Without a card file the mixer is not run, yet the new level is still stored and
        // reported.
        QTest::newRow("no card file") << QByteArray() << true << QByteArray("setVol|40") << QString()
                                      << QByteArray("40%") << QByteArray("getVol|40");
        // The fraction reaches the mixer and the file unchanged, but getVol reports whole numbers
        // only and answers 0 for it.
        QTest::newRow("fraction") << QByteArray("2") << true << QByteArray("setVol|37.5")
                                  << "-c 2 -q set Master 37.5%" << QByteArray("37.5%") << QByteArray("getVol|0");
        // Values outside 0 to 100 are brought to the nearer limit before they are used and stored:
        // 150 becomes 100 and, in the next row, -5 becomes 0.
        QTest::newRow("above 100") << QByteArray("0") << true << QByteArray("setVol|150")
                                   << "-q set Master 100%" << QByteArray("100%") << QByteArray("getVol|100");
        QTest::newRow("below 0") << QByteArray("0") << true << QByteArray("setVol|-5")
                                 << "-q set Master 0%" << QByteArray("0%") << QByteArray("getVol|0");
        // All that follows the bar must be a number. "50getVol|" is not, so the 50 is not used
        // either and the level stays at 33.
        QTest::newRow("joined commands ignored") << QByteArray("0") << true << QByteArray("setVol|50getVol|")
                                                 << QString() << QByteArray("33") << QByteArray("getVol|33");
        QTest::newRow("letters ignored") << QByteArray("0") << true << QByteArray("setVol|abc") << QString()
                                         << QByteArray("33") << QByteArray("getVol|33");
        QTest::newRow("nan ignored") << QByteArray("0") << true << QByteArray("setVol|nan") << QString()
                                     << QByteArray("33") << QByteArray("getVol|33");
        QTest::newRow("shell text stays one argument") << QByteArray("0") << true << QByteArray("setVol|5;touch x")
                                                       << QString() << QByteArray("33") << QByteArray("getVol|33");
        // The level is set on the mixer, but a missing level file is not created, so getVol falls
        // back to 0.
        QTest::newRow("no level file") << QByteArray("0") << false << QByteArray("setVol|20")
                                       << "-q set Master 20%" << QByteArray() << QByteArray("getVol|0");
    }

    void volume()
    {
        QFETCH(QByteArray, card);
        QFETCH(bool, levelFile);
        QFETCH(QByteArray, command);
        QFETCH(QString, mixerArgs);
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, getVol);

        // Tests for null and not for empty, since only QByteArray() in the data means that there
        // is no file.
        if (card.isNull())
            mcEnv.removeConfigFile(QStringLiteral("audiocard.txt"));
        else
            mcEnv.writeConfigFile(QStringLiteral("audiocard.txt"), card);
        // No row sets 33, so finding it afterwards proves that the command changed nothing.
        if (levelFile)
            mcEnv.writeConfigFile(QStringLiteral("audiolevel.txt"), "33");
        else
            mcEnv.removeConfigFile(QStringLiteral("audiolevel.txt"));
        QFile::remove(mstrMixerRecord);

        PlayerClient oClient;
        settle(oClient, command);
        // Read without a further wait: the mixer run is expected to be complete by the time the
        // command counts as handled.
        const QList<QStringList> lstRuns = mixerRuns();
        if (mixerArgs.isEmpty()) {
            QVERIFY(lstRuns.isEmpty());
        } else {
            QCOMPARE(lstRuns.size(), 1);
            // Splitting at blanks works because no expected argument contains one.
            QCOMPARE(lstRuns.first(), mixerArgs.split(QLatin1Char(' ')));
        }
        const QString strLevel = mcEnv.configDir() + QStringLiteral("/audiolevel.txt");
        QCOMPARE(QFileInfo::exists(strLevel), !stored.isNull());
        if (!stored.isNull())
            QCOMPARE(mcEnv.readFile(QStringLiteral("config/audiolevel.txt")), stored);
        QCOMPARE(oClient.ask("getVol|"), getVol);
        // This is the file that "touch x" from the shell text row would leave if a shell ran it in
        // the home folder.
        QVERIFY(!QFileInfo::exists(mcEnv.home() + QStringLiteral("/x")));
    }

    void volumeFileForms_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("reply");
        // Blanks, the line end and the per cent sign around a whole number are ignored. A fraction
        // or an empty file reads as 0.
        QTest::newRow("plain") << QByteArray("80") << QByteArray("getVol|80");
        QTest::newRow("per cent with blanks") << QByteArray(" 80% \n") << QByteArray("getVol|80");
        QTest::newRow("fraction") << QByteArray("37.5%") << QByteArray("getVol|0");
        QTest::newRow("empty") << QByteArray("") << QByteArray("getVol|0");
    }

    void volumeFileForms()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, reply);
        // Written while the player runs: the reply must follow the file as it is now, not a level
        // remembered from an earlier command.
        mcEnv.writeConfigFile(QStringLiteral("audiolevel.txt"), content);
        PlayerClient oClient;
        QCOMPARE(oClient.ask("getVol|"), reply);
    }

    void lockNotice()
    {
        // Earlier slots left other levels behind, and the tagged getVol reply further down expects
        // 50.
        mcEnv.writeConfigFile(QStringLiteral("audiolevel.txt"), "50");
        PlayerClient oClient;
        QByteArray baWhy;
        // Both Missing and Hidden are fine here, because the window need not exist before the
        // first lock.
        QVERIFY(lockWindow() != Lock::Shown);
        // Sent without settle(), whose marker question would take the notice down again before it
        // could be seen.
        oClient.send("scrlock");
        QVERIFY2(waitForLock(Lock::Shown, &baWhy), baWhy.constData());
        // Any text without the word takes it down; the text is still served.
        QCOMPARE(oClient.ask("getPlS"), QByteArray("getPlS|0"));
        // Waits for Hidden, not Missing: the window is unmapped and kept for the next lock.
        QVERIFY2(waitForLock(Lock::Hidden, &baWhy), baWhy.constData());
        // The word inside another command (an address, a file name) is no
        // lock: the text goes to its own handler and the screen stays free.
        oClient.send("scrlock");
        QVERIFY2(waitForLock(Lock::Shown, &baWhy), baWhy.constData());
        QCOMPARE(oClient.ask("getVol|scrlock"), QByteArray("getVol|50|scrlock"));
        QVERIFY2(waitForLock(Lock::Hidden, &baWhy), baWhy.constData());
    }

    void traceLogFollowsFlag()
    {
        const QString strLog = QStringLiteral("Tessalolog/PlayerLog.txt");
        // While the flag is away the program traces nothing, so this slot synchronizes through
        // replies and cannot use settle().
        mcEnv.removeConfigFile(QStringLiteral("enabllog.txt"));
        QFile::remove(mcEnv.path(strLog));
        PlayerClient oClient;
        QCOMPARE(oClient.ask("getPlS"), QByteArray("getPlS|0"));
        // With the flag away the log must not even be created, so its mere existence would be a
        // failure.
        QVERIFY(!QFileInfo::exists(mcEnv.path(strLog)));

        mcEnv.writeConfigFile(QStringLiteral("enabllog.txt"));
        QCOMPARE(oClient.ask("getPlS"), QByteArray("getPlS|0"));
        // Compared as a whole: one command adds exactly this text, without a line break, and
        // nothing else.
        QCOMPARE(mcEnv.readFile(strLog), QByteArray("coming to accept commands"));
        QCOMPARE(oClient.ask("getPlS"), QByteArray("getPlS|0"));
        QCOMPARE(mcEnv.readFile(strLog), QByteArray("coming to accept commandscoming to accept commands"));

        mcEnv.removeConfigFile(QStringLiteral("enabllog.txt"));
        QCOMPARE(oClient.ask("getPlS"), QByteArray("getPlS|0"));
        // Three commands have been served since the flag came back, but only the first two were
        // traced; the third came after its removal.
        QCOMPARE(acceptedCount(), 2);

        // A flag saved under another name and renamed into the folder, or
        // renamed away, counts from the next command too.
        QFile::remove(mcEnv.path(strLog));
        const QString strFlag = mcEnv.configDir() + QStringLiteral("/enabllog.txt");
        const QString strAside = mcEnv.path(QStringLiteral("enabllog.aside"));
        QFile oAside(strAside);
        QVERIFY(oAside.open(QIODevice::WriteOnly));
        oAside.close();
        // QFile::rename() does not overwrite, so this works only because the flag was removed
        // above. The rename back further down likewise needs the name aside to be free, which this
        // move ensures.
        QVERIFY(QFile::rename(strAside, strFlag));
        QCOMPARE(oClient.ask("getPlS"), QByteArray("getPlS|0"));
        QCOMPARE(mcEnv.readFile(strLog), QByteArray("coming to accept commands"));
        QVERIFY(QFile::rename(strFlag, strAside));
        QCOMPARE(oClient.ask("getPlS"), QByteArray("getPlS|0"));
        QCOMPARE(acceptedCount(), 1);
        QFile::remove(strAside);
        // Puts the flag back for the slots that follow, whose settle() calls depend on it.
        mcEnv.writeConfigFile(QStringLiteral("enabllog.txt"));
    }

    void pointerClient()
    {
        QFile::remove(mstrPointerRecord);
        // The blank in the name checks that the path of the copy is passed on as one argument and
        // not split.
        const QString strUser = QStringLiteral("guest one");
        const QString strCopy = mcEnv.configDir() + QStringLiteral("/mouse/") + strUser;
        PlayerClient oClient;
        settle(oClient, "startM|guest one|127.0.0.1");
        // The copy must be there as soon as the command is done. The process and its record appear
        // in their own time, so the next two checks wait.
        QVERIFY(QFileInfo(strCopy).isExecutable());
        QTRY_VERIFY_WITH_TIMEOUT(!runningCopies(strCopy).isEmpty(), kDeadlineMs);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(mstrPointerRecord), kDeadlineMs);
        const QStringList lstArgs = QString::fromUtf8(mcEnv.readFile(QStringLiteral("pointer.rec")))
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The first entry is the script's own $0, which must be the user's copy. The address comes
        // from the command with port 9991 added, and the closing "--" is written by the script
        // itself.
        QCOMPARE(lstArgs, QStringList({strCopy, QStringLiteral("-n"), QStringLiteral("tessaloadmin"),
                                       QStringLiteral("-d"), QStringLiteral("FATAL"),
                                       QStringLiteral("127.0.0.1:9991"), QStringLiteral("--")}));

        // The stop ends it whatever address it names; the copy stays.
        settle(oClient, "stopM|guest one|10.1.2.3");
        QTRY_VERIFY_WITH_TIMEOUT(runningCopies(strCopy).isEmpty(), kDeadlineMs);
        QVERIFY(QFileInfo::exists(strCopy));
    }

    void pointerRefusals_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("empty name") << QByteArray("startM||127.0.0.1");
        QTest::newRow("dot") << QByteArray("startM|.|127.0.0.1");
        QTest::newRow("dot dot") << QByteArray("startM|..|127.0.0.1");
        QTest::newRow("slash") << QByteArray("startM|../bin|127.0.0.1");
        QTest::newRow("tab") << QByteArray("startM|a\tb|127.0.0.1");
        QTest::newRow("quote") << QByteArray("startM|a'b|127.0.0.1");
        QTest::newRow("another address") << QByteArray("startM|mallory|10.9.9.9");
        QTest::newRow("address with port") << QByteArray("startM|mallory|127.0.0.1:80");
        QTest::newRow("too long") << QByteArray("startM|") + QByteArray(200, 'a') + "|127.0.0.1";
    }

    void pointerRefusals()
    {
        QFETCH(QByteArray, command);
        QFile::remove(mstrPointerRecord);
        // The copy for "guest one" is still in the folder from the slot before, so the listing is
        // compared with this one and not with an empty list.
        const QStringList lstBefore = QDir(mcEnv.configDir() + QStringLiteral("/mouse")).entryList(QDir::Files);
        PlayerClient oClient;
        settle(oClient, command);
        QCOMPARE(QDir(mcEnv.configDir() + QStringLiteral("/mouse")).entryList(QDir::Files), lstBefore);
        QVERIFY(!QFileInfo::exists(mcEnv.path(QStringLiteral("bin/bin"))));
        QCOMPARE(oClient.ask("getPlS"), QByteArray("getPlS|0"));
        QVERIFY(!QFileInfo::exists(mstrPointerRecord));
    }

    void pointerCopiesBounded()
    {
        const QString strMouse = mcEnv.configDir() + QStringLiteral("/mouse");
        // The limit counts copies already in the folder, so it is set relative to them. With one
        // left over it becomes 3: u1 makes the second copy, u2 the third, and u3 gets none.
        const int nExisting = QDir(strMouse).entryList(QDir::Files).size();
        // Changed while the player runs, so it takes effect without a restart. It is not put back:
        // a later slot that starts a pointer for a new user would need to raise it.
        mcEnv.setIniValue(QStringLiteral("pointer/max_copies"), QString::number(nExisting + 2));
        PlayerClient oClient;
        for (const char *pcUser : {"u1", "u2", "u3"})
            settle(oClient, QByteArray("startM|") + pcUser + "|127.0.0.1");
        QVERIFY(QFileInfo::exists(strMouse + QStringLiteral("/u1")));
        QVERIFY(QFileInfo::exists(strMouse + QStringLiteral("/u2")));
        QVERIFY(!QFileInfo::exists(strMouse + QStringLiteral("/u3")));
        // A user that has a copy still starts.
        settle(oClient, "startM|u1|127.0.0.1");
        // The copies loop until they are stopped, so each one started here is also ended here.
        for (const char *pcUser : {"u1", "u2"}) {
            settle(oClient, QByteArray("stopM|") + pcUser + "|127.0.0.1");
            QTRY_VERIFY_WITH_TIMEOUT(runningCopies(strMouse + QLatin1Char('/') + QLatin1String(pcUser)).isEmpty(),
                                     kDeadlineMs);
        }
    }

    void splitCommandsRunOnce()
    {
        mcEnv.writeConfigFile(QStringLiteral("audiocard.txt"), "0");
        mcEnv.writeConfigFile(QStringLiteral("audiolevel.txt"), "33");
        QFile::remove(mstrMixerRecord);
        PlayerClient oClient;
        // settle() makes sure that the first part has been read and carried out before the second
        // is sent. "0" then arrives as a text of its own: the level stays at 3 and does not become
        // 30.
        settle(oClient, "setVol|3");
        settle(oClient, "0");
        QCOMPARE(mixerRuns().size(), 1);
        QCOMPARE(mixerRuns().first().last(), QStringLiteral("3%"));
        // A command cut in two reads is two texts that match nothing.
        settle(oClient, "getP");
        QCOMPARE(oClient.ask("lS", 600), QByteArray());
        QCOMPARE(oClient.ask("getVol|"), QByteArray("getVol|3"));
    }

    void hostileInput_data()
    {
        QTest::addColumn<QByteArray>("junk");
        QTest::addColumn<bool>("reset");
        // Filled from the global generator, so the bytes differ from run to run and a failing row
        // does not repeat exactly.
        QByteArray baRandom(65536, '\0');
        for (char &c : baRandom)
            c = char(QRandomGenerator::global()->bounded(256));
        QTest::newRow("NUL bytes") << QByteArray(64, '\0') << false;
        QTest::newRow("64 KiB junk") << baRandom << false;
        // Seven bytes 9363 times make 65541, just over 64 KiB.
        QTest::newRow("64 KiB of one word") << QByteArray("getVol|").repeated(9363) << false;
        QTest::newRow("half a Register record") << QByteArray("<Register><UN>x</UN><Pw") << false;
        QTest::newRow("half a Play record") << QByteArray("<Play><Commands><Operation>14") << false;
        QTest::newRow("junk then reset") << baRandom.left(5000) << true;
        QTest::newRow("command then reset") << QByteArray("getPlS") << true;
        // The sender is gone at once, so nobody is left to take the notice down; the getPlS of the
        // check that follows does it.
        QTest::newRow("scrlock then reset") << QByteArray("scrlock") << true;
    }

    void hostileInput()
    {
        QFETCH(QByteArray, junk);
        QFETCH(bool, reset);
        {
            PlayerClient oClient;
            oClient.send(junk);
            if (reset)
                oClient.reset();
            else
                oClient.receive(300, 100);
        }
        PlayerClient oCheck;
        QCOMPARE(oCheck.ask("getPlS"), QByteArray("getPlS|0"));
        QCOMPARE(mpPlayer->state(), QProcess::Running);
    }

    void socketsFreed()
    {
        const qint64 nPid = mpPlayer->processId();
        PlayerClient oWarm;
        QCOMPARE(oWarm.ask("getPlS"), QByteArray("getPlS|0"));
        // Includes the connection of oWarm, which stays open to the end and must still be served
        // after all the others.
        const int nBaseline = openSockets(nPid);
        for (int i = 0; i < 100; ++i) {
            PlayerClient oClient;
            QVERIFY(oClient.isConnected());
            // Odd rounds break the connection off with a reset and even rounds close it normally,
            // fifty of each, as both ways must free the socket.
            if (i % 2)
                oClient.reset();
        }
        // The program counts a closed connection until it has read its end:
        // the next twenty come once it has (on a busy machine the last of
        // the hundred were still counted against the address's limit).
        QTRY_VERIFY_WITH_TIMEOUT(openSockets(nPid) <= nBaseline, knTestWaitMs);
        QList<PlayerClient *> lstOpen;
        for (int i = 0; i < 20; ++i)
            lstOpen << new PlayerClient;
        // The last client is asked first: its answer shows that the program has come as far as
        // this connection before the sockets are counted.
        QCOMPARE(lstOpen.last()->ask("getPlS"), QByteArray("getPlS|0"));
        QVERIFY(openSockets(nPid) >= nBaseline + 20);
        qDeleteAll(lstOpen);
        QTRY_VERIFY_WITH_TIMEOUT(openSockets(nPid) <= nBaseline, 10000);
        QCOMPARE(oWarm.ask("getPlS"), QByteArray("getPlS|0"));
    }

    // A host on the network changes nothing on the room display.
    void originRefusals_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("refusal");   // the trace line it leaves
        QTest::newRow("screen lock") << QByteArray("scrlock") << "scrlock refused: not from the unit";
        QTest::newRow("hide the room screens") << QByteArray("<HideAll>") << "HideAll refused: not from the unit";
        // Only the unit may name a presenter, so a host that adds its own address to the command
        // is refused like one that does not.
        QTest::newRow("name itself presenter") << QByteArray("<HideAll>|127.0.0.2") << "HideAll refused: not from the unit";
        QTest::newRow("show the room screens") << QByteArray("<ShowAll>") << "ShowAll refused: not from the unit";
        QTest::newRow("mute the room") << QByteArray("setVol|0") << "setVol refused: not from the unit";
        QTest::newRow("show the room code") << QByteArray("showRcode|") << "showRcode refused: not from the unit";
        QTest::newRow("stop another's pointer") << QByteArray("stopM|guest one|127.0.0.1")
                                                << "stopM refused: address is not the sender's";
        QTest::newRow("play its own file") << playRecord(14, QStringLiteral("127.0.0.2"),
                                                         QStringLiteral("ftp://127.0.0.2:9954/evil.mp4"))
                                           << "Play record refused: the sender does not present";
        QTest::newRow("start a stream") << playRecord(13, QStringLiteral("127.0.0.2"), QStringLiteral("demo.sdp"))
                                        << "Play record refused: the sender does not present";
        QTest::newRow("stop the media") << playRecord(12, QStringLiteral("127.0.0.2"), QString())
                                        << "Play record refused: the sender does not present";
    }

    void originRefusals()
    {
        QFETCH(QByteArray, command);
        QFETCH(QString, refusal);
        // A card file is needed here: without one the mixer is not run even for an accepted
        // setVol, and the check for no runs would prove nothing.
        mcEnv.writeConfigFile(QStringLiteral("audiocard.txt"), "0");
        mcEnv.writeConfigFile(QStringLiteral("audiolevel.txt"), "33");
        QFile::remove(mstrMixerRecord);

        // From a host elsewhere, and from the unit's own address without
        // the unit key (a web page in the display's browser). A pointer
        // stop naming the sender's own address is the sender's to give.
        for (const QString &strFrom : {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1")}) {
            if (strFrom == QLatin1String("127.0.0.1") && refusal.contains(QLatin1String("not the sender's")))
                continue;
            const int nLogBefore = traceLog().size();
            // The empty result says two things: the command was delivered and handled, since
            // otherwise a bracketed text would come back, and the sender got no reply.
            QCOMPARE(settleFrom(strFrom, command), QByteArray());
            QVERIFY2(traceLog().mid(nLogBefore).contains(refusal), qPrintable(strFrom + traceLog().mid(nLogBefore)));
            QVERIFY(!traceLog().mid(nLogBefore).contains(QLatin1String("Coming to play file")));
            QVERIFY(lockWindow() != Lock::Shown);
            QVERIFY(mixerRuns().isEmpty());
        }
        PlayerClient oUnit;
        QCOMPARE(oUnit.ask("getVol|"), QByteArray("getVol|33"));
    }

    // The unit's own programs drive the display; the presenter the unit's
    // client names plays what its own file relay serves, and no more.
    void presenterPlaysOwnFilesOnly()
    {
        mcEnv.writeConfigFile(QStringLiteral("audiocard.txt"), "0");
        mcEnv.writeConfigFile(QStringLiteral("audiolevel.txt"), "33");
        QFile::remove(mstrMixerRecord);
        const QString strPresenter = QStringLiteral("127.0.0.3");
        PlayerClient oUnit;
        int nLog = traceLog().size();
        // The address after the bar makes that host the presenter until "<ShowAll>" comes.
        settle(oUnit, "<HideAll>|" + strPresenter.toLatin1());
        QVERIFY(traceLog().mid(nLog).contains(QLatin1String("hide  msg comes")));

        // Its volume slider works; another host's does not.
        QCOMPARE(settleFrom(strPresenter, "setVol|40"), QByteArray());
        QCOMPARE(mixerRuns().size(), 1);
        QCOMPARE(oUnit.ask("getVol|"), QByteArray("getVol|40"));
        QCOMPARE(settleFrom(QStringLiteral("127.0.0.2"), "setVol|0"), QByteArray());
        // Still one run, the presenter's own; the other host's setVol|0 has not added a second.
        QCOMPARE(mixerRuns().size(), 1);

        // A file of another host, or the unit's stream server, is refused.
        nLog = traceLog().size();
        QCOMPARE(settleFrom(strPresenter, playRecord(14, strPresenter, QStringLiteral("ftp://127.0.0.2:9954/evil.mp4")),
                            "-1"),
                 QByteArray("-1"));
        QVERIFY(traceLog().mid(nLog).contains(QLatin1String("media location refused: not the sender's own relay")));
        nLog = traceLog().size();
        QCOMPARE(settleFrom(strPresenter, playRecord(13, strPresenter, QStringLiteral("demo.sdp")), "-1"), QByteArray("-1"));
        QVERIFY(traceLog().mid(nLog).contains(QLatin1String("stream play refused: not from the unit")));
        // Searches the whole log and not just the new part, so it also relies on no earlier slot
        // having played a file.
        QVERIFY(!traceLog().contains(QLatin1String("Coming to play file")));

        // Its own file is played (the relay is not there: the player gives up).
        nLog = traceLog().size();
        // The result is dropped on purpose: what matters is that playing was attempted, which the
        // trace line shows.
        settleFrom(strPresenter, playRecord(14, strPresenter, QStringLiteral("ftp://127.0.0.3:9954/talk.mp4")));
        QVERIFY(traceLog().mid(nLog).contains(QLatin1String("Coming to play file")));
        settle(oUnit, playRecord(12, QStringLiteral("127.0.0.1"), QString()));
        // Each try opens a new connection, and endsWith() allows for other text arriving ahead of
        // the reply.
        QTRY_VERIFY_WITH_TIMEOUT(PlayerClient().ask("getPlS").endsWith("getPlS|0"), kDeadlineMs);

        // Once nobody presents, it is a host like any other.
        settle(oUnit, "<ShowAll>");
        // The record sent next is the same one that was accepted above, so only the end of the
        // presentation can explain the refusal.
        nLog = traceLog().size();
        settleFrom(strPresenter, playRecord(14, strPresenter, QStringLiteral("ftp://127.0.0.3:9954/talk.mp4")));
        QVERIFY(traceLog().mid(nLog).contains(QLatin1String("Play record refused: the sender does not present")));
        QVERIFY(!traceLog().mid(nLog).contains(QLatin1String("Coming to play file")));
    }
};

int tst_PlayerCommands::snXErrors = 0;

// No GUI application object is needed, as the test talks to X through Xlib itself. It can
// therefore start without a display and bring up its own.
QTEST_GUILESS_MAIN(tst_PlayerCommands)
#include "tst_playercommands.moc"
