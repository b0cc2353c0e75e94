// The whiteboard on two screens: the second screen's view with its bar and
// pages, the multiple-screen and wide layouts, the mode a page is shown in,
// Send and Retrieve with the copies of page content between the screens.
#include "WhiteBoardController.h"

#include <QApplication>
#include <QDebug>
#include <QGraphicsPolygonItem>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "CScreens.h"
#include "CWBMainWidget.h"
#include "NotesEditor.h"
#include "OtherScreenScene.h"
#include "OtherScreenView.h"
#include "ToolBar.h"
#include "WhiteBoardItemRect.h"
#include "WhiteBoardItems.h"
#include "WhiteBoardView.h"

namespace {
// Shared by the bars of both screens; the panels of the primary board start 2 pixels below it.
const int knBarHeight = 75;

// The bar owns the button. It starts disabled, because there is nothing to page through until
// pages have been sent.
QToolButton *otherBarButton(QWidget *pBar, const QString &strIcon, const QString &strText, const QString &strTip,
                            const QRect &cPlace)
{
    auto *pButton = new QToolButton(pBar);
    pButton->setIcon(QIcon(strIcon));
    pButton->setText(strText);
    pButton->setToolTip(strTip);
    pButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    pButton->setIconSize(QSize(40, 40));
    pButton->setStyleSheet(QStringLiteral("background-color: transparent;color: black;"));
    pButton->setGeometry(cPlace);
    pButton->setEnabled(false);
    return pButton;
}
} // namespace

// ------------------------------------------------------------ offsets

bool WhiteBoardController::isMultiScreenWidth(double dWidth, int nPrimaryWidth)
{
    // Pages and windows of the multiple-screen mode are made one pixel narrower than the screen,
    // so for a primary width of 1920 both 1920 and 1919 count. Any other width, such as 3839, is
    // taken as wide.
    return dWidth == nPrimaryWidth || dWidth == nPrimaryWidth - 1;
}

// An x of 0 or less is handed over as it is: the receiving view's own
// placement rule decides where it lands.
int WhiteBoardController::sentX(int nX, int nSecondLeft) { return nX > 0 ? nX + nSecondLeft : nX; }

// Carries an x from the second screen back to the primary one. With a primary width of 1920, x
// 2020 on a screen to the right gives 100, and x -1820 on a screen to the left gives 100 too.
int WhiteBoardController::retrievedX(int nX, int nPrimaryWidth, int nSecondLeft)
{
    return nSecondLeft >= 0 ? nX - nPrimaryWidth : nX + nPrimaryWidth;
}

// Gives the wrap width for a text at nX, 5 pixels short of the second screen's far edge. On the
// right, with a desktop 3840 wide, x 2020 gives 1815. On the left the edge is x 0, so -1820 gives
// 1815 as well. A negative result, as for x 0 or more there, means no wrapping.
double WhiteBoardController::sentTextWidth(int nX, int nSecondLeft, int nDesktopWidth)
{
    if (nSecondLeft >= 0)
        return nDesktopWidth - nX - 5;
    return nX < 0 ? -nX - 5 : -1;
}

bool WhiteBoardController::multiScreenLayout() const
{
    // The exact width is asked for here: unlike in isMultiScreenWidth, a window one pixel narrower
    // does not count.
    return mpMainWidget && mpMainWidget->width() == mrectPrimary.width();
}

// ------------------------------------------------------------ the extended view

