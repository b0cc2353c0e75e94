#ifndef WBDESKTOPANNOTATIONCONTROLLER_H
#define WBDESKTOPANNOTATIONCONTROLLER_H

#include <QColor>
#include <QList>
#include <QObject>
#include <QPen>
#include <QPixmap>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "SaveDialog.h"

class NotesEditor;
class QDialog;
class QGraphicsItem;
class QPushButton;
class QWidget;
class ToolBar;
class WBBoardView;
class WBCustomCaptureWindow;
class WhiteBoardController;
class CMainWindow;

// The whiteboard's second mode: a transparent overlay over the live desktop
// with a dock of tools. The user draws on it, rubs out, captures the desktop
// onto a whiteboard page, saves the annotated desktop, goes back to the
// whiteboard or closes the whole board. Made once by the whiteboard and owned
// by it; the overlay view, the dock and the pop-ups live as long as it does
// and are only shown and hidden.
class WBDesktopAnnotationController : public QObject, public OverlaySaveTarget
{
    Q_OBJECT
public:
    WBDesktopAnnotationController(WhiteBoardController *pOwner, QObject *pParent);
    ~WBDesktopAnnotationController() override;

    WBBoardView *mpBoardView = nullptr;
    WhiteBoardController *mpWhiteBoard = nullptr;
    NotesEditor *mpNotesEditor = nullptr;
    bool mbScreenCaptureMode = false;
    bool mbAreaCaptureMode = false;
    QPixmap mpixDesktopShot;
    QPixmap mpixCapturedArea;
    QWidget *mpEraserOptions = nullptr;
    QWidget *mpPenOptions = nullptr;
    bool mbOverlayClear = true;
    bool mbNotesCreated = false;
    WBCustomCaptureWindow *mpCaptureWindow = nullptr;
    SaveDialog *mpSaveDialog = nullptr;
    double mdEraserSize = 45.0;
    bool mbClearAfterSave = false;
    bool mbContinueAfterSave = false;
    bool mbCloseAfterSave = false;
    ToolBar *mpDockBar = nullptr;
    QPen mPen;
    QColor mclrPen = Qt::red;
    int mnPenWidth = 3;
    bool mbDrawingShown = false;
    QPushButton *mcBtnDockHandle = nullptr;
    QPushButton *mcDockBtnWhiteBoard = nullptr;
    QPushButton *mcDockBtnPen = nullptr;
    QPushButton *mcDockBtnPenOptions = nullptr;
    QPushButton *mcDockBtnSelector = nullptr;
    QPushButton *mcDockBtnEraser = nullptr;
    QPushButton *mcDockBtnEraserOptions = nullptr;
    QPushButton *mcDockBtnCaptureDesktop = nullptr;
    QPushButton *mcDockBtnCaptureArea = nullptr;
    QPushButton *mcDockBtnCreateNotes = nullptr;
    QPushButton *mcDockBtnClose = nullptr;
    QPushButton *mcDockBtnSave = nullptr;
    QPushButton *mcDockBtnHideDrawing = nullptr;
    QList<QWidget *> mlstPenOptionWidgets;
    QList<QWidget *> mlstEraserOptionWidgets;
    QList<QPushButton *> mlstDockButtons;
    int mnCaptureCount = 0;
    bool mbPenOptionsShown = false;
    bool mbEraserOptionsShown = false;
    QPixmap mpixScreen;
    QDialog *mpCaptureDialog = nullptr;
    QDialog *mpSaveChoiceDialog = nullptr;
    QString mstrCapturedImage;

    void showWindow();
    void updateBackground();
    void createDockBar();
    void SetStyleSheet(const QString &strToolTip);
    void SetNotesEditorOnToolSelection();
    void getScreenPixmap();
    void ShotScreen(bool bNewPage);
    void AskWhereToSave();
    void RemoveCustomCaptureWindow();
    void CloseAllWidgetsOnCloseClick();
    void SaveFileAfterCustomDialog(const QString &strPath) override;
    void SaveTBBeforeClose(const QList<QGraphicsItem *> &lstItems);
    void OpenDialogBoxForWBSave();

    // What the save dialog needs of the overlay.
    void saveDialogGone(bool bSaved) override;
    CMainWindow *mainWindowForSave() const override;
    QStringList saveTargets(const QString &strPath) const override;

    // The room unit's own client: the engine's gateway flag, read through
    // the whiteboard's main window.
    bool onGateway() const;
    // The overlay's temporary folder, a private one of our own user.
    QString tempFolder();
    // A free capture name in the temporary folder for the current time.
    QString newCaptureName();

public slots:
    void SlotShwHideDock();
    void SlotPen();
    void createPenOptions();
    void SlotSetPenColor();
    void SlotSetPenWidth();
    void SlotEraser();
    void createEraserOptions();
    void SlotSetEraserSize();
    void SlotSelector();
    void SlotEraseAll();
    void SlotHideShwDrawing();
    void SlotChangeMode();
    void SlotCloseNotesEditor();
    void SlotCloseEditorDialog();
    bool SlotCloseDialogWindow();
    void SlotCaptureScreen();
    void SlotCaptureArea();
    void SlotAddCapturedAreaToCurrentPg();
    void SlotAddCapturedAreaToNewPg();
    void SlotToCaptureDesktop();
    void SlotCloseTB();
    void OpenDialogsOnCloseClick();
    void SlotCreateNotes();
    void AskAbtSaveAfterClrOrContinue();
    void SlotSaveAndContinue();
    void SlotSaveAndClear();
    void SlotSavePage();
    void SlotSaveNotesForMainDisplay();
    void SlotSaveNotesAsPDF(const QString &strPath);
    void SlotSaveAsImgOnTimerShot();
    void SlotSaveAsPdfOnTimerShot();

private:
    QPushButton *dockButton(const QString &strTip, const QString &strIcon, const QRect &cGeometry, bool bArrow,
                            bool bListed);
    // The tool tip of the dock button that called a slot, or the fallback
    // when the slot was called directly.
    QString senderTip(const char *pszFallback) const;
    void showDrawingsFirst();
    void setTint(int nAlpha);
    void clearOverlay();
    void placePopup(QWidget *pPopup, int nWidth, int nHeight);
    template <typename Open>
    void togglePopup(QWidget *pPopup, bool &bShown, QWidget *pOther, bool &bOtherShown, Open fnOpen);
    void buildPenOptions();
    void buildEraserOptions();
    void addCapture(bool bNewPage);
    int closeBox();
    QString notesText() const;
    void clearNotesText();
    // The grab of the timer saves: the desktop without the dock.
    QPixmap grabForSave() const;
    // A save that could not be written: the user hears of it, the overlay
    // keeps its drawing as unsaved and a close that waited for it stops.
    void saveFailed(const QString &strPath);
    // What follows a written save: the close, the clear or nothing.
    void afterSave();
    void startTimerSave(void (WBDesktopAnnotationController::*pSlot)());
    bool mbSavePending = false;
    QString mstrTempFolder;
    std::unique_ptr<QTemporaryDir> mpPrivateTemp;
    // The last capture's file name, so a capture in the same second gets a
    // name of its own even when the first file is gone.
    QString mstrLastCapture;
};

#endif
