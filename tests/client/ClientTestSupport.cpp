/*
 * Lets client tests run against a listener that plays the display program, in a desktop
 * environment of their own, and look at the windows the client opens. The listener gathers the
 * bytes of its connections in one buffer and answers from a reply the test sets beforehand. The
 * window helpers search Qt's live objects, so they need a running QApplication.
 */
#include "ClientTestSupport.h"

#include "CNUVAlertWindow.h"
#include "TestEnv.h"
#include "UnitKeyPeer.h"

#include <QApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>

FakeDisplay::FakeDisplay(QObject *pParent)
    : QTcpServer(pParent)
{
    connect(this, &QTcpServer::newConnection, this, &FakeDisplay::onNewConnection);
}

bool FakeDisplay::start()
{
    // The port is fixed, so this gives false while another listener holds it.
    return listen(QHostAddress(QStringLiteral("127.0.0.1")), 9984);
}

QByteArray FakeDisplay::reply(const QString &strUN, const QString &strPwd, const QString &strRcode,
                              const QString &strP1, const QString &strP2, const QString &strP3, const QString &strP4)
{
    // One arg() call fills all the places in a single pass, so a password holding %1 is not
    // expanded again.
    return QStringLiteral("<Register><UN>%1</UN><Pwd>%2</Pwd><Rcode>%3</Rcode><P1>%4</P1><P2>%5</P2><P3>%6</P3><P4>%7</P4>"
                          "</Register>")
        .arg(strUN, strPwd, strRcode, strP1, strP2, strP3, strP4)
        .toUtf8();
}

void FakeDisplay::onNewConnection()
{
    while (QTcpSocket *pSocket = nextPendingConnection()) {
        mlstSockets << pSocket;
        connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket]() {
            // The room unit's client opens its display link with the unit key.
            QByteArray baData = pSocket->readAll();
            takeUnitKeyOnce(pSocket, baData);
            mbaReceived += baData;
            // Looks at this read alone: mbaReceived still holds earlier records and would set off
            // a reply on every later read.
            if (baData.contains("<Register>") && !mbaReply.isEmpty())
                pSocket->write(mbaReply);
        });
    }
}

QString setUpParticipantDesktop(TestEnv *pEnv)
{
    qputenv("HOME", pEnv->path(QStringLiteral("user")).toLocal8Bit());
    qputenv("USER", "deskuser");
    // Process id 4242 and draw 17 give vp4242x17.
    const QString strVisitorPassword = QStringLiteral("vp%1x%2").arg(QCoreApplication::applicationPid())
                                           .arg(QRandomGenerator::global()->bounded(1000000));
    pEnv->setIniValue(QStringLiteral("accounts/visitor_password"), strVisitorPassword);
    return strVisitorPassword;
}

bool windowAtRest(const QWidget *pWindow, const QSize &cSize)
{
    if (!pWindow || pWindow->size() != cSize)
        return false;
    // The search is recursive, so an animation owned by a child widget counts too.
    for (const QPropertyAnimation *pAnimation : pWindow->findChildren<QPropertyAnimation *>())
        if (pAnimation->state() == QAbstractAnimation::Running)
            return false;
    return true;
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

void closeAllAlerts()
{
    // A closed alert deletes itself later: wait until each one has gone.
    QList<QPointer<CNUVAlertWindow>> lstClosed;
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (CNUVAlertWindow *pAlert = qobject_cast<CNUVAlertWindow *>(pWidget)) {
            // Kept as QPointer, which turns null when the alert is destroyed; with no alerts open
            // the wait below ends at once.
            lstClosed << pAlert;
            pAlert->close();
        }
    (void)QTest::qWaitFor([&]() {
        return std::all_of(lstClosed.cbegin(), lstClosed.cend(),
                           [](const QPointer<CNUVAlertWindow> &pAlert) { return pAlert.isNull(); });
    }, 5000);
}