void WhiteBoardController::createViewForAnotherScreen()
{
    // With one screen mpOtherScreenView is not set here, which is why the other methods test it
    // before use.
    if (screenCount() <= 1)
        return;
    const QRect cScreen1 = Screens::geometry(1);
    // The view has no parent, so it is a window of its own and must be deleted explicitly, as
    // applyPageMode does.
    mpOtherScreenView = new OtherScreenView(this, nullptr);
    mpOtherScreenView->setGeometry(cScreen1);
    mpOtherScreenView->setAttribute(Qt::WA_TranslucentBackground);
    mpOtherScreenView->setCacheMode(QGraphicsView::CacheNone);
    mpOtherScreenView->setAttribute(Qt::WA_MouseTracking);
    mpOtherScreenView->setAcceptDrops(true);
    mpOtherScreenView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mpOtherScreenView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mpOtherScreenView->setStyleSheet(QStringLiteral("QWidget {background-color: rgba(127, 127, 127, 0)}"));

    // The bar belongs to the view, and the buttons and labels to the bar. Deleting the view
    // deletes them too, and the members are only valid again once this method has run.
    mpOtherToolBar = new ToolBar(mpOtherScreenView);
    mpOtherToolBar->setGeometry(0, 0, cScreen1.width(), knBarHeight);
    mpOtherToolBar->setStyleSheet(QStringLiteral("background-color: rgb(178,178,178);"));
    mcBtnOtherPrevPage = otherBarButton(mpOtherToolBar, QStringLiteral(":/l/previousPage.png"), tr("Previous"),
                                        tr("Previous Page"), QRect(50, 10, 60, 60));
    mcBtnOtherNextPage = otherBarButton(mpOtherToolBar, QStringLiteral(":/l/nextPage.png"), tr("Next"),
                                        tr("Next Page"), QRect(120, 10, 50, 60));
    mcLblOtherPageNo = new QLabel(mpOtherToolBar);
    mcLblOtherPageNo->setFont(QFont(QStringLiteral("Arial"), 15));
    mcLblOtherPageNo->setGeometry(195, 15, 35, 25);
    mcLblOtherPage = new QLabel(tr("Page No."), mpOtherToolBar);
    mcLblOtherPage->setFont(QFont(QStringLiteral("Arial"), 8));
    mcLblOtherPage->setGeometry(185, 48, 50, 25);
    // Stays hidden until the first Send shows it; its visibility is what the Send and Retrieve
    // rules go by.
    mpOtherScreenView->hide();
    connect(mcBtnOtherNextPage, &QToolButton::clicked, this, &WhiteBoardController::SlotNextPageForAnotherScreen);
    connect(mcBtnOtherPrevPage, &QToolButton::clicked, this,
            &WhiteBoardController::SlotPreviousPageForAnotherScreen);
}

// Takes every extended page off the second screen and deletes it, with the records that point into
// it. The order matters: records first, then the view's scene, then the pages themselves.
void WhiteBoardController::discardExtendedPages()
{
    // A copy, as the member list is emptied at once while the pages are still needed below.
    const QList<QGraphicsScene *> lstPages = mlstOtherScenes;
    mmapSceneToOtherScene.clear();
    mlstOtherScenes.clear();
    mpOtherScreenScene = nullptr;
    if (mpOtherScreenView) {
        // The frame and the text entry may point at items of these pages, so they are let go
        // before any item leaves.
        mpOtherScreenView->dropFrame();
        mpOtherScreenView->mpTextItem = nullptr;
        for (QGraphicsScene *pPage : lstPages) {
            const QList<QGraphicsPolygonItem *> lstSegments = mpOtherScreenView->mmapPageToStrokes.values(pPage);
            mpOtherScreenView->mmapPageToStrokes.remove(pPage);
            // A recorded segment may no longer lie on the page; such a one is passed over.
            for (QGraphicsPolygonItem *pSegment : lstSegments)
                if (pSegment->scene() == pPage)
                    mpOtherScreenView->takeOffSegment(pPage, pSegment, false);
            clearPageRecords(pPage, true);
        }
        // Every picture of the view lay on one of these pages.
        mpOtherScreenView->mmapImageToFile.clear();
        mpOtherScreenView->mmapFileToName.clear();
        mpOtherScreenView->mmapNameToRect.clear();
        mpOtherScreenView->mmapNameToZ.clear();
        // The view must let go of its page before that page is deleted.
        mpOtherScreenView->setScene(nullptr);
        mpOtherScreenView->hide();
    }
    // The pages have no parent, so they are deleted here, and each takes its remaining items with
    // it.
    qDeleteAll(lstPages);
}

// ------------------------------------------------------------ modes and layouts

namespace {
// The button shows the mode that a press leads to, not the present one. SlotSwitchMode and
// SlotAddNewPage compare its tool tip to learn the mode, so the texts must match theirs exactly,
// including the translation context, hence WhiteBoardController::tr.
void setModeButton(QToolButton *pButton, bool bWide)
{
    if (!pButton)
        return;
    if (bWide) {
        pButton->setIcon(QIcon(QStringLiteral(":/l/MultipleDesktop.png")));
        pButton->setToolTip(WhiteBoardController::tr("Switch to Multiple Screen Mode"));
    } else {
        pButton->setIcon(QIcon(QStringLiteral(":/l/WideDesktop.png")));
        pButton->setToolTip(WhiteBoardController::tr("Switch To Wide Screen"));
    }
}
} // namespace

