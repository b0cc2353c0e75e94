#ifndef CPLAYRECORD_H
#define CPLAYRECORD_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// The Play record of the display link (TCP 9984): what the display program
// is to play or stop, sent by the client's media panel, the moderating
// client and the control server's matrix command.
//
//   <Play><Commands><OSType>..</OSType><Operation>n</Operation>
//   <UserHandle>..</UserHandle><UserNickName>..</UserNickName>
//   <LocalIP>..</LocalIP><FileSelected><File>..</File>...</FileSelected>
//   </Commands></Play>
//
// Writing (serialize()): one line, field texts escaped with XmlText::escaped;
// one File element per entry of Files, none when Files is empty (a stop
// sends one empty entry, which is written as "<File></File>"). Every writer
// sends it as UTF-8 (bytes()), the encoding the display program decodes.
//
// Reading (parse()): the first Commands group of a Play root, its five
// fields by name in their order and every File of its FileSelected; a
// record that is not well formed gives what was read before the fault.
// The display program reads Play records with its own libxml2 reader
// (CServerCommandsXML), which this class's records must satisfy.
class CPlayRecord
{
public:
    CPlayRecord() = default;
    CPlayRecord(const QString &strOsType, int nOperation, const QString &strUserHandle, const QString &strNickName,
                const QString &strLocalIp, const QStringList &lstFiles)
        : OSType(strOsType)
        , Operation(QString::number(nOperation))
        , UserHandle(strUserHandle)
        , UserNickName(strNickName)
        , LocalIP(strLocalIp)
        , Files(lstFiles)
    {
    }

    QString serialize() const;
    QByteArray bytes() const { return serialize().toUtf8(); }
    static CPlayRecord parse(const QString &strXml);

    bool operator==(const CPlayRecord &oOther) const;
    bool operator!=(const CPlayRecord &oOther) const { return !(*this == oOther); }

    QString OSType;
    QString Operation;
    QString UserHandle;
    QString UserNickName;
    QString LocalIP;
    QStringList Files;
};

#endif
