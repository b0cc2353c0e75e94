#include "crandromcode.h"

#include "cdirectoryaccounts.h"

#include <QStringList>

// Directory server accounts: the lookup itself is CDirectoryAccounts; here
// it meets the trace log.

int CRandromCode::CreateUserProfileAD(QString strnickName, QString strPassword, QString strIPAdd,
                                      QString strDomainName, int iOU_Grp, QString strStaffP,
                                      QString strParticipantp)
{
    // The XMPP account is the handshake's to set up, on the unit's own server.
    Q_UNUSED(strIPAdd);
    CDirectoryAccounts oDirectory(CDirectoryAccounts::unitSettings(),
                                  [this](const QString &strText) { writeLog(strText); });
    return oDirectory.lookupProfile(strnickName, strPassword, strDomainName, iOU_Grp, strStaffP, strParticipantp);
}

int CRandromCode::getProfile(QString strVales, QString strParticipantp, QString strStaffP)
{
    const int nProfile = CDirectoryAccounts::getProfile(strVales, strParticipantp, strStaffP);
    if (nProfile == CDirectoryAccounts::ProfileParticipant)
        writeLog(QStringLiteral(" it is parti"));
    else if (nProfile == CDirectoryAccounts::ProfileStaff)
        writeLog(QStringLiteral(" it is starff "));
    return nProfile;
}

int CRandromCode::CreateUserProfileDirectory(QString strnickName, QString strPassword, QString strIPAdd,
                                             QString strDomainList, int iOU_Grp, QString strStaffP,
                                             QString strParticipantp)
{
    // Empty pieces are asked too, and pieces are not trimmed: a blank after
    // a comma is part of the next domain's name.
    const QStringList lstDomains = strDomainList.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString &strDomain : lstDomains) {
        const int nProfile = CreateUserProfileAD(strnickName, strPassword, strIPAdd, strDomain, iOU_Grp,
                                                 strStaffP, strParticipantp);
        if (nProfile != CDirectoryAccounts::ProfileNone)
            return nProfile;
    }
    return CreateUserProfile(strnickName, strPassword, strIPAdd);
}
