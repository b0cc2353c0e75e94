#ifndef CPAIRSHARENAME_H
#define CPAIRSHARENAME_H

#include <QString>

// The name a file shared with paired rooms is served under by the unit's
// pair file server (port 9980), and so the last part of its pair file
// address: the stored name with a value of its own before the suffix,
//
//     "Plan_Q3.pdf"  ->  "Plan_Q3~<32 lower-case hex digits>.pdf"
//
// The value is drawn from the system's random source for each share. The
// address travels only in the announcement, which the pairing master relays
// to the paired units and their participants: they alone learn it, and the
// server serves no name without one. Whoever stores or shows the file takes
// the value off again.
namespace PairShareName {

enum { ValueDigits = 32 };

// The name with a new value (the value goes before the last ".", or at the
// end of a name without one).
QString withValue(const QString &strName);
// The name without its value; a name that carries none as it is.
QString withoutValue(const QString &strName);
// True when the name carries a value.
bool hasValue(const QString &strName);

} // namespace PairShareName

#endif
