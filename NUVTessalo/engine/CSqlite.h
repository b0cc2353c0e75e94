#ifndef CSQLITE_H
#define CSQLITE_H

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>

class CNUVMaster;
class QSqlQuery;

// The client's own small database "NUVNew.db" in its data folder: remembered
// rooms, the media library, the chat history and the preferences. The store
// only runs statements; its callers decide what the rows mean.
//
// Every value that comes from a user, a peer or a stored row travels as a
// bound "?" placeholder in lstValues, bound in order; only texts and numbers
// the program itself chose may stand in a condition or statement text.
//
// The store has a Qt SQL connection of its own name (never the default
// one). One object lives for the whole program and is used from the GUI
// thread only.
class CSqlite : public QObject
{
    Q_OBJECT
public:
    // The name of the store's own Qt SQL connection.
    QString ConnectionName() const { return mdbSqlite.connectionName(); }
    struct StructLocationTable
    {
        qint32 LocId = 0;
        QString Location;
        QString UserName;
        QString Password;
        qint32 LastLogin = 0;
        qint32 LoginType = 0;
    };
    struct StructMediaInformationTable
    {
        qint32 MediaId = 0;
        QString MediaName;
        QString MediaType;
        QString MediaSize;
        QString MediaLocation;
    };
    struct StructMessageTable
    {
        qint32 MsgId = 0;
        qint32 MsgRead = 0;
        QString MsgTo;
        QString MsgFrom;
        QString MsgToJid;
        QString MsgFrmJid;
        QString Msg;
        QString MsgDate;    // ISO date
        QString MsgTime;    // "hh:mm:ss"
    };
    struct StructPrefrenceTable
    {
        qint32 PrefNo = 0;
        qint32 PrefVar = 0;
        qint32 PrefVal1 = 0;
        qint32 PrefVal2 = 0;
        qint32 PrefVal3 = 0;
        QString PrefVal4;
        QString PrefVal5;
        QString PrefVal6;
    };

    // Opens <strDataPath>/NUVNew.db (removing the old NUV.db) and creates the
    // missing tables. pParent is accepted and not used: the engine keeps the
    // object for the life of the program.
    CSqlite(CNUVMaster *pMaster, const QString &strDataPath, QObject *pParent = nullptr);
    ~CSqlite() override;

    void CreateTables();

    // Inserts bind every column but the key, which the database assigns.
    bool InsertLocation(StructLocationTable *pRow);
    bool InsertMediaInformation(StructMediaInformationTable *pRow);
    bool InsertMessage(StructMessageTable *pRow);
    bool InsertPrefrence(StructPrefrenceTable *pRow);

    // "delete from <table> " + strCondition.
    bool DeleteLocation(const QString &strCondition, const QVariantList &lstValues = QVariantList());
    bool DeleteMediaInformation(const QString &strCondition, const QVariantList &lstValues = QVariantList());
    bool DeleteMessage(const QString &strCondition, const QVariantList &lstValues = QVariantList());
    bool DeletePrefrence(const QString &strCondition, const QVariantList &lstValues = QVariantList());

    // "Select * from <table> " + strCondition; the vector is emptied first and
    // holds the rows in the order the database returns them (empty on failure).
    void SelectStatementLocation(QVector<StructLocationTable> *pRows,
                                 const QString &strCondition = QString(),
                                 const QVariantList &lstValues = QVariantList());
    void SelectStatementMediaInformation(QVector<StructMediaInformationTable> *pRows,
                                         const QString &strCondition = QString(),
                                         const QVariantList &lstValues = QVariantList());
    void SelectStatementMessage(QVector<StructMessageTable> *pRows,
                                const QString &strCondition = QString(),
                                const QVariantList &lstValues = QVariantList());
    void SelectStatementPrefrence(QVector<StructPrefrenceTable> *pRows,
                                  const QString &strCondition = QString(),
                                  const QVariantList &lstValues = QVariantList());

    // Runs the caller's statement (Upadate forwards to Execute).
    bool Upadate(const QString &strStatement, const QVariantList &lstValues = QVariantList());
    bool Execute(const QString &strStatement, const QVariantList &lstValues = QVariantList());

private:
    bool runSelect(QSqlQuery &oQuery, const QString &strStatement, const QVariantList &lstValues);

    CNUVMaster *mpMaster = nullptr;
    QString mstrPath;
    QSqlDatabase mdbSqlite;
    QSqlQuery *mpQuery = nullptr;
};

#endif
