// The whiteboard session: construction, the window, the pages' background,
// the drawing tools and the close of every window.
#include "WhiteBoardController.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QListWidget>
#include <QGraphicsPolygonItem>
#include <QGraphicsTextItem>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

#include <pwd.h>
#include <unistd.h>

#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "CScreens.h"
#include "CSettingAuthentication.h"
#include "CUnitConfig.h"
#include "CWBMainWidget.h"
#include "NotesEditor.h"
#include "OtherScreenView.h"
#include "SaveDialog.h"
#include "ToolBar.h"
#include "WBBoardView.h"
#include "WBAlert.h"
#include "WBDesktopAnnotationController.h"
#include "WBVariant.h"
#include "WhiteBoardItemRect.h"
#include "WBPopup.h"
#include "WhiteBoardItems.h"
#include "WhiteBoardScene.h"
#include "WhiteBoardView.h"

namespace {
const char *const kszHighlighted = "background-color: rgb(178,178,178);border-style: outset;border-width: 3px;"
                                   "border-radius: 15px;border-color: beige;";
const char *const kszPlain = "QToolButton {background-color: transparent; color: white;} QToolButton QWidget { "
                             "color: black;}";

// The name of the button that invoked a tool slot, or the fallback when the
// slot was called directly.
QString senderName(const QObject *pSender, const char *pszFallback)
{
    return pSender ? pSender->objectName() : QLatin1String(pszFallback);
}
} // namespace

WhiteBoardController::WhiteBoardController(CMainWindow *pMainWindow, QObject *pParent)
    : QObject(pParent), mpMainWindow(pMainWindow)
{
    SetInitalValues();
    const QString strHome = mpMainWindow ? mpMainWindow->DataFolder()
                                         : QString::fromLocal8Bit(qgetenv("TESSALO_HOME"));
    mstrDataPath = strHome + QStringLiteral("/WhiteBoard");
    mstrTempPath = QDir::tempPath() + QStringLiteral("/WhiteBoard");
    mFont.setFamily(QStringLiteral("Verdana"));
    mFont.setPointSize(10);
    mFont.setPixelSize(20);
    mnMinScreenHeight = Screens::geometry(0).height();
    if (screenCount() > 1)
        mnMinScreenHeight = qMin(mnMinScreenHeight, Screens::geometry(1).height());
    // A folder that cannot be made shows up later, when a file is written.
    QDir().mkpath(mstrDataPath);
    QDir().mkpath(mstrTempPath);
    mbSaved = true;
    mpDesktopAnnotation = new WBDesktopAnnotationController(this, nullptr);

    mpMainWidget = new CWBMainWidget(nullptr);
    mpView = new WhiteBoardView(this, nullptr);
    mpView->setAttribute(Qt::WA_TranslucentBackground);
    mpView->setCacheMode(QGraphicsView::CacheNone);
    mpView->setAttribute(Qt::WA_MouseTracking);
    mpView->setAcceptDrops(true);
    mpMainWidget->setCentralWidget(mpView);
    mpView->setStyleSheet(QStringLiteral("QWidget {background-color: rgba(127, 127, 127, 0)}"));
    // With two screens the window is lower than a page: the page is shown
    // from its top-left corner, without scroll bars, so that page and
    // desktop coordinates stay one.
    mpView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mpView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mpView->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    const QRect cScreen0 = Screens::geometry(0);
    mpCurrentScene = new WhiteBoardScene(mpView, nullptr);
    mpView->setSceneRect(1, 1, cScreen0.width() - 1, cScreen0.height() - 1);
    pinPageRect(mpCurrentScene, mpView->sceneRect());
    mpView->setScene(mpCurrentScene);
    mnPageCount = 1;
    mnCurrentPage = 1;
    mmapPages.insert(1, mpCurrentScene);
    mpView->mmapPageToArea.insert(mpCurrentScene, mpView->sceneRect());

    mnPenWidth = 3;
    mclrPen = Qt::red;
    mclrHighlighter = QColor(255, 0, 0, 75);
    mnHighlighterWidth = 3;
    mdEraserSize = 20.0;

    // The full bar needs a primary screen at least 1281 pixels wide.
    const bool bFullBar = mrectPrimary.right() - mrectPrimary.left() > 1279;
    if (bFullBar)
        createToolBar();
    else
        createToolBarForLinux();
    mpPenOptions = new QWidget(nullptr);
    mpEraserOptions = new QWidget(nullptr);
    mbPenMode = mbHighlighterMode = mbCaptureMode = false;

    createViewForAnotherScreen();
    SlotPen();
    SetStyleSheetForSizeContainer(QString());
    if (bFullBar)
        SetFeaturesNameOnLbl();
    else
        SetFeaturesNameOnLblForLinux();
    mbClosing = false;
    mcLblPageNo->setText(QString::number(mnCurrentPage));
    mbUpdateThumbnail = false;
    CreateThumbnails();
    mcBtnThumbnails = new QPushButton(mpMainWidget);
    mcBtnThumbnails->setWindowFlags(mcBtnThumbnails->windowFlags() | Qt::FramelessWindowHint);
    mcBtnThumbnails->setFlat(true);
    mcBtnThumbnails->setGeometry(0, 130, 20, 40);
    mcBtnThumbnails->setIcon(QIcon(QStringLiteral(":/l/pages_open.png")));
    mcBtnThumbnails->setIconSize(QSize(20, 40));
    connect(mcBtnThumbnails, &QPushButton::clicked, this, &WhiteBoardController::SlotShowThumbnails);
    connect(mcListThumbnails, &QListWidget::itemPressed, this, &WhiteBoardController::SlotThumbnailItemClicked);
}

