#ifndef WHITEBOARDCONTROLLER_H
#define WHITEBOARDCONTROLLER_H

#include <QColor>
#include <QFont>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPen>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>

class QGraphicsItem;
class QGraphicsTextItem;

#include "CPageTop.h"
#include "PictureCopies.h"

class CMainWindow;
class CWBMainWidget;
class ColorPicker;
class OuterFrameForColor;
class OuterFrameForPenSize;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class NotesEditor;
class SaveDialog;
class OtherScreenView;
class QAbstractButton;
class QGraphicsScene;
class QToolButton;
class ToolBar;
class BoardView;
class WhiteBoardScene;
class WhiteBoardView;
class WBDesktopAnnotationController;
class WBCustomCaptureWindow;

// One whiteboard session of the client, from opening to closing. It owns the
// whiteboard window with the primary board view, the pages, the second
// screen's view, the tools and their state. The board views keep a pointer
// to it and read and write its members directly, as it does theirs.
class WhiteBoardController : public QObject
{
    Q_OBJECT
public:
    WhiteBoardController(CMainWindow *pMainWindow, QObject *pParent);
    ~WhiteBoardController() override;

    // Links and owned windows.
    CMainWindow *mpMainWindow = nullptr;
    CWBMainWidget *mpMainWidget = nullptr;
    WhiteBoardView *mpView = nullptr;
    WhiteBoardScene *mpCurrentScene = nullptr;
    ToolBar *mpToolBar = nullptr;
    QWidget *mpPenOptions = nullptr;
    QWidget *mpEraserOptions = nullptr;
    bool mbPenOptionsShown = false;
    bool mbEraserOptionsShown = false;
    OtherScreenView *mpOtherScreenView = nullptr;
    WBDesktopAnnotationController *mpDesktopAnnotation = nullptr;
    // The overlay took a full-desktop shot that is to be inserted.
    bool mbDesktopShotMode = false;

    // Pages: number to primary page scene, and primary page to the second
    // screen's page paired with it.
    QMap<int, QGraphicsScene *> mmapPages;
    int mnPageCount = 0;
    int mnCurrentPage = 1;
    int mnNextPageCount = 0;
    int mnPrevPageCount = 0;
    bool mbUpdateThumbnail = false;
    // The stored page pictures and notes files, each entered once, in the
    // order first stored.
    QList<QString> mlstPageImages;
    QList<QString> mlstPageTextFiles;
    QListWidget *mcListThumbnails = nullptr;
    QListWidgetItem *mpThumbnailItem = nullptr;

    // Notes: each page's editor and the current page's.
    QMap<QGraphicsScene *, NotesEditor *> mmapNotesEditors;
    NotesEditor *mpNotesEditor = nullptr;
    bool mbNotesShown = false;

    // The save dialog while it is open.
    SaveDialog *mpSaveDialog = nullptr;
    QMap<QGraphicsScene *, QGraphicsScene *> mmapSceneToOtherScene;
    QList<QGraphicsScene *> mlstOtherScenes;
    // Stacking value of each page's top item.
    CPageTop mcPageTop;

    // Tools.
    QPen mPen;
    QColor mclrPen = Qt::red;
    int mnPenWidth = 3;
    QColor mclrHighlighter = QColor(255, 0, 0, 75);
    int mnHighlighterWidth = 3;
    double mdEraserSize = 20.0;
    bool mbPenMode = false;
    bool mbHighlighterMode = false;
    bool mbCaptureMode = false;
    QFont mFont;

    // Pictures: the files written (or being written) for inserted pictures,
    // their writes, and the rectangle the next one takes. The copies lie in
    // the overlay's checked temporary folder ("" when there is none) and go
    // when the board closes.
    QStringList mlstSavedImages;
    PictureCopies mcPictureCopies;
    QString pictureFolder();
    int mnImgX = 0;
    int mnImgY = 0;
    int mnImgWidth = 0;
    int mnImgHeight = 0;

