#include "crandromcode.h"

#include "CPlayerLog.h"
#include "CUnitConfig.h"
#include "CUnitDatabase.h"
#include "CXmppName.h"
#include "cxmppaccounts.h"
#include "roomscreens.h"
#include "CChildProcess.h"
#include "CRegisterRecord.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <iterator>

namespace {

const int snCodeTimerMs = 60000;
const int snDisplayScriptTimeoutMs = 30000;
// New visitor accounts: how many one address may make in a minute, and how
// many the unit keeps in all (unit.ini [admission]).
const int snDefaultNewVisitorsPerMinute = 5;
const int snDefaultVisitorCap = 1000;
const qint64 snAdmissionWindowMs = 60000;
// New visitor accounts from all addresses together in a minute, and the
// days a visitor account lives unused (0: for ever).
const int snDefaultNewVisitorsPerMinuteTotal = 60;
const int snDefaultVisitorExpiryDays = 30;
const int snExpiryCheckMs = 60000;
const int snExpiryBatch = 500;
// Wrong room codes: how many one address may type within the lockout time
// before it is refused for that time, and how many all addresses together
// may type before the code in force is replaced (unit.ini [admission]).
const int snDefaultWrongCodesPerAddress = 5;
const int snMaxWrongCodesPerAddress = 10;
const int snDefaultWrongCodeLockoutS = 600;
const int snDefaultWrongCodesPerCode = 50;
const int snMaxWrongCodesPerCode = 100;
// What the account tables' name columns hold, in characters.
const int snMaxNameChars = 255;

// Whole file up to its first NUL, UTF-8.
bool readFileText(const QString &strPath, QString &strText)
{
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QByteArray ba = oFile.readAll();
    const int nNul = ba.indexOf('\0');
    if (nNul >= 0)
        ba.truncate(nNul);
    strText = QString::fromUtf8(ba);
    return true;
}

// The last line of a file, trimmed; empty when it cannot be read.
QString lastLineOf(const QString &strPath)
{
    QString strText;
    if (!readFileText(strPath, strText))
        return QString();
    QString strResult;
    QTextStream oStream(&strText);
    while (!oStream.atEnd())
        strResult = oStream.readLine().trimmed();
    return strResult;
}

} // namespace

CRandromCode::CRandromCode(QObject *parent)
    : QObject(parent)
{
    SetFileName();
    mcClock.start();

    // Refresh period first: the first code below is measured against it.
    bool bJunk = false;
    iDeskRefreshTime = CUnitConfig::roomCodeMinutes(&bJunk);
    if (bJunk)
        writeLog(QStringLiteral("refreshtime.txt holds no period in minutes, %1 minutes used").arg(iDeskRefreshTime));

    mpScreens = new CRoomScreens(this);

    strRandomCode.clear();
    mnCodeBornMs = mcClock.elapsed();
    keepStoredCode();
    RandomCode(0);

    // A named connection, made once: the default one is left to whoever
    // links this class in, and a second object reuses it. Every statement
    // runs on the thread that serves the clients: the opener's short
    // time-outs keep a database that does not answer from holding it up.
    openDatabase();
    strPassword = mdbSqlite.password();

    // The session that sets admitted users' XMPP passwords, opened now so
    // the first handshake does not wait for its login.
    mpXmppAccounts = new CXmppAccounts(this);

    // Visitor accounts unused for their period go, now and every minute.
    mpExpiryTimer = new QTimer(this);
    connect(mpExpiryTimer, &QTimer::timeout, this, &CRandromCode::expireVisitors);
    connect(mpExpiryTimer, &QTimer::timeout, this, &CRandromCode::forgetHolders);
    mpExpiryTimer->start(snExpiryCheckMs);
    expireVisitors();

    mpCodeTimer = new QTimer(this);
    connect(mpCodeTimer, SIGNAL(timeout()), this, SLOT(updateCode()));
    if (QFileInfo::exists(vstrRoomCodeFile))
        mpCodeTimer->start(snCodeTimerMs);
}

CRandromCode::~CRandromCode() = default;

void CRandromCode::stop(const std::function<void()> &fnStopped)
{
    mpCodeTimer->stop();
    mpExpiryTimer->stop();
    if (mbInTransaction)
        rollbackWrites();
    mhashStatements.clear();
    mdbSqlite.close();
    mpXmppAccounts->close(fnStopped);
}

void CRandromCode::SetFileName()
{
    vstrDateTimeFile = CUnitConfig::configFile(QStringLiteral("strDateTime.txt"));
    vstrRoomNameFile = CUnitConfig::configFile(QStringLiteral("roomname.txt"));
    vstrRoomCodeFile = CUnitConfig::configFile(QStringLiteral("roomcode.txt"));
    vstrRoomCodeShwFile = CUnitConfig::configFile(QStringLiteral("roomcodeshow.txt"));
    vstrRoomRoomNameValShwFile = CUnitConfig::configFile(QStringLiteral("roomnamevalueshow.txt"));
    vstrIPAddFile = CUnitConfig::configFile(QStringLiteral("ipadd.txt"));
    vstrRefreshSettings = CUnitConfig::configFile(QStringLiteral("refreshtime.txt"));
    vstrRoomCodeValue = CUnitConfig::configFile(QStringLiteral("roomcodevalue.txt"));
    vstrRoomCodeBothScreen = CUnitConfig::configFile(QStringLiteral("roomcodebothscreen.txt"));
}