WhiteBoardController::~WhiteBoardController()
{
    dropPictureCopies();
    // An open save dialog has no parent and points at this board.
    delete mpSaveDialog;
    mpSaveDialog = nullptr;
    // The capture window and prompt have no parent either.
    RemoveCustomCaptureWindow();
    // The primary view closes the bar and the pop-ups as it goes, so it goes
    // before the window that holds the bar.
    delete mpView;
    mpView = nullptr;
    delete mpMainWidget;
    mpToolBar = nullptr;
    delete mpOtherScreenView;
    delete mpDesktopAnnotation;
    delete mpPenOptions;
    delete mpEraserOptions;
    for (QGraphicsScene *pPage : qAsConst(mmapPages))
        delete pPage;
    qDeleteAll(mlstOtherScenes);
}

int WhiteBoardController::screenCount() { return Screens::count(); }

QString WhiteBoardController::pictureFolder() { return mpDesktopAnnotation ? mpDesktopAnnotation->tempFolder() : QString(); }

void WhiteBoardController::dropPictureCopies()
{
    mcPictureCopies.removeAll(mlstSavedImages);
    mlstSavedImages.clear();
}

void WhiteBoardController::SetInitalValues()
{
    mnPageCount = 0;
    const QRect cDesktop = Screens::desktop();
    mrectDesktop = QRect(0, 0, cDesktop.width(), cDesktop.height());
    const int nPrimary = Screens::primary();
    mrectPrimary = Screens::geometry(nPrimary);
    if (screenCount() > 1)
        mSecondaryRect = Screens::geometry(nPrimary == 0 ? 1 : 0);
}

void WhiteBoardController::showWindow(bool bDesktopMode)
{
    updateBackground();
    const QRect cScreen0 = Screens::geometry(0);
    const int nHeight = screenCount() > 1 ? mnMinScreenHeight - 1 : cScreen0.height() - 1;
    mpMainWidget->setGeometry(1, 1, cScreen0.width() - 1, nHeight);
    mpMainWidget->setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    if (bDesktopMode)
        return;
    if (mpToolBar)
        mpToolBar->show();
    mpMainWidget->show();
    mpView->horizontalScrollBar()->setValue(mpView->horizontalScrollBar()->minimum());
    mpView->verticalScrollBar()->setValue(mpView->verticalScrollBar()->minimum());
}

