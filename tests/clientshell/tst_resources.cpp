// Every picture name under ":/l/" that the client's code and forms use must
// be in the resources compiled into the client programs: a missing one shows
// as an empty button or label, and nothing else reports it. The names are
// read from the sources at run time, so a name added later is checked too.
#include <QtTest>

#include <QDirIterator>
#include <QImageReader>
#include <QRegularExpression>

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void namesResolve_data();
    void namesResolve();

private:
    QMap<QString, QStringList> mmapUsers;   // name -> files that use it
};

void TestResources::initTestCase()
{
    // The media panel loads its own pictures before it shows them.
    Q_INIT_RESOURCE(MediaImages);
    const QString strSource = qEnvironmentVariable("TESSALO_SOURCE_DIR");
    QVERIFY2(!strSource.isEmpty(), "TESSALO_SOURCE_DIR is not set");
    const QString strClient = strSource + QStringLiteral("/NUVTessalo");
    const QRegularExpression oName(QStringLiteral(":/l/[A-Za-z0-9_.+-]*[A-Za-z0-9_+-]"));
    QDirIterator oFiles(strClient, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")},
                        QDir::Files, QDirIterator::Subdirectories);
    while (oFiles.hasNext()) {
        const QString strPath = oFiles.next();
        QFile oFile(strPath);
        QVERIFY2(oFile.open(QIODevice::ReadOnly), qPrintable(strPath));
        const QString strText = QString::fromUtf8(oFile.readAll());
        QRegularExpressionMatchIterator oMatches = oName.globalMatch(strText);
        while (oMatches.hasNext()) {
            const QString strFound = oMatches.next().captured(0);
            QStringList &lstUsers = mmapUsers[strFound];
            const QString strRelative = strPath.mid(strSource.size() + 1);
            if (!lstUsers.contains(strRelative))
                lstUsers << strRelative;
        }
    }
    // The login form's pictures at least; an empty list means the scan broke.
    QVERIFY(mmapUsers.contains(QStringLiteral(":/l/login_back.png")));
}

void TestResources::namesResolve_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("users");
    for (auto it = mmapUsers.constBegin(); it != mmapUsers.constEnd(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key() << it.value().join(QStringLiteral(", "));
}

void TestResources::namesResolve()
{
    QFETCH(QString, name);
    QFETCH(QString, users);
    QVERIFY2(QFile::exists(name), qPrintable(name + QStringLiteral(" is not compiled in; used by ") + users));
    QImageReader oReader(name);
    const QImage oImage = oReader.read();
    QVERIFY2(!oImage.isNull(), qPrintable(name + QStringLiteral(": ") + oReader.errorString()));
}

QTEST_GUILESS_MAIN(TestResources)
#include "tst_resources.moc"
