#include "CUnitConfig.h"
#include "TestEnv.h"

#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

// unit.ini is read again only when its stat() differs or is too recent to
// trust, and parsed again only when its bytes change: every change a
// fresh read would see must be seen, however quickly it follows the last read
// and whatever the file's times say.
class TestUnitConfig : public QObject
{
    Q_OBJECT

private:
    static void writeIni(const QString &strPath, const QByteArray &baText)
    {
        QFile oFile(strPath);
        QVERIFY(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(oFile.write(baText), qint64(baText.size()));
    }

private slots:
    void changedFileIsReadAgain_data()
    {
        QTest::addColumn<QByteArray>("baFirst");
        QTest::addColumn<QByteArray>("baSecond");
        QTest::addColumn<bool>("bKeepTime");
        QTest::addColumn<QString>("strExpected");
        // Rewritten in place at once (the file keeps its inode).
        QTest::newRow("value changed in place") << QByteArray("[api]\nword=aaaa\n")
                                                << QByteArray("[api]\nword=bbbbbb\n") << false << QStringLiteral("bbbbbb");
        // Same size, same inode, within the file system's clock tick: the
        // file's times may not differ at all.
        QTest::newRow("same size in place at once") << QByteArray("[api]\nword=ffff\n")
                                                    << QByteArray("[api]\nword=gggg\n") << false
                                                    << QStringLiteral("gggg");
        // Modification time set back to what it was, as a copy that keeps
        // times does: the content still tells.
        QTest::newRow("time set back") << QByteArray("[api]\nword=cccc\n") << QByteArray("[api]\nword=dd\n")
                                       << true << QStringLiteral("dd");
        QTest::newRow("key removed") << QByteArray("[api]\nword=eeee\n") << QByteArray("[api]\nother=1\n")
                                     << false << QStringLiteral("none");
    }

    void changedFileIsReadAgain()
    {
        QFETCH(QByteArray, baFirst);
        QFETCH(QByteArray, baSecond);
        QFETCH(bool, bKeepTime);
        QFETCH(QString, strExpected);
        TestEnv oEnv;
        const QString strIni = CUnitConfig::iniPath();
        writeIni(strIni, baFirst);
        QCOMPARE(CUnitConfig::stringValue(QStringLiteral("api/word"), QStringLiteral("none")),
                 QString::fromLatin1(baFirst.mid(baFirst.indexOf('=') + 1).trimmed()));
        struct stat oBefore {};
        QCOMPARE(::stat(QFile::encodeName(strIni).constData(), &oBefore), 0);
        writeIni(strIni, baSecond);
        if (bKeepTime) {
            const struct timespec aTimes[2] = {oBefore.st_atim, oBefore.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(strIni).constData(), aTimes, 0), 0);
        }
        QCOMPARE(CUnitConfig::stringValue(QStringLiteral("api/word"), QStringLiteral("none")), strExpected);
    }

    void keyFormsAndMissingFile()
    {
        TestEnv oEnv;
        const QString strIni = CUnitConfig::iniPath();
        writeIni(strIni, "[xmpp]\nport=5333\n");
        QCOMPARE(CUnitConfig::intValue(QStringLiteral("xmpp/port"), 1), 5333);
        QCOMPARE(CUnitConfig::intValue(QStringLiteral("/xmpp//port"), 1), 5333);
        QCOMPARE(CUnitConfig::intValue(QStringLiteral("xmpp/none"), 7), 7);
        // A value written through setValue is read back at once.
        QVERIFY(CUnitConfig::setValue(QStringLiteral("xmpp/port"), 5444));
        QCOMPARE(CUnitConfig::intValue(QStringLiteral("xmpp/port"), 1), 5444);
        QVERIFY(QFile::remove(strIni));
        QCOMPARE(CUnitConfig::intValue(QStringLiteral("xmpp/port"), 1), 1);
    }
};

QTEST_GUILESS_MAIN(TestUnitConfig)
#include "tst_unitconfig.moc"