void WhiteBoardController::updateBackground()
{
    if (mpCurrentScene && mpCurrentScene->backgroundBrush().style() == Qt::NoBrush)
        mpCurrentScene->setBackgroundBrush(QBrush(Qt::white, Qt::SolidPattern));
}

QGraphicsScene *WhiteBoardController::newSceneForView()
{
    if (!mpCurrentScene)
        return nullptr;
    mpCurrentScene = new WhiteBoardScene(mpView, nullptr);
    pinPageRect(mpCurrentScene, mpView->sceneRect());
    return mpCurrentScene;
}

// A page scene left to grow its own rectangle rebuilds its item index each
// time the items' bounds change, which an eraser sweep over a full page does
// at every step; the page keeps the rectangle of the view it is made for.
void WhiteBoardController::pinPageRect(QGraphicsScene *pPage, const QRectF &cRect)
{
    pPage->setSceneRect(cRect);
}

void WhiteBoardController::SetStyleSheetForWBFeatures(const QString &strObjectName)
{
    for (QWidget *pButton : qAsConst(mlstToolButtons))
        pButton->setStyleSheet(QLatin1String(pButton->objectName() == strObjectName ? kszHighlighted : kszPlain));
}

void WhiteBoardController::enableButton(QAbstractButton *pButton, bool bEnabled)
{
    if (pButton)
        pButton->setEnabled(bEnabled);
}

bool WhiteBoardController::notesUnsaved() const
{
    for (const NotesEditor *pEditor : mmapNotesEditors)
        if (pEditor && pEditor->holdsUnsaved())
            return true;
    return false;
}

void WhiteBoardController::markNotesSaved()
{
    for (NotesEditor *pEditor : qAsConst(mmapNotesEditors))
        if (pEditor)
            pEditor->markSaved();
}

bool WhiteBoardController::holdsUnsavedWork(const QList<QGraphicsItem *> &lstDrawing) const
{
    return (!mbSaved && !lstDrawing.isEmpty()) || notesUnsaved();
}

void WhiteBoardController::enableSave(bool bDrawing) { enableButton(mcBtnSaveNotes, bDrawing || notesUnsaved()); }

void WhiteBoardController::notesEdited()
{
    if (notesUnsaved())
        enableButton(mcBtnSaveNotes, true);
}

void WhiteBoardController::hideOptionPopups()
{
    if (mpPenOptions && mpPenOptions->isVisible()) {
        mpPenOptions->hide();
        mbPenOptionsShown = false;
    }
    if (mpEraserOptions && mpEraserOptions->isVisible()) {
        mpEraserOptions->hide();
        mbEraserOptionsShown = false;
    }
}

// A selection frame goes before a tool, a page or a mode changes.
void WhiteBoardController::RemoveImgRect()
{
    if (mpView->mpFrame && mpView->mpFrame->isVisible()) {
        mpView->mpFrame->hide();
        mpView->dropFrame();
    }
    if (screenCount() > 1 && mpOtherScreenView && mmapSceneToOtherScene.contains(mpView->scene())
        && mpOtherScreenView->isVisible() && mpOtherScreenView->mpFrame && mpOtherScreenView->mpFrame->isVisible()) {
        mpOtherScreenView->mpFrame->hide();
        mpOtherScreenView->dropFrame();
    }
}

void WhiteBoardController::finishTextEntries()
{
    mpView->SetTextOnView();
    if (screenCount() > 1 && mpOtherScreenView)
        mpOtherScreenView->SetTextOnView();
}

// ------------------------------------------------------------ tools

