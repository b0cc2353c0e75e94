#ifndef CPROCTABLE_H
#define CPROCTABLE_H

#include <QList>
#include <QString>
#include <QStringList>

// The running processes as "/proc" lists them: pid and command line.
struct ProcEntry
{
    qint64 nPid = 0;
    QStringList lstArgs; // argv[0] first
};

class CProcTable
{
public:
    // Every process whose program name (what follows the last "/" of argv[0])
    // equals strName exactly; this process itself is left out.
    static QList<ProcEntry> byName(const QString &strName);
};

#endif