// Both layouts place every widget from its fixed position, so laying out
// again (a wide page after a wide page) moves nothing further.
void WhiteBoardController::placeBoardWidgets(int nLeft, int nBarX)
{
    // nLeft is where the primary screen begins inside the window, and nBarX is where the tool bar
    // goes. Sizes come from the screens rather than from the widgets' present places.
    const int nWidth = mrectPrimary.width();
    const int nHeight = mrectPrimary.height();
    if (mpToolBar)
        mpToolBar->setGeometry(nBarX, 0, nWidth, knBarHeight);
    // The width is kept as it is, so a closed panel of width 0 stays closed.
    if (mcListThumbnails)
        mcListThumbnails->setGeometry(nLeft, knBarHeight + 2, mcListThumbnails->width(), nHeight - knBarHeight);
    // The button sits at the panel's edge: at nLeft when the panel is closed, 270 further right
    // when it is open.
    if (mcBtnThumbnails)
        mcBtnThumbnails->setGeometry(nLeft + (mcListThumbnails && mcListThumbnails->width() == 0 ? 0 : 270), 130,
                                     20, 40);
    if (!mpNotesEditor)
        return;
    // The notes editor is placed only while the last page is empty; otherwise it stays where it
    // is.
    QGraphicsScene *pLast = mmapPages.value(mnPageCount, nullptr);
    if (pLast && !pLast->items(mpView->mmapPageToArea.value(pLast)).isEmpty())
        return;
    // The editor fills the right 300 pixels of the primary screen. With a width of 1920 and nLeft
    // 0 it starts at 1620 and its button at 1600.
    const int nX = nLeft + nWidth - 300;
    mpNotesEditor->setGeometry(nX, knBarHeight + 2, 300, mrectDesktop.height() - knBarHeight);
    if (mpNotesEditor->mcBtnShowHide)
        mpNotesEditor->mcBtnShowHide->setGeometry(nX - 20, 160, 20, 40);
}

void WhiteBoardController::SetAttributesGeoAccToMultiScrMode()
{
    mpMainWidget->setGeometry(mrectPrimary);
    placeBoardWidgets(0, 1);
}

void WhiteBoardController::SetAttributesGeoAccToWideMode()
{
    // With the second screen on the right, the primary screen is at the window's left edge and
    // nothing has to shift.
    if (mSecondaryRect.x() >= 0) {
        mpMainWidget->setGeometry(mrectDesktop);
        placeBoardWidgets(0, 1);
        return;
    }
    // With the second screen on the left, say at x -1920, the window starts there. The primary
    // screen then begins 1920 pixels into the window, and the widgets move by as much.
    const int nShift = -mSecondaryRect.x();
    mpMainWidget->setGeometry(QRect(mSecondaryRect.topLeft(), mrectDesktop.size()));
    placeBoardWidgets(nShift, nShift);
}

void WhiteBoardController::setCaptions(bool bWide)
{
    // Guards the three at() calls below, which need those labels to exist.
    if (mlstFeatureLabels.size() < 3)
        return;
    mlstFeatureLabels.at(0)->setText(bWide ? tr("Multiple Screen") : tr("Wide Desktop"));
    // These two captions come and go with the Send and Retrieve buttons.
    mlstFeatureLabels.at(1)->setVisible(!bWide);
    mlstFeatureLabels.at(2)->setVisible(!bWide);
}

// Back in the multiple-screen mode the bars that show Send and Retrieve
// show them again (the wide mode hid them).
void WhiteBoardController::showSendAndRetrieve()
{
    if (!showsScreenButtons())
        return;
    if (mcBtnSend)
        mcBtnSend->show();
    if (mcBtnRetrieve)
        mcBtnRetrieve->show();
}

