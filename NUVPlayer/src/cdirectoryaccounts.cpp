/*
 * Checks a user name and password against an LDAP directory and turns the user's place in it into
 * a profile number. lookupProfile drives everything: it builds the base, filter and URL with the
 * static helpers, searches for the entry, binds with the password, searches again and passes the
 * DN or the memberOf values to getProfile. The calls to the server share one Deadline, so a slow
 * step shortens the later ones. Small guard classes own the handle, the results and the signal
 * mask, which lets each early return leave without cleanup code. Failures come back as
 * ProfileNone, some of them with a trace line giving the reason.
 */
#include "cdirectoryaccounts.h"

#include "CUnitConfig.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>

#include <csignal>
#include <cstring>
#include <ctime>
#include <pthread.h>

#include <ldap.h>

namespace {

// The handle of one lookup; unbound and released on every way out.
class LdapHandle
{
public:
    LdapHandle() = default;
    ~LdapHandle()
    {
        if (mpLd)
            ldap_unbind_ext_s(mpLd, nullptr, nullptr);
    }
    LdapHandle(const LdapHandle &) = delete;
    LdapHandle &operator=(const LdapHandle &) = delete;

    LDAP **out() { return &mpLd; }
    LDAP *get() const { return mpLd; }

private:
    LDAP *mpLd = nullptr;
};

// A search result, released on every way out.
class LdapResult
{
public:
    LdapResult() = default;
    ~LdapResult() { reset(); }
    LdapResult(const LdapResult &) = delete;
    LdapResult &operator=(const LdapResult &) = delete;

    LDAPMessage **out()
    {
        // A holder can be used for a second search: the message of the earlier one is freed before
        // the library overwrites the pointer.
        reset();
        return &mpMsg;
    }
    LDAPMessage *get() const { return mpMsg; }
    void reset()
    {
        if (mpMsg)
            ldap_msgfree(mpMsg);
        mpMsg = nullptr;
    }

private:
    LDAPMessage *mpMsg = nullptr;
};

// The library writes to its socket with write(): a server that drops the
// connection between two requests would end the program with SIGPIPE.
// The signal is held back on this thread while the lookup runs and one that
// came meanwhile is taken away before the old mask returns.
class PipeSignalGuard
{
public:
    PipeSignalGuard()
    {
        sigset_t oSet;
        sigemptyset(&oSet);
        sigaddset(&oSet, SIGPIPE);
        mbActive = pthread_sigmask(SIG_BLOCK, &oSet, &mcOldMask) == 0;
    }
    ~PipeSignalGuard()
    {
        if (!mbActive)
            return;
        // If the caller had SIGPIPE blocked already, a pending one may be the caller's own, so it
        // is left alone.
        if (!sigismember(&mcOldMask, SIGPIPE)) {
            sigset_t oSet;
            sigemptyset(&oSet);
            sigaddset(&oSet, SIGPIPE);
            const timespec oNow = {0, 0};
            // With a zero timeout sigtimedwait only polls: it returns the signal number while one
            // is pending and -1 when none is left, which ends the loop.
            while (sigtimedwait(&oSet, nullptr, &oNow) > 0) {
            }
        }
        // Must come after the loop: unblocking with a SIGPIPE still pending would deliver it at
        // once and end the program.
        pthread_sigmask(SIG_SETMASK, &mcOldMask, nullptr);
    }

private:
    sigset_t mcOldMask;
    bool mbActive = false;
};

// What remains of the lookup's time, at least 1 ms once started (0: used up).
class Deadline
{
public:
    explicit Deadline(int nMs) : mnMs(nMs) { mcClock.start(); }
    int remainingMs() const
    {
        // With 5000 ms given and 1200 ms gone this yields 3800; from 5000 ms on it yields 0, never
        // a negative number.
        const qint64 n = mnMs - mcClock.elapsed();
        return n > 0 ? int(n) : 0;
    }

private:
    QElapsedTimer mcClock;
    int mnMs;
};

// Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us.
timeval toTimeval(int nMs)
{
    timeval oTv;
    oTv.tv_sec = nMs / 1000;
    oTv.tv_usec = (nMs % 1000) * 1000;
    return oTv;
}

// Gives the connection and every synchronous call of the handle what remains
// of the lookup's time. False when the time is used up.
bool applyTimeouts(LDAP *pLd, const Deadline &deadline)
{
    // The options stay on the handle until they are set again, so this has to be repeated before
    // each further request; otherwise a later call would still be allowed the longer time of an
    // earlier one.
    const int nMs = deadline.remainingMs();
    if (nMs <= 0)
        return false;
    const timeval oTv = toTimeval(nMs);
    return ldap_set_option(pLd, LDAP_OPT_NETWORK_TIMEOUT, &oTv) == LDAP_OPT_SUCCESS
        && ldap_set_option(pLd, LDAP_OPT_TIMEOUT, &oTv) == LDAP_OPT_SUCCESS;
}

// Looks below the base for the filter and asks for displayName and memberOf with their values.
// Returns an LDAP result code; a used-up deadline gives LDAP_TIMEOUT, which is negative like the
// library's own connection errors, so the caller can tell it from a refusal by the server.
int searchSubtree(LDAP *pLd, const QByteArray &baBase, const QByteArray &baFilter, const Deadline &deadline,
                  LdapResult &result)
{
    if (!applyTimeouts(pLd, deadline))
        return LDAP_TIMEOUT;
    char szDisplayName[] = "displayName";
    char szMemberOf[] = "memberOf";
    char *apAttrs[] = {szDisplayName, szMemberOf, nullptr};
    // The time may run out between the check above and this line; 1 ms keeps the limit passed to
    // the search above zero.
    timeval oTv = toTimeval(deadline.remainingMs() > 0 ? deadline.remainingMs() : 1);
    // The result holder is filled even for some failing searches, and its destructor releases the
    // message in either case.
    return ldap_search_ext_s(pLd, baBase.constData(), LDAP_SCOPE_SUBTREE, baFilter.constData(), apAttrs, 0,
                             nullptr, nullptr, &oTv, LDAP_NO_LIMIT, result.out());
}

} // namespace

