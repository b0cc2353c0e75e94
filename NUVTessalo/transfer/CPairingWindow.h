#ifndef CPAIRINGWINDOW_H
#define CPAIRINGWINDOW_H

#include <QPointer>
#include <QString>
#include <QWidget>

class CMainWindow;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The pairing code dialog of the room unit: the pairing master sent a
// session code, the person at the unit types the code the master gives out
// (4 characters, shown upper-cased, compared exactly). A match answers the
// master "PassCodePass"; the close icon answers "PassCodeClose" and ends the
// pairing attempt. At most one is open; the main window forgets it when it
// closes.
class CPairingWindow : public QWidget
{
    Q_OBJECT
public:
    CPairingWindow(CMainWindow *pMainWindow, const QString &strPeerJid, const QString &strPeerDomain,
                   QWidget *pParent = nullptr);

    QWidget *mWidgetPairCode;
    QWidget *mWidgetFrame;
    QStackedWidget *mStackedWidget;
    QWidget *mStackPageInsert;
    QLabel *mLabelT7;
    QLabel *mlabelMessageInsert;
    QLabel *mlblPassCode;
    QLineEdit *mLineEditPassCode;
    QPushButton *mbtnSndPassCode;
    QPushButton *mpushbtnClose;

public slots:
    void onSlotSndPssCodClicked();
    void onSlotCancelClicked();
    void ClosePairWindow();
    void onSlotConvertTextToUpper(const QString &strText);

protected:
    bool eventFilter(QObject *pObject, QEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;

private:
    void forget();

    int mnDragX = 0;
    int mnDragY = 0;
    QString mstrPeerDomain;
    QString mstrPeerJid;
    QPointer<CMainWindow> mpMainWindow;
};

#endif
