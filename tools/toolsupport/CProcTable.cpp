/*
 * Scans the numeric directories of /proc and compares program names; a process that ends before
 * its command line is opened is skipped, so the result is only a snapshot.
 */
#include "CProcTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

QList<ProcEntry> CProcTable::byName(const QString &strName)
{
    QList<ProcEntry> lstFound;
    const qint64 nSelf = QCoreApplication::applicationPid();
    const QStringList lstEntries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &strEntry : lstEntries) {
        bool bOk = false;
        const qint64 nPid = strEntry.toLongLong(&bOk);
        if (!bOk || nPid < 1 || nPid == nSelf)
            continue;
        QFile oFile(QStringLiteral("/proc/") + strEntry + QStringLiteral("/cmdline"));
        if (!oFile.open(QIODevice::ReadOnly))
            continue;
        const QByteArray baLine = oFile.readAll();
        // Kernel threads and zombies have an empty command line.
        if (baLine.isEmpty())
            continue;
        QStringList lstArgs;
        for (const QByteArray &ba : baLine.split('\0'))
            lstArgs.append(QString::fromLocal8Bit(ba));
        // The last argument's NUL makes split add an empty piece: "a\0b\0" gives "a", "b", "".
        if (baLine.endsWith('\0'))
            lstArgs.removeLast();
        QString strProgram = lstArgs.value(0);
        // Without a slash, lastIndexOf gives -1 and mid(0) keeps the whole name.
        strProgram = strProgram.mid(strProgram.lastIndexOf(QLatin1Char('/')) + 1);
        if (strProgram != strName)
            continue;
        lstFound.append(ProcEntry{nPid, lstArgs});
    }
    return lstFound;
}
