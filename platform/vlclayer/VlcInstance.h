#ifndef VLCINSTANCE_H
#define VLCINSTANCE_H

#include <QObject>
#include <QStringList>

struct libvlc_instance_t;

// One libvlc instance. The argument list is what the display program asks
// for; options that belong to VLC's own Qt interface ("--qt-...") mean
// nothing to libvlc without that plugin and would make libvlc_new() fail,
// so they are left out. "--rtsp-timeout" is also kept for the RTSP relay.
// Without an X11 window system (offscreen tests) video goes to the dummy
// output, since there is no window to draw into.
class VlcInstance : public QObject
{
    Q_OBJECT
public:
    VlcInstance(const QStringList &lstArgs, QObject *pParent = nullptr);
    ~VlcInstance() override;

    libvlc_instance_t *core() const { return mpCore; }
    bool status() const { return mpCore != nullptr; }
    // Seconds the relay waits for an RTSP server (the "--rtsp-timeout" value).
    int rtspTimeout() const { return mnRtspTimeout; }

private:
    libvlc_instance_t *mpCore = nullptr;
    int mnRtspTimeout = 5;
};

#endif
