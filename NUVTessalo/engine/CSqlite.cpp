/*
 * Stores the client's rooms, media, messages and preferences in one SQLite file. The constructor
 * fixes the order: the file is made private, then opened, then the reusable query is created, and
 * only then can CreateTables add missing tables through Execute. Inserts and selects each use a
 * query of their own on the same connection, while deletes and free statements share mpQuery
 * through Execute. The selects read columns by number, which ties them to the column order in
 * sTables.
 */
#include "CSqlite.h"

#include "CNUVFunc.h"

#include <QFile>
#include <QSqlQuery>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TableDefinition
{
    const char *pszName;
    const char *pszColumns;
};

// Column names and types exactly as earlier versions of the client created
// them ("Prefrence", "MsgFrmJid" included): existing stores are opened as
// they are and never altered.
const TableDefinition sTables[] = {
    {"LocationTable",
     "LocId INTEGER PRIMARY KEY AUTOINCREMENT,Location text,UserName text,Password text,"
     "LastLogin INTEGER,LoginType INTEGER"},
    {"MediaInformationTable",
     "MediaId INTEGER PRIMARY KEY AUTOINCREMENT,MediaName text,MediaType text,MediaSize text,"
     "MediaLocation text"},
    {"MessageTable",
     "MsgId INTEGER PRIMARY KEY AUTOINCREMENT,MsgRead INTEGER,MsgTo text,MsgFrom text,"
     "MsgToJid text,MsgFrmJid text,Msg text,MsgDate date,MsgTime time"},
    {"PrefrenceTable",
     "PrefNo INTEGER PRIMARY KEY AUTOINCREMENT,PrefVar INTEGER,PrefVal1 INTEGER,PrefVal2 INTEGER,"
     "PrefVal3 INTEGER,PrefVal4 text,PrefVal5 text,PrefVal6 text"},
};

// Binds by position, so the query must already be prepared and the list must follow the order of
// the "?" marks.
void bindAll(QSqlQuery &oQuery, const QVariantList &lstValues)
{
    for (const QVariant &vValue : lstValues)
        oQuery.addBindValue(vValue);
}

// NULL, or a text that is not a number, reads as 0 and cannot be told from a stored 0.
int intAt(const QSqlQuery &oQuery, int nColumn)
{
    return oQuery.value(nColumn).toInt();
}

QString textAt(const QSqlQuery &oQuery, int nColumn)
{
    return oQuery.value(nColumn).toString();
}

// The store holds the room's chat and the rooms logged in to: its user's
// alone, from its first byte (SQLite gives its journal the same mode), and
// a store left readable by an earlier version is closed to others now.
void makePrivate(const QString &strStore)
{
    const QByteArray baPath = QFile::encodeName(strStore);
    // There is no O_TRUNC, so an existing store keeps its contents; a new one starts as an empty
    // file, which SQLite accepts as an empty database. The mode given here applies only to a file
    // being created and is cut by the umask, so fchmod sets it again for both cases.
    const int nFd = ::open(baPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (nFd < 0)
        return;
    ::fchmod(nFd, S_IRUSR | S_IWUSR);
    ::close(nFd);
}

} // namespace

CSqlite::CSqlite(CNUVMaster *pMaster, const QString &strDataPath, QObject *pParent)
    : QObject(nullptr)
    , mpMaster(pMaster)
    , mstrPath(strDataPath)
{
    Q_UNUSED(pParent)
    // The client's own store under a name of its own, opened once per
    // engine: the default connection would clash with any other user of it,
    // and a second engine in the process gets a name of its own too.
    static int snStores = 0;
    // The number rises with each object: the first gets TessaloStore1, the second TessaloStore2.
    // Calling addDatabase with a name already in use would replace the earlier connection.
    mdbSqlite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                          QStringLiteral("TessaloStore%1").arg(++snStores));

    // The store of an earlier version; never read.
    const QString strOld = mstrPath + QStringLiteral("/NUV.db");
    if (QFile::exists(strOld))
        QFile::remove(strOld);

    const QString strStore = mstrPath + QStringLiteral("/NUVNew.db");
    // Must come before open(): SQLite would otherwise create a missing file itself, with the
    // process's default permissions.
    makePrivate(strStore);
    mdbSqlite.setDatabaseName(strStore);
    // A failed open does not stop construction; later statements then fail at prepare and return
    // false or no rows.
    if (!mdbSqlite.open())
        CNUVFunc::WriteLog(QStringLiteral("CSL"), QStringLiteral("DBN"));

    mpQuery = new QSqlQuery(mdbSqlite);
    CreateTables();
}

