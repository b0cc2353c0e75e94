#ifndef CUNITDATABASE_H
#define CUNITDATABASE_H

#include <QSqlDatabase>
#include <QString>

// The unit database of unit.ini [database], as a named connection that is
// made once per name and reused after: adding the same (or the default)
// connection again while queries still use it is what floods the output with
// "connection ... is still in use" and "duplicate connection name".
namespace CUnitDatabase {
// The connection of that name with the settings unit.ini holds now: kept
// when it is open with them, else (re)opened; check isOpen().
// nConnectTimeoutS > 0 bounds the wait for a server that is gone.
QSqlDatabase connection(const QString &strName, int nConnectTimeoutS = 0);
}

#endif
