#include "UnitCmdsSupport.h"

#include "CLogin.h"
#include "CNUVAlertWindow.h"
#include "CNUVMaster.h"
#include "CUnitConfig.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>
#include <QTextEdit>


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
    while (!(pMaster->mbLoggedIn && pMaster->mpLogin->roster()) && oTimer.elapsed() < 10000)
        QTest::qWait(20);
    return pMaster->mbLoggedIn;
}

bool DisplayStandIn::start()
{
    connect(this, &QTcpServer::newConnection, this, [this]() {
        while (QTcpSocket *pSocket = nextPendingConnection()) {
            mlstSockets << pSocket;
            connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket]() { mbaReceived += pSocket->readAll(); });
        }
    });
    return listen(QHostAddress(QStringLiteral("127.0.0.1")), 9984);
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

QStringList openAlertTexts()
{
    QStringList lstTexts;
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (CNUVAlertWindow *pAlert = qobject_cast<CNUVAlertWindow *>(pWidget))
            if (pAlert->isVisible())
                lstTexts << pAlert->mcTextToSet->toPlainText();
    return lstTexts;
}