CSqlite::~CSqlite()
{
    // The query goes before the connection it uses. The name is saved while the handle still has
    // one, and the handle is emptied before removeDatabase, which otherwise warns that the
    // connection is in use.
    delete mpQuery;
    mpQuery = nullptr;
    const QString strConnection = mdbSqlite.connectionName();
    mdbSqlite.close();
    mdbSqlite = QSqlDatabase();
    QSqlDatabase::removeDatabase(strConnection);
}

void CSqlite::CreateTables()
{
    // A table already present is skipped whatever its columns are, so a column added to sTables
    // reaches only stores that lack the table. If MessageTable alone is missing, one statement
    // runs; a new store gets four.
    const QStringList lstExisting = mdbSqlite.tables();
    for (const TableDefinition &oTable : sTables) {
        const QString strName = QLatin1String(oTable.pszName);
        if (lstExisting.contains(strName, Qt::CaseSensitive))
            continue;
        Execute(QStringLiteral("create table ") + strName + QLatin1Char('(')
                + QLatin1String(oTable.pszColumns) + QLatin1Char(')'));
    }
}

// The row is only read: LocId is neither used nor filled in afterwards. Password is stored exactly
// as the caller gives it, so any sealing has to happen before the call.
bool CSqlite::InsertLocation(StructLocationTable *pRow)
{
    if (!pRow)
        return false;
    QSqlQuery oQuery(mdbSqlite);
    if (!oQuery.prepare(QStringLiteral("INSERT INTO LocationTable (Location, UserName,Password,LastLogin,LoginType)"
                                       "VALUES (?, ?, ?,?,?)")))
        return false;
    oQuery.addBindValue(pRow->Location);
    oQuery.addBindValue(pRow->UserName);
    oQuery.addBindValue(pRow->Password);
    oQuery.addBindValue(pRow->LastLogin);
    oQuery.addBindValue(pRow->LoginType);
    return oQuery.exec();
}

bool CSqlite::InsertMediaInformation(StructMediaInformationTable *pRow)
{
    if (!pRow)
        return false;
    QSqlQuery oQuery(mdbSqlite);
    if (!oQuery.prepare(QStringLiteral("INSERT INTO MediaInformationTable (MediaName, MediaType,MediaSize,MediaLocation)"
                                       "VALUES (?, ?, ?,?)")))
        return false;
    oQuery.addBindValue(pRow->MediaName);
    oQuery.addBindValue(pRow->MediaType);
    oQuery.addBindValue(pRow->MediaSize);
    oQuery.addBindValue(pRow->MediaLocation);
    return oQuery.exec();
}

bool CSqlite::InsertMessage(StructMessageTable *pRow)
{
    if (!pRow)
        return false;
    QSqlQuery oQuery(mdbSqlite);
    if (!oQuery.prepare(QStringLiteral("INSERT INTO MessageTable (MsgRead,MsgTo,MsgFrom,MsgToJid,MsgFrmJid,Msg,MsgDate,MsgTime)"
                                       "VALUES (?, ?, ?,?,?,?,?,?)")))
        return false;
    // The bindings follow the column list, where MsgRead comes first; swapping two texts here
    // would go unnoticed by SQLite and mix up the stored fields.
    oQuery.addBindValue(pRow->MsgRead);
    oQuery.addBindValue(pRow->MsgTo);
    oQuery.addBindValue(pRow->MsgFrom);
    oQuery.addBindValue(pRow->MsgToJid);
    oQuery.addBindValue(pRow->MsgFrmJid);
    oQuery.addBindValue(pRow->Msg);
    oQuery.addBindValue(pRow->MsgDate);
    oQuery.addBindValue(pRow->MsgTime);
    return oQuery.exec();
}

