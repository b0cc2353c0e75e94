#ifndef CMOUSEPARSER_H
#define CMOUSEPARSER_H

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

// Reader of the remote pointer server's answers:
//   <CMD I=".."><T>..</T><K>..</K><X>..</X><Y>..</Y><N>..</N></CMD>
// read by position (see CTagTableReader.h) into the reader's own eventInfo.
// Fields keep their values from one answer to the next when an element is
// missing; mcstrCMD_ID is never filled.
class CMouseParser : public QObject
{
    Q_OBJECT
public:
    struct EventInfo
    {
        QString mcstrCMD_ID;
        QString mcstrTYPE;          // T
        QString mcsKEYBOARDEVENT;   // K
        QString mcstrX;
        QString mcstrY;
        QString mcstrN;
    };

    explicit CMouseParser(QObject *pParent = nullptr);
    ~CMouseParser() override;

    void XmlToParse(const QString &strXml);

    EventInfo eventInfo;

    // "CMD", "T", "K", "X", "Y", "N"
    static const QStringList sXMLTags;
    // Kept for the record type's sake; the reader fills eventInfo, never this.
    static QVector<EventInfo> sEventInfVector;

private:
    int vnIndex = 0;
};

#endif
