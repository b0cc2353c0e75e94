#ifndef PICTURECOPIES_H
#define PICTURECOPIES_H

#include <QHash>
#include <QSize>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QThread;

// The board's own copies of the pictures put on it (PNG files in the
// whiteboard's temporary folder, compressed at zlib's fast level). Each copy
// is a file made new for it (reserve()), and written on a thread of its own
// once the picture has been painted, so placing a picture does not wait for
// the write. Everything that reads a copy back (a resize, sending a page to
// the other screen and taking it back, a capture put on the board) asks
// readable() for the file first: a copy not written yet is written and
// waited for, so no half-written file is ever read.
class PictureCopies : public QObject
{
    Q_OBJECT
public:
    explicit PictureCopies(QObject *pParent = nullptr);
    // Writes what is still to be written and waits for it.
    ~PictureCopies() override;

    // Makes strPath as a new file of our own user, open for writing: a name
    // taken by anything (a dangling link among them) is refused. The
    // descriptor, or -1 (errno tells why).
    static int reserve(const QString &strPath);
    // Writes the picture of strSource, decoded no larger than cBound (the
    // shape kept), as PNG to strCopy, the file reserve() made (nFd, which
    // this takes over), once the event loop has had its turn; strSource is
    // read in its place when the write fails.
    void write(const QString &strSource, const QString &strCopy, int nFd, const QSize &cBound);
    // The file to read for strFile: strFile itself, once written when it is
    // a copy not written yet (the GUI goes on painting meanwhile while input
    // waits), or the picture's source when its copy could not be written.
    QString readable(const QString &strFile);
    // Whether strFile is a copy whose write has not ended yet.
    bool pending(const QString &strFile) const { return mhashWrites.contains(strFile); }
    // Writes every copy still to be written and waits for them (without an
    // event loop).
    void settleAll();
    // The board goes: the writes not begun are dropped, those running waited
    // for, and every copy in lstCopies is removed.
    void removeAll(const QStringList &lstCopies);

    // The PNG writer's quality that gives zlib's fast level (1): the copy is
    // read back only by the board, and is written while the board is used.
    static const int knFastPng = 85;

signals:
    // The write of strCopy ended (bWritten false: it failed).
    void settled(const QString &strCopy, bool bWritten);

private:
    struct Write
    {
        QThread *mpThread = nullptr;
        QString mstrSource;
        std::shared_ptr<bool> mpbWritten;
        int mnFd = -1;
        bool mbStarted = false;
    };
    // Starts the write of strCopy unless it runs already.
    void start(const QString &strCopy);
    // Takes the ended write of strCopy out of the running ones.
    void settle(const QString &strCopy);

    QHash<QString, Write> mhashWrites;
    // Copies that could not be written, to their sources.
    QHash<QString, QString> mhashFailed;
};

#endif
