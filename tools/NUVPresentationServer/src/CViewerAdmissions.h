#ifndef CVIEWERADMISSIONS_H
#define CVIEWERADMISSIONS_H

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

class QHostAddress;
class QSocketNotifier;

// The viewers the room unit's client lets see a presentation, as it writes
// them to the presentation server's standard input, one line each:
//
//     "allow <address>"   a participant reported viewing from there
//     "deny <address>"    it stopped viewing, or left
//
// Any other line is logged and ignored. When the client closes its end,
// nobody it admitted is admitted any more.
class CViewerAdmissions : public QObject
{
    Q_OBJECT
public:
    explicit CViewerAdmissions(QObject *pParent = nullptr);

    // Reads the lines from this descriptor (the standard input).
    void read(int nFd);
    bool admitted(const QString &strAddress) const { return msetAdmitted.contains(strAddress); }

    // One spelling per address: IPv4 peers of a dual-stack listener arrive
    // as "::ffff:a.b.c.d".
    static QString addressText(const QHostAddress &oAddress);

signals:
    // The client withdrew the address: what it views ends.
    void denied(const QString &strAddress);

private slots:
    void onReadable();

private:
    void line(const QByteArray &baLine);

    QSocketNotifier *mpNotifier = nullptr;
    int mnFd = -1;
    QByteArray mbaPending;
    QSet<QString> msetAdmitted;
};

#endif
