#include "cparser.h"

#include <QRegularExpression>
#include <QRegularExpressionMatchIterator>

#include <algorithm>

CCommandParser::CCommandParser(QObject *parent)
    : QObject(parent)
{
}

void CCommandParser::xmlToParse(const QString &strXml)
{
    cmdInfo = parse(strXml);
}

CCommandParser::CmdInformation CCommandParser::parse(const QString &strXml)
{
    return parse(strXml, nullptr);
}

CCommandParser::CmdInformation CCommandParser::parse(const QString &strXml, QList<QPair<int, int>> *pSecrets)
{
    CmdInformation oInfo;
    CCommandRecord::parseInto(strXml, oInfo, CCommandRecord::ChildEndsRecord, pSecrets);
    return oInfo;
}

namespace {

// strRecord without the password spans parse() found in it, and without any
// other Pwd element's content.
QString withoutSecrets(const QString &strRecord, QList<QPair<int, int>> lstSecrets)
{
    // First exactly what parse() takes for the password, in whatever form
    // the record wrote it (attributes or blanks in the tags, a namespace
    // prefix, CDATA, character references, a DTD's entities).
    QString strText = strRecord;
    std::sort(lstSecrets.begin(), lstSecrets.end()); // a DTD comes first; spans never overlap
    for (int i = lstSecrets.size() - 1; i >= 0; --i)
        strText.remove(lstSecrets.at(i).first, lstSecrets.at(i).second - lstSecrets.at(i).first);
    // A record as the peers write it has left one empty "<Pwd></Pwd>" and
    // no other "Pwd": the two passes below would change nothing in it.
    static const QString strEmptyPwd = QStringLiteral("<Pwd></Pwd>");
    if (strText.count(QStringLiteral("Pwd")) == 2 && strText.contains(strEmptyPwd))
        return strText;
    // Then any other Pwd element, such as one off its position or in a
    // record too broken to read.
    static const QRegularExpression oPwd(
        QStringLiteral("<([\\w.-]+:)?Pwd(\\s[^>]*)?>.*</([\\w.-]+:)?Pwd\\s*>"),
        QRegularExpression::InvertedGreedinessOption | QRegularExpression::DotMatchesEverythingOption);
    strText.replace(oPwd, strEmptyPwd);
    // An unterminated Pwd element still must not reach the log.
    static const QRegularExpression oOpen(QStringLiteral("<([\\w.-]+:)?Pwd(\\s[^>]*)?>"));
    static const QRegularExpression oClose(QStringLiteral("</([\\w.-]+:)?Pwd\\s*>"));
    for (QRegularExpressionMatchIterator it = oOpen.globalMatch(strText); it.hasNext();) {
        const int nFrom = it.next().capturedEnd();
        if (!oClose.match(strText, nFrom).hasMatch()) {
            strText.truncate(nFrom);
            break;
        }
    }
    return strText;
}

} // namespace

void CCommandParser::xmlToParse(const QString &strXml, QString *pstrLogged)
{
    QList<QPair<int, int>> lstSecrets;
    cmdInfo = parse(strXml, &lstSecrets);
    *pstrLogged = withoutSecrets(strXml, lstSecrets);
}

QString CCommandParser::WithoutPassword(const QString &strRecord)
{
    QList<QPair<int, int>> lstSecrets;
    parse(strRecord, &lstSecrets);
    return withoutSecrets(strRecord, lstSecrets);
}

QString CCommandParser::CreateRecord(const QString &strUN, const QString &strPwd, const QString &strCmd,
                                     const QString &strP1, const QString &strP2, const QString &strP3,
                                     const QString &strP4, const QString &strP5, const QString &strP6,
                                     const QString &strP7, const QString &strP8, const QString &strP9,
                                     const QString &strP10)
{
    return CCommandRecord(strUN, strPwd, strCmd,
                          QStringList() << strP1 << strP2 << strP3 << strP4 << strP5 << strP6 << strP7 << strP8
                                        << strP9 << strP10)
        .serialize();
}
