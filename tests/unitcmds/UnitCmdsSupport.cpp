/*
 * Fills in the engine's address and user name, starts the XMPP login and runs the event loop until
 * it is done; a recorder object diverts the desktop's URL openings into its list for as long as it
 * lives.
 */
#include "UnitCmdsSupport.h"

#include "CLogin.h"
#include "CNUVMaster.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QTest>

bool loginEngine(CNUVMaster *pMaster, const QString &strUser, const QString &strPassword)
{
    pMaster->mstrUnitAddress = QStringLiteral("127.0.0.1");
    pMaster->mpData->mstrUnitAddress = QStringLiteral("127.0.0.1");
    pMaster->mstrUserName = strUser;
    pMaster->mpData->mstrUserName = strUser;
    if (!pMaster->mpLogin)
        pMaster->mpLogin.reset(new CLogin(pMaster));
    pMaster->ConnectLoginSignals();
    pMaster->mpLogin->loginCallRoster(QStringLiteral("127.0.0.1"), strUser, QString(), strPassword);
    QElapsedTimer oTimer;
    oTimer.start();
    // The roster is awaited too, but if only the roster is missing after 10 s the result is still
    // true.
    while (!(pMaster->mbLoggedIn && pMaster->mpLogin->roster()) && oTimer.elapsed() < 10000)
        QTest::qWait(20);
    return pMaster->mbLoggedIn;
}

UrlRecorder::UrlRecorder()
{
    for (const char *pszScheme : {"http", "https", "file", "javascript", "ftp"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(pszScheme), this, "open");
}

UrlRecorder::~UrlRecorder()
{
    for (const char *pszScheme : {"http", "https", "file", "javascript", "ftp"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(pszScheme));
}
