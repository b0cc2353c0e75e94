// The whiteboard's area capture, the insertion of captured pictures, the
// share browser's hand-off and the font of the text tool.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "CMainWindow.h"
#include "CNUVFunc.h"
#include "CNUVData.h"
#include "CNUVMaster.h"
#include "CScreens.h"
#include "CWBMainWidget.h"
#include "OtherScreenView.h"
#include "ToolBar.h"
#include "WBAlert.h"
#include "WBBoardView.h"
#include "WBCustomCaptureWindow.h"
#include "WBVariant.h"
#include "WBDesktopAnnotationController.h"
#include "WhiteBoardController.h"
#include "WhiteBoardView.h"

namespace {
// Lets the user cut an area out of a picture of the desktop, saves it as a PNG and places it on a
// board page. SlotCaptureArea drives this: it grabs the screen into mpixScreen, runs the capture
// window on it, writes the file and opens a prompt, whose buttons lead to SetCapturedImage with
// the path kept in mstrCapturedImage. The mode flags decide how a picture is placed, and each
// insertion ends in the arrow tool. The share browser's opening and the choice of text font stand
// apart from this path.
const char kszPromptPicture[] = " QPushButton:pressed {background-color: transparent;}QPushButton:flat {border: none;}";

// The button is a child of the prompt, so it is deleted with it and needs no clean-up of its own.
QPushButton *promptButton(QWidget *pPrompt, const QString &strIcon, int nIconSize, const QRect &cGeometry)
{
    auto *pButton = new QPushButton(pPrompt);
    pButton->setFlat(true);
    pButton->setIcon(QIcon(strIcon));
    pButton->setIconSize(QSize(nIconSize, nIconSize));
    pButton->setGeometry(cGeometry);
    return pButton;
}
} // namespace

void WhiteBoardController::SlotCaptureArea()
{
    SetNotesEditorOnToolSelection();
    mpView->SetTextOnView();
    // An earlier capture window or prompt goes first, because both pointers are overwritten
    // further down and neither object has a parent to delete it.
    RemoveCustomCaptureWindow();
    mbCaptureMode = true;
    mbDesktopShotMode = false;
    mbPenMode = false;
    SetStyleSheetForWBFeatures(sender() ? sender()->objectName() : QStringLiteral("Capture Area"));
    auto modesOff = [](BoardView *pView) {
        pView->mbEraserMode = pView->mbPenMode = pView->mbTextArmed = pView->mbSelectorMode = false;
    };
    modesOff(mpView);
    if (screenCount() > 1 && mpOtherScreenView) {
        mpOtherScreenView->SetTextOnView();
        modesOff(mpOtherScreenView);
    }
    updateBackground();
    mpCaptureWindow = new WBCustomCaptureWindow(this, nullptr);
    // The screens are grabbed before the window is mapped: without a
    // compositor a window of opacity 0 is drawn opaque and would be in the
    // picture.
    getScreenPixmap();
    // The local pointer identifies this run. RemoveCustomCaptureWindow nulls the member, and a
    // newer capture would store another window there; in both cases the comparison after execute
    // fails and nothing is saved.
    WBCustomCaptureWindow *pWindow = mpCaptureWindow;
    const int nResult = pWindow->execute(mpixScreen);
    // A tool may have ended the capture while the window was up.
    if (nResult == 1 && mpCaptureWindow == pWindow) {
        const QPixmap cArea = pWindow->getSelectedPixmap();
        QDir().mkpath(mstrDataPath);
        // An earlier capture is never replaced: a name still taken (from an
        // earlier whiteboard) is passed over for the next free number.
        do {
            // With the count at 0 and CapturedArea.png and CapturedArea1.png on disk, the loop
            // settles on CapturedArea2.png and leaves the count at 3 for the next capture.
            mstrCapturedImage = mstrDataPath
                + (mnCaptureCount == 0 ? QStringLiteral("/CapturedArea.png")
                                       : QStringLiteral("/CapturedArea%1.png").arg(mnCaptureCount));
            ++mnCaptureCount;
        } while (QFileInfo::exists(mstrCapturedImage));
        if (!cArea.save(mstrCapturedImage, "PNG"))
            CNUVFunc::WriteLog(QStringLiteral("WBCAP"), QStringLiteral("not written ") + mstrCapturedImage);
        mpCaptureDialog = new QWidget(nullptr);
        AskWhereToSave();
    }
    updateBackground();
}

