#ifndef CREGISTERRECORD_H
#define CREGISTERRECORD_H

#include <QByteArray>
#include <QString>

// The Register record of the display link (TCP 9984), which the client sends
// to log in and the display program sends back as its answer, in one form:
//
//   <Register><UN>..</UN><Pwd>..</Pwd><Rcode>..</Rcode><P1>..</P1><P2>..</P2>
//   <P3>..</P3><P4>..</P4></Register>
//
// Request: UN the user name, Pwd the password, Rcode the room code typed,
// P1 the unit's address, P2 the client's protocol level, P3 and P4 empty.
// Reply: UN the result ("1" accepted, "0" refused, "-2" name in use), Pwd
// "address-level-log-os", Rcode the room code, P1 "2", P2 the capture cards,
// P3 the account mode flag, P4 the XMPP password of an admission.
//
// A name that is in the room already is "in use" (UN "-2") to every new
// handshake; its reply's P4 then carries a challenge, a random value of that
// connection only, when the unit knows the name's current XMPP password. A
// client that holds that password (P4 of the reply that admitted it) sends
// its record again on the same connection with the proof in P4:
// holderProof(holderKey(password), challenge, name), an HMAC-SHA256, so the
// password itself never travels. An older client reads past P4 and shows
// "in use" as before.
//
// Writing (serialize()): one line, every element present, field texts
// escaped with XmlText::escaped so markup in a name or password stays text.
// Both ends send it as UTF-8, which is what the display program decodes.
//
// Reading (parse()): by position in the tag table "Register", "UN", "Pwd",
// "Rcode", "P1" .. "P4" (see CTagTableReader.h), from an empty record: a
// missing or extra element shifts the later ones off their places and they
// stay empty. This is the client's reader of the reply; the display program
// reads requests with its own libxml2 reader (CRegisterCommandXML).
class CRegisterRecord
{
public:
    enum { FieldCount = 7 };
    // "Register", "UN", "Pwd", "Rcode", "P1", "P2", "P3", "P4"
    static const char *const sTags[FieldCount + 1];

    CRegisterRecord() = default;
    CRegisterRecord(const QString &strUN, const QString &strPwd, const QString &strRcode, const QString &strP1,
                    const QString &strP2, const QString &strP3 = QString(), const QString &strP4 = QString())
        : UN(strUN)
        , Pwd(strPwd)
        , Rcode(strRcode)
        , P1(strP1)
        , P2(strP2)
        , P3(strP3)
        , P4(strP4)
    {
    }

    QString serialize() const;
    QByteArray bytes() const { return serialize().toUtf8(); }
    static CRegisterRecord parse(const QString &strXml);

    // The key of the proof: derived from the XMPP password, which the unit
    // need not keep (the key logs in nowhere).
    static QByteArray holderKey(const QString &strXmppPassword);
    // Lower-case hexadecimal; the name is taken without blanks at its ends.
    static QString holderProof(const QByteArray &baKey, const QString &strChallenge, const QString &strName);
    // A new challenge: 16 bytes of the system's random source, hexadecimal.
    static QString drawChallenge();

    // 1 = UN .. 7 = P4, else nullptr.
    QString *field(int nPosition);
    const QString *field(int nPosition) const;

    bool operator==(const CRegisterRecord &oOther) const;
    bool operator!=(const CRegisterRecord &oOther) const { return !(*this == oOther); }

    QString UN;
    QString Pwd;
    QString Rcode;
    QString P1;
    QString P2;
    QString P3;
    QString P4;
};

#endif