CDirectoryAccounts::CDirectoryAccounts(const Settings &settings, TraceFn fnTrace)
    : mcSettings(settings)
    , mfnTrace(std::move(fnTrace))
{
}

CDirectoryAccounts::Settings CDirectoryAccounts::unitSettings()
{
    Settings oSettings;
    oSettings.strHost = CUnitConfig::stringValue(QStringLiteral("ldap/host")).trimmed();
    oSettings.nPort = CUnitConfig::intValue(QStringLiteral("ldap/port"), snDefaultPort);
    oSettings.nTimeoutMs = CUnitConfig::intValue(QStringLiteral("ldap/timeout_ms"), snDefaultTimeoutMs);
    // A zero or negative time would make the deadline used up from the start and fail each lookup,
    // so the default takes its place. The port is not checked here; serverUrl refuses one out of
    // range.
    if (oSettings.nTimeoutMs <= 0)
        oSettings.nTimeoutMs = snDefaultTimeoutMs;
    const QString strTls = CUnitConfig::stringValue(QStringLiteral("ldap/starttls"), QStringLiteral("false"));
    // "true" in any case and "1" switch StartTLS on, blanks around them ignored; other text, such
    // as "yes", leaves it off.
    oSettings.bStartTls = strTls.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || strTls.trimmed() == QLatin1String("1");
    oSettings.strCaCertificate = CUnitConfig::stringValue(QStringLiteral("ldap/ca_certificate")).trimmed();
    return oSettings;
}

void CDirectoryAccounts::trace(const QString &strText) const
{
    if (mfnTrace)
        mfnTrace(strText);
}

// Turns a DNS domain into a directory base, one DC= component per label: "example.org" becomes
// "DC=example,DC=org".
QString CDirectoryAccounts::searchBase(const QString &strDomain)
{
    // Empty labels are kept: "a..b" gives an empty DC= component, which the
    // server then refuses like any other base it does not hold.
    const QStringList lstLabels = strDomain.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    QStringList lstParts;
    for (const QString &strLabel : lstLabels)
        lstParts << QStringLiteral("DC=") + strLabel;
    return lstParts.join(QLatin1Char(','));
}

// Keeps a user name from acting as filter syntax: "a(b)*" becomes "a\28b\29\2a". It works on one
// character at a time and appends to a new string, so the backslashes it adds are not escaped
// again.
QString CDirectoryAccounts::escapeFilterValue(const QString &strValue)
{
    QString strOut;
    strOut.reserve(strValue.size());
    for (const QChar c : strValue) {
        switch (c.unicode()) {
        case '*':
            strOut += QLatin1String("\\2a");
            break;
        case '(':
            strOut += QLatin1String("\\28");
            break;
        case ')':
            strOut += QLatin1String("\\29");
            break;
        case '\\':
            strOut += QLatin1String("\\5c");
            break;
        case 0:
            strOut += QLatin1String("\\00");
            break;
        default:
            strOut += c;
        }
    }
    return strOut;
}

