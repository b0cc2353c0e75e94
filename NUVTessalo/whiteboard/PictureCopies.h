#ifndef PICTURECOPIES_H
#define PICTURECOPIES_H

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

class QThread;

// The board's own copies of the pictures put on it (PNG files in the
// whiteboard's temporary folder). A copy is written on a thread of its own
// once the picture is on the board, so placing a picture does not wait for
// the write. Everything that reads a copy back (a resize, sending a page to
// the other screen and taking it back, a capture put on the board) asks
// readable() for the file first: a copy still being written is waited for,
// so no half-written file is ever read.
class PictureCopies : public QObject
{
    Q_OBJECT
public:
    explicit PictureCopies(QObject *pParent = nullptr);
    // Waits for the writes still running.
    ~PictureCopies() override;

    // Starts writing cPicture, decoded from strSource, to strCopy: a PNG
    // source of the same size is copied byte for byte, anything else
    // written anew.
    void write(const QString &strSource, const QString &strCopy, const QImage &cPicture);
    // The file to read for strFile: strFile itself, once written when it is
    // a copy being written (the GUI goes on painting meanwhile while input
    // waits), or the picture's source when its copy could not be written.
    QString readable(const QString &strFile);
    // Whether strFile is a copy whose write has not ended yet.
    bool pending(const QString &strFile) const { return mhashWrites.contains(strFile); }
    // Waits for every write still running (without an event loop).
    void settleAll();

    // The PNG writer's quality that stores the rows uncompressed: this copy
    // is read back only by the board.
    static const int knFastPng = 90;

signals:
    // The write of strCopy ended (bWritten false: it failed).
    void settled(const QString &strCopy, bool bWritten);

private:
    struct Write
    {
        QThread *mpThread = nullptr;
        QString mstrSource;
        std::shared_ptr<bool> mpbWritten;
    };
    // Takes the ended write of strCopy out of the running ones.
    void settle(const QString &strCopy);

    QHash<QString, Write> mhashWrites;
    // Copies that could not be written, to their sources.
    QHash<QString, QString> mhashFailed;
};

#endif
