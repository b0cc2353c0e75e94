#include "CPairingMaster.h"

#include <QRandomGenerator>
#include <QSslCertificate>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppMessage.h>
#include <QXmppPresence.h>
#include <QXmppUtils.h>

#include <cstdio>

namespace {

const char *const kAdminName = "tessaloadmin";

bool isPairWord(const QString &strSubject)
{
    return strSubject == QLatin1String("PairOpenAll") || strSubject == QLatin1String("PairOpenOnly")
        || strSubject == QLatin1String("PairOpenSelected") || strSubject == QLatin1String("PairOpenSelectedAll");
}

} // namespace

CPairingMaster::CPairingMaster(const QString &strUser, const QString &strPassword, int nPort, const QString &strCaFile,
                               QObject *pParent)
    : QObject(pParent)
    , mstrUser(strUser)
    , mstrPassword(strPassword)
    , mnPort(nPort)
    , mstrCaFile(strCaFile)
{
}

QString CPairingMaster::RandomCode()
{
    // Letters and digits that cannot be mistaken for each other when read
    // out at the unit.
    static const QString strChars = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString strCode;
    for (int i = 0; i < 4; ++i)
        strCode += strChars.at(int(QRandomGenerator::system()->bounded(strChars.size())));
    return strCode;
}

void CPairingMaster::AddUnit(const QString &strAddress, const QString &strName, const QString &strCode)
{
    Unit oUnit;
    oUnit.mstrAddress = strAddress;
    oUnit.mstrName = strName.isEmpty() ? strAddress : strName;
    oUnit.mstrCode = strCode.isEmpty() ? RandomCode() : strCode;
    mmapUnits.insert(strAddress, oUnit);
}

QString CPairingMaster::adminJid(const QString &strAddress) const
{
    return QLatin1String(kAdminName) + QLatin1Char('@') + strAddress;
}

