#ifndef SHELLTESTMAIN_H
#define SHELLTESTMAIN_H

#include <QApplication>
#include <QStringList>
#include <QTest>

#include <cstdio>

#include "TestEnv.h"

// A test program whose windows live on an X server of its own: the scratch
// room unit (TestEnv) and its Xvfb exist before the application object, so
// focus changes and modal boxes behave as on a desktop. fnRun gets the
// scratch unit and returns the program's exit status. The server's first
// screen is strScreen; lstMoreArgs go on its command line (more screens ...).
template <typename Run>
int runWithOwnXServer(int argc, char **argv, Run fnRun, const QString &strScreen = QStringLiteral("1920x1080x24"),
                      const QStringList &lstMoreArgs = QStringList())
{
    TestEnv *pEnv = new TestEnv;
    const QString strDisplay = pEnv->startXvfb(strScreen, lstMoreArgs);
    if (strDisplay.isEmpty()) {
        std::fprintf(stderr, "no Xvfb could be started\n");
        delete pEnv;
        return 1;
    }
    qputenv("DISPLAY", strDisplay.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int nResult = 0;
    {
        QApplication oApp(argc, argv);
        nResult = fnRun(pEnv);
    }
    delete pEnv;
    return nResult;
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
