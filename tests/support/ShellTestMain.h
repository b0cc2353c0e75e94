#ifndef SHELLTESTMAIN_H
#define SHELLTESTMAIN_H

#include <QApplication>
#include <QTest>

#include <cstdio>

#include "TestEnv.h"

// A test program whose windows live on an X server of its own: the scratch
// room unit (TestEnv) and its Xvfb exist before the application object, so
// focus changes and modal boxes behave as on a desktop. The test object gets
// the scratch unit.
#define SHELL_TEST_MAIN(TestClass)                                                  \
    int main(int argc, char **argv)                                                 \
    {                                                                               \
        TestEnv *pEnv = new TestEnv;                                                \
        const QString strDisplay = pEnv->startXvfb();                               \
        if (strDisplay.isEmpty()) {                                                 \
            std::fprintf(stderr, "no Xvfb could be started\n");                   \
            delete pEnv;                                                            \
            return 1;                                                               \
        }                                                                           \
        qputenv("DISPLAY", strDisplay.toLocal8Bit());                               \
        qputenv("QT_QPA_PLATFORM", "xcb");                                          \
        int nResult = 0;                                                            \
        {                                                                           \
            QApplication oApp(argc, argv);                                          \
            TestClass oTest(pEnv);                                                  \
            nResult = QTest::qExec(&oTest, argc, argv);                             \
        }                                                                           \
        delete pEnv;                                                                \
        return nResult;                                                             \
    }

#endif