bool CSqlite::InsertPrefrence(StructPrefrenceTable *pRow)
{
    if (!pRow)
        return false;
    QSqlQuery oQuery(mdbSqlite);
    if (!oQuery.prepare(QStringLiteral("INSERT INTO PrefrenceTable (PrefVar,PrefVal1,PrefVal2,PrefVal3,PrefVal4,PrefVal5,PrefVal6)"
                                       "VALUES (?, ?, ?,?,?,?,?)")))
        return false;
    // One number, three more numbers and then three texts: the same layout
    // SelectStatementPrefrence reads back from columns 1 to 7.
    oQuery.addBindValue(pRow->PrefVar);
    oQuery.addBindValue(pRow->PrefVal1);
    oQuery.addBindValue(pRow->PrefVal2);
    oQuery.addBindValue(pRow->PrefVal3);
    oQuery.addBindValue(pRow->PrefVal4);
    oQuery.addBindValue(pRow->PrefVal5);
    oQuery.addBindValue(pRow->PrefVal6);
    return oQuery.exec();
}

// The condition includes its own keyword: "where LocId = ?" with the value 3 removes that one row,
// while an empty condition removes all rows. True means the statement ran, even if no row matched.
bool CSqlite::DeleteLocation(const QString &strCondition, const QVariantList &lstValues)
{
    return Execute(QStringLiteral("delete from LocationTable ") + strCondition, lstValues);
}

bool CSqlite::DeleteMediaInformation(const QString &strCondition, const QVariantList &lstValues)
{
    return Execute(QStringLiteral("delete from MediaInformationTable ") + strCondition, lstValues);
}

bool CSqlite::DeleteMessage(const QString &strCondition, const QVariantList &lstValues)
{
    return Execute(QStringLiteral("delete from MessageTable ") + strCondition, lstValues);
}

bool CSqlite::DeletePrefrence(const QString &strCondition, const QVariantList &lstValues)
{
    return Execute(QStringLiteral("delete from PrefrenceTable ") + strCondition, lstValues);
}

// Uses the caller's query rather than mpQuery, so a select's rows are not replaced by an Execute
// in between. On true, the query stands before its first row and next() must be called.
bool CSqlite::runSelect(QSqlQuery &oQuery, const QString &strStatement, const QVariantList &lstValues)
{
    if (!oQuery.prepare(strStatement))
        return false;
    bindAll(oQuery, lstValues);
    return oQuery.exec();
}

void CSqlite::SelectStatementLocation(QVector<StructLocationTable> *pRows, const QString &strCondition,
                                      const QVariantList &lstValues)
{
    if (!pRows)
        return;
    pRows->clear();
    CNUVFunc::WriteLog(QStringLiteral("CSSL"), QStringLiteral("SSL"));
    QSqlQuery oQuery(mdbSqlite);
    if (!runSelect(oQuery, QStringLiteral("Select * from LocationTable ") + strCondition, lstValues))
        return;
    while (oQuery.next()) {
        StructLocationTable oRow;
        // The numbers are the positions in sTables, 0 for LocId to 5 for LoginType. A column put
        // in the middle there would shift the later ones here, and the same holds for the other
        // selects.
        oRow.LocId = intAt(oQuery, 0);
        oRow.Location = textAt(oQuery, 1);
        oRow.UserName = textAt(oQuery, 2);
        oRow.Password = textAt(oQuery, 3);
        oRow.LastLogin = intAt(oQuery, 4);
        oRow.LoginType = intAt(oQuery, 5);
        pRows->append(oRow);
    }
}