void WhiteBoardController::SlotPen()
{
    const QString strName = senderName(sender(), "Pen");
    SetNotesEditorOnToolSelection();
    finishTextEntries();
    RemoveImgRect();
    mbPenMode = true;
    mbHighlighterMode = false;
    SetStyleSheetForWBFeatures(strName);
    mclrPen.setAlpha(255);
    mPen.setColor(mclrPen);
    mPen.setWidth(mnPenWidth);
    mpView->setPenForDrawing(mPen);
    RemoveCustomCaptureWindow();
    mbCaptureMode = false;
    mpView->setCursor(Qt::CrossCursor);
    if (screenCount() > 1 && mpOtherScreenView) {
        mpOtherScreenView->setPenForDrawing(mPen);
        mpOtherScreenView->setCursor(Qt::CrossCursor);
    }
}

void WhiteBoardController::SlotHighlighter()
{
    mbPenMode = false;
    mbHighlighterMode = true;
    SetStyleSheetForWBFeatures(senderName(sender(), ""));
    mpView->setCursor(Qt::CrossCursor);
    mclrPen.setAlpha(75);
    mPen.setColor(mclrPen);
    mPen.setWidth(mnHighlighterWidth);
    mpView->setPenForDrawing(mPen);
}

void WhiteBoardController::SlotEraser()
{
    const QString strName = senderName(sender(), "Eraser");
    SetNotesEditorOnToolSelection();
    finishTextEntries();
    RemoveImgRect();
    const QPixmap cEraser(QStringLiteral(":/l/eraser.png"));
    const QCursor cCursor(cEraser);
    mpView->setCursor(cCursor);
    SetStyleSheetForWBFeatures(strName);
    mpView->setEraserSize(mdEraserSize);
    if (screenCount() > 1 && mpOtherScreenView) {
        mpOtherScreenView->setEraserSize(mdEraserSize);
        mpOtherScreenView->setCursor(cCursor);
    }
    RemoveCustomCaptureWindow();
    mbCaptureMode = false;
}

void WhiteBoardController::SlotArrow()
{
    SetNotesEditorOnToolSelection();
    mpView->SetTextOnView();
    if (mpOtherScreenView)
        mpOtherScreenView->SetTextOnView();
    SetStyleSheetForWBFeatures(senderName(sender(), "Arrow"));
    auto toArrow = [](BoardView *pView) {
        pView->setCursor(Qt::ArrowCursor);
        pView->mbPenMode = pView->mbEraserMode = pView->mbSelectorMode = pView->mbTextArmed = false;
        pView->mbArrowMode = true;
        pView->mbFrameActive = false;
    };
    toArrow(mpView);
    mbPenMode = false;
    RemoveCustomCaptureWindow();
    mbCaptureMode = false;
    if (screenCount() > 1 && mpOtherScreenView)
        toArrow(mpOtherScreenView);
}

// No bar of the whiteboard has these two; they stay for callers of the
// slot interface.
void WhiteBoardController::SlotSelector()
{
    const QObject *pSender = sender();
    mpView->mbPenMode = mpView->mbEraserMode = false;
    mpView->mbSelectorMode = true;
    mpView->setCursor(Qt::OpenHandCursor);
    SetStyleSheetForWBFeatures(pSender ? pSender->property("toolTip").toString() : QString());
}

void WhiteBoardController::SlotChangeMode()
{
    const QObject *pSender = sender();
    mpView->mbPenMode = mpView->mbEraserMode = false;
    if (screenCount() > 1 && mpOtherScreenView)
        mpOtherScreenView->mbPenMode = mpOtherScreenView->mbEraserMode = false;
    SetStyleSheetForWBFeatures(pSender ? pSender->property("toolTip").toString() : QString());
}