    // True while the pages hold nothing unsaved.
    bool mbSaved = true;
    bool mbClosing = false;

    // Screens, taken when the whiteboard opens; the second rectangle stays
    // null on a desktop of one screen.
    QRect mrectPrimary;
    QRect mSecondaryRect;
    QRect mrectDesktop;
    int mnMinScreenHeight = 0;

    // Folders: the overlay's working files (and inserted pictures), and the
    // page images and notes under the unit's data folder.
    QString mstrTempPath;
    QString mstrDataPath;

    // The tool bar (children of mpToolBar).
    QToolButton *mcBtnLogo = nullptr;
    QToolButton *mcBtnPen = nullptr;
    QToolButton *mcBtnPenFeatures = nullptr;
    QFrame *mcColorFrame = nullptr;
    QFrame *mcSizeFrame = nullptr;
    QToolButton *mcBtnEraser = nullptr;
    QToolButton *mcBtnEraserFeatures = nullptr;
    QToolButton *mcBtnEraseAll = nullptr;
    QToolButton *mcBtnAddText = nullptr;
    QToolButton *mcBtnChangeFont = nullptr;
    QToolButton *mcBtnFileBrowser = nullptr;
    QToolButton *mcBtnAddImage = nullptr;
    QToolButton *mcBtnCreateNotes = nullptr;
    QToolButton *mcBtnShowKeyboard = nullptr;
    QToolButton *mcBtnSaveNotes = nullptr;
    QToolButton *mcBtnShowDesktop = nullptr;
    QToolButton *mcBtnArrow = nullptr;
    QToolButton *mcBtnCaptureArea = nullptr;
    QToolButton *mcBtnPrevPage = nullptr;
    QToolButton *mcBtnNewPage = nullptr;
    QToolButton *mcBtnNextPage = nullptr;
    QToolButton *mcBtnSwitchMode = nullptr;
    QToolButton *mcBtnRetrieve = nullptr;
    QToolButton *mcBtnSend = nullptr;
    QToolButton *mcBtnClose = nullptr;
    QLabel *mcLblPageNo = nullptr;
    QPushButton *mcBtnThumbnails = nullptr;
    QList<QWidget *> mlstToolButtons;
    QList<QLabel *> mlstFeatureLabels;
    QList<OuterFrameForColor *> mlstColorFrames;
    QList<OuterFrameForPenSize *> mlstSizeFrames;
    QMap<OuterFrameForPenSize *, int> mmapSizeFrameToWidth;
    OuterFrameForColor *mpPrevColorFrame = nullptr;
    OuterFrameForColor *mpCurColorFrame = nullptr;
    OuterFrameForPenSize *mpPrevSizeFrame = nullptr;
    OuterFrameForPenSize *mpCurSizeFrame = nullptr;
    // The pen pop-up's labels and buttons, made once and connected once.
    QList<QWidget *> mlstContainerWidgets;

    static int screenCount();
    // The bars show the second screen's mode, Retrieve and Send buttons and
    // their captions.
    static bool showsScreenButtons();
    static void pinPageRect(QGraphicsScene *pPage, const QRectF &cRect);

    void SetInitalValues();
    void createViewForAnotherScreen();
    void showWindow(bool bDesktopMode);
    void updateBackground();
    QGraphicsScene *newSceneForView();
    void SetStyleSheetForWBFeatures(const QString &strObjectName);
    void SetStyleSheetForSizeContainer(const QString &strUnused);
    void createToolBar();
    void createToolBarForLinux();
    void SetFeaturesNameOnLbl();
    void SetFeaturesNameOnLblForLinux();
    void OpenDialogsOnCloseClick();
    void SaveWBBeforeClose(const QList<QGraphicsItem *> &lstItems);
    void RemoveImgRect();
    void CloseAllWidgetsOnCloseClick();

