#ifndef CDIRECTORYACCOUNTS_H
#define CDIRECTORYACCOUNTS_H

#include <QByteArray>
#include <QString>

#include <functional>

// Staff and participant accounts of a directory server (Active Directory or
// any LDAP v3 server whose user entries carry sAMAccountName).
//
// One lookup asks one domain and keeps nothing afterwards:
//
//   server   [ldap]/host of unit.ini when set (every domain is then asked on
//            that server), else the domain's own name; port [ldap]/port,
//            default 389.
//   base     "DC=" + each label of the domain, joined by ","
//   filter   "(&(objectClass=*)(sAMAccountName=<name>))", the name escaped as
//            RFC 4515 asks, at most 1023 bytes
//   identity Active Directory takes "name@domain" as a bind name, other
//            servers (OpenLDAP) refuse it as an invalid DN. So the entry is
//            looked for first without binding, and when exactly one entry is
//            found, its DN is bound with the password. When that search is
//            refused or finds no single entry, "name@domain" is bound as
//            the directory's own form. Either way the search is then made
//            again as the bound user and judged from what it returns.
//   judgement OU based: the entry's DN holds "OU=<participant>," (9) or
//            "OU=<staff>," (4); group based: a "memberOf" value holds
//            "CN=<participant>," or "CN=<staff>,". The names are compared
//            case-sensitively, the attribute types (OU, CN) in any case,
//            since servers write them differently; the participant test
//            first.
//
// Safety:
//   - An empty password is refused before any traffic: a simple bind with an
//     empty password is an unauthenticated bind that servers accept.
//   - [ldap]/timeout_ms (default 5000) bounds the whole lookup of a domain,
//     connection included: every call gets what remains of it, and a
//     time-out or a lost connection ends the lookup at once. The program
//     runs the lookup on its main thread and must not hang on a dead server.
//   - [ldap]/starttls=true asks for StartTLS before anything else is sent
//     (with [ldap]/ca_certificate as the trusted certificate when set); when
//     TLS cannot be set up nothing goes out in clear and the lookup fails.
//   - The password is never traced.
class CDirectoryAccounts
{
public:
    static const int snDefaultPort = 389;
    static const int snDefaultTimeoutMs = 5000;
    static const int snMaxFilterBytes = 1023;

    // UserGroupId values of a lookup.
    enum Profile { ProfileNone = -1, ProfileStaff = 4, ProfileParticipant = 9 };
    // Lookup kinds of strOU_GroupFile.txt.
    enum Kind { KindGroup = 1, KindOU = 2 };

    struct Settings
    {
        QString strHost;            // empty: the domain is the server
        int nPort = snDefaultPort;
        int nTimeoutMs = snDefaultTimeoutMs;
        bool bStartTls = false;
        QString strCaCertificate;   // empty: the library's trusted certificates
    };

    using TraceFn = std::function<void(const QString &)>;

    explicit CDirectoryAccounts(const Settings &settings, TraceFn fnTrace = TraceFn());
    // The settings of unit.ini [ldap].
    static Settings unitSettings();

    // 9 participant, 4 staff, -1 when the directory did not accept the user
    // in this domain or the lookup failed.
    int lookupProfile(const QString &strUser, const QString &strPassword, const QString &strDomain,
                      int iOU_Grp, const QString &strStaff, const QString &strParticipant);

    // 9 when the participant needle occurs in the text, else 4 when the staff
    // needle does, else -1. A needle is "TYPE=name,": the type is matched in
    // any case, the name exactly.
    static bool containsNeedle(const QString &strText, const QString &strNeedle);
    static int getProfile(const QString &strText, const QString &strParticipantNeedle,
                          const QString &strStaffNeedle);

    static QString searchBase(const QString &strDomain);
    static QString escapeFilterValue(const QString &strValue);
    static QByteArray searchFilter(const QString &strUser);
    // The LDAP URL of the server, or empty when the name cannot be one.
    static QString serverUrl(const QString &strHost, int nPort);

private:
    void trace(const QString &strText) const;

    Settings mcSettings;
    TraceFn mfnTrace;
};

#endif
