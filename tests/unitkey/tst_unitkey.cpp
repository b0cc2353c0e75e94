// The first bytes of a connection as every server of the unit reads them
// (CUnitKey::Gate): the unit key record of the unit's own programs, an HTTP
// request line, or anything else, each whole or in pieces of any size. The
// key is the one of the scratch unit.ini (TestEnv).
#include "CUnitKey.h"
#include "TestEnv.h"

#include <QtTest>

#include <memory>

// Feeds the opening bytes of a connection to CUnitKey::Gate and compares both its verdict and the
// bytes it lets through. firstBytes replays every row of firstBytes_data in three piece sizes,
// each on a new gate. The rows are written for the key that initTestCase puts into the unit.ini of
// mpEnv, so that slot has to come first. keyComparedWhole overwrites this key and does not restore
// it, so it has to stay the last slot.
class TestUnitKey : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void firstBytes_data();
    void firstBytes();
    void keyComparedWhole();

private:
    std::unique_ptr<TestEnv> mpEnv;
};

void TestUnitKey::initTestCase()
{
    mpEnv = std::make_unique<TestEnv>();
    mpEnv->setIniValue(QStringLiteral("accounts/unit_key"), QStringLiteral("0123456789abcdef01234567"));
    // Pins the exact form of the record, newline included, since the rows below spell it out by
    // hand.
    QCOMPARE(CUnitKey::record(), QByteArray("<UnitKey>0123456789abcdef01234567</UnitKey>\n"));
}

void TestUnitKey::firstBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QByteArray>("passed");   // what the server reads on
    const QByteArray baKey = "<UnitKey>0123456789abcdef01234567</UnitKey>\n";
    const int nOwn = CUnitKey::Gate::OwnProgram;
    const int nPeer = CUnitKey::Gate::Peer;
    const int nHttp = CUnitKey::Gate::HttpRequest;
    const int nWrong = CUnitKey::Gate::WrongKey;
    QTest::newRow("key alone") << baKey << nOwn << QByteArray();
    QTest::newRow("key and a command") << baKey + "scrlock" << nOwn << QByteArray("scrlock");
    // replace() works in place, hence the copy of the constant baKey. Both line end bytes belong
    // to the record, and only "<P>" goes on.
    QTest::newRow("key with CR LF") << QByteArray(baKey).replace("\n", "\r\n") + "<P>" << nOwn << QByteArray("<P>");
    // Only the last digit differs, 8 for 7. The command behind a wrong key must not come through.
    QTest::newRow("another key") << QByteArray("<UnitKey>0123456789abcdef01234568</UnitKey>\nscrlock") << nWrong
                                 << QByteArray();
    // The right key followed by one more 0: comparing just the first 24 characters would accept
    // it.
    QTest::newRow("key with a byte more") << QByteArray("<UnitKey>0123456789abcdef012345670</UnitKey>\n") << nWrong
                                          << QByteArray();
    QTest::newRow("empty key") << QByteArray("<UnitKey></UnitKey>\n") << nWrong << QByteArray();
    // With no closing tag in 409 bytes the gate has to give up by itself instead of collecting
    // without end.
    QTest::newRow("key record never ends") << "<UnitKey>" + QByteArray(400, 'a') << nWrong << QByteArray();
    // Shares only its "<" with the key record. Fed byte by byte, the gate must hold that byte back
    // and release it once the "P" rules a key out.
    QTest::newRow("command record") << QByteArray("<P><UN>a</UN></P>") << nPeer << QByteArray("<P><UN>a</UN></P>");
    QTest::newRow("display word") << QByteArray("scrlock") << nPeer << QByteArray("scrlock");
    QTest::newRow("Play record") << QByteArray("<Play><Commands>") << nPeer << QByteArray("<Play><Commands>");
    QTest::newRow("GET") << QByteArray("GET /scrlock HTTP/1.1\r\nHost: 127.0.0.1:9984\r\n\r\n") << nHttp
                         << QByteArray();
    // The body looks like a command record, so nothing after the header may reach the server
    // either.
    QTest::newRow("POST no-cors") << QByteArray("POST / HTTP/1.1\r\nContent-Type: text/plain\r\n\r\n<P></P>") << nHttp
                                  << QByteArray();
    QTest::newRow("OPTIONS") << QByteArray("OPTIONS * HTTP/1.1\r\n\r\n") << nHttp << QByteArray();
    // Looks like a request up to the line end, where the missing version decides. The bytes held
    // until then must all be handed on.
    QTest::newRow("GET without version") << QByteArray("GET /x\r\n") << nPeer << QByteArray("GET /x\r\n");
    QTest::newRow("lower-case get") << QByteArray("get / HTTP/1.1\r\n") << nPeer << QByteArray("get / HTTP/1.1\r\n");
    QTest::newRow("getPlS") << QByteArray("getPlS") << nPeer << QByteArray("getPlS");
    // 5005 bytes without a line end: the gate stops waiting for one and passes everything on,
    // including what it had held.
    QTest::newRow("a long line without its end") << "GET /" + QByteArray(5000, 'a') << nPeer
                                                 << "GET /" + QByteArray(5000, 'a');
}

