#ifndef CSCREENSERVER_H
#define CSCREENSERVER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

class CConnectionLimit;
class CScreenSender;
class CViewerAdmissions;

// The room unit's side of viewing for newer participants: their viewers
// connect here (TCP 9992) and each gets the presentation header and the X
// display as a stream of its own, for as long as it stays connected. The room
// unit's client runs this only while it shares the room display, and admits
// the addresses that the room's participants report as viewing
// (CViewerAdmissions: "allow"/"deny" lines on our standard input). A viewer
// from any other address is closed before anything is sent.
//
// Every viewer costs an encoder: so many from one address and in all
// (CConnectionLimit, [presentation] viewers_max_connections,
// viewers_max_connections_per_address), so that one viewer's machine
// cannot take the places of the others. A viewer sends nothing: there is no
// first record to wait for.
class CScreenServer : public QObject
{
    Q_OBJECT
public:
    enum { DefaultMaxViewers = 32, DefaultMaxViewersPerAddress = 4 };

    CScreenServer(const QString &strUser, const QString &strDisplay, CViewerAdmissions *pAdmissions,
                  QObject *pParent = nullptr);

    // False (with strError set) when the port cannot be opened.
    bool listen(quint16 nPort, QString &strError);

private slots:
    void onViewer();
    void onDenied(const QString &strAddress);

private:
    QTcpServer mcListener;
    CViewerAdmissions *mpAdmissions;
    CConnectionLimit *mpLimit;
    QList<QPointer<CScreenSender>> mlstSenders;
    QString mstrUser;
    QString mstrDisplay;
};

#endif
