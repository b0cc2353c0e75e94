#ifndef CPAIRFTWINDOW_H
#define CPAIRFTWINDOW_H

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QNetworkRequest>

class CMainWindow;
class CNUVMaster;
class CPairFTWindow;
class QFile;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QTemporaryFile;

// The name and the local path of one pair file download.
class CPairFileInfo : public QObject
{
    Q_OBJECT
public:
    explicit CPairFileInfo(QObject *pParent = nullptr) : QObject(pParent) {}
    QString GetFileName() const { return mstrFileName; }
    QString GetFilePath() const { return mstrFilePath; }
    void SetFileName(const QString &strName) { mstrFileName = strName; }
    void SetFilePath(const QString &strPath) { mstrFilePath = strPath; }

private:
    QString mstrFileName;
    QString mstrFilePath;
};

// One HTTP GET of a pair file URL ("http://<unit>:9980/<name>", maybe with
// "|" and a gateway after it, which names the target and is not part of the
// file; the name carries the share's value, CPairShareName.h, which the file
// is neither stored nor shown with). Only a paired unit's or this unit's own
// file server is asked. The body goes to a temporary file beside the target
// and becomes the target only when the server answered 2xx and sent the
// whole body; the target never replaces a file. A failed download leaves
// nothing behind.
class CPairHttpDownload : public QObject
{
    Q_OBJECT
public:
    explicit CPairHttpDownload(CNUVMaster *pMaster);
    ~CPairHttpDownload() override;

    void FileUrlToDownloadRecived(const QString &strUrl);
    // Starts the download into strPath (the path is taken as given when it
    // is free, else "_1", "_2" ... are tried before its suffix).
    void onFileAccept(const QString &strPath);
    void onFileAbort();

    CPairFileInfo *FileInfo() const { return mpFileInfo; }
    QUrl Url() const { return mcRequest.url(); }
    // Why the URL or the download failed; empty while all is well.
    QString Error() const { return mstrError; }
    bool Succeeded() const { return mbDone && mstrError.isEmpty(); }
    bool Running() const { return mpReply; }

    // True for a URL this unit may fetch a pair file from.
    static bool AllowedUrl(const QUrl &oUrl, const CNUVMaster *pMaster);
    static qint64 MaxBytes();

signals:
    void finished();
    void progress(qint64 nReceived, qint64 nTotal);

public slots:
    void onSlotFinished();
    void onSlotProgress(qint64 nReceived, qint64 nTotal);
    void onSlotReadyRead();

private:
    void fail(const QString &strWhy);
    void dropTemporary();

    QNetworkAccessManager *mpManager;
    QNetworkReply *mpReply = nullptr;
    QNetworkRequest mcRequest;
    CPairFileInfo *mpFileInfo;
    CNUVMaster *mpMaster;
    QTemporaryFile *mpFile = nullptr;
    qint64 mnWritten = 0;
    QByteArray mbaChunk;   // the one read buffer
    qint64 mnMaxBytes;   // read once: the setting is looked up in the file
    bool mbDone = false;
    bool mbReadLogged = false;   // the trace line of the first arrival is written
    QString mstrError;
};

// One row of the pair transfer window.
class CPairFTProgWindow : public QWidget
{
    Q_OBJECT
public:
    CPairFTProgWindow(CPairHttpDownload *pDownload, CPairFTWindow *pWindow, QWidget *pParent);

    void OpenfilePath(const QString &strPath);
    CPairHttpDownload *Download() const { return mpDownload; }

    QProgressBar *mcpProgressbar;
    QLabel *mcplblFrom;
    QLabel *mcplblFileName;
    QLabel *mcplblCurrentSize;
    QLabel *mcplbltotalSize;
    QLabel *mclabelpercent;
    QPushButton *mbtnAccept;
    QPushButton *mbtnCancel;

public slots:
    void onSlotFinished();
    void onSlotProgress(qint64 nReceived, qint64 nTotal);
    void onSlotAbortClicked();
    void SlotAcceptFile();

private:
    bool onUnit() const;
    QString targetIn(const QString &strFolder) const;

    QString mstrFolder;
    CPairHttpDownload *mpDownload;
    CPairFTWindow *mpWindow;
};

// The window "PAIR TRANSFER": the files that paired units offer, one row
// each. On the room unit's own client each file is fetched into the share
// folder at once and opened when it has arrived; on a participant's client
// Save asks for a folder and Open opens the arrived file.
class CPairFTWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CPairFTWindow(CMainWindow *pMainWindow, QWidget *pParent = nullptr);

    void FileUrlToDownload(const QString &strUrl);
    void RemoveWidgetFromList(CPairFTProgWindow *pRow);
    CMainWindow *ReturnMainWindow() const { return mpMainWindow; }

    QListWidget *mWidgetList;
    QMap<QWidget *, QListWidgetItem *> mmapRows;

public slots:
    void CloseWindow();

protected:
    void closeEvent(QCloseEvent *pEvent) override;

private:
    CMainWindow *mpMainWindow;
    QListWidgetItem *mpLastItem = nullptr;
};

#endif