// A page shown by paging takes the mode its rectangle gives it.
void WhiteBoardController::applyPageMode()
{
    if (screenCount() < 2)
        return;
    // Relies on the caller having set the view's scene rectangle to that of the page.
    if (!isMultiScreenWidth(mpView->sceneRect().width(), mrectPrimary.width())) {
        // Goes before the delete, because it clears the records through the view.
        discardExtendedPages();
        delete mpOtherScreenView;
        mpOtherScreenView = nullptr;
        // A new hidden view is made at once, so that a later Send finds one ready and the bar's
        // members point at living widgets.
        createViewForAnotherScreen();
        setModeButton(mcBtnSwitchMode, true);
        SetAttributesGeoAccToWideMode();
        if (mcBtnSend)
            mcBtnSend->hide();
        if (mcBtnRetrieve)
            mcBtnRetrieve->hide();
        setCaptions(true);
        return;
    }
    setModeButton(mcBtnSwitchMode, false);
    SetAttributesGeoAccToMultiScrMode();
    showSendAndRetrieve();
    // With nothing shown on the second screen both buttons go off. showPage then calls
    // setOnOffPropOfSendBtn, which turns Send on again for a page that has content.
    if (!mpOtherScreenView || !mpOtherScreenView->isVisible()) {
        enableButton(mcBtnRetrieve, false);
        enableButton(mcBtnSend, false);
    }
}

void WhiteBoardController::SlotSwitchMode()
{
    const QObject *pSender = sender();
    const QRect cScreen0 = Screens::geometry(0);
    // Read once up front, since setModeButton changes the tool tip in either branch.
    const QString strTip = mcBtnSwitchMode ? mcBtnSwitchMode->toolTip() : QString();
    if (strTip == tr("Switch to Multiple Screen Mode")) {
        setModeButton(mcBtnSwitchMode, false);
        setCaptions(false);
        showSendAndRetrieve();
        // On a 1920 by 1080 screen the window becomes 1919 by 1079, a width isMultiScreenWidth
        // accepts.
        mpMainWidget->setGeometry(1, 1, cScreen0.width() - 1, cScreen0.height() - 1);
    } else if (strTip == tr("Switch To Wide Screen")) {
        // The wide board covers the second screen itself, so the pages sent there are given up,
        // not stored.
        discardExtendedPages();
        setModeButton(mcBtnSwitchMode, true);
        if (mcBtnSend)
            mcBtnSend->hide();
        if (mcBtnRetrieve)
            mcBtnRetrieve->hide();
        setCaptions(true);
        const int nSecondWidth = screenCount() > 1 ? Screens::geometry(1).width() : 0;
        // Two screens 1920 wide give 3839, which applyPageMode later reads as wide.
        mpMainWidget->setGeometry(1, 1, cScreen0.width() + nSecondWidth - 1, mnMinScreenHeight - 2);
    }
    // A press of the button starts a fresh page in the new mode, while earlier pages with content
    // keep theirs. The tool tip has been changed by now, so SlotAddNewPage sees the new mode.
    if (pSender && pSender->objectName() == QLatin1String("SwitchMode"))
        SlotAddNewPage();
    // Fetched after SlotAddNewPage, so it is the page now in view, perhaps the new one, whose
    // rectangle is set to that of the window.
    QGraphicsScene *pPage = mpView->scene();
    if (pPage && mpView->mmapPageToArea.contains(pPage))
        mpView->mmapPageToArea.insert(pPage, QRectF(mpMainWidget->geometry()));
}

// ------------------------------------------------------------ Send and Retrieve state

void WhiteBoardController::setOnOffPropOfSendBtn()
{
    QGraphicsScene *pPage = mpView->scene();
    const bool bShown = screenCount() > 1 && mpOtherScreenView && mpOtherScreenView->isVisible();
    // True when the second screen shows the very copy of the page in view. Sending or retrieving
    // would then have nothing to bring over, so both buttons go off.
    const bool bPairShown = bShown && pPage && mpOtherScreenView->scene()
        && mmapSceneToOtherScene.value(pPage, nullptr) == mpOtherScreenView->scene();
    // While the second screen is not shown, Retrieve is left as it was.
    if (bShown)
        enableButton(mcBtnRetrieve, !bPairShown);
    const QList<QGraphicsItem *> lstItems =
        pPage ? pPage->items(QRectF(mpView->mmapPageToArea.value(pPage).toRect())) : QList<QGraphicsItem *>();
    if (screenCount() < 2)
        return;
    // Send also needs something on the page, counted within its recorded rectangle.
    enableButton(mcBtnSend, !bPairShown && !lstItems.isEmpty());
}