void WhiteBoardController::clearScreenForGrab()
{
    WBAlert::takeSavedOffScreen(mpMainWidget);
    if (mpDesktopAnnotation)
        WBAlert::takeSavedOffScreen(mpDesktopAnnotation->mpBoardView);
}

// Window id 0 asks Qt for the desktop instead of a single window.
QPixmap WhiteBoardController::grabDesktop(const QRect &cArea)
{
    clearScreenForGrab();
    return QGuiApplication::primaryScreen()->grabWindow(0, cArea.x(), cArea.y(), cArea.width(), cArea.height());
}

QPixmap WhiteBoardController::captureOneScreen()
{
    const QSize cSize = Screens::geometry(0).size();
    if (const auto fnCapture = WBVariant::current().fnCaptureOneScreen) {
        // grabDesktop does this itself, but the variant's own function does not pass through it.
        clearScreenForGrab();
        return fnCapture(cSize.width(), cSize.height());
    }
    return grabDesktop(QRect(QPoint(0, 0), cSize));
}

// Fills mpixScreen, which SlotCaptureArea then hands to the capture window. With one screen
// counted, the screen under the pointer is taken, or the primary one when the pointer lies on
// none.
void WhiteBoardController::getScreenPixmap()
{
    if (screenCount() == 1) {
        QScreen *pScreen = QGuiApplication::screenAt(QCursor::pos());
        const QRect cScreen = (pScreen ? pScreen : QGuiApplication::primaryScreen())->geometry();
        // What is pending reaches the screen before it is grabbed.
        if (QAbstractEventDispatcher *pDispatcher = QCoreApplication::eventDispatcher())
            pDispatcher->flush();
        QApplication::sync();
        mpixScreen = grabDesktop(cScreen);
        return;
    }
    // mrectDesktop starts at 0,0 by construction, so a second screen left of the primary must
    // supply the start. With that screen at x -1920 and a desktop 3840 wide, the grab covers -1920
    // to 1919; with it on the right, the grab starts at 0.
    const int nX = mSecondaryRect.x() < 0 ? mSecondaryRect.x() : 0;
    mpixScreen = grabDesktop(QRect(nX, 0, mrectDesktop.width(), mrectDesktop.height()));
}

// Fills the bare widget made by SlotCaptureArea and returns at once; the answer arrives later
// through one of the three connected slots.
void WhiteBoardController::AskWhereToSave()
{
    QWidget *pPrompt = mpCaptureDialog;
    pPrompt->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // For a primary screen from 0 to 1919 the centre is 959, so the 300 pixel wide prompt starts
    // at 809.
    const int nCentre = (mrectPrimary.left() + mrectPrimary.right()) / 2;
    pPrompt->setGeometry(nCentre - 150, 100, 300, 175);
    (new QLabel(tr("Add to Current Page"), pPrompt))->setGeometry(10, 120, 135, 20);
    (new QLabel(tr("Add to New Page"), pPrompt))->setGeometry(155, 120, 115, 20);
    QPushButton *pCurrent =
        promptButton(pPrompt, QStringLiteral(":/l/addItemToCurrentPage.svg"), 125, QRect(5, 10, 125, 125));
    QPushButton *pNew = promptButton(pPrompt, QStringLiteral(":/l/addItemToNewPage.svg"), 125, QRect(150, 10, 125, 125));
    QPushButton *pClose = promptButton(pPrompt, QStringLiteral(":/l/closetab.png"), 16, QRect(0, 0, 16, 16));
    pCurrent->setObjectName(QStringLiteral("Add to Current Page"));
    pNew->setObjectName(QStringLiteral("Add to New Page"));
    pCurrent->setStyleSheet(QLatin1String(kszPromptPicture));
    pNew->setStyleSheet(QLatin1String(kszPromptPicture));
    connect(pCurrent, &QPushButton::clicked, this, &WhiteBoardController::SlotAddCapturedAreaToCurrentPg);
    connect(pNew, &QPushButton::clicked, this, &WhiteBoardController::SlotAddCapturedAreaToNewPg);
    connect(pClose, &QPushButton::clicked, this, &WhiteBoardController::SlotCloseDialogWindow);
    pPrompt->show();
}

