// Who gets into the room, against the real NUVPlayer, a scratch unit
// database and the real ejabberd:
//  - room code guessing: a guesser process of its own on another address
//    (tests/support/code_guesser.py) is locked out without the display
//    script running for it, while a right code from elsewhere is answered;
//    wrong codes from many addresses together spend the code;
//  - a name in the room is in use to every new handshake, from its own
//    address too, unless the client proves it holds the name's current XMPP
//    password (the "in use" reply's challenge, answered in P4);
//  - a new holder of a visitor name gets its XMPP account made anew: what
//    was stored on the server for the earlier holder never reaches it
//    (tests/support/xmpp_mailbox.py reads its mailbox in a process of its
//    own);
//  - at the visitor cap the visitors admitted least recently and not in
//    the room make room for a new one.

#include "TestEnv.h"
#include "XmppPeer.h"
#include "playerclient.h"
#include "playerrows.h"

#include "CRegisterRecord.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

#include <signal.h>

class tst_PlayerAdmission : public QObject
{
    Q_OBJECT

private:
    TestEnv mcEnv;
    QProcess *mpPlayer = nullptr;
    QString mstrPrefix;
    QString mstrVisitorPassword;
    QStringList mlstXmppUsers;

    QString user(const QString &strName) const { return mstrPrefix + strName; }

    QByteArray record(const QString &strName, const QString &strCode, const QString &strProof = QString()) const
    {
        return CRegisterRecord(strName, mstrVisitorPassword, strCode, QStringLiteral("127.0.0.1"),
                               QStringLiteral("15"), QString(), strProof)
            .bytes();
    }

    static CRegisterRecord parsed(const QByteArray &baReply)
    {
        return CRegisterRecord::parse(QString::fromUtf8(baReply));
    }

    CRegisterRecord ask(const QByteArray &baRecord, const QString &strLocal)
    {
        PlayerClient oClient(strLocal);
        return parsed(oClient.ask(baRecord));
    }

    // A visitor admitted from strLocal: its XMPP password (P4), empty when
    // the reply was no admission.
    QString admit(const QString &strName, const QString &strLocal)
    {
        const CRegisterRecord oReply = ask(record(strName, currentCode()), strLocal);
        if (oReply.UN != QLatin1String("1") || oReply.P4.isEmpty()) {
            qWarning("admission of %s: %s", qPrintable(strName), qPrintable(oReply.serialize()));
            return QString();
        }
        if (!mlstXmppUsers.contains(strName))
            mlstXmppUsers << strName;
        return oReply.P4;
    }

    QString currentCode() const
    {
        return QString::fromLatin1(mcEnv.readFile(QStringLiteral("config/roomcodevalue.txt"))).trimmed();
    }

    QByteArray traceLog() const { return mcEnv.readFile(QStringLiteral("Tessalolog/PlayerLog.txt")); }

    bool exec(const QString &strSql, const QVariantList &lstValues)
    {
        QSqlQuery oQuery(mcEnv.database());
        oQuery.prepare(strSql);
        for (const QVariant &v : lstValues)
            oQuery.addBindValue(v);
        if (!oQuery.exec()) {
            qWarning("%s: %s", qPrintable(strSql), qPrintable(oQuery.lastError().text()));
            return false;
        }
        return true;
    }

    int count(const QString &strSql, const QVariantList &lstValues)
    {
        return countOf(mcEnv.database(), strSql, lstValues);
    }