// Looks backwards twice: from the extended page to its primary page, and from that to its number.
// The label thus shows the primary page's number, not the position in the list: if pages 2 and 5
// were sent, the second one shows 5. Without a pair it shows 0.
void WhiteBoardController::showOtherPageNumber()
{
    QGraphicsScene *pShown = mpOtherScreenView ? mpOtherScreenView->scene() : nullptr;
    QGraphicsScene *pPrimary = pShown ? mmapSceneToOtherScene.key(pShown, nullptr) : nullptr;
    const int nPage = pPrimary ? mmapPages.key(pPrimary, 0) : 0;
    if (mcLblOtherPageNo)
        mcLblOtherPageNo->setText(QString::number(nPage));
}

// Sets the two buttons after the second screen has turned a page. It uses mpOtherScreenView
// unchecked, so callers must have tested it, as both paging slots do.
void WhiteBoardController::setSendRetrieveAfterOtherPaging()
{
    QGraphicsScene *pPage = mpView->scene();
    if (pPage && mpOtherScreenView->scene() && mmapSceneToOtherScene.value(pPage, nullptr) == mpOtherScreenView->scene()) {
        enableButton(mcBtnSend, false);
        enableButton(mcBtnRetrieve, false);
        return;
    }
    enableButton(mcBtnRetrieve, true);
    if (pPage && !pPage->items(QRectF(0, 0, mpView->width(), mpView->height())).isEmpty())
        enableButton(mcBtnSend, true);
}

void WhiteBoardController::SlotNextPageForAnotherScreen()
{
    if (!mpOtherScreenView)
        return;
    const int nIndex = mlstOtherScenes.indexOf(mpOtherScreenView->scene());
    // The entry in progress is let go, not finished.
    mpOtherScreenView->mpTextItem = nullptr;
    // Also covers the empty list: indexOf gives -1, and so does size() - 1.
    if (nIndex == mlstOtherScenes.size() - 1)
        return;
    mpOtherScreenView->setScene(mlstOtherScenes.value(nIndex + 1, nullptr));
    enableButton(mcBtnOtherPrevPage, true);
    showOtherPageNumber();
    // nIndex is the position before the step, so this asks whether the page now shown is the last
    // one.
    if (nIndex + 1 == mlstOtherScenes.size() - 1)
        enableButton(mcBtnOtherNextPage, false);
    setSendRetrieveAfterOtherPaging();
}

void WhiteBoardController::SlotPreviousPageForAnotherScreen()
{
    if (!mpOtherScreenView)
        return;
    mpOtherScreenView->mpTextItem = nullptr;
    const int nIndex = mlstOtherScenes.indexOf(mpOtherScreenView->scene());
    // Covers the first page as well as a scene that is not in the list, for which indexOf gives
    // -1.
    if (nIndex <= 0)
        return;
    enableButton(mcBtnOtherNextPage, true);
    mpOtherScreenView->setScene(mlstOtherScenes.value(nIndex - 1, nullptr));
    showOtherPageNumber();
    // The step went from position 1 to 0, the first page.
    if (nIndex == 1)
        enableButton(mcBtnOtherPrevPage, false);
    setSendRetrieveAfterOtherPaging();
}

// ------------------------------------------------------------ Send and Retrieve