void WhiteBoardController::SlotAddCapturedAreaToCurrentPg() { SetCapturedImage(mstrCapturedImage, false); }
void WhiteBoardController::SlotAddCapturedAreaToNewPg() { SetCapturedImage(mstrCapturedImage, true); }

void WhiteBoardController::RemoveCustomCaptureWindow()
{
    if (mpCaptureWindow) {
        mpCaptureWindow->close();
        // The removal can run while the window's own exec unwinds.
        mpCaptureWindow->deleteLater();
        // Nulled at once although the object lives until the event loop deletes it, so a repeated
        // call does nothing and SlotCaptureArea sees that its window is gone.
        mpCaptureWindow = nullptr;
    }
    if (mpCaptureDialog) {
        // ... and from one of the prompt's own buttons.
        mpCaptureDialog->hide();
        mpCaptureDialog->deleteLater();
        mpCaptureDialog = nullptr;
    }
}

// Serves the prompt's close button and also SetCapturedImage. The saved PNG stays on disk.
void WhiteBoardController::SlotCloseDialogWindow()
{
    if (mpCaptureDialog) {
        mpCaptureDialog->hide();
        mpCaptureDialog->deleteLater();
        mpCaptureDialog = nullptr;
    }
    // This also clears mbCaptureMode and removes the capture window.
    SlotArrow();
    // SlotArrow highlights the button named like the sender, which here can be a button of the
    // prompt, so the arrow is highlighted by name afterwards.
    SetStyleSheetForWBFeatures(QStringLiteral("Arrow"));
}

