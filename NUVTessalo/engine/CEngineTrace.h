#ifndef CENGINETRACE_H
#define CENGINETRACE_H

#include <QString>

#include "CNUVFunc.h"

// Entry line of the engine operations that the participant tracker and the
// command dispatcher hand their events to: one code and one form ("CNUVMHK",
// the operation's name, then its arguments) whichever part of the engine
// carries the operation, so that the calls of a session can be followed in
// the trace log. Secrets never go into the detail.
inline void engineTrace(const char *pszName, const QString &strDetail = QString())
{
    CNUVFunc::WriteLog(QStringLiteral("CNUVMHK"),
                       strDetail.isEmpty() ? QLatin1String(pszName)
                                           : QLatin1String(pszName) + QLatin1Char(' ') + strDetail);
}

inline QString engineTraceFlag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

#endif
