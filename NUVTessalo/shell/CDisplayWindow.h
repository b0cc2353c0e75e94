#ifndef CDISPLAYWINDOW_H
#define CDISPLAYWINDOW_H

#include <QPoint>
#include <QString>
#include <QWidget>

#include "ui_CDisplayWindow.h"

class CMainWindow;

// The staff member's allow window: who asks (or was selected) and one, two
// or three ways to let that participant present. It answers only for the
// participant it was made for (mstrRequestUser), closes itself after 10 s
// unless the pointer rests on it, and can be dragged anywhere.
class CDisplayWindow : public QWidget, public Ui::CDisplayWindow
{
    Q_OBJECT
public:
    CDisplayWindow(CMainWindow *pOwner, const QString &strMessage, const QString &strButton1, QWidget *pParent);
    CDisplayWindow(CMainWindow *pOwner, const QString &strMessage, const QString &strButton1,
                   const QString &strButton2, QWidget *pParent);
    CDisplayWindow(CMainWindow *pOwner, const QString &strMessage, const QString &strButton1,
                   const QString &strButton2, const QString &strButton3, QWidget *pParent);

    void SetButtonsState(bool bHide1, bool bHide2, bool bHide3);
    void SetDisplayGuiValues(const QString &strMessage, const QString &strText1, const QString &strText2,
                             const QString &strText3);

    // Time to the first close attempt, and between attempts while the
    // pointer is over the window.
    static const int knCloseAfterMs = 10000;
    static const int knRetryCloseMs = 5000;

    QString mstrRequestUser;

public slots:
    void onSlotTimerCloseWindow();
    void CloseWindow();

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;

private:
    void setUp(const QString &strMessage, const QString &strButton1, const QString &strButton2,
               const QString &strButton3, bool bHide2, bool bHide3);

    QPoint mcPressPoint;
    CMainWindow *mpOwner;
};

#endif
