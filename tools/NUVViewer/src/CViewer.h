#ifndef CVIEWER_H
#define CVIEWER_H

#include <QHash>
#include <QStringList>
#include <QObject>
#include <QTcpServer>

class CConnectionLimit;
class CHeapTrim;
class CPresenterConnection;
class CViewerLinkConnection;
class CViewerLinkServer;
class CViewerWindow;
class CVlcVideo;
class QWidget;

// The viewer: presentations in on 9990, the client's link on 127.0.0.1:9991,
// where the room unit's client names the addresses it lets present (code
// 31). With a link, a presentation is shown only from one of those
// addresses or from the unit's own programs (the unit key, CUnitKey);
// without one (a participant's viewer) from anyone. At most CViewerWindow::MaxTiles pictures are shown; a
// presentation beyond them is closed. Presenters' connections are bounded
// (CConnectionLimit, [viewer] max_connections,
// max_connections_per_address, first_record_timeout_s: a peer elsewhere
// whose header line is not in within that time is closed).
// capture input 1 (a V4L2 device, [viewer]/capture_device, default
// /dev/video0) shown full size or as picture-in-picture on request. While it
// shows the capture input it keeps the flag file "running.txt" (or
// "runningpip.txt") in the config folder, which the client reads.
class CViewer : public QObject
{
    Q_OBJECT
public:
    enum { NoticeSeconds = 5 };

    explicit CViewer(QObject *pParent = nullptr);
    ~CViewer() override;

    // False (and a message) when a port cannot be opened. Without a link
    // port (0) there is no viewer link: a participant's viewer.
    bool start(quint16 nStreamPort, quint16 nLinkPort);
    // A participant's viewer of a newer room unit: it connects out to the
    // unit's stream (the same header and picture as a presentation), tries
    // again every ReconnectMs until the unit sends it, and ends when that
    // stream ends.
    void connectOut(const QString &strHost, quint16 nPort);
    enum { ReconnectMs = 1000 };
    enum { DefaultMaxConnections = 256, DefaultMaxConnectionsPerAddress = 8, DefaultFirstRecordS = 5 };

private slots:
    void onPresenter();
    void onPresentationStarted(CPresenterConnection *pConnection);
    void onPresentationClosed(CPresenterConnection *pConnection);
    void onLinkCommand(CViewerLinkConnection *pFrom, int nCode, const QString &strText);

private:
    struct Picture
    {
        QWidget *pTile = nullptr;
        CVlcVideo *pVideo = nullptr;
    };

    Picture showPicture();
    void dropPicture(Picture &oPicture);
    bool startCapture(bool bPip);
    void stopCapture();
    bool captureShown() const { return mcCapture.pVideo || mpPipVideo; }

    void dialOut();

    bool presenterAllowed(const CPresenterConnection *pConnection) const;

    QTcpServer mcStreams;
    CConnectionLimit *mpLimit;
    bool mbLinked = false;            // serves the client's link
    QStringList mlstPresenters;       // what the client allowed last
    QString mstrOutHost;
    quint16 mnOutPort = 0;
    CViewerLinkServer *mpLink;
    CViewerWindow *mpWindow;
    QHash<CPresenterConnection *, Picture> mhPresentations;
    Picture mcCapture;
    QWidget *mpPipWindow = nullptr;
    CVlcVideo *mpPipVideo = nullptr;
    CHeapTrim *mpTrim;
};

#endif
