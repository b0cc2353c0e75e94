#include "crandromcode.h"

#include "cdirectoryaccounts.h"

#include <QStringList>

// Directory server accounts: the lookup itself is CDirectoryAccounts; here
// it meets the trace log and the XMPP registration of the unit.

int CRandromCode::CreateUserProfileAD(QString strnickName, QString strPassword, QString strIPAdd,
                                      QString strDomainName, int iOU_Grp, QString strStaffP,
                                      QString strParticipantp, bool bCreate)
{
    CDirectoryAccounts oDirectory(CDirectoryAccounts::unitSettings(),
                                  [this](const QString &strText) { writeLog(strText); });
    const int nProfile
        = oDirectory.lookupProfile(strnickName, strPassword, strDomainName, iOU_Grp, strStaffP, strParticipantp);
    // The directory password is never stored: the XMPP account gets the
    // visitor password, as every account the unit registers.
    if (bCreate && nProfile != CDirectoryAccounts::ProfileNone)
        CreateUserAD(strnickName, visitorPassword(), strIPAdd);
    return nProfile;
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

int CRandromCode::CreateUserAD(QString strnickName, QString strPassword, QString strIPAdd)
{
    // The account goes to the unit's own XMPP server, never to an address
    // that the record named.
    Q_UNUSED(strIPAdd);
    writeLog(QStringLiteral("coming to register"));
    registerXmppAccount(strnickName, strPassword);
    return 0;
}

int CRandromCode::CreateUserProfileDirectory(QString strnickName, QString strPassword, QString strIPAdd,
                                             QString strDomainList, int iOU_Grp, QString strStaffP,
                                             QString strParticipantp, bool bCreate)
{
    // Empty pieces are asked too, and pieces are not trimmed: a blank after
    // a comma is part of the next domain's name.
    const QStringList lstDomains = strDomainList.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString &strDomain : lstDomains) {
        const int nProfile = CreateUserProfileAD(strnickName, strPassword, strIPAdd, strDomain, iOU_Grp,
                                                 strStaffP, strParticipantp, bCreate);
        if (nProfile != CDirectoryAccounts::ProfileNone)
            return nProfile;
    }
    return CreateUserProfile(strnickName, strPassword, strIPAdd, bCreate);
}