void WhiteBoardController::SlotSendScreenOnExtendedScreen()
{
    // Copies the page in view to the second screen, then moves the primary board on to an empty
    // page. A page sent before is copied onto its existing partner; otherwise a new extended page
    // is made and paired with it.
    SetNotesEditorOnToolSelection();
    RemoveImgRect();
    SaveImgForEachPage(mnCurrentPage);
    mpView->SetTextOnView();
    if (mpOtherScreenView)
        mpOtherScreenView->SetTextOnView();
    QGraphicsScene *pPage = mpView->scene();
    if (screenCount() < 2 || !mpOtherScreenView || !pPage)
        return;
    if (QGraphicsScene *pPaired = mmapSceneToOtherScene.value(pPage, nullptr)) {
        const int nTo = mlstOtherScenes.indexOf(pPaired);
        // Counted along by hand, one for each step of the paging slots. From position 0 to
        // position 2 the first loop runs twice and the second not at all.
        int nAt = mlstOtherScenes.indexOf(mpOtherScreenView->scene());
        for (; nTo >= 0 && nAt < nTo; ++nAt)
            SlotNextPageForAnotherScreen();
        for (; nTo >= 0 && nAt > nTo; --nAt)
            SlotPreviousPageForAnotherScreen();
        mcLblOtherPageNo->setText(QString::number(mnCurrentPage));
        // Must come before SlotAddNewPage, which changes the scene that the copy is taken from.
        DrawItemsOnAnotherScene();
        SlotAddNewPage();
        enableButton(mcBtnRetrieve, true);
        return;
    }
    // It has no parent; its place in mlstOtherScenes is what lets discardExtendedPages delete it.
    auto *pNew = new OtherScreenScene(mpOtherScreenView, nullptr);
    mpOtherScreenScene = pNew;
    // The extended page uses desktop coordinates, so its rectangle starts at the second screen's
    // own corner. sentX moves copied positions there.
    pNew->setSceneRect(mSecondaryRect);
    mpOtherScreenView->setSceneRect(mSecondaryRect);
    mpOtherScreenView->setScene(pNew);
    // The pairing is what later lets Send refresh this copy and Retrieve find the way back.
    mmapSceneToOtherScene.insert(pPage, pNew);
    mlstOtherScenes.append(pNew);
    if (pNew->backgroundBrush() != QBrush(Qt::white, Qt::SolidPattern))
        pNew->setBackgroundBrush(QBrush(Qt::white, Qt::SolidPattern));
    mpOtherScreenView->setGeometry(Screens::geometry(1));
    mpOtherScreenView->show();
    mpOtherToolBar->show();
    mcLblOtherPageNo->setText(QString::number(mnCurrentPage));
    DrawItemsOnAnotherScene();
    SlotAddNewPage();
    enableButton(mcBtnRetrieve, true);
    // The new page is the last in the list, so any earlier ones lie before it.
    if (mlstOtherScenes.size() > 1)
        enableButton(mcBtnOtherPrevPage, true);
}

// Brings the page shown on the second screen back onto the primary page it was sent from, turning
// the primary board to that page first.
void WhiteBoardController::SlotRetrieveScreenFromExtendedScreen()
{
    SetNotesEditorOnToolSelection();
    mpView->SetTextOnView();
    if (mpOtherScreenView)
        mpOtherScreenView->SetTextOnView();
    QGraphicsScene *pShown = mpOtherScreenView ? mpOtherScreenView->scene() : nullptr;
    if (!pShown)
        return;
    // An extended page always has its primary page; one without would
    // have the copy overwrite whatever page 1 holds.
    QGraphicsScene *pPaired = mmapSceneToOtherScene.key(pShown, nullptr);
    const int nPage = pPaired ? mmapPages.key(pPaired, 0) : 0;
    if (nPage == 0)
        return;
    // Positive means going back, negative going on. From page 5 to page 2 it is 3, so the first
    // loop runs three times and the second not at all. Each step stores the page it leaves.
    const int nSteps = mnCurrentPage - nPage;
    for (int i = 0; i < nSteps; ++i)
        SlotPreviousPage();
    for (int i = 0; i < -nSteps; ++i)
        SlotNextPage();
    DrawItemsOnPrimaryScene();
    // Both screens now show the same pair, so neither button has anything to do.
    if (mpView->scene() == pPaired) {
        enableButton(mcBtnSend, false);
        enableButton(mcBtnRetrieve, false);
    }
}

// ------------------------------------------------------------ copies between the screens

// The copy's item goes only once neither view's frame nor any record points
// at it.
void WhiteBoardController::dropPicture(BoardView *pView, const QString &strName)
{
    WhiteBoardItems *pImage = pView->mmapNameToImage.value(strName, nullptr);
    if (pImage) {
        // Frames are dropped in both views. The second view may be null, and the test in the loop
        // passes over it.
        for (BoardView *pBoard : {static_cast<BoardView *>(mpView), static_cast<BoardView *>(mpOtherScreenView)})
            if (pBoard && (pBoard->mpFrame || !pBoard->mlstFrames.isEmpty()))
                pBoard->dropFrame();
    }
    // Done even when the name has no picture, so that no record of the name stays behind.
    pView->forgetName(strName);
    if (!pImage)
        return;
    pView->forgetPicture(pImage);
    if (pImage->scene())
        pView->takeOffPage(pImage->scene(), pImage);
    // Comes last, since the picture's pointer is itself a key in the view's records.
    delete pImage;
}

