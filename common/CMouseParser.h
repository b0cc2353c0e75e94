#ifndef CMOUSEPARSER_H
#define CMOUSEPARSER_H

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

// Reader of the pointer protocol's records, used at both ends of the link:
// the pointer server reads the clients' pointer records with it and the
// clients read the server's handshake reply.
//   <CMD><T>..</T><K>..</K><X>..</X><Y>..</Y><N>..</N></CMD>
// Elements are read by position (see CTagTableReader.h) into the reader's own
// eventInfo. Fields keep their values from one record to the next when an
// element is missing; mcstrCMD_ID is never filled.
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

    // Bits of XmlToParse's result: which fields this record set.
    enum Field {
        FieldType = 1 << 1,
        FieldKey = 1 << 2,
        FieldX = 1 << 3,
        FieldY = 1 << 4,
        FieldName = 1 << 5
    };

    explicit CMouseParser(QObject *pParent = nullptr);
    ~CMouseParser() override;

    // Fills eventInfo from one record; returns the Field bits of the
    // elements that were read from it (the others kept their values).
    int XmlToParse(const QString &strXml);

    EventInfo eventInfo;

    // "CMD", "T", "K", "X", "Y", "N"
    static const QStringList sXMLTags;
    // Kept for the record type's sake; the reader fills eventInfo, never this.
    static QVector<EventInfo> sEventInfVector;

private:
    int vnIndex = 0;
};

#endif
