#ifndef CPARSER_H
#define CPARSER_H

#include "CCommandRecord.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

// The control server's reader of the command record of TCP 9982 (see
// CCommandRecord: the record, its strict positional reading and its
// framing). Peers write it in one line with every element present, also
// when empty. The settings program ends each record with "\r\n", the room
// unit's own client sends no terminator, so a record ends at its closing
// "/P>" (CCommandRecord::Input). Fields are taken strictly by position, and
// an element inside a field ends the record (ChildEndsRecord). The server
// answers with reply lines: a Latin-1 text and "\r\n".
class CCommandParser : public QObject
{
public:
    using CmdInformation = CCommandRecord;

    explicit CCommandParser(QObject *parent = nullptr);

    // Parses one record into cmdInfo, starting from an empty record.
    void xmlToParse(const QString &strXml);
    // The same, also giving the text for the log (WithoutPassword) from
    // the one reading.
    void xmlToParse(const QString &strXml, QString *pstrLogged);
    static CmdInformation parse(const QString &strXml);
    // The same, also giving the spans of the text that hold the password
    // (from, to) as parse read it, for WithoutPassword.
    static CmdInformation parse(const QString &strXml, QList<QPair<int, int>> *pSecrets);

    // The record's text with the content of its Pwd elements left out, for
    // the log: what parse() reads as the password, in any form, is never in it.
    static QString WithoutPassword(const QString &strRecord);

    // The one-line form, field texts escaped; empty when a field holds a
    // character a record cannot carry (see CCommandRecord).
    static QString CreateRecord(const QString &strUN, const QString &strPwd, const QString &strCmd,
                                const QString &strP1 = QString(), const QString &strP2 = QString(),
                                const QString &strP3 = QString(), const QString &strP4 = QString(),
                                const QString &strP5 = QString(), const QString &strP6 = QString(),
                                const QString &strP7 = QString(), const QString &strP8 = QString(),
                                const QString &strP9 = QString(), const QString &strP10 = QString());

    CmdInformation cmdInfo;
};

#endif