void WhiteBoardController::dropTexts(BoardView *pView, QGraphicsScene *pPage)
{
    // A separate list, so the loop does not depend on the map while texts are taken off. The frame
    // is dropped first, and only if there are texts to remove.
    const QList<QGraphicsTextItem *> lstTexts = pView->mmapPageToTexts.values(pPage);
    if (!lstTexts.isEmpty() && (pView->mpFrame || !pView->mlstFrames.isEmpty()))
        pView->dropFrame();
    for (QGraphicsTextItem *pText : lstTexts)
        pView->takeOffText(pPage, pText);
}

namespace {
// Every recorded segment of pPage leaves; then the source's segments, newest
// first, are drawn again through the receiving view, which carries them
// onto its own screen and leaves translucent pens out.
void copyStrokes(BoardView *pFrom, QGraphicsScene *pSource, BoardView *pTo, QGraphicsScene *pTarget)
{
    // Looks at the whole view, not at pSource alone. Once the view has strokes on some page, the
    // target's recorded ones are cleared even if pSource has none.
    if (pFrom->mmapPageToStrokes.isEmpty())
        return;
    const QList<QGraphicsPolygonItem *> lstOld = pTo->mmapPageToStrokes.values(pTarget);
    // The records go before the segments, so the map holds no pointer to a segment already taken
    // off.
    pTo->mmapPageToStrokes.remove(pTarget);
    for (QGraphicsPolygonItem *pSegment : lstOld)
        if (pSegment->scene() == pTarget)
            pTo->takeOffSegment(pTarget, pSegment, false);
    const QList<QGraphicsPolygonItem *> lstSource = pFrom->mmapPageToStrokes.values(pSource);
    for (QGraphicsPolygonItem *pSegment : lstSource) {
        const QPolygonF cPoints = pSegment->polygon();
        if (cPoints.isEmpty())
            continue;
        // A segment is redrawn from its first point to its last with its own pen and height. No
        // page is passed, so pTarget must be the scene pTo is showing, as it is for both callers.
        pTo->drawLineTo(cPoints.first().toPoint(), cPoints.last().toPoint(), pSegment->pen(),
                        qRound(pSegment->zValue()));
    }
}
} // namespace

// Makes a plain-text copy with the source's font and height, puts it on pTarget and records it in
// pTo, where dropTexts and the next copy look for it. The scene owns the copy. A negative dWidth
// leaves the text unwrapped.
QGraphicsTextItem *WhiteBoardController::copyText(BoardView *pTo, QGraphicsScene *pTarget,
                                                  const QGraphicsTextItem *pSource, const QPoint &cAt, double dWidth)
{
    auto *pCopy = new QGraphicsTextItem(pSource->toPlainText());
    if (dWidth >= 0)
        pCopy->setTextWidth(dWidth);
    pCopy->setPos(cAt);
    pCopy->setFont(pSource->font());
    pCopy->setZValue(pSource->zValue());
    pTarget->addItem(pCopy);
    mcPageTop.noteRaised(pCopy);
    pTo->mmapPageToTexts.insert(pTarget, pCopy);
    pTo->mmapTextToPos.insert(pCopy, cAt);
    return pCopy;
}

