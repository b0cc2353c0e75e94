/*
 * Writes and reads the login record and computes the proof that a client holds a password. Fields
 * are addressed by position: serialize(), parse() and the comparison go through field(), whose
 * numbering matches sTags, so the tag table and the pointer table must keep the same order. For
 * the proof, holderKey() comes first and its result is the key for holderProof(), together with a
 * challenge from drawChallenge().
 */
#include "CRegisterRecord.h"

#include "CTagTableReader.h"
#include "CXmlText.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>
#include <QXmlStreamReader>

const char *const CRegisterRecord::sTags[CRegisterRecord::FieldCount + 1] = {"Register", "UN", "Pwd", "Rcode",
                                                                              "P1",       "P2", "P3",  "P4"};

QString *CRegisterRecord::field(int nPosition)
{
    // Positions count from 1 because sTags[0] is the root tag: position 3 is apFields[2], Rcode,
    // and its tag is sTags[3].
    QString *const apFields[FieldCount] = {&UN, &Pwd, &Rcode, &P1, &P2, &P3, &P4};
    return nPosition >= 1 && nPosition <= FieldCount ? apFields[nPosition - 1] : nullptr;
}

const QString *CRegisterRecord::field(int nPosition) const
{
    // The cast only lets both overloads share one table; the result is const again and nothing is
    // written through it.
    return const_cast<CRegisterRecord *>(this)->field(nPosition);
}

QString CRegisterRecord::serialize() const
{
    QString strOut = QStringLiteral("<Register>");
    for (int n = 1; n <= FieldCount; ++n) {
        const QLatin1String strTag(sTags[n]);
        strOut += QLatin1Char('<') + strTag + QLatin1Char('>') + XmlText::escaped(*field(n)) + QLatin1String("</")
            + strTag + QLatin1Char('>');
    }
    return strOut + QLatin1String("</Register>");
}

CRegisterRecord CRegisterRecord::parse(const QString &strXml)
{
    static const QStringList lstTags = [] {
        QStringList lst;
        for (const char *pcTag : sTags)
            lst << QLatin1String(pcTag);
        return lst;
    }();
    CRegisterRecord oRecord;
    QXmlStreamReader oReader(strXml);
    int nPos = 0;
    // The callback dereferences field() directly, so it needs an index from 1 to 7; the root's
    // place, 0, would give nullptr.
    TagTableReader::read(oReader, lstTags, nPos,
                         [&oRecord](int nIndex, const QString &strText) { *oRecord.field(nIndex) = strText; });
    return oRecord;
}

bool CRegisterRecord::operator==(const CRegisterRecord &oOther) const
{
    for (int n = 1; n <= FieldCount; ++n) {
        if (*field(n) != *oOther.field(n))
            return false;
    }
    return true;
}

QByteArray CRegisterRecord::holderKey(const QString &strXmppPassword)
{
    // The password is the HMAC key and the fixed text the message. Both sides of the proof need
    // this text byte for byte, and it differs from the one in holderProof().
    return QMessageAuthenticationCode::hash(QByteArrayLiteral("tessalo room holder key"), strXmppPassword.toUtf8(),
                                            QCryptographicHash::Sha256);
}

QString CRegisterRecord::holderProof(const QByteArray &baKey, const QString &strChallenge, const QString &strName)
{
    // The line break keeps challenge and name apart, since a hexadecimal challenge cannot contain
    // one. Trimming lets " Ann " and "Ann" give the same proof.
    const QByteArray baMessage = QByteArrayLiteral("tessalo room holder proof\n") + strChallenge.toUtf8() + '\n'
        + strName.trimmed().toUtf8();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(baMessage, baKey, QCryptographicHash::Sha256).toHex());
}

QString CRegisterRecord::drawChallenge()
{
    QByteArray baValue(16, '\0');
    for (char &c : baValue)
        c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(baValue.toHex());
}