void WhiteBoardController::SlotSetPenColor()
{
    static const struct
    {
        const char *pszName;
        Qt::GlobalColor eColour;
    } s_aColours[] = {{"Red Color", Qt::red},
                      {"Green Color", Qt::green},
                      {"Blue Color", Qt::blue},
                      {"Yellow Color", Qt::yellow},
                      {"Black Color", Qt::black}};
    QObject *pSender = sender();
    if (pSender) {
        const QString strName = pSender->objectName();
        for (const auto &oColour : s_aColours)
            if (strName == QLatin1String(oColour.pszName))
                mclrPen = QColor(oColour.eColour);
    }
    if (mbPenMode) {
        mPen.setColor(mclrPen);
    } else if (mbHighlighterMode) {
        mclrPen.setAlpha(75);
        mPen.setColor(mclrPen);
    }
    mpView->setPenForDrawing(mPen);
    if (pSender) {
        mpPenOptions->hide();
        mbPenOptionsShown = false;
    }
    if (!mbHighlighterMode)
        SlotPen();
    if (pSender)
        SetStyleSheetForWBFeatures(QStringLiteral("Pen"));
}

void WhiteBoardController::SlotSetPenWidth()
{
    QObject *pSender = sender();
    if (!pSender) {
        mPen.setWidth(mnPenWidth);
        mpView->setPenForDrawing(mPen);
        SlotPen();
        return;
    }
    const QString strName = pSender->objectName();
    if (strName == QLatin1String("Thick Size"))
        mnPenWidth = mnHighlighterWidth = 3;
    else if (strName == QLatin1String("Thicker Size"))
        mnPenWidth = mnHighlighterWidth = 5;
    else if (strName == QLatin1String("Thickest Size"))
        mnPenWidth = mnHighlighterWidth = 8;
    mPen.setWidth(mnPenWidth);
    mpView->setPenForDrawing(mPen);
    mpPenOptions->hide();
    mbPenOptionsShown = false;
    SlotPen();
    SetStyleSheetForWBFeatures(QStringLiteral("Pen"));
}

// Drops a page's entries from a view's records after the page was cleared.
void WhiteBoardController::clearPageRecords(QGraphicsScene *pPage, bool bSecondScreen)
{
    BoardView *pView = bSecondScreen ? static_cast<BoardView *>(mpOtherScreenView) : mpView;
    // The pictures closed on the page were its content too.
    pView->freeClosed(pPage);
    mcPageTop.forget(pPage);
    pView->mmapPageToStrokes.remove(pPage);
    // The page's live pictures went with the clear; their records go too
    // (the close handle of a picture put again from the same saved file
    // looks through them).
    QList<QGraphicsScene *> lstPages = mmapPages.values();
    lstPages += mlstOtherScenes;
    pView->forgetPicturesOff(lstPages);
    pView->mmapPageToImageNames.remove(pPage);
    const QList<QGraphicsTextItem *> lstTexts = pView->mmapPageToTexts.values(pPage);
    for (QGraphicsTextItem *pText : lstTexts)
        pView->mmapTextToPos.remove(pText);
    pView->mmapPageToTexts.remove(pPage);
    if (auto *pBoardPage = dynamic_cast<BoardScene *>(pPage))
        pBoardPage->mpPressedItem = nullptr;
    // The frame was one of the page's items and went with them.
    if (pView->mpFrame && !pView->mpFrame->scene()) {
        pView->mlstFrames.removeAll(pView->mpFrame);
        pView->mpFrame = nullptr;
    }
    pView->mpPressedItem = nullptr;
    pView->mpSelectedImage = nullptr;
    pView->mpImageItem = nullptr;
}