// Copies strokes, pictures and texts of the primary page onto the extended page in view. Earlier
// copies are taken off first, so sending a page twice does not double its content.
void WhiteBoardController::DrawItemsOnAnotherScene()
{
    QGraphicsScene *pSource = mpView->scene();
    QGraphicsScene *pTarget = mpOtherScreenView ? mpOtherScreenView->scene() : nullptr;
    if (!pSource || !pTarget)
        return;
    const int nLeft = mSecondaryRect.x();
    copyStrokes(mpView, pSource, mpOtherScreenView, pTarget);

    const QStringList lstNames = mpView->mmapPageToImageNames.values(pSource);
    if (!lstNames.isEmpty()) {
        // Pictures put on the extended page directly keep their place.
        for (int i = lstNames.size() - 1; i >= 0; --i)
            dropPicture(mpOtherScreenView, lstNames.at(i));
        // The list runs from newest to oldest, so going backwards adds the pictures in the order
        // in which they were first put on the page.
        for (int i = lstNames.size() - 1; i >= 0; --i) {
            WhiteBoardItems *pImage = mpView->mmapNameToImage.value(lstNames.at(i), nullptr);
            if (!pImage)
                continue;
            const QRect cRect = mpView->mmapNameToRect.value(lstNames.at(i));
            // With the second screen at x 1920, a picture at x 100 goes to 2020; y and size are
            // unchanged.
            mpOtherScreenView->AddImgToview(mpView->mmapImageToFile.value(pImage), sentX(cRect.x(), nLeft), cRect.y(),
                                            cRect.width(), cRect.height(), qRound(pImage->zValue()));
        }
    }

    if (mpView->mmapPageToTexts.isEmpty())
        return;
    dropTexts(mpOtherScreenView, pTarget);
    const bool bLayout = multiScreenLayout();
    const QList<QGraphicsTextItem *> lstTexts = mpView->mmapPageToTexts.values(pSource);
    for (QGraphicsTextItem *pText : lstTexts) {
        const QPoint cPos = mpView->mmapTextToPos.value(pText, QPoint());
        qDebug() << "Point in Controler before " << cPos << "mSecondaryRect.x()" << nLeft;
        const QPoint cAt(sentX(cPos.x(), nLeft), cPos.y());
        // The width is worked out from the position already moved, since sentTextWidth expects an
        // x on the second screen. In the wide layout -1 leaves the text unwrapped.
        const double dWidth = bLayout ? sentTextWidth(cAt.x(), nLeft, mrectDesktop.width()) : -1;
        qDebug() << "Point in Controler after " << cAt;
        copyText(mpOtherScreenView, pTarget, pText, cAt, dWidth);
    }
}

// The way back of DrawItemsOnAnotherScene, with retrievedX in place of sentX. The caller must have
// turned the primary view to the paired page, as the copy goes onto whatever page it shows.
void WhiteBoardController::DrawItemsOnPrimaryScene()
{
    QGraphicsScene *pTarget = mpView->scene();
    QGraphicsScene *pSource = mpOtherScreenView ? mpOtherScreenView->scene() : nullptr;
    if (!pSource || !pTarget)
        return;
    const int nLeft = mSecondaryRect.x();
    const int nWidth = mrectPrimary.width();
    copyStrokes(mpOtherScreenView, pSource, mpView, pTarget);

    const QStringList lstNames = mpOtherScreenView->mmapPageToImageNames.values(pSource);
    if (!lstNames.isEmpty()) {
        // Unlike on Send, every recorded picture of the receiving page goes, not just those whose
        // names come back. If the extended page has no pictures, the primary page keeps its own.
        const QStringList lstOld = mpView->mmapPageToImageNames.values(pTarget);
        for (const QString &strName : lstOld)
            dropPicture(mpView, strName);
        mpView->mmapPageToImageNames.remove(pTarget);
        // Backwards again, so the oldest picture is added first.
        for (int i = lstNames.size() - 1; i >= 0; --i) {
            WhiteBoardItems *pImage = mpOtherScreenView->mmapNameToImage.value(lstNames.at(i), nullptr);
            if (!pImage)
                continue;
            const QRect cRect = mpOtherScreenView->mmapNameToRect.value(lstNames.at(i));
            mpView->AddImgToview(mpOtherScreenView->mmapImageToFile.value(pImage),
                                 retrievedX(cRect.x(), nWidth, nLeft), cRect.y(), cRect.width(), cRect.height(),
                                 qRound(pImage->zValue()));
        }
    }

    if (!mpOtherScreenView->mmapPageToTexts.isEmpty()) {
        dropTexts(mpView, pTarget);
        const bool bLayout = multiScreenLayout();
        const QList<QGraphicsTextItem *> lstTexts = mpOtherScreenView->mmapPageToTexts.values(pSource);
        for (QGraphicsTextItem *pText : lstTexts) {
            const QPoint cPos = mpOtherScreenView->mmapTextToPos.value(pText, QPoint());
            const QPoint cAt(retrievedX(cPos.x(), nWidth, nLeft), cPos.y());
            // The text wraps 5 pixels before the primary screen's right edge: with a width of 1920
            // and x 100 it gets 1815.
            copyText(mpView, pTarget, pText, cAt, bLayout ? nWidth - cAt.x() - 5 : -1);
        }
    }
    // The page's content has changed, so its thumbnail is redrawn when the page is next stored.
    mbUpdateThumbnail = true;
}
