#ifndef CVIEWER_H
#define CVIEWER_H

#include <QHash>
#include <QObject>
#include <QTcpServer>

class CPresenterConnection;
class CViewerLinkConnection;
class CViewerLinkServer;
class CViewerWindow;
class CVlcVideo;
class QWidget;

// The viewer: presentations in on 9990, the client's link on 127.0.0.1:9991,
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

    // False (and a message) when a port cannot be opened.
    bool start(quint16 nStreamPort, quint16 nLinkPort);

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

    QTcpServer mcStreams;
    CViewerLinkServer *mpLink;
    CViewerWindow *mpWindow;
    QHash<CPresenterConnection *, Picture> mhPresentations;
    Picture mcCapture;
    QWidget *mpPipWindow = nullptr;
    CVlcVideo *mpPipVideo = nullptr;
};

#endif
