#ifndef CUNITDATABASE_H
#define CUNITDATABASE_H

#include <QSqlDatabase>
#include <QString>

// The unit database of unit.ini [database] (host, port, name, user,
// password), as a named connection that is made once per name and reused
// after: adding the same (or the default) connection again while queries
// still use it is what floods the output with "connection ... is still in
// use" and "duplicate connection name". Every program opens it here, under
// the name it has always used ("NUVApiServer", "player", "TWO", ...).
//
// Every connection gets the same time-outs: programs ask the database on
// the thread that serves their peers or their window, so a server that is
// gone or does not answer must not hold them up for long.
namespace CUnitDatabase {

enum { ConnectTimeoutS = 3, ReadTimeoutS = 5, WriteTimeoutS = 5 };

// The connection of that name with the settings unit.ini holds now, not
// opened: a caller with its own opening (and retry) rule opens it.
// strDatabase names another database of the same server; empty is
// [database]/name.
QSqlDatabase prepare(const QString &strName, const QString &strDatabase = QString());

// The same, kept when it is open with those settings, else (re)opened;
// check isOpen().
QSqlDatabase connection(const QString &strName, const QString &strDatabase = QString());

// The login check of the unit's accounts: the number of AppUserList rows
// with that AppLoginName whose Password is the MD5 of strPassword as the
// database server computes it (prepared, both values bound), or -1 when
// the statement could not run. A closed connection is opened once first.
qint64 loginCount(QSqlDatabase oDb, const QString &strUser, const QString &strPassword);

} // namespace CUnitDatabase

#endif
