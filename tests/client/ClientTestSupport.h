#ifndef CLIENTTESTSUPPORT_H
#define CLIENTTESTSUPPORT_H

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <functional>

#include "CGatewayTraits.h"
#include "CParticipantTraits.h"

class CNUVAlertWindow;
class QSize;
class QWidget;
class QTcpSocket;

// Participant build whose brand is chosen by the test (the test program's
// own name carries none).
class TestParticipantTraits : public CParticipantTraits
{
public:
    explicit TestParticipantTraits(const QString &strBrand, const QString &strAppFolder = QString())
        : mstrBrand(strBrand), mstrAppFolder(strAppFolder) {}
    QString applicationName() const override { return mstrBrand; }
    QString applicationFolder() const override
    {
        return mstrAppFolder.isEmpty() ? CParticipantTraits::applicationFolder() : mstrAppFolder;
    }
    QString mstrBrand;
    QString mstrAppFolder;
};

// Stands in for the display program on 127.0.0.1:9984: keeps what each
// connection wrote and answers a Register record with the reply the test set.
class FakeDisplay : public QTcpServer
{
    Q_OBJECT
public:
    explicit FakeDisplay(QObject *pParent = nullptr);
    bool start();
    // Reply for the next Register records (empty: no answer).
    QByteArray mbaReply;
    QByteArray received() const { return mbaReceived; }
    int registerCount() const { return mbaReceived.count("<Register>"); }
    void clearReceived() { mbaReceived.clear(); }
    static QByteArray reply(const QString &strUN, const QString &strPwd, const QString &strRcode = QString(),
                            const QString &strP1 = QStringLiteral("2"), const QString &strP2 = QStringLiteral("1"),
                            const QString &strP3 = QString(), const QString &strP4 = QString());

private:
    void onNewConnection();
    QByteArray mbaReceived;
    QList<QPointer<QTcpSocket>> mlstSockets;
};

// True when the window has the given size and none of its geometry
// animations is still running. The window's animations do not stop one
// another: a size seen half-way through the login's shrink (it passes the
// top bar's height on its way to nothing) is not the window at rest, and a
// panel opened then is closed again by the animation that ends last.
bool windowAtRest(const QWidget *pWindow, const QSize &cSize);

class TestEnv;
// A participant's desktop in the scratch unit: HOME below it, the desktop
// user "deskuser", and a visitor password of this run in unit.ini, which
// is returned.
QString setUpParticipantDesktop(TestEnv *pEnv);

// Texts of the timed alert windows now open.
QStringList openAlertTexts();
void closeAllAlerts();

#endif