    // Pages, thumbnails and notes.
    void SaveImgForEachPage(int nPage);
    void CreateThumbnails();
    void SetNotesEditorOnToolSelection();
    QString pageImagePath(int nPage) const;
    QString pageNotesPath(int nPage) const;

    // Export: the files a save to strPath writes, the dispatch by the
    // path's type and the PDF writer. The writers return false when a file
    // could not be written.
    QStringList exportTargets(const QString &strPath) const;
    void SaveFileAfterCustomDialog(const QString &strPath);
    bool SaveFileAsPDF(const QString &strPath);
    void OpenDialogBoxForDesktopSave();

    // Copies of one screen's page content (strokes, pictures, texts) onto
    // the page the other screen shows.
    void DrawItemsOnPrimaryScene();
    void DrawItemsOnAnotherScene();

    // The second screen's own pages and the two layouts.
    ToolBar *mpOtherToolBar = nullptr;
    QToolButton *mcBtnOtherPrevPage = nullptr;
    QToolButton *mcBtnOtherNextPage = nullptr;
    QLabel *mcLblOtherPageNo = nullptr;
    QLabel *mcLblOtherPage = nullptr;
    QGraphicsScene *mpOtherScreenScene = nullptr;
    void SetAttributesGeoAccToMultiScrMode();
    void SetAttributesGeoAccToWideMode();
    void setOnOffPropOfSendBtn();
    // Whether a page rectangle of this width belongs to the multiple-screen
    // mode on a primary screen nPrimaryWidth wide.
    static bool isMultiScreenWidth(double dWidth, int nPrimaryWidth);
    // Where a copy lands across the screens (sx: left of the second screen,
    // Wp: primary width, nDesktop: desktop width); a negative width is none.
    static int sentX(int nX, int nSecondLeft);
    static int retrievedX(int nX, int nPrimaryWidth, int nSecondLeft);
    static double sentTextWidth(int nX, int nSecondLeft, int nDesktopWidth);

    // Pictures chosen in a file dialog after a rubber band on either view
    // (the path goes to that view's mstrImagePath and onto the board).
    void OpenFileDialogForImg();
    void OpenFileDialogForImgOnAnotherScreen();

    // A null button (a bar without it) is left alone.
    static void enableButton(QAbstractButton *pButton, bool bEnabled);
    // Notes typed into a page's panel that no save wrote; the panels' text
    // taken as saved (after a save, or when the user discarded it).
    bool notesUnsaved() const;
    void markNotesSaved();
    // The close asks before it loses work: drawing not saved (the items of
    // the pages that count) or notes not saved.
    bool holdsUnsavedWork(const QList<QGraphicsItem *> &lstDrawing) const;
    // The Save button, for drawing that is there to save (or not); notes not
    // saved keep it enabled either way.
    void enableSave(bool bDrawing);
    // Hides the pen and eraser option pop-ups that are up.
    void hideOptionPopups();
    // The save of a participant's board: the standard save dialog, then the
    // export of the path chosen.
    void saveWithFileDialog();
    // Every tool first ends the text entry open on either view: a text being
    // typed becomes a text item of its page (and of the paired page).
    void finishTextEntries();

