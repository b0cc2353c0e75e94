#ifndef CPARTICIPANTWINDOW_H
#define CPARTICIPANTWINDOW_H

#include <QScopedPointer>
#include <QString>
#include <QWidget>

#include "CNUVData.h"
#include "IView.h"

class CMainWindow;
class CNUVMaster;
class Delegate;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QModelIndex;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QDragEnterEvent;
class QDropEvent;
class QMouseEvent;

// The participant list ("Participant_Window"): the own login details, the
// logout and pair buttons and one table row per member of the room (the
// engine's participant map in key order). Cells: 0 picture, 1 user name,
// 2 control (room unit's own client), 3 display state, 4 chat, 5 file,
// 6 share screen, 7 profile, 8 more, 9 bare JID (7 to 9 hidden); every
// action finds its member through column 9.
class CParticipantWindow : public QWidget, public IView
{
    Q_OBJECT
public:
    CParticipantWindow(QWidget *pParent, CMainWindow *pMainWindow);
    ~CParticipantWindow() override;

    void FillParticipnatTable();
    void SetSelfDetailsOnView();
    Q_INVOKABLE void SetPairingDetails();
    void loadStyleSheet();
    void setMouseOver(int nRow, int nX, int nY) override;
    void disableMouseOver();
    void StHorizontalHeader() {}

    // Cell actions.
    void onControlClicked(int nRow, int nColumn);
    void ChatClicked(int nRow, int nColumn);
    void FillTransferCllicked(int nRow, int nColumn);
    void CreateAction();
    void CreateMenu();

    // Transfer mode of a row: false when the action stops (refused target or
    // cancelled question); strTarget and strMode are then undefined.
    bool resolveTarget(int nRow, QString *pstrTarget, QString *pstrMode);
    // A path the file transfer never sends (program files).
    static bool isRefusedFile(const QString &strPath);
    // The row a drop point (panel coordinates) addresses, -1 for none.
    int dropRow(const QPoint &cPoint) const;

    // Form.
    QTableWidget *mcTblWidgetParticipantList = nullptr;
    QWidget *mWidgetMyself = nullptr;
    QFrame *mHorizonatline = nullptr;
    QLabel *mlabelIcon = nullptr;
    QLabel *mlblName = nullptr;
    QLabel *mlblRoom = nullptr;
    QPushButton *mbtnLogout = nullptr;
    QFrame *mHorizonatline_2 = nullptr;
    QLabel *mlblRoomId = nullptr;
    QLabel *mlblParticipantName = nullptr;
    QLabel *mlblDisplayControl = nullptr;
    QLabel *mlblDisplayStatus = nullptr;
    QLabel *mlblChat = nullptr;
    QLabel *mlblFileTransfer = nullptr;
    QLabel *mLabelVersion = nullptr;
    QPushButton *mbtnPair = nullptr;

    Delegate *pmDelegate = nullptr;
    CMainWindow *pmMainWindow = nullptr;
    int mnHoverRow = -1;
    QMenu *pmMenu = nullptr;
    QScopedPointer<QAction> pmActionChat;
    QScopedPointer<QAction> pmActionShareScreen;
    QScopedPointer<QAction> pmActionSendFile;
    QScopedPointer<QAction> pmActionShowDesktop;
    int mnCurrentRow = -1;
    bool mbBusy = false;

public slots:
    void PopupMenu(const QModelIndex &oIndex);
    void onSlotLogoutClicked();
    void dropEvent(QDropEvent *pEvent) override;
    void dragEnterEvent(QDragEnterEvent *pEvent) override;
    void SetParticiapntLabels();
    void OnSlotUpdateParticipantTable(bool bAdded);
    void OnSlotPairBtnClicked();
    void showDesktopNow();
    void shareScreen() {}
    void SlotTableWidgetItemClicked(QTableWidgetItem *pItem);
    void SlotSetButtonValue();
    void CheckForShareScreen() {}

protected:
    void mouseMoveEvent(QMouseEvent *pEvent) override;

private:
    CNUVMaster *master() const;
    void setupForm();
    bool takeGuard();
    participantDetails recordOf(const QString &strJid) const;
    void send(const QString &strWord, const QString &strJid);
    QString cellText(int nRow, int nColumn) const;
    void notice(const QString &strText);
};

#endif
