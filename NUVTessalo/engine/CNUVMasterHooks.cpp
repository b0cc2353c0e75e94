// The engine operations that participant tracking and the command dispatcher
// hand their events to, whose work belongs to moderation, presenting, audio,
// capture cards, desktop control, pairing, files and chat, and the
// control-server link. Until those are in place each one records in the
// trace log that it was reached and with what, so the session goes on and the
// calls can be followed. Secrets (pass codes) are not written.

#include "CNUVMaster.h"

#include "CNUVFunc.h"

static void reached(const char *pszName, const QString &strDetail = QString())
{
    CNUVFunc::WriteLog(QStringLiteral("CNUVMHK"),
                       strDetail.isEmpty() ? QLatin1String(pszName)
                                           : QLatin1String(pszName) + QLatin1Char(' ') + strDetail);
}

static QString flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// ------------------------------------------------------------ presence side effects


// ------------------------------------------------------------ command words



