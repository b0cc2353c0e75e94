#ifndef CTRANSALERTWINDOW_H
#define CTRANSALERTWINDOW_H

#include <QWidget>

#include "ui_CTransAlertWindow.h"

class CMainWindow;

// A dark, semi-transparent notice with a close button; closes by itself
// after 10 seconds and on the main window's NUVAppClosed().
class CTransAlertWindow : public QWidget, public Ui::CTransAlertWindow
{
    Q_OBJECT
public:
    CTransAlertWindow(CMainWindow *pOwner, QWidget *pParent = nullptr);

public slots:
    void CloseWindow();

private:
    CMainWindow *mpOwner;
};

#endif
