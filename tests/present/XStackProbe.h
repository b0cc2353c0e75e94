#ifndef XSTACKPROBE_H
#define XSTACKPROBE_H

#include <QList>
#include <QRect>
#include <QString>

// The stacking order of an X server's top-level windows, read over a
// connection of the test's own (no window manager runs on the tests' X
// servers, so the root window's children are the programs' windows).
class XStackProbe
{
public:
    struct TopLevel
    {
        quintptr nId = 0;
        qint64 nPid = 0;      // _NET_WM_PID, 0 without it
        QString strTitle;     // WM_NAME
        QRect cGeometry;
    };

    explicit XStackProbe(const QString &strDisplay);
    ~XStackProbe();
    XStackProbe(const XStackProbe &) = delete;
    XStackProbe &operator=(const XStackProbe &) = delete;

    bool isOpen() const { return mpDisplay != nullptr; }
    // A plain window of this connection (no stay-on-top state), mapped over
    // every other window; 0 when the server refused it.
    quintptr mapPlainWindow(const QRect &cGeometry);
    // The viewable top-level windows from the bottom up.
    QList<TopLevel> viewable() const;
    // Their place from the bottom, -1 when none matches.
    static int indexOf(const QList<TopLevel> &lstWindows, qint64 nPid, const QString &strTitle);
    static int indexOf(const QList<TopLevel> &lstWindows, quintptr nId);
    static QString describe(const QList<TopLevel> &lstWindows);

private:
    struct _XDisplay *mpDisplay = nullptr;
    QList<quintptr> mlstOwn;
};

#endif