    // Area capture: the capture window while a capture runs, the prompt
    // that asks where the captured area goes, the frozen screen picture,
    // the captures saved in this whiteboard and the last one's path.
    WBCustomCaptureWindow *mpCaptureWindow = nullptr;
    QWidget *mpCaptureDialog = nullptr;
    QPixmap mpixScreen;
    int mnCaptureCount = 0;
    QString mstrCapturedImage;
    // Size given to the last inserted full-desktop shot.
    int mnCapturedWidth = 0;
    int mnCapturedHeight = 0;
    // The board the next picked picture goes to: 0 the primary board, 1 the
    // second screen's; kept until the next choice.
    int mnImageTargetScreen = 0;
    void getScreenPixmap();
    // Screen 0 from (0, 0) at its size, by the build's own capture where it
    // has one; null when that gives none.
    QPixmap captureOneScreen();
    // The desktop's cArea as the screen shows it. Every picture of the
    // screen is taken through here or captureOneScreen(): the notice of a
    // save, over the board or the overlay, is taken off the screen first.
    QPixmap grabDesktop(const QRect &cArea);
    void clearScreenForGrab();
    void AskWhereToSave();
    // Puts a captured picture on the current page or a new one.
    void SetCapturedImage(const QString &strPath, bool bNewPage);

public slots:
    void SlotNUVClicked();
    void SlotShowKeyboard();
    void SlotShowDesktop();
    void SlotCloseWhiteBoard();
    void createPenOptions();
    void createEraserOptions();
    void SlotSetEraserSize();
    void SlotPen();
    void SlotHighlighter();
    void SlotEraser();
    void SlotArrow();
    void SlotSelector();
    void SlotChangeMode();
    void SlotSetPenColor();
    void SlotSetPenWidth();
    void SlotEraseAll();
    void SlotAddText();
    void SlotAddImage();
    // Puts the picture file on the board in the image rectangle.
    void SlotChkAndSetImg(QString strPath);
    void SlotAddNewPage();
    void SlotNextPage();
    void SlotPreviousPage();
    void SlotShowThumbnails();
    void SlotThumbnailItemClicked(QListWidgetItem *pItem);
    void SlotCreateNotes();
    void SlotSaveNotes();
    void SlotCaptureArea();
    void SlotAddCapturedAreaToCurrentPg();
    void SlotAddCapturedAreaToNewPg();
    void RemoveCustomCaptureWindow();
    void SlotCloseDialogWindow();
    void SlotOpenFileBrowser();
    void SlotChangeFont();
    // A page's notes changed (typed, or cleared by an erase).
    void notesEdited();
    void SlotSwitchMode();
    void SlotSendScreenOnExtendedScreen();
    void SlotRetrieveScreenFromExtendedScreen();
    void SlotNextPageForAnotherScreen();
    void SlotPreviousPageForAnotherScreen();

private:
    // One bar button: object name, tool tip (empty for none), icon.
    QToolButton *barButton(const QString &strName, const QString &strTip, const QString &strIcon, int nX);
    QFrame *barSeparator(int nX);
    QLabel *caption(const QString &strText, QWidget *pUnder, int nOffset, int nY, int nWidth, int nHeight,
                    bool bCentred, bool bWrap);
    void startBar();
    void placeBarButtons(bool bFullBar);
    void makeChoicePanels();
    void makeCaptions(bool bFullBar);
    void buildColourAndSizeChoices();
    void finishBar();
    void clearPageRecords(QGraphicsScene *pPage, bool bSecondScreen);
    // Shows page mnCurrentPage after Next (bForward) or Previous.
    void showPage(bool bForward);
    // Walks one page on, storing the page left; false when there is none.
    bool stepTo(int nTarget);
    bool savePictures(const QString &strPath);
    // Second screen: the page mode applied when a page is shown, the
    // extended pages discarded, one picture of a view taken off for good,
    // the label of the shown extended page and the page buttons' end state.
    void applyPageMode();
    void discardExtendedPages();
    void dropPicture(BoardView *pView, const QString &strName);
    void dropTexts(BoardView *pView, QGraphicsScene *pPage);
    void showOtherPageNumber();
    void setSendRetrieveAfterOtherPaging();
    bool multiScreenLayout() const;
    void placeBoardWidgets(int nLeft, int nBarX);
    void setCaptions(bool bWide);
    void showSendAndRetrieve();
    QGraphicsTextItem *copyText(BoardView *pTo, QGraphicsScene *pTarget, const QGraphicsTextItem *pSource,
                                const QPoint &cAt, double dWidth);
    bool mbClosed = false;
    // Removes the board's picture copies (their writes first).
    void dropPictureCopies();
    QString askImagePath();
    void openShareBrowser();
};

#endif
