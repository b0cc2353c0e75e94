#include "cserver.h"

#include "CPlayRecord.h"
#include "CUnitConfig.h"
#include "nuvapiclient.h"
#include "webprocess.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpSocket>

// The central server (role 1): "Matrix" asks that the stream of one unit be
// shown, or no longer shown, on the displays of other units, and is forwarded
// over the unit links; "Record" asks the recorder web service on this machine
// to start, stop or poll recordings; "T7Rooms" is accepted and does nothing.
//
// Matrix parameters: P1 "on" or "off", P2 the source unit's address, P3 the
// destinations: "all" (any case), one listed unit address, or listed
// addresses joined by "#".

QString CServer::OwnAddress(const QString &strSettingKey)
{
    if (!strSettingKey.isEmpty()) {
        const QString strConfigured = CUnitConfig::stringValue(strSettingKey).trimmed();
        if (!strConfigured.isEmpty())
            return strConfigured;
    }
    // The machine's address list as the system reports it; its second entry
    // is the first address after the loopback one.
    const QList<QHostAddress> lstAddresses = QNetworkInterface::allAddresses();
    return lstAddresses.size() >= 2 ? lstAddresses.at(1).toString() : QString();
}

void CServer::ProcessMatrix(const QString &strUsrName, const QString &strCmd, const QString &strP1,
                            const QString &strP2, const QString &strP3, QTcpSocket *pSocket)
{
    Q_UNUSED(strUsrName)
    if (vnWhoAmI == 0) {
        // A unit shows or stops the named stream on its own display.
        if (strP1.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0
            || strP1.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
            SendMatrixXML(strP1, strP2, QStringList(), pSocket);
        return;
    }
    if (vnWhoAmI != 1)
        return;

    const bool bAll = strP3.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
    QStringList lstDestinations;
    if (bAll) {
        // The source shows its own stream already: it is left out.
        for (const QString &strUnit : qAsConst(mstrListT7Locations)) {
            if (strUnit != strP2)
                lstDestinations.append(strUnit);
        }
    } else if (mstrListT7Locations.contains(strP3)) {
        lstDestinations.append(strP3);
    } else if (strP3.contains(QLatin1Char('#'))) {
        for (const QString &strPiece : strP3.split(QLatin1Char('#'))) {
            if (strPiece.isEmpty())
                continue;
            if (!mstrListT7Locations.contains(strPiece)) {
                lstDestinations.clear();
                break;
            }
            lstDestinations.append(strPiece);
        }
    }
    if (!bAll && lstDestinations.isEmpty()) {
        WriteToRequestedClient(pSocket, QStringLiteral("Error 101"));
        return;
    }
    if (strP3.contains(strP2)) {
        WriteToRequestedClient(pSocket, QStringLiteral("Error 102"));
        return;
    }

    // The indented form the other units have always had from us; the
    // fields were read from a record, so they can always be written again.
    const QString strRecord =
        CCommandRecord(GetAppMasterName(), QString(), strCmd, QStringList{strP1, strP2}).serializeIndented();
    for (const QString &strUnit : qAsConst(lstDestinations)) {
        CNuvApiClient *pLink = vMapIptoNuvapiClint.value(strUnit, nullptr);
        if (pLink)
            pLink->SendXMLTOT7Admin(pSocket, strRecord, strP1);
        else
            WriteToRequestedClient(pSocket, QStringLiteral("Matrix|") + strUnit + QLatin1Char('|') + strP1
                                                + QStringLiteral("|0"));
    }
}

QString CServer::MatrixPlayRecord(const QString &strAction, const QString &strStream, const QString &strMasterName,
                                  const QString &strLocalIp)
{
    if (strAction.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0)
        return CPlayRecord(QStringLiteral("en"), 13, QStringLiteral("1"), strMasterName, strLocalIp,
                           {strStream + QStringLiteral(".sdp")})
            .serialize();
    if (strAction.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
        return CPlayRecord(QString(), 12, QStringLiteral("1"), strMasterName, strLocalIp, {QString()}).serialize();
    return QString();
}

void CServer::SendMatrixXML(const QString &strP1, const QString &strP2, const QStringList &lstTemp,
                            QTcpSocket *pSocket)
{
    Q_UNUSED(lstTemp)
    Q_UNUSED(pSocket)
    // The record escapes the stream name, so markup in it stays text.
    const QString strRecord = MatrixPlayRecord(strP1, strP2, GetAppMasterName(), OwnAddress(QString()));
    if (!strRecord.isEmpty())
        WriteToPlayer(strRecord);
}

void CServer::ProcessT7Rooms(const QString &, const QString &, const QString &, const QString &, const QString &,
                             QTcpSocket *)
{
}

void CServer::ProcessRecord(const QString &strUsrName, const QString &strCmd, const QString &strP1,
                            const QString &strP2, const QString &strP3, QTcpSocket *pSocket)
{
    Q_UNUSED(strUsrName)
    Q_UNUSED(strCmd)
    Q_UNUSED(strP3)
    LogFile(QStringLiteral("PR"), QStringLiteral("Enter"));
    if (vnWhoAmI != 1 || !WebProCess)
        return;

    QStringList lstTargets;
    if (strP2.contains(QLatin1String("all"))) {
        lstTargets = mstrListT7Locations;
    } else if (strP2.contains(QLatin1Char('#'))) {
        // The pieces go into the recorder's URL: only unit addresses (or the
        // empty piece a trailing "#" leaves) are taken.
        for (const QString &strPiece : strP2.split(QLatin1Char('#'))) {
            if (strPiece.isEmpty() || !QHostAddress(strPiece).isNull())
                lstTargets.append(strPiece);
            else
                LogFile(QStringLiteral("PR"), QStringLiteral("not an address, left out: ") + strPiece);
        }
    }

    QString strRecord;
    if (strP1.compare(QLatin1String("start"), Qt::CaseInsensitive) == 0)
        strRecord = QStringLiteral("startallrec~");
    else if (strP1.compare(QLatin1String("stop"), Qt::CaseInsensitive) == 0)
        strRecord = QStringLiteral("stopallrec~");
    else if (strP1.compare(QLatin1String("status"), Qt::CaseInsensitive) == 0)
        strRecord = QStringLiteral("statusallrec~");
    for (const QString &strTarget : qAsConst(lstTargets)) {
        LogFile(QStringLiteral("PR"), strTarget);
        strRecord += strTarget + QLatin1Char(',');
    }
    LogFile(QStringLiteral("PR2"), strRecord);

    WebProCess->SetSocket(pSocket);
    // The recorder runs on this machine; its host and port are settings so an
    // installation can name the address it listens on.
    const QString strHost = OwnAddress(QStringLiteral("recorder/host"));
    const int nPort = CUnitConfig::intValue(QStringLiteral("recorder/port"), 80);
    if (strHost.isEmpty())
        LogFile(QStringLiteral("PR"), QStringLiteral("no address for the recorder"));
    WebProCess->GetRply(strRecord, strHost, nPort);
    LogFile(QStringLiteral("PRPath"), strRecord);
}
