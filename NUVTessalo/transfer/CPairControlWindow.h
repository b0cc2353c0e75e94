#ifndef CPAIRCONTROLWINDOW_H
#define CPAIRCONTROLWINDOW_H

#include "IView.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class CMainWindow;
class Delegate;
class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;

// The side panel "PairControlWindow" of a paired room unit: the room units
// of the pairing group (one row each, in address order) and the ways to send
// them files. Every file goes to the unit's own client as an XMPP file
// transfer whose description says where it goes ("PairOpenOnly",
// "PairOpenAll", "PairOpenSelected|<address>", "PairOpenSelectedAll|<address>");
// that client stores it and announces it to the pairing master. The list of
// units lives in the session data; the panel only shows it.
class CPairControlWindow : public QWidget, public IView
{
    Q_OBJECT
public:
    CPairControlWindow(QWidget *pParent, CMainWindow *pMainWindow);

    static void RegisterPanel();

    Q_INVOKABLE void SendRequestForlist();
    void FillPairUserList();
    void SendCollabFile(const QString &strDescription, const QStringList &lstFiles);
    void OnTblWidgetRowClicked(int nRow, int nColumn);
    QStringList RetriveFileNames();
    QString CheckForDesForFileTransferPaired();
    QLabel *SetCellWidget(const QString &strImagePath, int nSize);
    void setMouseOver(int, int, int) override {}
    // The address shown in a row: empty for a row outside the list.
    QString AddressOfRow(int nRow) const;

    QTableWidget *mcTblWidgetCollabList;
    QWidget *mWidgetButtons;
    QFrame *mHorizonatline;
    QPushButton *mbtnAllT7;
    QPushButton *mbtnAllPat;
    QPushButton *mbtnStopPair;

public slots:
    void OnPairUserListRecived(bool);
    void OnSlotcellClicked(int nRow, int nColumn);
    void OnSlotbtnAllT7Clicked();
    void OnSlotbtnAllPatClicked();
    void OnSlotbtnStopPairClicked();

protected:
    void dragEnterEvent(QDragEnterEvent *pEvent) override;
    void dropEvent(QDropEvent *pEvent) override;

private:
    Delegate *mpDelegate;
    CMainWindow *mpMainWindow;
};

#endif
