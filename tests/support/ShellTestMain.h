#ifndef SHELLTESTMAIN_H
#define SHELLTESTMAIN_H

#include <QApplication>
#include <QStringList>
#include <QTest>

#include <cstdio>

#include "TestEnv.h"

// Starters of a test program's X server: ":N", or "" with the reason in
// *pstrReason. An Xvfb whose first screen is strScreen (lstMoreArgs go on
// its command line: more screens ...), or Xorg's two screens side by side
// (TestEnv::startDualHead).
inline QString startXvfbOf(TestEnv *pEnv, const QString &strScreen, QString *pstrReason,
                           const QStringList &lstMoreArgs = QStringList())
{
    const QString strDisplay = pEnv->startXvfb(strScreen, lstMoreArgs);
    if (strDisplay.isEmpty())
        *pstrReason = QStringLiteral("Xvfb could not be started");
    return strDisplay;
}

inline QString startDualHeadOf(TestEnv *pEnv, const QString &strSecond, QString *pstrReason)
{
    const QString strDisplay = pEnv->startDualHead(strSecond);
    if (strDisplay.isEmpty())
        *pstrReason = pEnv->dualHeadUnavailable();
    return strDisplay;
}

// What a test program does when its X server cannot be started: fail at
// once, or run on the offscreen platform with the reason in
// TESSALO_TEST_NO_X, so that the test's initTestCase decides (a machine
// without Xorg's dummy driver skips the two-screen tests).
enum class WithoutX { Fail, Offscreen };

// A test program whose windows live on an X server of its own: the scratch
// room unit (TestEnv) and the server that fnStart(pEnv, &strReason) starts
// exist before the application object, so focus changes, modal boxes and
// pointer input behave as on a desktop. fnRun gets the scratch unit and
// returns the program's exit status.
template <typename Start, typename Run>
int runWithXServerOf(int argc, char **argv, Start fnStart, Run fnRun, WithoutX eWithoutX = WithoutX::Fail)
{
    TestEnv *pEnv = new TestEnv;
    QString strReason;
    const QString strDisplay = fnStart(pEnv, &strReason);
    if (strDisplay.isEmpty()) {
        std::fprintf(stderr, "no X server: %s\n", qPrintable(strReason));
        if (eWithoutX == WithoutX::Fail) {
            delete pEnv;
            return 1;
        }
        qputenv("TESSALO_TEST_NO_X", strReason.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        qputenv("DISPLAY", strDisplay.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    int nResult = 0;
    {
        QApplication oApp(argc, argv);
        nResult = fnRun(pEnv);
    }
    delete pEnv;
    return nResult;
}

// The same on an Xvfb of its own whose first screen is strScreen.
template <typename Run>
int runWithOwnXServer(int argc, char **argv, Run fnRun, const QString &strScreen = QStringLiteral("1920x1080x24"),
                      const QStringList &lstMoreArgs = QStringList())
{
    return runWithXServerOf(
        argc, argv,
        [&strScreen, &lstMoreArgs](TestEnv *pEnv, QString *pstrReason) {
            return startXvfbOf(pEnv, strScreen, pstrReason, lstMoreArgs);
        },
        fnRun);
}

// The same for one test object, which gets the scratch unit.
#define SHELL_TEST_MAIN(TestClass)                                                  \
    int main(int argc, char **argv)                                                 \
    {                                                                               \
        return runWithOwnXServer(argc, argv, [argc, argv](TestEnv *pEnv) {          \
            TestClass oTest(pEnv);                                                  \
            return QTest::qExec(&oTest, argc, argv);                                \
        });                                                                         \
    }

#endif
