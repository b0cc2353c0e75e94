#ifndef CSCREENSERVER_H
#define CSCREENSERVER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <QString>
#include <QTcpServer>

class CScreenSender;

// The room unit's side of viewing for newer participants: their viewers
// connect here (TCP 9992) and each gets the presentation header and the X
// display as a stream of its own, for as long as it stays connected. The room
// unit's client runs this only while it shares the room display, and admits
// the addresses that the room's participants report as viewing: it writes
// "allow <address>" and "deny <address>" lines to our standard input. A
// viewer from any other address is closed before anything is sent.
class CScreenServer : public QObject
{
    Q_OBJECT
public:
    // Every viewer costs an encoder: more are refused rather than letting
    // connections from the network start encoders without bound.
    enum { MaxViewers = 16 };

    CScreenServer(const QString &strUser, const QString &strDisplay, QObject *pParent = nullptr);

    // False (with strError set) when the port cannot be opened.
    bool listen(quint16 nPort, QString &strError);
    // Reads admissions from this descriptor (the standard input).
    void readAdmissions(int nFd);

private slots:
    void onViewer();
    void onAdmissions();

private:
    void admission(const QByteArray &baLine);

    QTcpServer mcListener;
    QSocketNotifier *mpAdmissions = nullptr;
    int mnAdmissionFd = -1;
    QByteArray mbaPending;
    QSet<QString> msetAdmitted;
    QList<QPointer<CScreenSender>> mlstSenders;
    QString mstrUser;
    QString mstrDisplay;
    int mnViewers = 0;
};

#endif
