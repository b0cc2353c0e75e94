#ifndef APIROLESSUPPORT_H
#define APIROLESSUPPORT_H

// Helpers of the control-server role tests. Every wait runs the event loop
// (QTest::qWaitFor), so listeners and servers living in the test process
// itself keep working while a test waits for bytes.

#include "ControlPeer.h"
#include "TestEnv.h"
#include "cparser.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace apiroles {

const quint16 kApiPort = knControlPort;

inline QByteArray rec(const QString &strUN, const QString &strPwd, const QString &strCmd,
                      const QStringList &lstParams = QStringList())
{
    QStringList lst = lstParams;
    while (lst.size() < 10)
        lst.append(QString());
    return CCommandParser::CreateRecord(strUN, strPwd, strCmd, lst[0], lst[1], lst[2], lst[3], lst[4], lst[5],
                                        lst[6], lst[7], lst[8], lst[9])
        .toLatin1();
}

inline bool exec(QSqlDatabase oDb, const QString &strStatement, const QVariantList &lstValues = QVariantList())
{
    QSqlQuery oQuery(oDb);
    if (!oQuery.prepare(strStatement)) {
        qWarning() << strStatement << oQuery.lastError().text();
        return false;
    }
    for (const QVariant &v : lstValues)
        oQuery.addBindValue(v);
    if (!oQuery.exec()) {
        qWarning() << strStatement << oQuery.lastError().text();
        return false;
    }
    return true;
}

// Rows of a query, each row's columns joined with "|" (NULL written as "NULL").
inline QStringList rows(QSqlDatabase oDb, const QString &strStatement, const QVariantList &lstValues = QVariantList())
{
    QStringList lstRows;
    QSqlQuery oQuery(oDb);
    oQuery.prepare(strStatement);
    for (const QVariant &v : lstValues)
        oQuery.addBindValue(v);
    if (!oQuery.exec()) {
        qWarning() << strStatement << oQuery.lastError().text();
        return {QStringLiteral("<query failed>")};
    }
    while (oQuery.next()) {
        QStringList lstColumns;
        for (int n = 0; n < oQuery.record().count(); ++n)
            lstColumns.append(oQuery.isNull(n) ? QStringLiteral("NULL") : oQuery.value(n).toString());
        lstRows.append(lstColumns.join(QLatin1Char('|')));
    }
    return lstRows;
}

// Inserts an inventory row with a fixed DID.
inline bool addDevice(QSqlDatabase oDb, int nDID, const QString &strIp, const QString &strStart = QString(),
                      const QString &strMac = QString())
{
    return exec(oDb,
                QStringLiteral("INSERT INTO deviceinventory (DID, DeviceName, DeviceIP, StartTime, MacAddress) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {nDID, QStringLiteral("unit %1").arg(nDID), strIp,
                 strStart.isNull() ? QVariant(QVariant::String) : QVariant(strStart),
                 strMac.isNull() ? QVariant(QVariant::String) : QVariant(strMac)});
}

// Starts a program file with the scratch home; stopped when the process object is.
inline QProcess *startServerAt(TestEnv &env, const QString &strProgram)
{
    if (portAnswers(kApiPort)) {
        qWarning("something already listens on port 9982");
        return nullptr;
    }
    auto *pProcess = new QProcess;
    pProcess->setProcessEnvironment(env.environment());
    pProcess->setWorkingDirectory(env.home());
    // The server's diagnostic output is kept beside the scratch home's files.
    pProcess->setStandardOutputFile(env.path(QStringLiteral("server.out")), QIODevice::Append);
    pProcess->setStandardErrorFile(env.path(QStringLiteral("server.out")), QIODevice::Append);
    pProcess->start(strProgram, QStringList());
    if (!pProcess->waitForStarted(5000) || !TestEnv::waitForPort(kApiPort, 15000)) {
        delete pProcess;
        return nullptr;
    }
    return pProcess;
}

inline void stopServer(QProcess *&pProcess)
{
    if (!pProcess)
        return;
    pProcess->terminate();
    if (!pProcess->waitForFinished(5000)) {
        pProcess->kill();
        pProcess->waitForFinished(5000);
    }
    delete pProcess;
    pProcess = nullptr;
    waitOrSay([]() { return !portAnswers(kApiPort); }, knTestWaitMs, "the control server's port to close");
}

} // namespace apiroles

#endif
