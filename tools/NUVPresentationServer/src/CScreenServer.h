#ifndef CSCREENSERVER_H
#define CSCREENSERVER_H

#include <QObject>
#include <QString>
#include <QTcpServer>

// The room unit's side of viewing for newer participants: their viewers
// connect here (TCP 9992) and each gets the presentation header and the X
// display as a stream of its own, for as long as it stays connected. The room
// unit's client runs this only while it shares the room display.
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
    int viewers() const { return mnViewers; }

private slots:
    void onViewer();

private:
    QTcpServer mcListener;
    QString mstrUser;
    QString mstrDisplay;
    int mnViewers = 0;
};

#endif