// Area captures, from the board or the overlay, keep their size if they fit; desktop shots are
// always scaled. With none of these modes set nothing is inserted, but the arrow tool is still
// selected.
void WhiteBoardController::SetCapturedImage(const QString &strPath, bool bNewPage)
{
    const bool bOverlayArea = mpDesktopAnnotation && mpDesktopAnnotation->mbAreaCaptureMode;
    const int nW0 = Screens::geometry(0).width();
    // A picture wider than screen 0 gets the view's aspect, less 80 pixels
    // of height, at w0 - 100.
    auto fitted = [this, nW0](int nWidth, int nHeight) {
        if (nWidth <= nW0)
            return QSize(nWidth, nHeight);
        const int nFitWidth = nW0 - 100;
        // With screen 0 and the view at 1920 by 1080, a picture 2400 wide becomes 1820 by 943:
        // 1080 * 1820 / 1920 is 1023, less 80. Multiplying first keeps the integer division from
        // losing the ratio, and qMax prevents a division by zero.
        return QSize(nFitWidth, mpView->height() * nFitWidth / qMax(1, mpView->width()) - 80);
    };
    // The second view gets a copy at the same position and size, but only while it is visible and
    // the primary view reports its partner as shown.
    auto onSecondScreen = [this](const QString &strFile, const QSize &cSize) {
        if (screenCount() > 1 && mpOtherScreenView && mpOtherScreenView->isVisible() && mpView->partnerShown())
            mpOtherScreenView->AddImgToview(strFile, 50, 85, cSize.width(), cSize.height(), 0);
    };
    if (mbCaptureMode || bOverlayArea) {
        if (mbCaptureMode)
            SlotCloseDialogWindow();
        // The page is added before the picture, since AddImgToview is not told which page to use.
        if (bNewPage)
            SlotAddNewPage();
        const QImage cImage(strPath);
        mnImgX = 50;
        mnImgY = 85;
        const QSize cSize = fitted(cImage.width(), cImage.height());
        mnImgWidth = cSize.width();
        mnImgHeight = cSize.height();
        mpView->AddImgToview(strPath, mnImgX, mnImgY, mnImgWidth, mnImgHeight, 0);
        onSecondScreen(strPath, cSize);
    } else if (mbDesktopShotMode) {
        // A desktop shot is taken with the board hidden, so the overlay gives way and the board's
        // windows return before anything is placed.
        if (mpDesktopAnnotation && mpDesktopAnnotation->mpBoardView)
            mpDesktopAnnotation->mpBoardView->hide();
        mpMainWidget->show();
        mpView->show();
        mpToolBar->show();
        if (screenCount() > 1 && mpOtherScreenView && !mlstOtherScenes.isEmpty())
            mpOtherScreenView->show();
        if (bNewPage)
            SlotAddNewPage();
        // The same formula as in fitted, but applied whatever the size of the picture in the file.
        mnCapturedWidth = nW0 - 100;
        mnCapturedHeight = mpView->height() * mnCapturedWidth / qMax(1, mpView->width()) - 80;
        mnImgX = 50;
        mnImgY = 85;
        mnImgWidth = mnCapturedWidth;
        mnImgHeight = mnCapturedHeight;
        mpView->AddImgToview(strPath, mnImgX, mnImgY, mnImgWidth, mnImgHeight, 0);
        onSecondScreen(strPath, QSize(mnCapturedWidth, mnCapturedHeight));
    }
    // Needed here as well, because overlay captures and desktop shots do not pass through
    // SlotCloseDialogWindow.
    SlotArrow();
    SetStyleSheetForWBFeatures(QStringLiteral("Arrow"));
    mpView->setCursor(Qt::ArrowCursor);
    mpView->mbArrowMode = true;
    mpView->mbFrameActive = false;
    mpView->mbPenMode = false;
    mbPenMode = false;
    mbUpdateThumbnail = true;
}

// The bar's "File Browser": its pick goes to the primary board.
void WhiteBoardController::SlotOpenFileBrowser()
{
    mnImageTargetScreen = 0;
    openShareBrowser();
}

void WhiteBoardController::openShareBrowser()
{
    // The controller can be built without a main window, so both pointers are checked before they
    // are followed.
    if (!mpMainWindow || !mpMainWindow->Master()) {
        CNUVFunc::WriteLog(QStringLiteral("WBFB"), QStringLiteral("no main window for the share browser"));
        return;
    }
    mpMainWindow->OpenTeslDir(mpMainWindow->Master()->mpData->GetT7AdminJid(), 2);
}

void WhiteBoardController::SlotChangeFont()
{
    const QFont cInitial(QStringLiteral("Verdana"), 16);
    bool bChosen = false;
    const QFont cChosen = QFontDialog::getFont(&bChosen, cInitial, mpMainWidget);
    // Cancelling the dialog also sets a font: Verdana 16, not the one the view had before.
    const QFont cFont = bChosen ? cChosen : cInitial;
    auto apply = [&cFont](BoardView *pView) {
        pView->mcFont = cFont;
        // Only the text item that has the focus changes at once; other texts on the page keep
        // their font.
        if (pView->mpTextItem && pView->mpTextItem->hasFocus())
            pView->mpTextItem->setFont(cFont);
    };
    apply(mpView);
    if (screenCount() > 1 && mpOtherScreenView && mpOtherScreenView->isVisible())
        apply(mpOtherScreenView);
}