// ---------------------------------------------------------------- screens

void CRandromCode::hideAll(int mode)
{
    writeLog(QString::number(mode));
    mpScreens->hideAll(mode);
}

void CRandromCode::ShowCode(int mode)
{
    mpScreens->ShowCode(mode);
}

// ---------------------------------------------------------------- room code

QString CRandromCode::RandomCode(int request)
{
    const qint64 nPeriodMs = qint64(iDeskRefreshTime) * 60000;
    if (!strRandomCode.isEmpty() && codeAgeMs() < nPeriodMs) {
        if (request == 1)
            runDisplayScript();
        ShowCode(request);
        return strRandomCode;
    }
    renewCode();
    ShowCode(request);
    return strRandomCode;
}

void CRandromCode::renewCode()
{
    mnCodeBornMs = mcClock.elapsed();
    QString strCode;
    for (int i = 0; i < 4; ++i)
        strCode += QChar(QLatin1Char(char('0' + QRandomGenerator::system()->bounded(1, 10))));
    strRandomCode = strCode;
    // The wrong codes typed so far were against the code that went.
    mcGuard.codeRenewed();
    mpScreens->showRoomCode(strRandomCode);
    WriteRCToFile(strRandomCode);
}

CRoomCodeGuard::SLimits CRandromCode::guessLimits()
{
    CRoomCodeGuard::SLimits oLimits;
    oLimits.nPerAddress = settingWithin(QStringLiteral("admission/wrong_codes_per_address"),
                                        snDefaultWrongCodesPerAddress, 1, snMaxWrongCodesPerAddress);
    oLimits.nLockMs = qint64(settingWithin(QStringLiteral("admission/wrong_code_lockout_s"),
                                           snDefaultWrongCodeLockoutS, 1, 7 * 24 * 3600))
        * 1000;
    oLimits.nPerCode = settingWithin(QStringLiteral("admission/wrong_codes_per_code"), snDefaultWrongCodesPerCode, 1,
                                     snMaxWrongCodesPerCode);
    return oLimits;
}

bool CRandromCode::checkRoomCode(const QString &strTyped, const QString &strAddress, QString *pstrCode)
{
    const qint64 nNow = mcClock.elapsed();
    qint64 nLeftMs = 0;
    if (mcGuard.isLocked(strAddress, nNow, &nLeftMs)) {
        writeLog(QStringLiteral("room code from %1 not looked at: locked out for wrong codes, %2 s left")
                     .arg(strAddress)
                     .arg((nLeftMs + 999) / 1000));
        return false;
    }
    const QString strCode = RandomCode(1);
    if (pstrCode)
        *pstrCode = strCode;
    if (strTyped == strCode) {
        mcGuard.rightCode(strAddress);
        return true;
    }
    // No code typed is a question for the code, not a guess.
    if (strTyped.isEmpty())
        return false;
    const CRoomCodeGuard::SLimits oLimits = guessLimits();
    const CRoomCodeGuard::SVerdict oVerdict = mcGuard.wrongCode(strAddress, nNow, oLimits);
    if (oVerdict.bLocked) {
        const QString strLine = QStringLiteral("%1 wrong room codes from %2: refused for %3 s")
                                    .arg(oVerdict.nFromAddress)
                                    .arg(strAddress)
                                    .arg(oLimits.nLockMs / 1000);
        qWarning("NUVPlayer: %s", qPrintable(strLine));
        writeLog(strLine);
    }
    if (oVerdict.bCodeSpent) {
        const QString strLine =
            QStringLiteral("room code spent by wrong codes from all addresses (%1): a new room code drawn")
                .arg(oLimits.nPerCode);
        qWarning("NUVPlayer: %s", qPrintable(strLine));
        writeLog(strLine);
        renewCode();
    }
    return false;
}

void CRandromCode::keepStoredCode()
{
    // A restart within the code's period keeps the code on the screens, so
    // a participant who has just read it is not refused. The code file is
    // written when a code is made: its age is the code's.
    if (!QFileInfo::exists(vstrRoomCodeFile))
        return;
    const QFileInfo oValue(vstrRoomCodeValue);
    QString strStored;
    if (!oValue.isFile() || !readFileText(vstrRoomCodeValue, strStored))
        return;
    strStored = strStored.trimmed();
    static const QRegularExpression sCode(QStringLiteral("^[1-9]{4}$"));
    if (!sCode.match(strStored).hasMatch())
        return;
    const qint64 nAgeMs = oValue.lastModified().msecsTo(QDateTime::currentDateTime());
    if (nAgeMs < 0 || nAgeMs >= qint64(iDeskRefreshTime) * 60000)
        return;
    strRandomCode = strStored;
    mnCodeBornMs = mcClock.elapsed() - nAgeMs;
    mpScreens->showRoomCode(strRandomCode);
    writeLog(QStringLiteral("room code of the last run kept"));
}

void CRandromCode::updateCode()
{
    if (codeAgeMs() > qint64(iDeskRefreshTime) * 60000)
        RandomCode(0);
}

void CRandromCode::WriteRCToFile(QString code)
{
    if (!QFileInfo::exists(vstrRoomCodeFile))
        return;
    QFile oFile(vstrRoomCodeValue);
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qDebug() << "Unable to open room code value file to write.";
        return;
    }
    oFile.write(code.toLatin1());
    oFile.close();
}

