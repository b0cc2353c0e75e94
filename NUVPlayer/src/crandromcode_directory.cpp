#include "crandromcode.h"

// Directory server accounts are not part of this build: every domain
// answers "not accepted", so the register handshake falls back to the unit
// database as it does for a directory that refuses the user.
int CRandromCode::CreateUserProfileAD(QString strnickName, QString strPassword, QString strIPAdd,
                                      QString strDomainName, int iOU_Grp, QString strStaffP,
                                      QString strParticipantp)
{
    Q_UNUSED(strPassword);
    Q_UNUSED(strIPAdd);
    Q_UNUSED(iOU_Grp);
    Q_UNUSED(strStaffP);
    Q_UNUSED(strParticipantp);
    writeLog(QStringLiteral("coming to check AD -- ") + strDomainName + QStringLiteral(" -- ") + strnickName);
    writeLog(QStringLiteral("directory accounts are not available in this build"));
    return -1;
}
