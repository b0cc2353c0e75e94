// The settings program as a program, started on an X server of its own with
// each language.txt: the title of its login window, read from the live
// window on that server, is in the language the file names (translations
// built from the .ts sources into build/bin/AppSettingLang).
#include "TestEnv.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The UTF-8 titles (_NET_WM_NAME) of the windows mapped on the display.
QStringList mappedWindowTitles(const QString &strDisplay)
{
    QStringList lstTitles;
    // Returns null when the display cannot be opened. The caller then gets an empty list, which
    // its polling treats as "not there yet".
    Display *pDisplay = XOpenDisplay(strDisplay.toLocal8Bit().constData());
    if (!pDisplay)
        return lstTitles;
    // False creates the atom if nobody has used the name so far, so the lookup works even before
    // the program has set a title.
    const Atom nName = XInternAtom(pDisplay, "_NET_WM_NAME", False);
    const Atom nUtf8 = XInternAtom(pDisplay, "UTF8_STRING", False);
    // Walks the window tree level by level from the root. Children are queued before the window
    // itself is judged, so a titled window is found at any depth, even under one without a title.
    QList<Window> lstPending{DefaultRootWindow(pDisplay)};
    while (!lstPending.isEmpty()) {
        const Window nWindow = lstPending.takeFirst();
        Window nRoot = 0;
        Window nParent = 0;
        Window *pChildren = nullptr;
        unsigned nChildren = 0;
        if (XQueryTree(pDisplay, nWindow, &nRoot, &nParent, &pChildren, &nChildren)) {
            for (unsigned i = 0; i < nChildren; ++i)
                lstPending.append(pChildren[i]);
            if (pChildren)
                XFree(pChildren);
        }
        XWindowAttributes oAttributes;
        // IsViewable means that the window and all its ancestors are mapped; a title set on a
        // window not yet shown does not count.
        if (!XGetWindowAttributes(pDisplay, nWindow, &oAttributes) || oAttributes.map_state != IsViewable)
            continue;
        Atom nType = 0;
        int nFormat = 0;
        unsigned long nItems = 0;
        unsigned long nAfter = 0;
        unsigned char *pData = nullptr;
        // The length is given in units of 32 bits, so up to 4096 bytes of the title are read. A
        // window without the property leaves pData null.
        if (XGetWindowProperty(pDisplay, nWindow, nName, 0, 1024, False, nUtf8, &nType, &nFormat, &nItems, &nAfter,
                               &pData) == Success && pData) {
            lstTitles << QString::fromUtf8(reinterpret_cast<const char *>(pData), int(nItems));
            XFree(pData);
        }
    }
    XCloseDisplay(pDisplay);
    return lstTitles;
}

} // namespace

// Each row starts the program anew with a TestEnv of its own, so no language file or window
// carries over from the row before. The test opens no window itself and gets by without a GUI
// application object.
class TestSettingsLanguage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void loginTitle_data();
    void loginTitle();
};

void TestSettingsLanguage::initTestCase()
{
    QVERIFY(QFileInfo(TestEnv::binDir() + QStringLiteral("/TessaloSettings")).isExecutable());
    for (const char *pszCode : {"de", "ru"}) {
        const QString strQm = TestEnv::binDir() + QStringLiteral("/AppSettingLang/lang_%1.qm").arg(QLatin1String(pszCode));
        // A missing file has size 0, so one check covers absent and empty. Without it a missing
        // translation would only show up later, as an English title.
        QVERIFY2(QFileInfo(strQm).size() > 0, qPrintable(strQm));
    }
}

void TestSettingsLanguage::loginTitle_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QByteArray>("languageFile");
    QTest::addColumn<QString>("title");
    const QString strEnglish = QStringLiteral("SETTING AUTHENTICATION");
    // The flag is needed because an empty array alone could also mean an empty language.txt.
    QTest::newRow("no language.txt") << false << QByteArray() << strEnglish;
    QTest::newRow("en") << true << QByteArray("en") << strEnglish;
    QTest::newRow("de") << true << QByteArray("de") << QStringLiteral("ANMELDUNG ZU DEN EINSTELLUNGEN");
    QTest::newRow("de with a line end") << true << QByteArray("de\n") << QStringLiteral("ANMELDUNG ZU DEN EINSTELLUNGEN");
    QTest::newRow("ru") << true << QByteArray("ru")
                        << QString::fromUtf8("ВХОД В НАСТРОЙКИ");
    // Not shipped: the built-in texts.
    QTest::newRow("fr") << true << QByteArray("fr") << strEnglish;
}

void TestSettingsLanguage::loginTitle()
{
    QFETCH(bool, withFile);
    QFETCH(QByteArray, languageFile);
    QFETCH(QString, title);
    TestEnv oEnv;
    const QString strDisplay = oEnv.startXvfb();
    QVERIFY(!strDisplay.isEmpty());
    // The program's exit path would end a keyboard program by name.
    oEnv.setIniValue(QStringLiteral("programs/killall"), QStringLiteral("/bin/true"));
    // The file has to be in place before the program starts, since nothing tells a running program
    // about it.
    if (withFile)
        oEnv.writeConfigFile(QStringLiteral("language.txt"), languageFile);
    QProcess *pProgram = oEnv.startProgram(QStringLiteral("TessaloSettings"));
    QCOMPARE(pProgram->state(), QProcess::Running);
    // Polls for up to 20 seconds, as the program needs time to open its window. On failure the
    // message lists the titles that were found.
    QTRY_VERIFY2_WITH_TIMEOUT(mappedWindowTitles(strDisplay).contains(title),
                              qPrintable(mappedWindowTitles(strDisplay).join(QLatin1String(" | "))), 20000);
    QVERIFY(pProgram->state() == QProcess::Running);
}

QTEST_GUILESS_MAIN(TestSettingsLanguage)
#include "tst_settingslanguage.moc"