QString CRandromCode::GetRoomCode()
{
    if (QFileInfo::exists(vstrRoomCodeFile) && QFileInfo::exists(vstrRoomCodeShwFile))
        return strRandomCode;
    return QString();
}

void CRandromCode::runDisplayScript()
{
    // The unit's display script, run by its path with the unit's shell. It
    // runs beside the program: the client that asked is answered at once,
    // and so is everyone after it. One run at a time, ended when it does not
    // end in time; asks meanwhile make one run more after it.
    if (mpDisplayScript) {
        mbDisplayScriptAgain = true;
        return;
    }
    mbDisplayScriptAgain = false;
    QProcess *pScript = new CChildProcess(this);
    mpDisplayScript = pScript;
    pScript->setProcessChannelMode(QProcess::ForwardedChannels);
    QTimer *pLimit = new QTimer(pScript);
    pLimit->setSingleShot(true);
    connect(pLimit, &QTimer::timeout, pScript, [this, pScript]() {
        writeLog(QStringLiteral("display script did not end, stopped"));
        pScript->kill();
    });
    const auto ended = [this, pScript]() {
        if (mpDisplayScript != pScript)
            return;
        mpDisplayScript = nullptr;
        pScript->deleteLater();
        if (mbDisplayScriptAgain)
            runDisplayScript();
    };
    connect(pScript, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, ended);
    connect(pScript, &QProcess::errorOccurred, this, [this, pScript, ended](QProcess::ProcessError eError) {
        if (eError != QProcess::FailedToStart)
            return;
        writeLog(QStringLiteral("display script did not start: %1").arg(pScript->errorString()));
        ended();
    });
    pLimit->start(snDisplayScriptTimeoutMs);
    pScript->start(CUnitConfig::programPath(QStringLiteral("sh"), QStringLiteral("/usr/bin/sh")),
                   {CUnitConfig::configFile(QStringLiteral("UnSetDisplayConf.sh"))});
}

// ---------------------------------------------------------------- room name

QString CRandromCode::getHostIp()
{
    if (QFileInfo::exists(vstrRoomRoomNameValShwFile))
        return lastLineOf(vstrRoomRoomNameValShwFile);
    if (QFileInfo::exists(vstrIPAddFile))
        return lastLineOf(vstrIPAddFile);
    return QStringLiteral("10.10.10.10");
}

