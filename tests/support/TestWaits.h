#ifndef TESTWAITS_H
#define TESTWAITS_H

// Read before every test source (tests/support/CMakeLists.txt): the QTRY_
// waits without a bound of their own wait up to knTestWaitMs, long enough
// for a machine kept at load 30 (Qt's own 5 s is not). A wait that is met
// returns at once; one that is not reports its expression, as before.
#include <QtCore/qtestsupport_core.h>
#include <QtTest/qtestcase.h>

constexpr int knTestWaitMs = 20000;

// QTest::qWaitFor for a wait whose caller goes on either way (it returns
// what came, or cleans up): when the wait gives up it says what it waited
// for, so that a later failure can be read.
template <typename Functor>
bool waitOrSay(Functor predicate, int nTimeoutMs, const char *pszWhat)
{
    if (QTest::qWaitFor(predicate, nTimeoutMs))
        return true;
    qWarning("gave up after %d ms waiting for %s", nTimeoutMs, pszWhat);
    return false;
}

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), knTestWaitMs)
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), knTestWaitMs)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), expected, knTestWaitMs)

#endif