    int accountRows(const QString &strName)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM AppUserList WHERE AppLoginName = ?"), {strName});
    }

    // What the room unit's own client writes when the member comes online,
    // and when it leaves.
    bool confirm(const QString &strName)
    {
        return exec(QStringLiteral("UPDATE UserLoggedIn SET Success = 1 WHERE UserName = ?"), {strName});
    }
    bool leave(const QString &strName)
    {
        return exec(QStringLiteral("DELETE FROM UserLoggedIn WHERE UserName = ?"), {strName});
    }

    bool xmppRegistered(const QString &strName)
    {
        return TestEnv::ejabberdctl({QStringLiteral("registered_users"), QStringLiteral("127.0.0.1")})
            .split(QLatin1Char('\n'))
            .contains(strName);
    }

    // The guesser: nGuesses wrong codes from strBind, or (0) until its input ends.
    QProcess *startGuesser(const QString &strBind, const QString &strName, int nConnections, int nGuesses)
    {
        QProcess *pGuesser = new QProcess(this);
        pGuesser->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        pGuesser->start(QStringLiteral("/usr/bin/python3"),
                        {TestEnv::sourceDir() + QStringLiteral("/tests/support/code_guesser.py"),
                         QStringLiteral("--bind"), strBind, QStringLiteral("--name"), strName,
                         QStringLiteral("--password"), QStringLiteral("-"), QStringLiteral("--avoid"), currentCode(),
                         QStringLiteral("--connections"), QString::number(nConnections), QStringLiteral("--guesses"),
                         QString::number(nGuesses)});
        // The password through its standard input, never on its command line.
        pGuesser->write(mstrVisitorPassword.toUtf8() + '\n');
        return pGuesser;
    }

    // A guesser of nGuesses run to its end: what it printed.
    QByteArray guess(const QString &strBind, int nGuesses)
    {
        QProcess *pGuesser = startGuesser(strBind, user(QStringLiteral("g")), 1, nGuesses);
        pGuesser->closeWriteChannel();
        pGuesser->waitForFinished(60000);
        const QByteArray baOut = pGuesser->readAllStandardOutput();
        delete pGuesser;
        return baOut;
    }

    // xmpp_mailbox.py <mode> 127.0.0.1 <jid> - <lstMore...> in a process of its
    // own, the password on its standard input: its exit code, its output in
    // *pbaOut.
    static int mailbox(const QString &strMode, const QString &strJid, const QString &strPassword,
                       const QStringList &lstMore, QByteArray *pbaOut)
    {
        QProcess oBox;
        oBox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        oBox.start(QStringLiteral("/usr/bin/python3"),
                   QStringList{TestEnv::sourceDir() + QStringLiteral("/tests/support/xmpp_mailbox.py"), strMode,
                               QStringLiteral("127.0.0.1"), strJid, QStringLiteral("-")}
                       + lstMore);
        oBox.write(strPassword.toUtf8() + '\n');
        oBox.closeWriteChannel();
        if (!oBox.waitForFinished(90000)) {
            oBox.kill();
            oBox.waitForFinished();
            return 2;
        }
        *pbaOut = oBox.readAllStandardOutput();
        return oBox.exitStatus() == QProcess::NormalExit ? oBox.exitCode() : 2;
    }

    void setLimits(int nPerAddress, int nLockS, int nPerCode)
    {
        mcEnv.setIniValue(QStringLiteral("admission/wrong_codes_per_address"), QString::number(nPerAddress));
        mcEnv.setIniValue(QStringLiteral("admission/wrong_code_lockout_s"), QString::number(nLockS));
        mcEnv.setIniValue(QStringLiteral("admission/wrong_codes_per_code"), QString::number(nPerCode));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(mcEnv.servicesUp(), "run scripts/services.sh up first");
        QVERIFY2(!mcEnv.createScratchDatabase().isEmpty(), "no scratch database");
        QVERIFY2(!mcEnv.startXvfb().isEmpty(), "Xvfb did not start");
        mstrPrefix = QStringLiteral("a%1x%2").arg(QCoreApplication::applicationPid())
                         .arg(QRandomGenerator::global()->bounded(100000));
        mstrVisitorPassword = QStringLiteral("visitor-pw-") + mstrPrefix;
        mcEnv.setIniValue(QStringLiteral("accounts/visitor_password"), mstrVisitorPassword);
        // The new visitors of these tests come faster than a room's.
        mcEnv.setIniValue(QStringLiteral("admission/new_visitors_per_minute"), QStringLiteral("100000"));
        mcEnv.setIniValue(QStringLiteral("admission/new_visitors_per_minute_total"), QStringLiteral("100000"));
        mcEnv.writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"), "exit 0\n");
        mcEnv.writeConfigFile(QStringLiteral("roomcode.txt"), "255,255,255\n");
        mpPlayer = mcEnv.startProgram(QStringLiteral("NUVPlayer"));
        QVERIFY2(TestEnv::waitForPort(9984, 30000), "NUVPlayer does not listen on 9984");
        QTRY_VERIFY_WITH_TIMEOUT(QRegularExpression(QStringLiteral("^[1-9]{4}$")).match(currentCode()).hasMatch(),
                                 10000);
        PlayerClient oClient;
        QCOMPARE(oClient.ask("getPlS"), QByteArray("getPlS|0"));
        QDir().mkpath(mcEnv.path(QStringLiteral("Tessalolog")));
        mcEnv.writeConfigFile(QStringLiteral("enabllog.txt"));
    }

    void cleanupTestCase()
    {
        for (const QString &strName : qAsConst(mlstXmppUsers))
            XmppPeer::unregisterAccount(strName);
    }

    // A guess run from one address: locked out after a few wrong codes,
    // without the display script running for what it sends then; a right
    // code from another address is answered meanwhile, while the display
    // script that the run's first ask started has not even ended.
    void guessRunIsLockedOut()
    {
        setLimits(5, 600, 100);
        const QString strRecord = mcEnv.path(QStringLiteral("script.rec"));
        const QString strRelease = mcEnv.path(QStringLiteral("script.release"));
        mcEnv.writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"),
                              "echo \"start $$\" >> '" + strRecord.toUtf8() + "'\n"
                              "while [ ! -e '" + strRelease.toUtf8() + "' ]; do sleep 0.05; done\n"
                              "echo end >> '" + strRecord.toUtf8() + "'\n");
        const QString strCode = currentCode();
        // Fewer connections than one address from elsewhere may hold (and a
        // count that the run's 200 answers are a multiple of): the
        // locked address's right code below must still reach the program.
        // (The run ends with the test, whatever fails on the way.)
        const std::unique_ptr<QProcess> pGuesser(
            startGuesser(QStringLiteral("127.0.0.2"), user(QStringLiteral("guess")), 4, 0));
        QByteArray baGuesses;
        const auto answered = [&](int nAnswers) {
            baGuesses += pGuesser->readAllStandardOutput();
            return baGuesses.contains("answered " + QByteArray::number(nAnswers) + "\n");
        };
        QTRY_VERIFY_WITH_TIMEOUT(traceLog().contains("5 wrong room codes from 127.0.0.2: refused for 600 s"), 60000);
        // The run goes on, answered at once.
        QTRY_VERIFY_WITH_TIMEOUT(answered(200), 60000);

        const QString strRight = user(QStringLiteral("right"));
        mlstXmppUsers << strRight;
        const CRegisterRecord oRight = ask(record(strRight, strCode), QStringLiteral("127.0.0.3"));
        QCOMPARE(oRight.UN, QStringLiteral("1"));
        QCOMPARE(oRight.Rcode, strCode);
        QVERIFY(!oRight.P4.isEmpty());
        const QList<QByteArray> lstRuns = mcEnv.readFile(QStringLiteral("script.rec")).split('\n');
        QCOMPARE(lstRuns.first().left(6), QByteArray("start "));
        QVERIFY2(!lstRuns.contains("end"), mcEnv.readFile(QStringLiteral("script.rec")).constData());
        QCOMPARE(::kill(pid_t(lstRuns.first().mid(6).toLongLong()), 0), 0);

        // The locked address, with the right code now: refused, nothing made.
        const QString strLocked = user(QStringLiteral("lockedright"));
        const CRegisterRecord oLocked = ask(record(strLocked, strCode), QStringLiteral("127.0.0.2"));
        QCOMPARE(oLocked.UN, QStringLiteral("1"));
        QVERIFY(oLocked.Rcode != strCode);
        QVERIFY(oLocked.P4.isEmpty());
        QCOMPARE(accountRows(strLocked), 0);
        // One address's guesses do not spend the code.
        QCOMPARE(currentCode(), strCode);

        pGuesser->closeWriteChannel();
        QVERIFY(pGuesser->waitForFinished(30000));
        baGuesses += pGuesser->readAllStandardOutput();
        QVERIFY2(!baGuesses.contains("admitted"), baGuesses.constData());

        // Let the script go: the run the guesses started, and one more for
        // every ask while it ran.
        QFile oRelease(strRelease);
        QVERIFY(oRelease.open(QIODevice::WriteOnly));
        oRelease.close();
        QTRY_COMPARE_WITH_TIMEOUT(mcEnv.readFile(QStringLiteral("script.rec")).count("end\n"), 2, 30000);
        QCOMPARE(mcEnv.readFile(QStringLiteral("script.rec")).count("start "), 2);

        // Whatever the locked address asks now runs no script; a question
        // for the code from another address does.
        const QString strAsked = mcEnv.path(QStringLiteral("asked.rec"));
        mcEnv.writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"), "echo locked >> '" + strAsked.toUtf8() + "'\n");
        for (const QString &strTyped : {QString(), QStringLiteral("1234"), strCode}) {
            const CRegisterRecord oReply = ask(record(user(QStringLiteral("locked")), strTyped), QStringLiteral("127.0.0.2"));
            QCOMPARE(oReply.UN, QStringLiteral("1"));
            QVERIFY(oReply.Rcode != strCode);
        }
        mcEnv.writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"), "echo asked >> '" + strAsked.toUtf8() + "'\n");
        QVERIFY(ask(record(user(QStringLiteral("asker")), QString()), QStringLiteral("127.0.0.9")).Rcode != strCode);
        QTRY_VERIFY_WITH_TIMEOUT(mcEnv.readFile(QStringLiteral("asked.rec")).contains("asked"), 30000);
        QCOMPARE(mcEnv.readFile(QStringLiteral("asked.rec")), QByteArray("asked\n"));
        mcEnv.writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"), "exit 0\n");
    }

    // The lockout lasts its time, then the address is served again.
    void lockoutEnds()
    {
        setLimits(3, 2, 100);
        QVERIFY(guess(QStringLiteral("127.0.0.4"), 3).contains("done 3"));
        QVERIFY(traceLog().contains("3 wrong room codes from 127.0.0.4: refused for 2 s"));
        const QString strName = user(QStringLiteral("afterlock"));
        mlstXmppUsers << strName;
        QDeadlineTimer oDeadline(60000);
        CRegisterRecord oReply;
        do {
            oReply = ask(record(strName, currentCode()), QStringLiteral("127.0.0.4"));
            if (!oReply.P4.isEmpty())
                break;
            QTest::qWait(250);
        } while (!oDeadline.hasExpired());
        QVERIFY2(!oReply.P4.isEmpty(), "the address stayed locked out");
        QCOMPARE(oReply.UN, QStringLiteral("1"));
    }

    // Wrong codes from many addresses, each below its own bound, spend the
    // code: a new one is drawn, and only it lets anyone in.
    void wrongCodesInAllDrawANewCode()
    {
        // One wrong code spends the code first: the count starts from there.
        setLimits(10, 600, 1);
        const QString strBefore = currentCode();
        QVERIFY(guess(QStringLiteral("127.0.0.10"), 1).contains("done 1"));
        QTRY_VERIFY_WITH_TIMEOUT(currentCode() != strBefore, 10000);
        setLimits(10, 600, 6);
        const QString strCode = currentCode();
        QVERIFY(guess(QStringLiteral("127.0.0.11"), 2).contains("done 2"));
        QVERIFY(guess(QStringLiteral("127.0.0.12"), 2).contains("done 2"));
        QCOMPARE(currentCode(), strCode);
        QVERIFY(guess(QStringLiteral("127.0.0.13"), 2).contains("done 2"));
        QTRY_VERIFY_WITH_TIMEOUT(currentCode() != strCode, 10000);
        QVERIFY(traceLog().contains("room code spent by wrong codes from all addresses (6): a new room code drawn"));

        const QString strName = user(QStringLiteral("newcode"));
        const CRegisterRecord oOld = ask(record(strName, strCode), QStringLiteral("127.0.0.14"));
        QVERIFY(oOld.P4.isEmpty());
        QCOMPARE(accountRows(strName), 0);
        QVERIFY(!admit(strName, QStringLiteral("127.0.0.14")).isEmpty());
        setLimits(5, 600, 50);
    }

    // A name in the room (the room unit's own client confirmed its login)
    // is in use to every new handshake, from the address it came from too;
    // only the proof of holding its current XMPP password takes it over.
    void liveNameNeedsProof_data()
    {
        QTest::addColumn<QString>("attempt");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("no proof, from its own address") << "none" << "127.0.0.5" << false;
        QTest::newRow("no proof, from another address") << "none" << "127.0.0.2" << false;
        QTest::newRow("proof with a wrong password") << "wrong" << "127.0.0.5" << false;
        QTest::newRow("proof with an earlier admission's password") << "earlier" << "127.0.0.5" << false;
        QTest::newRow("proof of another connection's challenge") << "otherlink" << "127.0.0.5" << false;
        QTest::newRow("proof sent again") << "replay" << "127.0.0.5" << false;
        QTest::newRow("proof with the current password") << "current" << "127.0.0.5" << true;
        QTest::newRow("proof with the current password, from another address") << "current" << "127.0.0.18" << true;
    }

    void liveNameNeedsProof()
    {
        QFETCH(QString, attempt);
        QFETCH(QString, address);
        QFETCH(bool, admitted);
        static int snRow = 0;
        const QString strName = user(QStringLiteral("live%1").arg(++snRow));
        const QString strEarlier = admit(strName, QStringLiteral("127.0.0.5"));
        const QString strCurrent = admit(strName, QStringLiteral("127.0.0.5"));
        QVERIFY(!strEarlier.isEmpty() && !strCurrent.isEmpty() && strEarlier != strCurrent);
        QVERIFY(confirm(strName));
        const QString strCode = currentCode();

        PlayerClient oLink(address);
        const CRegisterRecord oInUse = parsed(oLink.ask(record(strName, strCode)));
        QCOMPARE(oInUse.UN, QStringLiteral("-2"));
        QVERIFY(oInUse.Rcode.isEmpty());
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(oInUse.P4).hasMatch());
        CRegisterRecord oFinal = oInUse;
        const auto proof = [&](const QString &strPassword, const QString &strChallenge) {
            return CRegisterRecord::holderProof(CRegisterRecord::holderKey(strPassword), strChallenge, strName);
        };
        if (attempt == QLatin1String("wrong")) {
            oFinal = parsed(oLink.ask(record(strName, strCode, proof(QStringLiteral("not-it"), oInUse.P4))));
        } else if (attempt == QLatin1String("earlier")) {
            oFinal = parsed(oLink.ask(record(strName, strCode, proof(strEarlier, oInUse.P4))));
        } else if (attempt == QLatin1String("otherlink")) {
            PlayerClient oOther(address);
            oFinal = parsed(oOther.ask(record(strName, strCode, proof(strCurrent, oInUse.P4))));
        } else if (attempt == QLatin1String("replay")) {
            const QByteArray baProven = record(strName, strCode, proof(strCurrent, oInUse.P4));
            QCOMPARE(parsed(oLink.ask(baProven)).UN, QStringLiteral("1"));
            oFinal = parsed(oLink.ask(baProven));
        } else if (attempt == QLatin1String("current")) {
            oFinal = parsed(oLink.ask(record(strName, strCode, proof(strCurrent, oInUse.P4))));
        }
        if (!admitted) {
            QCOMPARE(oFinal.UN, QStringLiteral("-2"));
            QCOMPARE(accountRows(strName), 1);
            // The rows of the member stay its own: confirmed, where it came from.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UserLoggedIn WHERE UserName = ? AND Success = 1 "
                                          "AND Location = '127.0.0.5'"),
                           {strName}),
                     1);
            return;
        }
        QCOMPARE(oFinal.UN, QStringLiteral("1"));
        QCOMPARE(oFinal.Rcode, strCode);
        QVERIFY(!oFinal.P4.isEmpty() && oFinal.P4 != strCurrent);
        QCOMPARE(accountRows(strName), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UserLoggedIn WHERE UserName = ? AND Location = ?"),
                       {strName, address}),
                 1);
    }

    // A session of the name online on the XMPP server keeps it in use when
    // the unit database no longer knows of it (its room login gone, as a
    // restart of the display program leaves it): only the proof lets the
    // holder in, and its session goes on.
    void onlineSessionKeepsNameInUse()
    {
        const QString strName = user(QStringLiteral("online"));
        const QString strPassword = admit(strName, QStringLiteral("127.0.0.19"));
        QVERIFY(!strPassword.isEmpty());
        QProcess oSession;
        oSession.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        oSession.start(QStringLiteral("/usr/bin/python3"),
                       {TestEnv::sourceDir() + QStringLiteral("/tests/support/xmpp_unit_account.py"),
                        QStringLiteral("takeover"), QStringLiteral("127.0.0.1"),
                        strName + QStringLiteral("@127.0.0.1/laptop"), QStringLiteral("-"), QStringLiteral("120")});
        oSession.write(strPassword.toUtf8() + '\n');
        oSession.closeWriteChannel();
        QByteArray baSession;
        QTRY_VERIFY_WITH_TIMEOUT((baSession += oSession.readAllStandardOutput()).contains("session "), 60000);
        QVERIFY(leave(strName));

        PlayerClient oLink(QStringLiteral("127.0.0.19"));
        const CRegisterRecord oInUse = parsed(oLink.ask(record(strName, currentCode())));
        QCOMPARE(oInUse.UN, QStringLiteral("-2"));
        QVERIFY(!oInUse.P4.isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UserLoggedIn WHERE UserName = ?"), {strName}), 0);
        QVERIFY(traceLog().contains("admission of \"" + strName.toUtf8() + "\" from 127.0.0.19 refused: a session of "
                                    "the name is online"));
        const QString strProof =
            CRegisterRecord::holderProof(CRegisterRecord::holderKey(strPassword), oInUse.P4, strName);
        const CRegisterRecord oProven = parsed(oLink.ask(record(strName, currentCode(), strProof)));
        QCOMPARE(oProven.UN, QStringLiteral("1"));
        QVERIFY(!oProven.P4.isEmpty());
        // Its own earlier session is no new holder's: nothing was made anew.
        QCOMPARE(count(QStringLiteral("SELECT NewHolder FROM UserLoggedIn WHERE UserName = ?"), {strName}), 0);
        QCOMPARE(oSession.state(), QProcess::Running);
        oSession.kill();
        QVERIFY(oSession.waitForFinished(10000));
    }

    // A message the server stored for a visitor name while nobody held it
    // reaches the same registration of the name, never a new holder: one
    // who comes after the name's room login went gets its XMPP account
    // made anew, and its room login is marked so for the unit's client.
    void newHolderStartsEmpty_data()
    {
        QTest::addColumn<bool>("loginLeft");
        QTest::newRow("a new holder (the room login of the name went)") << true;
        QTest::newRow("the same registration again") << false;
    }

    void newHolderStartsEmpty()
    {
        QFETCH(bool, loginLeft);
        static int snRow = 0;
        const QString strSender = user(QStringLiteral("sender%1").arg(++snRow));
        const QString strName = user(QStringLiteral("holder%1").arg(snRow));
        const QString strSenderPassword = admit(strSender, QStringLiteral("127.0.0.6"));
        QVERIFY(!strSenderPassword.isEmpty());
        QVERIFY(!admit(strName, QStringLiteral("127.0.0.7")).isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT NewHolder FROM UserLoggedIn WHERE UserName = ?"), {strName}), 1);
        QByteArray baOut;
        QCOMPARE(mailbox(QStringLiteral("send"), strSender + QStringLiteral("@127.0.0.1"), strSenderPassword,
                         {strName + QStringLiteral("@127.0.0.1"), QStringLiteral("for the earlier holder"),
                          QStringLiteral("60")},
                         &baOut),
                 0);
        if (loginLeft)
            QVERIFY(leave(strName));

        const CRegisterRecord oAgain = ask(record(strName, currentCode()), QStringLiteral("127.0.0.8"));
        QCOMPARE(oAgain.UN, QStringLiteral("1"));
        QCOMPARE(oAgain.P1, QStringLiteral("2"));
        QVERIFY(!oAgain.P4.isEmpty());
        if (loginLeft)
            QCOMPARE(count(QStringLiteral("SELECT NewHolder FROM UserLoggedIn WHERE UserName = ?"), {strName}), 1);
        QCOMPARE(mailbox(QStringLiteral("read"), strName + QStringLiteral("@127.0.0.1"), oAgain.P4,
                         {QStringLiteral("60")}, &baOut),
                 0);
        QCOMPARE(baOut.contains("message for the earlier holder\n"), !loginLeft);
        QVERIFY2(baOut.count("message ") == (loginLeft ? 0 : 1), baOut.constData());
    }

    // At the cap the visitors admitted least recently and not in the room
    // make room, rows and XMPP accounts; with every one in the room the new
    // visitor is refused.
    void capMakesRoom()
    {
        const QString strInRoom = user(QStringLiteral("capinroom"));
        const QString strOldest = user(QStringLiteral("capoldest"));
        const QString strOlder = user(QStringLiteral("capolder"));
        for (const QString &strName : {strInRoom, strOldest, strOlder})
            QVERIFY(!admit(strName, QStringLiteral("127.0.0.15")).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(xmppRegistered(strOldest) && xmppRegistered(strOlder), 30000);
        // Every earlier visitor of this run is in the room; of these three
        // the one in the room was admitted first.
        QVERIFY(exec(QStringLiteral("INSERT INTO UserLoggedIn (UserName, Location, ProcessDateTime, Success) "
                                    "SELECT u.AppLoginName, '127.0.0.16', now(), 1 FROM AppUserList u "
                                    "WHERE u.AppUserID > 3 AND u.AppLoginName NOT IN (?, ?, ?) AND NOT EXISTS "
                                    "(SELECT 1 FROM UserLoggedIn l WHERE l.UserName = u.AppLoginName)"),
                     {strInRoom, strOldest, strOlder}));
        QVERIFY(leave(strOldest) && leave(strOlder));
        QVERIFY(exec(QStringLiteral("UPDATE AppUserList SET ModifyDate = now() - INTERVAL 3 HOUR WHERE AppLoginName = ?"),
                     {strInRoom}));
        QVERIFY(exec(QStringLiteral("UPDATE AppUserList SET ModifyDate = now() - INTERVAL 2 HOUR WHERE AppLoginName = ?"),
                     {strOldest}));
        QVERIFY(exec(QStringLiteral("UPDATE AppUserList SET ModifyDate = now() - INTERVAL 1 HOUR WHERE AppLoginName = ?"),
                     {strOlder}));
        const int nVisitors = count(QStringLiteral("SELECT COUNT(*) FROM AppUserList u WHERE u.AppUserID > 3 AND NOT "
                                                   "EXISTS (SELECT 1 FROM AppUserGroups g WHERE g.AppuserID = u.AppUserID)"),
                                    {});
        QVERIFY(nVisitors > 3);
        mcEnv.setIniValue(QStringLiteral("admission/max_visitor_accounts"), QString::number(nVisitors));

        const QString strFirstNew = user(QStringLiteral("capnew1"));
        QVERIFY(!admit(strFirstNew, QStringLiteral("127.0.0.17")).isEmpty());
        QCOMPARE(accountRows(strOldest), 0);
        QCOMPARE(accountRows(strOlder), 1);
        QCOMPARE(accountRows(strInRoom), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!xmppRegistered(strOldest), 60000);
        QVERIFY(xmppRegistered(strOlder));

        const QString strSecondNew = user(QStringLiteral("capnew2"));
        QVERIFY(!admit(strSecondNew, QStringLiteral("127.0.0.17")).isEmpty());
        QCOMPARE(accountRows(strOlder), 0);
        QCOMPARE(accountRows(strInRoom), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!xmppRegistered(strOlder), 60000);

        // Now every visitor is in the room.
        const QString strRefused = user(QStringLiteral("capnew3"));
        const CRegisterRecord oRefused = ask(record(strRefused, currentCode()), QStringLiteral("127.0.0.17"));
        QCOMPARE(oRefused.UN, QStringLiteral("0"));
        QCOMPARE(accountRows(strRefused), 0);
        QVERIFY(traceLog().contains("visitor accounts, the limit, and every one of them in the room"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AppUserList u WHERE u.AppUserID > 3"), {}), nVisitors);
        mcEnv.setIniValue(QStringLiteral("admission/max_visitor_accounts"), QStringLiteral("1000"));
    }
};

QTEST_MAIN(tst_PlayerAdmission)
#include "tst_playeradmission.moc"