bool CRandromCode::isLocalIp(const QHostAddress &address)
{
    bool bIpv4 = false;
    const quint32 nAddress = address.toIPv4Address(&bIpv4);
    if (!bIpv4 || address.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    struct Range { quint32 nLow, nHigh; };
    static const Range sRanges[] = {
        {0x0A000000u, 0x0AFFFFFFu},   // 10.0.0.0 - 10.255.255.255
        {0xC0A80000u, 0xC0A8FFFFu},   // 192.168.0.0 - 192.168.255.255
        {0xAC100000u, 0xAC1FFFFFu},   // 172.16.0.0 - 172.31.255.255
    };
    for (const Range &r : sRanges) {
        if (nAddress >= r.nLow && nAddress <= r.nHigh)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- accounts

QString CRandromCode::visitorPassword()
{
    return CUnitConfig::stringValue(QStringLiteral("accounts/visitor_password"), QStringLiteral("p6ostrek9wy"));
}

bool CRandromCode::isReservedAccountName(const QString &strName)
{
    static const char *const sNames[] = {"su", "nuvadmin", "tessaloadmin", "tessalomaster", "oroadmin", "oromaster"};
    const QString strTrimmed = strName.trimmed();
    for (const char *pcName : sNames) {
        if (strTrimmed.compare(QLatin1String(pcName), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString CRandromCode::unstorableNameReason(const QString &strName)
{
    // The name goes to AppUserList and UserLoggedIn (varchar(255) of
    // utf8mb4: 255 characters of any script) and becomes an XMPP account.
    if (!strName.isEmpty() && strName.trimmed().isEmpty())
        return QStringLiteral("only blanks");
    const QVector<uint> vChars = strName.toUcs4();
    if (vChars.size() > snMaxNameChars)
        return QStringLiteral("%1 characters, more than %2").arg(vChars.size()).arg(snMaxNameChars);
    for (const uint nChar : vChars) {
        // One rule for every control character, C0, DEL and C1 alike.
        if (QChar::category(nChar) == QChar::Other_Control)
            return QStringLiteral("control character U+%1").arg(nChar, 4, 16, QLatin1Char('0'));
        if (QChar::category(nChar) == QChar::Other_Surrogate || nChar == QChar::ReplacementCharacter)
            return QStringLiteral("text that is not UTF-8");
        // The XMPP server takes no account name with such a character (its
        // name rules know only the characters of an old Unicode, nearly
        // none of them outside the BMP): refused rather than a row with no
        // XMPP account.
        if (QChar::requiresSurrogates(nChar))
            return QStringLiteral("character U+%1 outside the BMP").arg(nChar, 4, 16, QLatin1Char('0'));
    }
    return QString();
}

bool CRandromCode::openDatabase()
{
    if (mdbSqlite.isOpen() && !mbDatabaseLost)
        return true;
    // Statements prepared on an earlier session of the connection are gone
    // with it; the connection is made anew, with unit.ini as it is now.
    mhashStatements.clear();
    mbInTransaction = false;
    mdbSqlite.close();
    mdbSqlite = CUnitDatabase::connection(QStringLiteral("player"));
    mbDatabaseLost = !mdbSqlite.isOpen();
    if (mbDatabaseLost) {
        const QString strLine = QStringLiteral("unit database is down: %1").arg(mdbSqlite.lastError().text());
        qWarning("NUVPlayer: %s", qPrintable(strLine));
        writeLog(strLine);
    } else {
        // The tables are utf8mb4; a connection left in the client library's
        // three-byte utf8 could not carry a name from outside the BMP.
        QSqlQuery oNames(mdbSqlite);
        if (!oNames.exec(QStringLiteral("SET NAMES utf8mb4")))
            writeLog(QStringLiteral("unit database: SET NAMES utf8mb4 failed: %1").arg(oNames.lastError().text()));
        writeLog(QStringLiteral("unit database opened"));
    }
    return !mbDatabaseLost;
}

bool CRandromCode::isConnectionLost(const QSqlError &oError)
{
    // The client library's codes for a server that went away or cannot be
    // reached, and the server's own for a connection it ended at shutdown.
    static const char *const sCodes[] = {"2002", "2003", "2006", "2013", "2055", "1053", "1927"};
    if (oError.type() == QSqlError::ConnectionError)
        return true;
    const QString strCode = oError.nativeErrorCode();
    for (const char *pcCode : sCodes) {
        if (strCode == QLatin1String(pcCode))
            return true;
    }
    return false;
}

QSqlQuery *CRandromCode::run(const QString &strSql, const QVariantList &lstValues)
{
    // Once the connection is lost, nothing more is tried until the next
    // handshake opens it again.
    if (mbDatabaseLost)
        return nullptr;
    QSqlQuery *pQuery = runOnce(strSql, lstValues);
    if (pQuery || !isConnectionLost(mLastError))
        return pQuery;
    // A database restarted since the last statement: one new connection,
    // and the statement again, unless it belonged to a transaction that
    // went with the old connection.
    const bool bInTransaction = mbInTransaction;
    mbDatabaseLost = true;
    writeLog(QStringLiteral("unit database connection lost: %1").arg(mLastError.text()));
    if (bInTransaction || !openDatabase())
        return nullptr;
    return runOnce(strSql, lstValues);
}

QSqlQuery *CRandromCode::runOnce(const QString &strSql, const QVariantList &lstValues)
{
    QSharedPointer<QSqlQuery> pQuery = mhashStatements.value(strSql);
    if (!pQuery) {
        pQuery = QSharedPointer<QSqlQuery>::create(mdbSqlite);
        if (!pQuery->prepare(strSql)) {
            mLastError = pQuery->lastError();
            return nullptr;
        }
        mhashStatements.insert(strSql, pQuery);
    }
    for (int i = 0; i < lstValues.size(); ++i) {
        const QVariant &v = lstValues.at(i);
        // Qt would bind a missing text as NULL, which no later "= ?" finds.
        if (v.type() == QVariant::String && v.toString().isNull())
            pQuery->bindValue(i, QString(QLatin1String("")));
        else
            pQuery->bindValue(i, v);
    }
    if (!pQuery->exec()) {
        mLastError = pQuery->lastError();
        mhashStatements.remove(strSql);
        return nullptr;
    }
    return pQuery.data();
}

bool CRandromCode::hasRow(const QString &strSql, const QVariantList &lstValues)
{
    QSqlQuery *pQuery = run(strSql, lstValues);
    const bool bRow = pQuery && pQuery->next();
    if (pQuery)
        pQuery->finish();
    return bRow;
}

bool CRandromCode::execWrite(const QString &strSql, const QVariantList &lstValues)
{
    if (mbBatchWrites && !mbInTransaction)
        mbInTransaction = mdbSqlite.transaction();
    QSqlQuery *pQuery = run(strSql, lstValues);
    if (!pQuery)
        return false;
    // What a handshake inserts, so that an admission that fails after its
    // commit can take its rows back (removeRows()).
    static const QRegularExpression sInsert(QStringLiteral("^INSERT INTO (\\w+)"));
    const QRegularExpressionMatch oInsert = sInsert.match(strSql);
    if (mbBatchWrites && oInsert.hasMatch())
        mlstInserted.append({oInsert.captured(1), pQuery->lastInsertId().toLongLong()});
    pQuery->finish();
    return true;
}

qint64 CRandromCode::countOf(const QString &strSql, const QVariantList &lstValues)
{
    QSqlQuery *pQuery = run(strSql, lstValues);
    if (!pQuery)
        return -1;
    const qint64 nCount = pQuery->next() ? pQuery->value(0).toLongLong() : -1;
    pQuery->finish();
    return nCount;
}

void CRandromCode::beginWrites()
{
    // Each handshake starts with the database open, if it can be: after a
    // failure, the next handshake is the next try.
    openDatabase();
    mbBatchWrites = true;
    mlstInserted.clear();
}

void CRandromCode::rollbackWrites()
{
    mbBatchWrites = false;
    mlstInserted.clear();
    // The rows come back: their XMPP accounts stay.
    mlstRemovedInBatch.clear();
    if (!mbInTransaction)
        return;
    mbInTransaction = false;
    mdbSqlite.rollback();
}

void CRandromCode::commitWrites()
{
    mbBatchWrites = false;
    QStringList lstRemoved;
    lstRemoved.swap(mlstRemovedInBatch);
    if (!mbInTransaction)
        return;
    mbInTransaction = false;
    if (!mdbSqlite.commit()) {
        qWarning("NUVPlayer: the handshake's rows could not be stored: %s",
                 qPrintable(mdbSqlite.lastError().text()));
        mdbSqlite.rollback();
        return;
    }
    for (const QString &strName : qAsConst(lstRemoved)) {
        if (!mlstUnregister.contains(strName))
            mlstUnregister << strName;
    }
    unregisterNext();
}

bool CRandromCode::deleteExisitngUser(int iChec)
{
    Q_UNUSED(iChec);
    QSqlQuery oQuery(mdbSqlite);
    oQuery.exec(QStringLiteral("TRUNCATE TABLE UserLoggedIn"));
    return true;
}

bool CRandromCode::InsertUserLoggedIn(QString strUname, QString location, int isSuccess, int nNewHolder)
{
    const QString strNow = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return execWrite(QStringLiteral("INSERT INTO UserLoggedIn (UserName,Location,ProcessDateTime,Success,NewHolder)"
                                    "VALUES (?,?,?,?,?)"),
                     {strUname, location, strNow, isSuccess, nNewHolder});
}


bool CRandromCode::IsUserAlreadyLoggedIn(QString strUName, QString location, int isSuccess, bool bHolder,
                                         bool bVisitor, bool *pbNew)
{
    Q_UNUSED(isSuccess);
    if (pbNew)
        *pbNew = false;
    const QString strRefresh = QStringLiteral("UPDATE UserLoggedIn SET Location = ?, ProcessDateTime = now() "
                                              "WHERE UserName = ?");
    writeLog(QStringLiteral("coming to check user"));
    // What the decision below asks of the user's rows, in one read (one
    // statement, not up to three, on every handshake): is a row logged in
    // (Success 1), is one unconfirmed (Success 0), and does one have this
    // address within the last two minutes. A statement that fails answers
    // no to all three.
    bool bLoggedIn = false;
    bool bUnconfirmed = false;
    bool bHereRecently = false;
    if (QSqlQuery *pQuery = run(QStringLiteral("SELECT COALESCE(MAX(Success = 1), 0), COALESCE(MAX(Success = 0), 0), "
                                               "COALESCE(MAX(Location = ? AND "
                                               "ProcessDateTime > now() - INTERVAL 2 MINUTE), 0) "
                                               "FROM UserLoggedIn WHERE UserName = ?"),
                                {location, strUName})) {
        if (pQuery->next()) {
            bLoggedIn = pQuery->value(0).toInt() != 0;
            bUnconfirmed = pQuery->value(1).toInt() != 0;
            bHereRecently = pQuery->value(2).toInt() != 0;
        }
        pQuery->finish();
    }
    if (bLoggedIn) {
        // A name in the room is in use to every new handshake, from its own
        // address too (hosts behind one NAT share it), unless the client
        // proved that it holds the name's current XMPP password.
        if (bHolder) {
            execWrite(strRefresh, {location, strUName});
            return true;
        }
        writeLog(QStringLiteral("return false"));
        return false;
    }
    writeLog(QStringLiteral("coming to check user with sucess 0 "));
    if (bUnconfirmed) {
        writeLog(QStringLiteral("coming to check user with location and interval"));
        if (!bHereRecently)
            execWrite(strRefresh, {location, strUName});
        return true;
    }
    writeLog(QStringLiteral("coming to insert user name"));
    // No login of the name is left: whoever comes now is its new holder.
    InsertUserLoggedIn(strUName, location, 0, bVisitor ? 1 : 0);
    if (pbNew)
        *pbNew = true;
    return true;
}

int CRandromCode::CreateUser(QString strnickName, QString strPassword, QString strIPAdd, bool bCreate)
{
    // The XMPP account is the handshake's to set up (CXmppAccounts), on the
    // unit's own server, never on an address that the record named.
    Q_UNUSED(strIPAdd);
    openDatabase();
    if (isReservedAccountName(strnickName)) {
        // The unit's own accounts are never entered for a visitor.
        writeLog(QStringLiteral("visitor name is a reserved account name, no account made"));
        return 0;
    }
    qint64 nNamed = 0;
    qint64 nMatching = 0;
    if (!namedRows(strnickName, strPassword, nNamed, nMatching)) {
        // Without the lookup nothing is known of the name: no account.
        writeLog(QStringLiteral("unit database is down, no visitor account made"));
        return 0;
    }
    if (nMatching > 0) {
        // Admitted again: the account counts as used from now.
        if (bCreate)
            execWrite(QStringLiteral("UPDATE AppUserList SET ModifyDate = now() WHERE AppLoginName = ? "
                                     "AND Password = MD5(?)"),
                      {strnickName, strPassword});
        return 2;
    }
    // A name that an account already holds with another password keeps its
    // row alone: the visitor gets none.
    if (nNamed > 0) {
        writeLog(QStringLiteral("visitor name held by another account, no account made"));
        return 0;
    }
    if (!bCreate)
        return 1;
    if (!execWrite(QStringLiteral("INSERT INTO AppUserList (AppLoginName, Password, Active, ModifyDate) "
                                  "VALUES (?, md5(?), 'Y', now())"),
                   {strnickName, strPassword})) {
        writeLog(QStringLiteral("visitor row not stored (%1)").arg(mLastError.text()));
        return 0;
    }
    // The name's XMPP account, made anew by this admission, is no longer
    // one to remove.
    const QString strFolded = XmppName::folded(strnickName);
    const auto isThisName = [&strFolded](const QString &strName) { return XmppName::folded(strName) == strFolded; };
    mlstUnregister.erase(std::remove_if(mlstUnregister.begin(), mlstUnregister.end(), isThisName), mlstUnregister.end());
    mlstRemovedInBatch.erase(std::remove_if(mlstRemovedInBatch.begin(), mlstRemovedInBatch.end(), isThisName),
                             mlstRemovedInBatch.end());
    return 1;
}

bool CRandromCode::namedRows(const QString &strName, const QString &strPassword, qint64 &nNamed, qint64 &nMatching)
{
    // The rows of this name, and those of them with this password, in one
    // read (the password as the database's md5() gives it, as every login
    // check of the unit's accounts).
    nNamed = 0;
    nMatching = 0;
    QSqlQuery *pQuery = run(QStringLiteral("SELECT COUNT(*), COUNT(CASE WHEN Password = MD5(?) THEN 1 END) "
                                           "FROM AppUserList WHERE AppLoginName = ?"),
                            {strPassword, strName});
    if (!pQuery)
        return false;
    if (pQuery->next()) {
        nNamed = pQuery->value(0).toLongLong();
        nMatching = pQuery->value(1).toLongLong();
    }
    pQuery->finish();
    return true;
}

QString CRandromCode::nameTakenReason(const QString &strName, const QString &strPassword, bool bVisitor, bool bHolder)
{
    // The XMPP server compares names folded (case, compatibility forms):
    // the unit's own accounts are never anybody's under any spelling.
    const QString strFolded = XmppName::folded(strName);
    static const char *const sFixed[] = {"su", "nuvadmin", "tessaloadmin", "tessalomaster", "oroadmin", "oromaster"};
    for (const char *pcName : sFixed) {
        if (strFolded == QLatin1String(pcName))
            return QStringLiteral("a name of the unit's own accounts");
    }
    if (!bVisitor)
        return QString();
    // Without the database nothing is known of the name; the admission
    // that follows refuses the visitor for that itself.
    openDatabase();
    qint64 nNamed = 0;
    qint64 nMatching = 0;
    if (!namedRows(strName, strPassword, nNamed, nMatching))
        return QString();
    if (nNamed > 0 && nMatching == 0)
        return QStringLiteral("held by another account");
    // The XMPP account of another spelling: the unit's accounts that are no
    // visitor's (the fixed ones and those in a group), whatever their
    // password, and the members in the room, from any address (its holder
    // proved its hold of the account: that is not taken from anyone).
    QString strOther;
    bool bDown = false;
    const auto findFolded = [&](const QString &strSql, const QVariantList &lstValues) {
        QSqlQuery *pQuery = run(strSql, lstValues);
        if (!pQuery) {
            bDown = true;
            return;
        }
        while (strOther.isEmpty() && pQuery->next()) {
            const QString strCandidate = pQuery->value(0).toString();
            if (XmppName::folded(strCandidate) == strFolded)
                strOther = strCandidate;
        }
        pQuery->finish();
    };
    findFolded(QStringLiteral("SELECT u.AppLoginName FROM AppUserList u WHERE u.AppUserID <= 3 OR "
                              "EXISTS (SELECT 1 FROM AppUserGroups g WHERE g.AppuserID = u.AppUserID)"),
               {});
    if (strOther.isEmpty() && !bDown && !bHolder)
        findFolded(QStringLiteral("SELECT DISTINCT UserName FROM UserLoggedIn WHERE Success = 1"), {});
    if (bDown)
        return QString();
    if (!strOther.isEmpty())
        return QStringLiteral("the XMPP account of \"%1\"").arg(strOther);
    return QString();
}

bool CRandromCode::AdmitNewVisitor(const QString &strnickName, const QString &strAddress)
{
    // Only a name that no account holds makes anything new.
    openDatabase();
    if (isReservedAccountName(strnickName))
        return true;
    const qint64 nHeld = countOf(QStringLiteral("SELECT COUNT(AppUserID) FROM AppUserList WHERE AppLoginName = ?"),
                                 {strnickName});
    // Without the database no visitor can be counted nor found: none is
    // admitted until it is back.
    if (nHeld < 0) {
        refuseVisitor(strnickName, strAddress, QStringLiteral("the unit database is down"));
        return false;
    }
    if (nHeld > 0)
        return true;

    const int nCap = settingAtLeastZero(QStringLiteral("admission/max_visitor_accounts"), snDefaultVisitorCap);
    // The display program's visitors: past the fixed accounts and in no group.
    const qint64 nVisitors = countOf(QStringLiteral("SELECT COUNT(*) FROM AppUserList u WHERE u.AppUserID > 3 AND "
                                                    "NOT EXISTS (SELECT 1 FROM AppUserGroups g "
                                                    "WHERE g.AppuserID = u.AppUserID)"),
                                     {});
    if (nVisitors < 0) {
        refuseVisitor(strnickName, strAddress, QStringLiteral("the unit database is down"));
        return false;
    }
    if (nVisitors >= nCap) {
        // The visitors admitted least recently and not in the room make
        // room: the cap alone never keeps a new visitor out.
        QVector<int> vIds;
        QStringList lstNames;
        if (!visitorsOutOfRoom(QStringLiteral("ORDER BY COALESCE(u.ModifyDate, '1970-01-01'), u.AppUserID LIMIT ?"),
                               {nVisitors - nCap + 1}, vIds, lstNames)) {
            refuseVisitor(strnickName, strAddress, QStringLiteral("the unit database is down"));
            return false;
        }
        if (nVisitors - vIds.size() >= nCap) {
            refuseVisitor(strnickName, strAddress,
                          QStringLiteral("%1 visitor accounts, the limit, and every one of them in the room")
                              .arg(nVisitors));
            return false;
        }
        removeVisitorRows(vIds, lstNames);
        writeLog(QStringLiteral("%1 visitor accounts admitted least recently removed to make room").arg(vIds.size()));
    }

    const int nPerMinute = settingAtLeastZero(QStringLiteral("admission/new_visitors_per_minute"),
                                              snDefaultNewVisitorsPerMinute);
    const qint64 nNow = mcClock.elapsed();
    const auto isOld = [nNow](qint64 nWhen) { return nNow - nWhen >= snAdmissionWindowMs; };
    // Addresses whose minute is over are forgotten, so the table stays small.
    for (auto it = mMapNewVisitorTimes.begin(); it != mMapNewVisitorTimes.end();) {
        it->erase(std::remove_if(it->begin(), it->end(), isOld), it->end());
        it = it->isEmpty() ? mMapNewVisitorTimes.erase(it) : std::next(it);
    }
    QVector<qint64> &vTimes = mMapNewVisitorTimes[strAddress];
    if (vTimes.size() >= nPerMinute) {
        refuseVisitor(strnickName, strAddress,
                      QStringLiteral("%1 new visitors from this address within a minute").arg(vTimes.size()));
        if (vTimes.isEmpty())
            mMapNewVisitorTimes.remove(strAddress);
        return false;
    }
    // And from all addresses together: many addresses cannot fill the
    // visitor cap within minutes either.
    const int nPerMinuteTotal = settingAtLeastZero(QStringLiteral("admission/new_visitors_per_minute_total"),
                                                   snDefaultNewVisitorsPerMinuteTotal);
    mvecAllNewVisitorTimes.erase(std::remove_if(mvecAllNewVisitorTimes.begin(), mvecAllNewVisitorTimes.end(), isOld),
                                 mvecAllNewVisitorTimes.end());
    if (mvecAllNewVisitorTimes.size() >= nPerMinuteTotal) {
        refuseVisitor(strnickName, strAddress,
                      QStringLiteral("%1 new visitors from all addresses within a minute")
                          .arg(mvecAllNewVisitorTimes.size()));
        if (vTimes.isEmpty())
            mMapNewVisitorTimes.remove(strAddress);
        return false;
    }
    vTimes.append(nNow);
    mvecAllNewVisitorTimes.append(nNow);
    return true;
}

int CRandromCode::settingWithin(const QString &strKey, int nDefault, int nLow, int nHigh)
{
    const int nValue = CUnitConfig::intValue(strKey, nDefault);
    if (nValue >= nLow && nValue <= nHigh)
        return nValue;
    const QString strLine = QStringLiteral("unit.ini %1 = %2 is not within %3 to %4, refused: %5 used")
                                .arg(strKey).arg(nValue).arg(nLow).arg(nHigh).arg(nDefault);
    if (!mSetSettingWarnings.contains(strLine)) {
        mSetSettingWarnings.insert(strLine);
        qWarning("NUVPlayer: %s", qPrintable(strLine));
        writeLog(strLine);
    }
    return nDefault;
}

int CRandromCode::settingAtLeastZero(const QString &strKey, int nDefault)
{
    const int nValue = CUnitConfig::intValue(strKey, nDefault);
    if (nValue >= 0)
        return nValue;
    // A negative bound is a mistake in unit.ini, not a wish to admit no one
    // (nor everyone): the default holds, and the log says so once per value.
    const QString strLine = QStringLiteral("unit.ini %1 = %2 is negative, refused: %3 used")
                                .arg(strKey).arg(nValue).arg(nDefault);
    if (!mSetSettingWarnings.contains(strLine)) {
        mSetSettingWarnings.insert(strLine);
        qWarning("NUVPlayer: %s", qPrintable(strLine));
        writeLog(strLine);
    }
    return nDefault;
}

void CRandromCode::expireVisitors()
{
    const int nDays = settingAtLeastZero(QStringLiteral("admission/visitor_expiry_days"), snDefaultVisitorExpiryDays);
    if (nDays == 0 || mbBatchWrites || !openDatabase())
        return;
    // Visitors (past the fixed accounts, in no group) not admitted within
    // the period and not in the room now.
    QVector<int> vIds;
    QStringList lstNames;
    if (!visitorsOutOfRoom(QStringLiteral("AND COALESCE(u.ModifyDate, '1970-01-01') < now() - INTERVAL ? DAY LIMIT ?"),
                           {nDays, snExpiryBatch}, vIds, lstNames))
        return;
    removeVisitorRows(vIds, lstNames);
    if (!vIds.isEmpty())
        writeLog(QStringLiteral("%1 visitor accounts unused for %2 days removed").arg(vIds.size()).arg(nDays));
}

bool CRandromCode::visitorsOutOfRoom(const QString &strMore, const QVariantList &lstValues, QVector<int> &vIds,
                                     QStringList &lstNames)
{
    // Visitors: past the fixed accounts and in no group; out of the room:
    // no room login of the name.
    QSqlQuery *pQuery = run(QStringLiteral("SELECT u.AppUserID, u.AppLoginName FROM AppUserList u "
                                           "WHERE u.AppUserID > 3 AND NOT EXISTS (SELECT 1 FROM AppUserGroups g "
                                           "WHERE g.AppuserID = u.AppUserID) AND NOT EXISTS (SELECT 1 FROM "
                                           "UserLoggedIn l WHERE l.UserName = u.AppLoginName) ")
                                + strMore,
                            lstValues);
    if (!pQuery)
        return false;
    while (pQuery->next()) {
        vIds << pQuery->value(0).toInt();
        lstNames << pQuery->value(1).toString();
    }
    pQuery->finish();
    return true;
}

void CRandromCode::removeVisitorRows(const QVector<int> &vIds, const QStringList &lstNames)
{
    for (int i = 0; i < vIds.size(); ++i) {
        if (!execWrite(QStringLiteral("DELETE FROM AppUserList WHERE AppUserID = ?"), {vIds.at(i)}))
            return;
        // The name's XMPP account goes once no row of the name is left (a
        // name may have a row per password).
        const QString &strName = lstNames.at(i);
        if (countOf(QStringLiteral("SELECT COUNT(*) FROM AppUserList WHERE AppLoginName = ?"), {strName}) != 0)
            continue;
        QStringList &lstTo = mbBatchWrites ? mlstRemovedInBatch : mlstUnregister;
        if (!lstTo.contains(strName))
            lstTo << strName;
    }
    unregisterNext();
}

void CRandromCode::unregisterNext()
{
    // One removal at a time, through the service session: in order with the
    // admissions, so a name admitted again after its account was removed
    // keeps the account its admission made. The handshakes go on meanwhile.
    if (mbUnregistering || mlstUnregister.isEmpty() || !mpXmppAccounts)
        return;
    const QString strName = mlstUnregister.takeFirst();
    mbUnregistering = true;
    mpXmppAccounts->removeAccount(strName, [this, strName](CXmppAccounts::Result eResult, const QString &strWhy) {
        mbUnregistering = false;
        if (eResult != CXmppAccounts::Result::Set)
            writeLog(QStringLiteral("XMPP account of a removed visitor not removed: %1").arg(strWhy));
        emit xmppAccountRemoved(strName);
        unregisterNext();
    });
}

QString CRandromCode::xmppDomain() const
{
    return CUnitConfig::xmppDomain();
}

void CRandromCode::refuseVisitor(const QString &strnickName, const QString &strAddress, const QString &strWhy)
{
    const QString strLine = QStringLiteral("new visitor \"%1\" from %2 refused: %3").arg(strnickName, strAddress, strWhy);
    qWarning("NUVPlayer: %s", qPrintable(strLine));
    writeLog(strLine);
}

int CRandromCode::CreateUserProfile(QString strnickName, QString strPassword, QString strIPAdd)
{
    Q_UNUSED(strIPAdd);
    openDatabase();
    QSqlQuery *pQuery = run(QStringLiteral("SELECT DISTINCT g.AppGroupID FROM AppUserGroups g "
                                           "JOIN AppUserList u ON g.AppuserID = u.AppUserID "
                                           "WHERE u.AppLoginName = ? AND u.Password = md5(?) AND g.AppGroupID IN (4, 9)"),
                            {strnickName, strPassword});
    if (!pQuery)
        return 0;
    const bool bFound = pQuery->next();
    const int nGroup = bFound ? pQuery->value(0).toInt() : 0;
    pQuery->finish();
    return bFound ? nGroup : 0;
}

QList<CRandromCode::SInsertedRow> CRandromCode::takeInsertedRows()
{
    QList<SInsertedRow> lstRows;
    lstRows.swap(mlstInserted);
    return lstRows;
}

void CRandromCode::removeRows(const QList<SInsertedRow> &lstRows)
{
    for (const SInsertedRow &oRow : lstRows) {
        if (oRow.strTable == QLatin1String("AppUserList"))
            execWrite(QStringLiteral("DELETE FROM AppUserList WHERE AppUserID = ?"), {oRow.nId});
        else if (oRow.strTable == QLatin1String("UserLoggedIn"))
            execWrite(QStringLiteral("DELETE FROM UserLoggedIn WHERE UserLoggedInID = ?"), {oRow.nId});
    }
}

void CRandromCode::rememberHolder(const QString &strName, const QString &strXmppPassword)
{
    mhashHolderKeys.insert(XmppName::folded(strName.trimmed()), {CRegisterRecord::holderKey(strXmppPassword), false});
}

QByteArray CRandromCode::holderKeyOf(const QString &strName) const
{
    return mhashHolderKeys.value(XmppName::folded(strName.trimmed())).baKey;
}

void CRandromCode::forgetHolders()
{
    if (mhashHolderKeys.isEmpty() || mbBatchWrites || !openDatabase())
        return;
    QSqlQuery *pQuery = run(QStringLiteral("SELECT DISTINCT UserName FROM UserLoggedIn"), {});
    if (!pQuery)
        return;
    QSet<QString> setInRoom;
    while (pQuery->next())
        setInRoom.insert(XmppName::folded(pQuery->value(0).toString().trimmed()));
    pQuery->finish();
    for (auto it = mhashHolderKeys.begin(); it != mhashHolderKeys.end();) {
        const bool bMissing = !setInRoom.contains(it.key());
        if (bMissing && it->bMissing) {
            it = mhashHolderKeys.erase(it);
            continue;
        }
        it->bMissing = bMissing;
        ++it;
    }
}

// ---------------------------------------------------------------- trace log

void CRandromCode::writeLog(QString text)
{
    CPlayerLog::write(text, true);
}