void WhiteBoardController::SlotEraseAll()
{
    QObject *pSender = sender();
    SlotArrow();
    QGraphicsScene *pPage = mpView->scene();
    // The frame of either view is no item of the page any more once the
    // page is cleared; it goes first so no pointer is left on it.
    mpView->dropFrame();
    if (pPage) {
        pPage->clear();
        clearPageRecords(pPage, false);
    }
    if (screenCount() > 1 && mpOtherScreenView && mpOtherScreenView->isVisible()) {
        QGraphicsScene *pPaired = mmapSceneToOtherScene.value(pPage, nullptr);
        if (pPaired) {
            mpOtherScreenView->dropFrame();
            pPaired->clear();
            clearPageRecords(pPaired, true);
            enableButton(mcBtnRetrieve, false);
            mpOtherScreenView->setCursor(Qt::ArrowCursor);
            mbCaptureMode = false;
            mpOtherScreenView->mbTextEditing = false;
        }
        mpOtherScreenView->initialisePenForDrawing();
    }
    // Erasing from a button (Erase All, Clear Page, the close prompt's
    // Discard) takes the page's notes too, so no export writes them again.
    if (pSender) {
        SetStyleSheetForWBFeatures(pSender->objectName());
        if (NotesEditor *pNotes = mmapNotesEditors.value(pPage, nullptr))
            pNotes->mpTextEdit->clear();
    }
    mpView->setCursor(Qt::ArrowCursor);
    RemoveCustomCaptureWindow();
    mbCaptureMode = false;
    mpView->mbTextEditing = false;
    for (auto it = mmapPages.cbegin(); it != mmapPages.cend(); ++it) {
        const QRectF cArea = QRectF(mpView->mmapPageToArea.value(it.value()).toRect());
        if (!it.value()->items(cArea).isEmpty()) {
            mbSaved = false;
            enableButton(mcBtnSaveNotes, true);
            break;
        }
        mbSaved = true;
        enableSave(false);
    }
    enableButton(mcBtnSend, pPage && !pPage->items(QRectF(mpView->mmapPageToArea.value(pPage).toRect())).isEmpty());
    mbUpdateThumbnail = true;
    mpView->initialisePenForDrawing();
}

// ------------------------------------------------------------ pop-ups of the compact bar

// Both pop-ups are built on first use and keep their buttons, each connected
// once, so opening them again stacks no widgets or connections.
void WhiteBoardController::createPenOptions()
{
    if (!mpEraserOptions->isHidden()) {
        mpEraserOptions->hide();
        mbEraserOptionsShown = false;
    }
    if (mbPenOptionsShown) {
        mpPenOptions->hide();
        mbPenOptionsShown = false;
        return;
    }
    mpPenOptions->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    mpPenOptions->setGeometry(70, mpToolBar->height() + 10, 250, 50);
    mpPenOptions->setStyleSheet(QStringLiteral("background-color: QColor(119,119,119,255);border-radius: 10px;"));
    if (mlstContainerWidgets.isEmpty()) {
        auto label = [this](const QString &strText, const QRect &cGeometry) {
            mlstContainerWidgets.append(WBPopup::addLabel(mpPenOptions, strText, cGeometry));
        };
        label(tr("Colors"), QRect(25, 10, 50, 10));
        label(tr("Thickness"), QRect(170, 10, 100, 10));
        static const struct
        {
            const char *pszIcon;
            const char *pszName;
            bool bColour;
        } s_aButtons[] = {{":/l/RedColor.png", "Red Color", true},       {":/l/GreenColor.png", "Green Color", true},
                          {":/l/BlueColor.png", "Blue Color", true},     {":/l/YellowColor.png", "Yellow Color", true},
                          {":/l/BlackColor.png", "Black Color", true},   {":/l/smallPen.png", "Thick Size", false},
                          {":/l/mediumPen.png", "Thicker Size", false}, {":/l/largePen.png", "Thickest Size", false}};
        int nX = 10;
        for (const auto &oButton : s_aButtons) {
            QToolButton *pButton =
                WBPopup::addButton(mpPenOptions, oButton.pszName, oButton.pszIcon, 15, QRect(nX, 30, 15, 15));
            mlstContainerWidgets.append(pButton);
            if (oButton.bColour)
                connect(pButton, &QToolButton::clicked, this, &WhiteBoardController::SlotSetPenColor);
            else
                connect(pButton, &QToolButton::clicked, this, &WhiteBoardController::SlotSetPenWidth);
            nX += 30;
        }
    }
    if (mpPenOptions->isHidden()) {
        mpPenOptions->show();
        mbPenOptionsShown = true;
    }
}