// Whole, a byte at a time, and in two halves: the same verdict and bytes.
void TestUnitKey::firstBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, verdict);
    QFETCH(QByteArray, passed);
    // Rounding up gives two pieces at most: the 7 bytes of "scrlock" go as 7, as seven times 1,
    // and as 4 and 3. Rounding down would cut them into 3, 3 and 1.
    for (const int nPiece : {bytes.size(), 1, (bytes.size() + 1) / 2}) {
        CUnitKey::Gate oGate;
        QByteArray baPassed;
        int nVerdict = CUnitKey::Gate::Undecided;
        for (int n = 0; n < bytes.size(); n += nPiece) {
            QByteArray baPiece = bytes.mid(n, nPiece);
            const int nWas = oGate.verdict();
            // take() edits the piece in place; what is left in it is what the server would read.
            nVerdict = oGate.take(nullptr, baPiece);
            // Only pieces after the refusing one are dropped. The piece that brought the refusal
            // is still added below, so bytes the gate failed to remove from it would make the
            // comparison fail.
            if (nWas != CUnitKey::Gate::Undecided && nVerdict != CUnitKey::Gate::OwnProgram
                && nVerdict != CUnitKey::Gate::Peer)
                break;   // the server has closed the connection
            baPassed += baPiece;
        }
        const QByteArray baWhat = "pieces of " + QByteArray::number(nPiece);
        QVERIFY2(nVerdict == verdict, (baWhat + ": verdict " + QByteArray::number(nVerdict)).constData());
        // Cut to 80 bytes, as the longest row would flood the message.
        QVERIFY2(baPassed == passed, (baWhat + ": passed " + baPassed.left(80)).constData());
    }
}

void TestUnitKey::keyComparedWhole()
{
    QVERIFY(CUnitKey::matches("0123456789abcdef01234567"));
    // One character short, 23 of 24; the next check has one too many. A common prefix is not
    // enough in either direction.
    QVERIFY(!CUnitKey::matches("0123456789abcdef0123456"));
    QVERIFY(!CUnitKey::matches("0123456789abcdef012345678"));
    QVERIFY(!CUnitKey::matches(QByteArray()));
    // No key, or one too short to be a secret: nothing matches, nothing is sent.
    mpEnv->setIniValue(QStringLiteral("accounts/unit_key"), QStringLiteral("short"));
    // The text equals the configured key and is still refused, because the length of the key is
    // judged too.
    QVERIFY(!CUnitKey::matches("short"));
    QVERIFY(CUnitKey::record().isEmpty());
    mpEnv->setIniValue(QStringLiteral("accounts/unit_key"), QString());
    // Both sides are empty and so equal; without a rule of its own for this case, an empty key
    // record would count as the unit's.
    QVERIFY(!CUnitKey::matches(QByteArray()));
    QVERIFY(CUnitKey::record().isEmpty());
}

QTEST_GUILESS_MAIN(TestUnitKey)
#include "tst_unitkey.moc"
