#ifndef CPAIRUSERLISTPARSER_H
#define CPAIRUSERLISTPARSER_H

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class QXmlStreamReader;

// Reader of the paired-gateway list carried by the XMPP command "UserList":
//   <UserList><Location><LocatioIp>addr</LocatioIp><LocationName>name</LocationName></Location>...</UserList>
// The child elements are taken by position from the Location start tag, not
// by name: the address is the first token after it, the name the token after
// the address element, so entries must be written without any text (white
// space included) between the elements. Each Location entry appends one
// record to sPairUserListInfoVector; making a reader empties it.
class CPairUserListParser : public QObject
{
    Q_OBJECT
public:
    struct PairUserListInfo
    {
        QString mcstrLocationIp;
        QString mcstrLocationName;
    };

    explicit CPairUserListParser(QObject *pParent = nullptr);
    ~CPairUserListParser() override;

    void xmlToParse(const QString &strXml);
    // Reads one entry; the reader stands on a Location start element.
    void ParseXml(QXmlStreamReader &oReader);

    // "UserList", "Location", "LocatioIp", "LocationName" (spelled so)
    static const QStringList sXMLTags;
    static QVector<PairUserListInfo> sPairUserListInfoVector;

private:
    int mnIndex = 0;
};

#endif
