#ifndef CFILETRANSFERWINDOW_H
#define CFILETRANSFERWINDOW_H

#include <QMap>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

#include <QXmppTransferManager.h>

class CFileTrasfer;
class CFTProgressWindow;
class CMainWindow;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;

// One group of the panel: the transfers of one peer in one direction.
struct FTWidgetStruct
{
    int mnJobCount = 0;
    QString mstrJid;
    QString mstrKey;
    QListWidget *mpList = nullptr;
    QWidget *mpHeader = nullptr;
    QPushButton *mpSaveAll = nullptr;
    QPushButton *mpCancelAll = nullptr;
    QVector<QPointer<QXmppTransferJob>> mvecJobs;   // the manager may delete a job
};

// The side panel "FileTransfer_Window": every XMPP file transfer of the
// session while it runs, one header row per peer and direction ("From: anna",
// "To: anna") with its transfer rows below. On the room unit's own client the
// unit takes files by itself and the panel only shows progress: no button
// acts there.
class CFileTransferWindow : public QWidget
{
    Q_OBJECT
public:
    CFileTransferWindow(QWidget *pParent, CMainWindow *pMainWindow);
    ~CFileTransferWindow() override;

    static void RegisterPanel();
    // The list form of the panel on pWindow (also the pair transfer
    // window's); returns its list.
    static QListWidget *SetupListForm(QWidget *pWindow);
    // The group key of a job: "From: " or "To: " and the peer's user name.
    static QString GroupKey(QXmppTransferJob *pJob);

    void ConnectTransfer(CFileTrasfer *pTransfer);
    void SetProgressWidget(QXmppTransferJob *pJob, const QString &strUser);
    void RemoveRowOnCancel(QPushButton *pButton);
    Q_INVOKABLE void OnCancelSidRecived(const QString &strStreamId, const QString &strSenderJid);
    void CheckForListWidgetCout();
    CMainWindow *ReturnMainWindow() const { return mpMainWindow; }
    bool OnUnit() const;
    // Sends the withdrawal of an outgoing offer that the peer has not taken.
    void WithdrawOffer(QXmppTransferJob *pJob);
    // A path in the folder for an offered name that replaces no file; empty
    // when the name cannot be stored there.
    static QString SavePathIn(const QString &strFolder, const QString &strOffered);
    // The room unit's own client: a row for a member's web address that
    // waits to be opened on the room display (CFileTrasfer::HoldAddress).
    void AddHeldAddress(int nId, const QString &strFromBare, const QString &strAddress);
    // Takes a row of the list out (a held address's row, once answered).
    void RemoveRowWidget(QWidget *pRow);

    QListWidget *mWidgetList = nullptr;
    QMap<QString, FTWidgetStruct> mmapGroups;
    QMap<QString, int> mmapRowCounts;
    QMap<QString, QListWidgetItem *> mmapHeaderItems;
    QMap<QWidget *, QListWidgetItem *> mmapItemsByWidget;
    QString mstrSaveFolder;
    QString mstrButtonCss;

public slots:
    void onSlotClientFileRecived(QXmppTransferJob *pJob);
    void onSlotClientJobFinished(QXmppTransferJob *pJob);
    void onSlotClientJobsStarted(QXmppTransferJob *pJob);
    void onSlotAcceptAllClicked();
    void onSlotCancelAllClicked();
    void StartBottomUpAnimation();
    void loadstylesheet();

private:
    void setNewFileMark(QXmppTransferJob *pJob, int nMark);
    QString modeLabelText(const QString &strDescription) const;

    int mnCurrentRowCount = 0;
    QLabel *mpNameLabel = nullptr;
    QLabel *mpModeLabel = nullptr;
    QListWidgetItem *mpLastRowItem = nullptr;
    QListWidgetItem *mpLastHeaderItem = nullptr;
    CMainWindow *mpMainWindow;
};

// A member's web address for the room display in the room unit's panel:
// who sent it, the address, Open and Cancel.
class CHeldAddressRow : public QWidget
{
    Q_OBJECT
public:
    CHeldAddressRow(int nId, const QString &strFromBare, const QString &strAddress, CFileTransferWindow *pPanel,
                    QWidget *pParent);
    int Id() const { return mnId; }

    QLabel *mcplblFrom;
    QLabel *mcplblFileName;
    QPushButton *mbtnAccept;
    QPushButton *mbtnCancel;

private:
    // Open (true) or Cancel: the unit's transfer object answers the
    // sender, the row goes.
    void answer(bool bOpen);

    int mnId;
    CFileTransferWindow *mpPanel;
};

// One transfer row of the panel.
class CFTProgressWindow : public QWidget
{
    Q_OBJECT
public:
    CFTProgressWindow(QXmppTransferJob *pJob, CFileTransferWindow *pPanel, QWidget *pParent);

    void OpenfilePath(const QString &strText);
    static void RemoveFilepath(const QString &strPath);
    QXmppTransferJob *Job() const { return mpJob.data(); }

    QProgressBar *mcpProgressbar;
    QLabel *mcplblFrom;
    QLabel *mcplblFileName;
    QLabel *mcplblCurrentSize;
    QLabel *mcplbltotalSize;
    QLabel *mclabelpercent;
    QWidget *horizontalLayoutWidget;
    QHBoxLayout *mhzrLayoutBtn;
    QPushButton *mbtnAccept;
    QPushButton *mbtnCancel;

public slots:
    void onSlotError(QXmppTransferJob::Error eError);
    void onSlotFinished();
    void onSlotProgress(qint64 nDone, qint64 nTotal);
    void onSlotstateChanged(QXmppTransferJob::State eState);
    void onSlotAbortClicked();
    void SlotAcceptFile();

private:
    void removeRow();
    // The room unit's transfer object when this row's offer waits for the
    // room's user, else null.
    CFileTrasfer *heldTransfer() const;

    QString mstrSavePath;
    CFileTransferWindow *mpPanel;
    int mnAcceptStage = -1;
    QPointer<QXmppTransferJob> mpJob;
};

#endif
