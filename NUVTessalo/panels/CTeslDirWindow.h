#ifndef CTESLDIRWINDOW_H
#define CTESLDIRWINDOW_H

#include <QString>
#include <QStringList>
#include <QWidget>

class CMainWindow;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTextEdit;

// The shared-folder browser ("CLOUD"), a top-level window of the room
// unit's own client: places on the left, the current folder's entries on
// the right with Open, Share and Delete cells per file, the clicked row's
// details and "Clean Directory" below. Share modes:
//   0  Share sends the file to one participant
//   1  Share copies it into the share folder and announces it to everybody
//   2  as 1, and Open hands a picture to the whiteboard (only folders,
//      pictures and PDF files are listed)
class CTeslDirWindow : public QWidget
{
    Q_OBJECT
public:
    CTeslDirWindow(CMainWindow *pMainWindow, int nMode, QWidget *pParent = nullptr);
    ~CTeslDirWindow() override;

    void SetTypeShare(int nMode);
    int GetTypeShare() const;
    void SetJidForFilTrnsfer(const QString &strJid);
    QString GetJidForFilTrnsFer() const;
    void FillListWidget(int nMode, const QString &strPath);
    void FillTableWidget(const QString &strPath);
    QListWidgetItem *itemToReturn(const QIcon &oIcon, const QString &strLabel);
    QLabel *SetCellWidget(const QString &strPath, int nSize);
    void SetInitalGemetry(int nFlag);

    void openFile(QTableWidgetItem *pItem);
    QString returnFilePath(QTableWidgetItem *pItem) const;
    void ProcessFileForShare(const QString &strPath, int nMode);
    void Delete(const QString &strFolder);
    void setForWhiteBoard();
    // The name a shared copy gets at that moment.
    static QString CopyName(const QString &strFile, const QDateTime &oWhen);

    QStringList mlstImgFilter;
    QString mstrCurrentDir;
    int mnSelectedRow = -1;
    QString mstrJidForFilTrnsfer;
    int mnTypeShare = 0;
    CMainWindow *pmMainWindow = nullptr;

    // Form.
    QListWidget *mlistWidgetDir = nullptr;
    QTableWidget *mtblWidgetData = nullptr;
    QTextEdit *mtextEditStatus = nullptr;
    QLabel *mlbllconSelectItem = nullptr;
    QPushButton *mbtnDelete = nullptr;

public slots:
    void on_listWidget_itemClicked(QListWidgetItem *pItem);
    void on_tableWidget_itemDoubleClicked(QTableWidgetItem *pItem);
    void on_tableWidget_itemClicked(QTableWidgetItem *pItem);
    void OnSlotcellClicked(int nRow, int nColumn);
    void on_pushButtonDelete_clicked();
    void CloseWindow();
    void DeleteParticularFile(QString strPath);

signals:
    void SetImgOnWhiteBoard(QString strPath);

protected:
    void resizeEvent(QResizeEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;

private:
    void setupForm();
    QString placeFolder(const QString &strLabel) const;
};

#endif