void CPairingMaster::report(const QString &strLine)
{
    std::fputs(strLine.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void CPairingMaster::Start()
{
    for (Unit &oUnit : mmapUnits) {
        const QString strAddress = oUnit.mstrAddress;
        QXmppConfiguration oConfig;
        oConfig.setHost(strAddress);
        oConfig.setPort(mnPort);
        // A random resource of its own: no other login can name this session.
        oConfig.setJid(mstrUser + QLatin1Char('@') + strAddress + QStringLiteral("/master-")
                       + QString::number(QRandomGenerator::system()->generate64(), 16));
        oConfig.setPassword(mstrPassword);
        oConfig.setStreamSecurityMode(QXmppConfiguration::TLSEnabled);
        if (!mstrCaFile.isEmpty())
            oConfig.setCaCertificates(QSslCertificate::fromPath(mstrCaFile));
        oConfig.setAutoReconnectionEnabled(true);
        oUnit.mpClient = new QXmppClient(this);
        connect(oUnit.mpClient, &QXmppClient::messageReceived, this,
                [this, strAddress](const QXmppMessage &oMessage) { onMessage(strAddress, oMessage); });
        connect(oUnit.mpClient, &QXmppClient::presenceReceived, this,
                [this, strAddress](const QXmppPresence &oPresence) { onPresence(strAddress, oPresence); });
        connect(oUnit.mpClient, &QXmppClient::connected, this,
                [strAddress]() { report(QStringLiteral("online ") + strAddress); });
        connect(oUnit.mpClient, &QXmppClient::error, this, [strAddress](QXmppClient::Error eError) {
            report(QStringLiteral("error ") + strAddress + QLatin1Char(' ') + QString::number(int(eError)));
        });
        QXmppPresence oPresence;
        oPresence.setType(QXmppPresence::Available);
        oPresence.setStatusText(QStringLiteral("NotPresenting|4"));
        oUnit.mpClient->connectToServer(oConfig, oPresence);
    }
}

void CPairingMaster::send(const QString &strAddress, const QString &strSubject, const QString &strBody,
                          const QString &strTo)
{
    const Unit oUnit = mmapUnits.value(strAddress);
    if (!oUnit.mpClient || !oUnit.mpClient->isConnected())
        return;
    QXmppMessage oMessage(QString(), strTo.isEmpty() ? adminJid(strAddress) : strTo, strBody);
    oMessage.setType(QXmppMessage::Chat);
    oMessage.setSubject(strSubject);
    oUnit.mpClient->sendPacket(oMessage);
}

// The unit's own client coming online gets the code while the unit is not
// paired; the code is shown here for the person who pairs.
void CPairingMaster::onPresence(const QString &strAddress, const QXmppPresence &oPresence)
{
    Unit &oUnit = mmapUnits[strAddress];
    const QString strBare = QXmppUtils::jidToBareJid(oPresence.from());
    // An account stays online while any of its sessions is: an earlier
    // session that ends after a newer one came (a laptop that lost the
    // network and logged in again) takes nobody away. lastSessionGone()
    // notes the presence's session and says whether none is left.
    const auto lastSessionGone = [&oUnit, &oPresence, &strBare]() {
        QSet<QString> &setSessions = oUnit.mhashSessions[strBare];
        if (oPresence.type() == QXmppPresence::Available) {
            setSessions.insert(QXmppUtils::jidToResource(oPresence.from()));
            return false;
        }
        setSessions.remove(QXmppUtils::jidToResource(oPresence.from()));
        if (!setSessions.isEmpty())
            return false;
        oUnit.mhashSessions.remove(strBare);
        return true;
    };
    if (strBare != adminJid(strAddress)) {
        // The unit's participants: the accounts of its server other than
        // the unit's own and the master's.
        if (QXmppUtils::jidToDomain(strBare) != strAddress
            || QXmppUtils::jidToUser(strBare) == mstrUser)
            return;
        if (oPresence.type() != QXmppPresence::Available && oPresence.type() != QXmppPresence::Unavailable)
            return;
        if (oPresence.type() == QXmppPresence::Unavailable) {
            if (lastSessionGone())
                oUnit.mlstOnline.removeAll(strBare);
            return;
        }
        lastSessionGone();
        // (A change of status only, or a second session, is no new arrival.)
        if (!oUnit.mlstOnline.contains(strBare)) {
            oUnit.mlstOnline << strBare;
            if (oUnit.mbPaired)
                tellParticipant(strAddress, strBare);
        }
        return;
    }
    if (oPresence.type() == QXmppPresence::Unavailable) {
        if (lastSessionGone() && oUnit.mbPaired)
            leave(strAddress);
        return;
    }
    if (oPresence.type() == QXmppPresence::Available)
        lastSessionGone();
    if (oPresence.type() != QXmppPresence::Available || oUnit.mbPaired)
        return;
    report(QStringLiteral("code ") + strAddress + QLatin1Char(' ') + oUnit.mstrCode);
    send(strAddress, QStringLiteral("PassCode"), oUnit.mstrCode);
}

void CPairingMaster::onMessage(const QString &strAddress, const QXmppMessage &oMessage)
{
    // Only the unit's own client, as its own server names it, speaks for
    // the unit.
    if (QXmppUtils::jidToBareJid(oMessage.from()) != adminJid(strAddress))
        return;
    Unit &oUnit = mmapUnits[strAddress];
    const QString strSubject = oMessage.subject();
    const QString strBody = oMessage.body();
    if (strSubject == QLatin1String("Command")) {
        if (strBody == QLatin1String("PassCodePass")) {
            oUnit.mbPaired = true;
            report(QStringLiteral("paired ") + strAddress);
            tellGroup();
        } else if (strBody == QLatin1String("PassCodeClose")) {
            leave(strAddress);
        } else if (strBody == QLatin1String("GetUserLsit") && oUnit.mbPaired) {
            send(strAddress, QStringLiteral("UserList"), UserListFor(strAddress));
            report(QStringLiteral("list ") + strAddress);
        }
        return;
    }
    if (isPairWord(strSubject)) {
        if (!oUnit.mbPaired) {
            report(QStringLiteral("refused ") + strAddress + QLatin1Char(' ') + strSubject);
            return;
        }
        relay(strAddress, strSubject, strBody);
    }
}

// A unit left the group. One unit alone is no group: its pairing ends as
// well, and its client is told so.
void CPairingMaster::leave(const QString &strAddress)
{
    mmapUnits[strAddress].mbPaired = false;
    report(QStringLiteral("closed ") + strAddress);
    QStringList lstPaired;
    for (const Unit &oUnit : qAsConst(mmapUnits))
        if (oUnit.mbPaired)
            lstPaired << oUnit.mstrAddress;
    if (lstPaired.size() == 1) {
        const QString strLast = lstPaired.first();
        mmapUnits[strLast].mbPaired = false;
        send(strLast, QStringLiteral("Command"), QStringLiteral("PassCodeCloseMaster"));
        report(QStringLiteral("closed ") + strLast);
    }
    tellGroup();
}

void CPairingMaster::tellParticipant(const QString &strAddress, const QString &strBare)
{
    const Unit oUnit = mmapUnits.value(strAddress);
    send(strAddress, QStringLiteral("UserList"), oUnit.mbPaired ? UserListFor(strAddress) : UserListFor(QString(), false),
         strBare);
}

void CPairingMaster::tellGroup()
{
    for (const Unit &oUnit : qAsConst(mmapUnits)) {
        const QString strList = oUnit.mbPaired ? UserListFor(oUnit.mstrAddress) : UserListFor(QString(), false);
        // A unit's own client keeps the entries of earlier lists: only a
        // list with units tells it something.
        if (oUnit.mbPaired && strList != UserListFor(QString(), false))
            send(oUnit.mstrAddress, QStringLiteral("UserList"), strList);
        for (const QString &strTo : oUnit.mlstOnline)
            send(oUnit.mstrAddress, QStringLiteral("UserList"), strList, strTo);
        report(QStringLiteral("told ") + oUnit.mstrAddress + QLatin1Char(' ') + QString::number(oUnit.mlstOnline.size()));
    }
}

QString CPairingMaster::UserListFor(const QString &strFor, bool bUnits) const
{
    QString strDocument;
    QXmlStreamWriter oWriter(&strDocument);
    oWriter.writeStartElement(QStringLiteral("UserList"));
    for (const Unit &oUnit : mmapUnits) {
        if (!bUnits || !oUnit.mbPaired || oUnit.mstrAddress == strFor)
            continue;
        // The units' reader takes the two children by position: no white
        // space between the elements.
        oWriter.writeStartElement(QStringLiteral("Location"));
        oWriter.writeTextElement(QStringLiteral("LocatioIp"), oUnit.mstrAddress);
        oWriter.writeTextElement(QStringLiteral("LocationName"), oUnit.mstrName);
        oWriter.writeEndElement();
    }
    oWriter.writeEndElement();
    return strDocument;
}

// A file stored by one unit: the selected forms go to the one unit named
// after "|", the others to every other paired unit; the forms ending in
// "All" go to the participants online there, the others to the unit's own
// client, which opens the file on its display. The announcement must point
// at the sending unit's own file server.
void CPairingMaster::relay(const QString &strFrom, const QString &strSubject, const QString &strUrl)
{
    const QString strPrefix = QStringLiteral("http://") + strFrom + QStringLiteral(":9980/");
    if (!strUrl.startsWith(strPrefix)) {
        report(QStringLiteral("refused ") + strFrom + QLatin1Char(' ') + strSubject);
        return;
    }
    const int nBar = strUrl.indexOf(QLatin1Char('|'));
    const QString strTarget = nBar < 0 ? QString() : strUrl.mid(nBar + 1);
    const QString strFileUrl = nBar < 0 ? strUrl : strUrl.left(nBar);
    const bool bSelected = strSubject.startsWith(QLatin1String("PairOpenSelected"));
    for (const Unit &oUnit : mmapUnits) {
        if (!oUnit.mbPaired || oUnit.mstrAddress == strFrom)
            continue;
        if (bSelected && oUnit.mstrAddress != strTarget)
            continue;
        const QStringList lstTo = strSubject.endsWith(QLatin1String("All")) ? oUnit.mlstOnline
                                                                            : QStringList{adminJid(oUnit.mstrAddress)};
        for (const QString &strTo : lstTo)
            send(oUnit.mstrAddress, strSubject, strFileUrl, strTo);
        report(QStringLiteral("relayed ") + oUnit.mstrAddress + QLatin1Char(' ') + strSubject + QLatin1Char(' ')
               + strFileUrl + QLatin1Char(' ') + QString::number(lstTo.size()));
    }
}