QByteArray CDirectoryAccounts::searchFilter(const QString &strUser)
{
    // Both places are filled by one arg() call. With two chained calls a "%2" inside the first
    // value would be taken for a place to fill.
    return QStringLiteral("(&(%1)(sAMAccountName=%2))")
        .arg(QStringLiteral("objectClass=*"), escapeFilterValue(strUser))
        .toUtf8();
}

// The port is checked first, then the host against two patterns; an empty result tells the caller
// to give up before any library call.
QString CDirectoryAccounts::serverUrl(const QString &strHost, int nPort)
{
    if (nPort <= 0 || nPort > 65535)
        return QString();
    // Host names and IPv4 addresses, or IPv6 addresses. Anything else would
    // be read as more of the URL (path, scope, filter) or as "the library's
    // default server", which is not the server the settings name.
    static const QRegularExpression sName(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
    static const QRegularExpression sIpv6(QStringLiteral("^[0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*$"));
    if (sName.match(strHost).hasMatch())
        return QStringLiteral("ldap://%1:%2").arg(strHost).arg(nPort);
    // The pattern requires at least one colon. The brackets separate the colons of the address
    // from the one before the port.
    if (sIpv6.match(strHost).hasMatch())
        return QStringLiteral("ldap://[%1]:%2").arg(strHost).arg(nPort);
    return QString();
}

// Searches for the part from "=" on exactly and then compares the type in front of it in any case.
// For "OU=Staff," in "CN=ann,ou=Staff,DC=x", nEq is 2, "=Staff," is found at 9, and the two
// characters from 7, "ou", match "OU".
bool CDirectoryAccounts::containsNeedle(const QString &strText, const QString &strNeedle)
{
    // "OU=Staff," is the attribute type "OU", "=" and the name. Type names
    // are case-insensitive in LDAP and servers differ in how they write them
    // (Active Directory "OU=", OpenLDAP "ou="); the name itself is compared
    // exactly.
    const int nEq = strNeedle.indexOf(QLatin1Char('='));
    if (nEq <= 0)
        return strText.contains(strNeedle, Qt::CaseSensitive);
    const QStringRef strType = strNeedle.leftRef(nEq);
    const QStringRef strRest = strNeedle.midRef(nEq);
    // Starting at nEq guarantees room for the type before each hit, so nAt - nEq cannot go below
    // 0. After a hit with another type the search goes on one character further.
    for (int nAt = strText.indexOf(strRest, nEq, Qt::CaseSensitive); nAt >= 0;
         nAt = strText.indexOf(strRest, nAt + 1, Qt::CaseSensitive)) {
        if (strText.midRef(nAt - nEq, nEq).compare(strType, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The order decides when both needles occur: the participant test comes first, so such a text
// gives 9 and not 4.
int CDirectoryAccounts::getProfile(const QString &strText, const QString &strParticipantNeedle,
                                   const QString &strStaffNeedle)
{
    if (containsNeedle(strText, strParticipantNeedle))
        return ProfileParticipant;
    if (containsNeedle(strText, strStaffNeedle))
        return ProfileStaff;
    return ProfileNone;
}

// Runs in fixed steps: refuse bad input, open a handle, set up TLS if wanted, find the DN, bind
// with the password, search again and judge. The profile comes from the second search, made after
// the bind succeeded. It blocks the calling thread until done or until the time of the settings is
// used up.
int CDirectoryAccounts::lookupProfile(const QString &strUser, const QString &strPassword,
                                      const QString &strDomain, int iOU_Grp, const QString &strStaff,
                                      const QString &strParticipant)
{
    trace(QStringLiteral("coming to check AD -- ") + strDomain + QStringLiteral(" -- ") + strUser);

    // A simple bind with an empty password is an anonymous bind, which a
    // server accepts whatever the name (RFC 4513 5.1.2).
    if (strPassword.isEmpty())
        return ProfileNone;

    const QByteArray baBindName = (strUser + QLatin1Char('@') + strDomain).toUtf8();
    const QString strBase = searchBase(strDomain);
    trace(strBase);
    const QByteArray baBase = strBase.toUtf8();

    const QByteArray baFilter = searchFilter(strUser);
    // The size is that of the escaped UTF-8 text, so one "*" in the name counts as three bytes.
    // Longer filters end the lookup before any traffic.
    if (baFilter.size() > snMaxFilterBytes)
        return ProfileNone;

    const QString strServer = mcSettings.strHost.isEmpty() ? strDomain : mcSettings.strHost;
    const QString strUrl = serverUrl(strServer, mcSettings.nPort);
    if (strUrl.isEmpty()) {
        trace(QStringLiteral("directory server name not usable -- ") + strServer);
        return ProfileNone;
    }

    // Declared before the handle and therefore destroyed after it: the unbind in the handle's
    // destructor may still write to the socket and needs SIGPIPE held back too.
    PipeSignalGuard oPipeGuard;
    const Deadline oDeadline(mcSettings.nTimeoutMs);

    LdapHandle oLd;
    // This only prepares the handle; the connection is opened by the first request, which is why
    // the timeouts set below cover connecting as well.
    if (ldap_initialize(oLd.out(), strUrl.toUtf8().constData()) != LDAP_SUCCESS || !oLd.get())
        return ProfileNone;
    // StartTLS is an extended operation, which exists from LDAP version 3 on, so the version is
    // set before any request.
    int nVersion = LDAP_VERSION3;
    if (ldap_set_option(oLd.get(), LDAP_OPT_PROTOCOL_VERSION, &nVersion) != LDAP_OPT_SUCCESS)
        return ProfileNone;
    if (!applyTimeouts(oLd.get(), oDeadline))
        return ProfileNone;

    if (mcSettings.bStartTls) {
        // With DEMAND a missing server certificate, or one that does not verify, makes the
        // handshake fail instead of going on.
        int nRequire = LDAP_OPT_X_TLS_DEMAND;
        if (ldap_set_option(oLd.get(), LDAP_OPT_X_TLS_REQUIRE_CERT, &nRequire) != LDAP_OPT_SUCCESS)
            return ProfileNone;
        if (!mcSettings.strCaCertificate.isEmpty()) {
            const QByteArray baCa = mcSettings.strCaCertificate.toLocal8Bit();
            if (ldap_set_option(oLd.get(), LDAP_OPT_X_TLS_CACERTFILE, baCa.constData()) != LDAP_OPT_SUCCESS)
                return ProfileNone;
        }
        // Makes the library build a new client TLS context (0 means client side) from the options
        // set above. It has to follow them, or they would not take effect for this handle.
        int nNewCtx = 0;
        if (ldap_set_option(oLd.get(), LDAP_OPT_X_TLS_NEWCTX, &nNewCtx) != LDAP_OPT_SUCCESS)
            return ProfileNone;
        const int nRc = ldap_start_tls_s(oLd.get(), nullptr, nullptr);
        if (nRc != LDAP_SUCCESS) {
            trace(QStringLiteral("directory server refused StartTLS -- ") + QString::fromUtf8(ldap_err2string(nRc)));
            return ProfileNone;
        }
    }

    // Which identity to bind: the DN of the one entry of that account name,
    // else the "name@domain" form that Active Directory takes.
    QByteArray baBindDn = baBindName;
    {
        // The inner block frees this first result before the bind, since nothing but the DN is
        // used from it.
        LdapResult oFirst;
        const int nRc = searchSubtree(oLd.get(), baBase, baFilter, oDeadline, oFirst);
        if (nRc < 0)          // no connection, or the time ran out: the server cannot answer
            return ProfileNone;
        // A positive code, such as a server refusing searches without a bind, is no failure here:
        // "name@domain" stays the bind name. The same holds for no entry or several, where no
        // single DN could be chosen.
        if (nRc == LDAP_SUCCESS && ldap_count_entries(oLd.get(), oFirst.get()) == 1) {
            LDAPMessage *pEntry = ldap_first_entry(oLd.get(), oFirst.get());
            char *pcDn = pEntry ? ldap_get_dn(oLd.get(), pEntry) : nullptr;
            if (pcDn) {
                // The bytes are copied, so the library's string can be freed right after.
                baBindDn = QByteArray(pcDn);
                ldap_memfree(pcDn);
            }
        }
    }

    if (!applyTimeouts(oLd.get(), oDeadline))
        return ProfileNone;
    const QByteArray baPassword = strPassword.toUtf8();
    berval oCred;
    // The credential points into baPassword without copying, so that array has to live until the
    // bind returns. The cast is needed because bv_val is not const.
    oCred.bv_val = const_cast<char *>(baPassword.constData());
    oCred.bv_len = ber_len_t(baPassword.size());
    if (ldap_sasl_bind_s(oLd.get(), baBindDn.constData(), LDAP_SASL_SIMPLE, &oCred, nullptr, nullptr, nullptr)
        != LDAP_SUCCESS)
        return ProfileNone;

    LdapResult oResult;
    // Anything but full success counts as failure, including a search the server cut short with
    // part of the entries delivered.
    if (searchSubtree(oLd.get(), baBase, baFilter, oDeadline, oResult) != LDAP_SUCCESS)
        return ProfileNone;
    if (ldap_count_entries(oLd.get(), oResult.get()) <= 0)
        return ProfileNone;

    int nProfile = ProfileNone;
    // Wraps getProfile and adds a trace line when a profile was found; used for DNs and for group
    // values alike.
    auto judge = [this](const QString &strText, const QString &strParticipantNeedle, const QString &strStaffNeedle) {
        const int n = getProfile(strText, strParticipantNeedle, strStaffNeedle);
        if (n == ProfileParticipant)
            trace(QStringLiteral(" it is parti"));
        else if (n == ProfileStaff)
            trace(QStringLiteral(" it is starff "));
        return n;
    };

    for (LDAPMessage *pEntry = ldap_first_entry(oLd.get(), oResult.get()); pEntry;
         pEntry = ldap_next_entry(oLd.get(), pEntry)) {
        char *pcDn = ldap_get_dn(oLd.get(), pEntry);
        const QString strDn = pcDn ? QString::fromUtf8(pcDn) : QString();
        if (pcDn)
            ldap_memfree(pcDn);
        trace(QStringLiteral(" strvalue --- ") + strDn + QStringLiteral(" --- mode -- ") + QString::number(iOU_Grp));

        // "CN=ann,OU=Staff,DC=example,DC=org" with strStaff "Staff" gives 4. The comma in the
        // needle keeps "Staff" from matching "OU=Staff2,". The first entry that matches ends the
        // walk.
        if (iOU_Grp == KindOU) {
            const QString strParticipantNeedle = QStringLiteral("OU=") + strParticipant + QLatin1Char(',');
            const QString strStaffNeedle = QStringLiteral("OU=") + strStaff + QLatin1Char(',');
            trace(QStringLiteral("1 value   ") + strDn + QStringLiteral(" ---- ") + strParticipantNeedle
                  + QStringLiteral("--- ") + strStaffNeedle);
            nProfile = judge(strDn, strParticipantNeedle, strStaffNeedle);
            if (nProfile != ProfileNone)
                break;
        }

        BerElement *pBer = nullptr;
        // This walk also runs for an OU lookup whose DN did not match, but then it just traces the
        // values; they are judged for KindGroup alone.
        for (char *pcAttr = ldap_first_attribute(oLd.get(), pEntry, &pBer); pcAttr;
             pcAttr = ldap_next_attribute(oLd.get(), pEntry, pBer)) {
            const QString strAttr = QString::fromUtf8(pcAttr);
            const bool bMemberOf = std::strcmp(pcAttr, "memberOf") == 0;
            berval **ppValues = ldap_get_values_len(oLd.get(), pEntry, pcAttr);
            for (int i = 0; ppValues && ppValues[i]; ++i) {
                // The values carry their length and are not treated as NUL-terminated text.
                const QString strValue = QString::fromUtf8(ppValues[i]->bv_val, int(ppValues[i]->bv_len));
                trace(QStringLiteral("found object -- ") + strAttr + QStringLiteral(" value ") + strValue);
                if (iOU_Grp == KindGroup && bMemberOf) {
                    nProfile = judge(strValue, QStringLiteral("CN=") + strParticipant + QLatin1Char(','),
                                     QStringLiteral("CN=") + strStaff + QLatin1Char(','));
                    // Leaves the value loop only, so that the values and the attribute name are
                    // still released below.
                    if (nProfile != ProfileNone)
                        break;
                }
            }
            if (ppValues)
                ldap_value_free_len(ppValues);
            ldap_memfree(pcAttr);
        }
        // The 0 keeps the buffer: it belongs to the search result, which frees it later.
        if (pBer)
            ber_free(pBer, 0);
    }
    return nProfile;
}