void CSqlite::SelectStatementMediaInformation(QVector<StructMediaInformationTable> *pRows,
                                              const QString &strCondition, const QVariantList &lstValues)
{
    if (!pRows)
        return;
    pRows->clear();
    QSqlQuery oQuery(mdbSqlite);
    if (!runSelect(oQuery, QStringLiteral("Select * from MediaInformationTable ") + strCondition, lstValues))
        return;
    while (oQuery.next()) {
        StructMediaInformationTable oRow;
        oRow.MediaId = intAt(oQuery, 0);
        oRow.MediaName = textAt(oQuery, 1);
        oRow.MediaType = textAt(oQuery, 2);
        oRow.MediaSize = textAt(oQuery, 3);
        oRow.MediaLocation = textAt(oQuery, 4);
        pRows->append(oRow);
    }
}

// The condition may also carry the order: without "order by", SQLite promises none, so rows need
// not come in the sequence they were inserted.
void CSqlite::SelectStatementMessage(QVector<StructMessageTable> *pRows, const QString &strCondition,
                                     const QVariantList &lstValues)
{
    if (!pRows)
        return;
    pRows->clear();
    CNUVFunc::WriteLog(QStringLiteral("CSSM"), QStringLiteral("SSM"));
    QSqlQuery oQuery(mdbSqlite);
    if (!runSelect(oQuery, QStringLiteral("Select * from MessageTable ") + strCondition, lstValues))
        return;
    while (oQuery.next()) {
        StructMessageTable oRow;
        oRow.MsgId = intAt(oQuery, 0);
        oRow.MsgRead = intAt(oQuery, 1);
        oRow.MsgTo = textAt(oQuery, 2);
        oRow.MsgFrom = textAt(oQuery, 3);
        oRow.MsgToJid = textAt(oQuery, 4);
        oRow.MsgFrmJid = textAt(oQuery, 5);
        oRow.Msg = textAt(oQuery, 6);
        oRow.MsgDate = textAt(oQuery, 7);
        oRow.MsgTime = textAt(oQuery, 8);
        pRows->append(oRow);
    }
}

void CSqlite::SelectStatementPrefrence(QVector<StructPrefrenceTable> *pRows, const QString &strCondition,
                                       const QVariantList &lstValues)
{
    if (!pRows)
        return;
    pRows->clear();
    CNUVFunc::WriteLog(QStringLiteral("CSSM"), QStringLiteral("SSM"));
    QSqlQuery oQuery(mdbSqlite);
    if (!runSelect(oQuery, QStringLiteral("Select * from PrefrenceTable ") + strCondition, lstValues))
        return;
    while (oQuery.next()) {
        StructPrefrenceTable oRow;
        oRow.PrefNo = intAt(oQuery, 0);
        oRow.PrefVar = intAt(oQuery, 1);
        oRow.PrefVal1 = intAt(oQuery, 2);
        oRow.PrefVal2 = intAt(oQuery, 3);
        oRow.PrefVal3 = intAt(oQuery, 4);
        oRow.PrefVal4 = textAt(oQuery, 5);
        oRow.PrefVal5 = textAt(oQuery, 6);
        oRow.PrefVal6 = textAt(oQuery, 7);
        pRows->append(oRow);
    }
}

bool CSqlite::Upadate(const QString &strStatement, const QVariantList &lstValues)
{
    return Execute(strStatement, lstValues);
}

// Suits statements for which only success matters: finish() drops any rows, so a select run
// through here hands nothing back. The calls share mpQuery, and each prepare replaces the previous
// statement.
bool CSqlite::Execute(const QString &strStatement, const QVariantList &lstValues)
{
    CNUVFunc::WriteLog(QStringLiteral("CSQE"), QStringLiteral("EXQ"));
    if (!mpQuery || !mpQuery->prepare(strStatement))
        return false;
    bindAll(*mpQuery, lstValues);
    const bool bDone = mpQuery->exec();
    // The query object is reused: release the statement so that it holds
    // no lock on the file between calls.
    mpQuery->finish();
    if (!bDone)
        return false;
    // In the trace log, EXQ without a following SC marks a statement that failed.
    CNUVFunc::WriteLog(QStringLiteral("CSQE"), QStringLiteral("SC"));
    return true;
}