void WhiteBoardController::createEraserOptions()
{
    if (!mpPenOptions->isHidden()) {
        mpPenOptions->hide();
        mbPenOptionsShown = false;
    }
    if (mbEraserOptionsShown) {
        mpEraserOptions->hide();
        mbEraserOptionsShown = false;
        return;
    }
    mpEraserOptions->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    mpEraserOptions->setGeometry(mcBtnEraser->x() + 20, mpToolBar->height() + 10, 40, 40);
    mpEraserOptions->setStyleSheet(QStringLiteral("background-color: QColor(119,119,119,255);border-radius: 10px;"));
    if (!mpEraserOptions->findChild<QToolButton *>()) {
        QToolButton *pClear =
            WBPopup::addButton(mpEraserOptions, "Clear Page", ":/l/clearPage.png", 32, QRect(5, 5, 32, 32));
        connect(pClear, &QToolButton::clicked, this, &WhiteBoardController::SlotSetEraserSize);
    }
    if (mpEraserOptions->isHidden()) {
        mpEraserOptions->show();
        mbEraserOptionsShown = true;
    }
}

void WhiteBoardController::SlotSetEraserSize()
{
    mpEraserOptions->hide();
    mbEraserOptionsShown = false;
    SlotEraseAll();
    SetStyleSheetForWBFeatures(QStringLiteral("Eraser"));
}

// ------------------------------------------------------------ window

void WhiteBoardController::SlotNUVClicked()
{
    if (!mpMainWindow)
        return;
    mpMainWindow->show();
    mpMainWindow->raise();
    mpMainWindow->activateWindow();
}

// Only the room unit's own client has the unit's on-screen keyboard.
void WhiteBoardController::SlotShowKeyboard()
{
    if (mpMainWindow && mpMainWindow->Master() && mpMainWindow->Master()->mbGateway)
        CSettingAuthentication::StartKeyboardScript();
}

void WhiteBoardController::SlotShowDesktop()
{
    SetNotesEditorOnToolSelection();
    RemoveImgRect();
    mpView->SetTextOnView();
    mpToolBar->hide();
    mpMainWidget->hide();
    mpEraserOptions->hide();
    mbEraserOptionsShown = false;
    mpPenOptions->hide();
    mbPenOptionsShown = false;
    if (mpMainWindow && mpMainWindow->Master())
        mpMainWindow->Master()->CreatRmvWhiteBrdFile(0);
    if (screenCount() > 1 && mpOtherScreenView)
        mpOtherScreenView->hide();
    RemoveCustomCaptureWindow();
    mbCaptureMode = false;
    if (mpMainWindow)
        mpMainWindow->AnimationWhiteBoard();
    mpDesktopAnnotation->showWindow();
    mpDesktopAnnotation->SlotSelector();
}

// ------------------------------------------------------------ close

void WhiteBoardController::SlotCloseWhiteBoard()
{
    if (mpSaveDialog && mpSaveDialog->isVisible())
        return;
    RemoveCustomCaptureWindow();
    // A text still being typed is part of the board, as for any tool.
    finishTextEntries();
    mbClosing = true;
    // Only what lies wholly on the primary screen counts as unsaved drawing.
    const QRectF cPrimary(mrectPrimary.topLeft(), mrectPrimary.size());
    QList<QGraphicsItem *> lstItems;
    for (int n = 1; n <= mmapPages.size(); ++n)
        if (QGraphicsScene *pPage = mmapPages.value(n, nullptr))
            lstItems += pPage->items(cPrimary, Qt::ContainsItemShape);
    // Notes typed since the last save are work to lose as well, on a page
    // with drawing or without.
    if (!holdsUnsavedWork(lstItems)) {
        OpenDialogsOnCloseClick();
        return;
    }
    QMessageBox oBox;
    WBAlert::prepare(oBox);
    oBox.setText(QStringLiteral("The document has been modified."));
    oBox.setInformativeText(QStringLiteral("Do you want to save your changes?"));
    oBox.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    oBox.button(QMessageBox::Save)->setText(tr("Save"));
    oBox.button(QMessageBox::Discard)->setText(tr("Discard"));
    oBox.button(QMessageBox::Cancel)->setText(tr("Cancel"));
    oBox.setDefaultButton(QMessageBox::Save);
    switch (oBox.exec()) {
    case QMessageBox::Discard:
        SlotEraseAll();
        mbSaved = true;
        markNotesSaved();
        OpenDialogsOnCloseClick();
        break;
    case QMessageBox::Save:
        SaveWBBeforeClose(lstItems);
        break;
    default:
        mbSaved = false;
        mbClosing = false;
        break;
    }
}

