#ifndef PLAYERROWS_H
#define PLAYERROWS_H

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// The first value of the first row of a counting statement on the unit
// database of a test, its values bound in order; -1 when it fails.
inline int countOf(QSqlDatabase oDb, const QString &strSql, const QVariantList &lstValues)
{
    QSqlQuery oQuery(oDb);
    oQuery.prepare(strSql);
    for (const QVariant &v : lstValues)
        oQuery.addBindValue(v);
    if (!oQuery.exec() || !oQuery.next())
        return -1;
    return oQuery.value(0).toInt();
}

#endif
