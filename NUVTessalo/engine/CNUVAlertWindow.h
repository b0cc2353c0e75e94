#ifndef CNUVALERTWINDOW_H
#define CNUVALERTWINDOW_H

#include <QWidget>

#include "ui_CNUVAlertWindow.h"

class CMainWindow;
class QTimer;

// The client's own message box: frameless, translucent, always on top. Timed
// notices slide in at the bottom right, stay their seconds and fade out;
// prompts slide in (two buttons) or sit in the centre of screen 0 and wait
// for their creator's answer slots. Every alert closes on the main window's
// NUVAppClosed() and deletes itself when closed.
class CNUVAlertWindow : public QWidget, public Ui::CNUVAlertWindow
{
    Q_OBJECT
public:
    // Timed alert with at most one button.
    CNUVAlertWindow(CMainWindow *pOwner, const QString &strButton, const QString &strMessage, bool bShowButton,
                    int nSeconds, QWidget *pParent = nullptr);
    // Sliding prompt with two buttons and an optional close button.
    CNUVAlertWindow(CMainWindow *pOwner, const QString &strButton1, const QString &strButton2,
                    const QString &strMessage, bool bShow1, bool bShow2, bool bShowClose, QWidget *pParent = nullptr);
    // Centred prompt with two buttons.
    CNUVAlertWindow(CMainWindow *pOwner, const QString &strButton1, const QString &strButton2,
                    const QString &strMessage, bool bShow1, bool bShow2, QWidget *pParent = nullptr);
    ~CNUVAlertWindow() override;

    int startX() const { return mnStartX; }
    int startY() const { return mnStartY; }

public slots:
    void CloseWindow();
    void SlotUpdateGeometry();
    void SlotShowMsgFlag();
    void SlotWndwOpacity();

protected:
    void closeEvent(QCloseEvent *pEvent) override;

private:
    void commonSetup(const QString &strMessage);
    void placeSliding();
    void setButton(QPushButton *pButton, const QString &strText, bool bShow);

    CMainWindow *mpOwner;
    int mnStartX = 0;
    int mnStartY = 0;
    int mnSeconds = 0;
    QTimer *mpGeometryTimer = nullptr;
    QTimer *mpOpacityTimer = nullptr;
};

#endif