// The second step of the close: drawing or notes still pending on the
// desktop overlay are asked about before everything closes.
void WhiteBoardController::OpenDialogsOnCloseClick()
{
    if (!mbClosing)
        return;
    WBDesktopAnnotationController *pOverlay = mpDesktopAnnotation;
    if (pOverlay->mbOverlayClear) {
        CloseAllWidgetsOnCloseClick();
        return;
    }
    // The overlay's drawing: its items, not the empty working items of
    // each colour.
    const bool bDrawing = !pOverlay->mpBoardView->items(mrectDesktop, Qt::ContainsItemShape).isEmpty();
    if (bDrawing || (pOverlay->mpNotesEditor && !pOverlay->mpNotesEditor->plainText().isEmpty()))
        OpenDialogBoxForDesktopSave();
    else
        CloseAllWidgetsOnCloseClick();
}

// The items were collected before the answer; a selection frame among them
// goes first (which leaves the list stale), so Save always opens the save
// dialog and the export finishes the close. A board of notes alone is saved
// as well.
void WhiteBoardController::SaveWBBeforeClose(const QList<QGraphicsItem *> &lstItems)
{
    if (lstItems.isEmpty() && !notesUnsaved())
        return;
    RemoveImgRect();
    SlotSaveNotes();
    if (mbSaved && mbClosing)
        CloseAllWidgetsOnCloseClick();
}

// The on-screen keyboard goes with the board; only our own user's keyboard.
static void endKeyboard()
{
    const struct passwd *pUser = getpwuid(geteuid());
    if (!pUser)
        return;
    QProcess oKill;
    oKill.setProgram(CUnitConfig::programPath(QStringLiteral("killall"), QStringLiteral("/usr/bin/killall")));
    oKill.setArguments({QStringLiteral("-9"), QStringLiteral("-u"), QString::fromLocal8Bit(pUser->pw_name),
                        QStringLiteral("eekboard")});
    // Its one complaint is "no process found", the usual case (no keyboard
    // was brought up): nothing for the client's output.
    oKill.setStandardOutputFile(QProcess::nullDevice());
    oKill.setStandardErrorFile(QProcess::nullDevice());
    oKill.startDetached();
}

// Closes every window of the whiteboard; the main window forgets it and the
// controller goes once control is back in the event loop.
void WhiteBoardController::CloseAllWidgetsOnCloseClick()
{
    // Closing the second screen's view comes back here through its close
    // event.
    if (mbClosed)
        return;
    mbClosed = true;
    RemoveCustomCaptureWindow();
    // Nothing of the board reads its picture copies any more.
    dropPictureCopies();
    if (mpCurrentScene) {
        mpView->dropFrame();
        mpCurrentScene->clear();
        clearPageRecords(mpCurrentScene, false);
    }
    mpView->close();
    mpMainWidget->close();
    if (mpPenOptions)
        mpPenOptions->close();
    if (mpEraserOptions)
        mpEraserOptions->close();
    if (screenCount() > 1 && mpOtherScreenView)
        mpOtherScreenView->close();
    if (mpMainWindow) {
        if (mpMainWindow->mpWhiteBoard == this)
            mpMainWindow->mpWhiteBoard = nullptr;
        if (CNUVMaster *pMaster = mpMainWindow->Master())
            pMaster->CreatRmvWhiteBrdFile(0);
        deleteLater();
    }
    if (WBVariant::current().bClosesEndKeyboard)
        endKeyboard();
}
