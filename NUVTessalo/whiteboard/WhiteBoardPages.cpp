// The whiteboard's pages: adding and changing pages, storing each page's
// picture and notes when it is left, the thumbnail panel and the notes
// editors of the pages.
#include "WhiteBoardController.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QTextStream>
#include <QToolButton>

#include "CScreens.h"
#include "CWBMainWidget.h"
#include "NotesEditor.h"
#include "OtherScreenView.h"
#include "ToolBar.h"
#include "WBVariant.h"
#include "WhiteBoardScene.h"
#include "WhiteBoardView.h"

namespace {
const int knSlideMs = 700;

// Runs one geometry animation from cFrom to cTo. The animation has no parent and deletes itself
// when it stops, so no pointer to it is kept. While it runs, the widget's own geometry holds
// in-between values.
void slideGeometry(QWidget *pWidget, const QRect &cFrom, const QRect &cTo)
{
    auto *pSlide = new QPropertyAnimation(pWidget, "geometry");
    pSlide->setDuration(knSlideMs);
    pSlide->setStartValue(cFrom);
    pSlide->setEndValue(cTo);
    pSlide->start(QAbstractAnimation::DeleteWhenStopped);
}

// A page without notes has no editor, so null is accepted. The show/hide button is switched
// separately, as it would otherwise stay on the board beside a hidden editor.
void showEditor(NotesEditor *pEditor, bool bShow)
{
    if (!pEditor)
        return;
    pEditor->setVisible(bShow);
    if (pEditor->mcBtnShowHide)
        pEditor->mcBtnShowHide->setVisible(bShow);
}
} // namespace

// Page 3 gives "/ImageForPage3" under the data path, followed by the variant's picture suffix.
// Saving and listing a page both go through this path, so the name must depend on the page number
// alone.
QString WhiteBoardController::pageImagePath(int nPage) const
{
    return mstrDataPath + QStringLiteral("/ImageForPage") + QString::number(nPage) + WBVariant::current().pictureSuffix();
}

QString WhiteBoardController::pageNotesPath(int nPage) const
{
    return mstrDataPath + QStringLiteral("/TempTextFileForPage") + QString::number(nPage) + QStringLiteral(".txt");
}

// The view is grabbed alone: the bar, the thumbnail panel and the notes
// editor are its siblings in the whiteboard window, so they are not in the
// picture and need not be hidden for it.
void WhiteBoardController::SaveImgForEachPage(int nPage)
{
    const QString strImage = pageImagePath(nPage);
    const QString strNotes = pageNotesPath(nPage);
    // The old files go first, so a save that fails leaves no earlier picture or notes to be taken
    // for the present ones.
    QFile::remove(strImage);
    QFile::remove(strNotes);
    const QPixmap cPicture = mpView->grab();
    cPicture.toImage().save(strImage, WBVariant::current().pszPictureFormat);
    if (mbUpdateThumbnail) {
        // The panel starts with a placeholder for page 1. Clearing it brings the count to 0, so
        // the first real thumbnail takes the append branch below.
        if (mcListThumbnails->count() == 1 && nPage == 1)
            mcListThumbnails->clear();
        // The panel draws the page at the shape of screen 0 within its icon
        // size; the icon is kept at that size, not at the screen's, so that
        // a page costs a few kilobytes in the panel rather than megabytes.
        const QSize cIcon =
            Screens::geometry(0).size().scaled(mcListThumbnails->iconSize(), Qt::KeepAspectRatio);
        // SlotThumbnailItemClicked reads the page number back from this text, so the prefix must
        // stay the same translated string in both places. The icon is at least 1 by 1 pixel, even
        // if the scaled size comes out empty.
        auto *pItem = new QListWidgetItem(
            QIcon(cPicture.scaled(cIcon.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
            tr("Page ") + QString::number(nPage));
        mpThumbnailItem = pItem;
        // The item for page n sits in row n - 1. With 2 items, page 3 is appended; with 3 items,
        // page 2 replaces row 1.
        if (mcListThumbnails->count() < nPage) {
            mcListThumbnails->addItem(pItem);
        } else {
            // takeItem hands the item's ownership back to the caller, so it has to be deleted
            // here.
            delete mcListThumbnails->takeItem(nPage - 1);
            mcListThumbnails->insertItem(nPage - 1, pItem);
        }
        // Further saves rewrite the page's files but leave its thumbnail alone until the flag is
        // set again, for instance by showPage.
        mbUpdateThumbnail = false;
    }
    // The editor is looked up by the scene in view, not by nPage, so this must run while page
    // nPage is still shown. A page without an editor gets an empty notes file.
    NotesEditor *pEditor = mmapNotesEditors.value(mpView->scene(), nullptr);
    const QString strText = pEditor ? pEditor->plainText() : QString();
    QFile oNotes(strNotes);
    if (!oNotes.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        return;
    QTextStream oStream(&oNotes);
    oStream.setCodec("UTF-8");
    oStream.setGenerateByteOrderMark(false);
    oStream << strText;
    oStream.flush();
    oNotes.close();
    // A page is stored each time it is left, so its path is added just once.
    if (!mlstPageImages.contains(strImage))
        mlstPageImages.append(strImage);
    if (!mlstPageTextFiles.contains(strNotes))
        mlstPageTextFiles.append(strNotes);
}

// Shows the page that mnCurrentPage already names, so the number must be changed first, as stepTo
// does. bForward tells which end of the page range may have been reached.
void WhiteBoardController::showPage(bool bForward)
{
    QGraphicsScene *pPage = mmapPages.value(mnCurrentPage);
    mpView->setScene(pPage);
    // sender() still gives the object whose signal is being handled when slots call one another
    // directly. A press of the mode button is therefore recognised here even when it arrives
    // through SlotAddNewPage and SlotNextPage.
    const QObject *pSender = sender();
    if (!mpView->mmapPageToArea.contains(pPage)) {
        const QRect cDesktop = Screens::desktop();
        mpMainWidget->setGeometry(1, 1, cDesktop.width(), cDesktop.height());
        mpView->setSceneRect(1, 1, cDesktop.width(), cDesktop.height());
    } else if (!pSender || pSender->objectName() == QLatin1String("SwitchMode")) {
        // With the mode button, or with no sender, the window has its geometry already and the
        // view follows it. In the branch below the page's recorded rectangle sets the window
        // instead.
        mpView->setSceneRect(mpMainWidget->geometry());
    } else {
        const QRectF cArea = mpView->mmapPageToArea.value(pPage);
        mpMainWidget->setGeometry(cArea.toRect());
        mpView->setSceneRect(cArea);
    }
    // A page keeps the screen mode it was made in: a page wider than the
    // primary screen is laid out over both screens.
    if (screenCount() > 1 && mpOtherScreenView)
        mpOtherScreenView->SetTextOnView();
    // Must follow the setSceneRect calls above, since the mode is chosen from the width of the
    // view's scene rectangle.
    applyPageMode();
    if (bForward) {
        if (mnCurrentPage == mnPageCount)
            enableButton(mcBtnNextPage, false);
        enableButton(mcBtnPrevPage, true);
    } else {
        if (mnCurrentPage == 1)
            enableButton(mcBtnPrevPage, false);
        enableButton(mcBtnNextPage, true);
    }
    // The page may now be changed, so its thumbnail is made anew when it is next stored.
    mbUpdateThumbnail = true;
    mpNotesEditor = mmapNotesEditors.value(pPage, nullptr);
    showEditor(mpNotesEditor, true);
    RemoveCustomCaptureWindow();
    mbCaptureMode = false;
    SlotArrow();
    SetStyleSheetForWBFeatures(QStringLiteral("Arrow"));
    mcLblPageNo->setText(QString::number(mnCurrentPage));
    mpView->mpTextItem = nullptr;
    // Comes after applyPageMode, which can disable Send and Retrieve; here Send is decided again
    // from what the page holds.
    setOnOffPropOfSendBtn();
}

// The page being left is stored even when there is no page to go to (the
// button of the end it stands at is disabled); its editor only goes when the
// page does.
bool WhiteBoardController::stepTo(int nTarget)
{
    // These three calls come before the page is stored, so that whatever they change on the board
    // is already in the picture.
    SetNotesEditorOnToolSelection();
    mpView->SetTextOnView();
    RemoveImgRect();
    SaveImgForEachPage(mnCurrentPage);
    if (!mmapPages.contains(nTarget))
        return false;
    // The view still shows the page being left here; its scene changes later, in showPage.
    showEditor(mmapNotesEditors.value(mpView->scene(), nullptr), false);
    mnCurrentPage = nTarget;
    return true;
}

// At the last page stepTo stores the page and returns false, so neither the number nor the view
// changes.
void WhiteBoardController::SlotNextPage()
{
    if (!stepTo(mnCurrentPage + 1))
        return;
    mnNextPageCount = mnCurrentPage;
    showPage(true);
}

void WhiteBoardController::SlotPreviousPage()
{
    if (!stepTo(mnCurrentPage - 1))
        return;
    mnPrevPageCount = mnCurrentPage;
    showPage(false);
}

// Adds a page after the last one, even when called from a page in the middle. An empty last page
// is used instead of adding another, so a repeated press does not pile up blank pages.
void WhiteBoardController::SlotAddNewPage()
{
    mpView->SetTextOnView();
    RemoveImgRect();
    enableButton(mcBtnSend, false);
    QGraphicsScene *pLast = mmapPages.value(mnPageCount);
    const QRectF cLastArea(mpView->mmapPageToArea.value(pLast).toRect());
    if (pLast->items(cLastArea).isEmpty()) {
        if (mnCurrentPage == mnPageCount) {
            const QObject *pSender = sender();
            if (pSender && pSender->objectName() == QLatin1String("SwitchMode")) {
                // The empty last page takes on the new mode: its recorded rectangle becomes that
                // of the window, which SlotSwitchMode has just resized.
                mpView->mmapPageToArea.insert(pLast, QRectF(mpMainWidget->geometry()));
                mpView->setSceneRect(mpMainWidget->geometry());
            }
            return;
        }
        // Walking page by page stores each page left. The loop ends because pages are numbered
        // without gaps up to mnPageCount.
        while (mnCurrentPage < mnPageCount)
            SlotNextPage();
        return;
    }
    SetNotesEditorOnToolSelection();
    auto *pPage = new WhiteBoardScene(mpView, nullptr);
    mpCurrentScene = pPage;
    mbUpdateThumbnail = true;
    // Must run before the new scene is set and mnCurrentPage moves on, as it stores the scene in
    // view under the current number.
    SaveImgForEachPage(mnCurrentPage);
    const QRect cScreen0 = Screens::geometry(0);
    QRectF cArea(1, 1, cScreen0.width() - 1, cScreen0.height() - 1);
    if (screenCount() > 1 && mpOtherScreenView)
        mpOtherScreenView->SetTextOnView();
    if (screenCount() > 1 && mcBtnSwitchMode) {
        // The tool tip names the mode a press would lead to, so "Switch to Multiple Screen Mode"
        // means the board is wide now. With two screens 1920 wide the new page is then 3839 wide;
        // in the other mode it stays at 1919. An unknown tip keeps the view's present rectangle.
        const QString strTip = mcBtnSwitchMode->toolTip();
        if (strTip == tr("Switch to Multiple Screen Mode"))
            cArea = QRectF(1, 1, cScreen0.width() + Screens::geometry(1).width() - 1,
                           mnMinScreenHeight - 1);
        else if (strTip != tr("Switch To Wide Screen"))
            cArea = mpView->sceneRect();
    }
    mpView->setSceneRect(cArea);
    pinPageRect(pPage, cArea);
    mpView->setScene(pPage);
    ++mnPageCount;
    mnCurrentPage = mnPageCount;
    mmapPages.insert(mnPageCount, pPage);
    // showPage restores this rectangle on every return to the page, and its width decides the
    // page's screen mode.
    mpView->mmapPageToArea.insert(pPage, mpView->sceneRect());
    enableButton(mcBtnPrevPage, true);
    // The new page is the last one: there is nothing to go on to.
    enableButton(mcBtnNextPage, false);
    updateBackground();
    // The editor of the page left is hidden but stays in mmapNotesEditors, where showPage finds it
    // again.
    showEditor(mpNotesEditor, false);
    mpNotesEditor = nullptr;
    mbNotesShown = false;
    RemoveCustomCaptureWindow();
    mbCaptureMode = false;
    SlotPen();
    SetStyleSheetForWBFeatures(QStringLiteral("Pen"));
    mpView->mbTextEditing = false;
    mcLblPageNo->setText(QString::number(mnCurrentPage));
}

// ------------------------------------------------------------ thumbnails

void WhiteBoardController::CreateThumbnails()
{
    mcListThumbnails = new QListWidget(mpMainWidget);
    mcListThumbnails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mcListThumbnails->setGeometry(0, 0, 280, Screens::geometry(0).height() - 200);
    mcListThumbnails->setStyleSheet(QStringLiteral("background-color: QColor(0,0,0,30);"));
    mcListThumbnails->setViewMode(QListView::IconMode);
    mcListThumbnails->setIconSize(QSize(260, 260));
    mcListThumbnails->setResizeMode(QListView::Adjust);
    // Stands in for page 1 until that page is first stored; SaveImgForEachPage then clears it.
    mcListThumbnails->addItem(new QListWidgetItem(QIcon(QStringLiteral(":/l/white.png")), QStringLiteral("Page 1")));
    mcListThumbnails->verticalScrollBar()->setRange(0, 99);
    mcListThumbnails->verticalScrollBar()->setStyleSheet(QStringLiteral(
        " QScrollBar:vertical { background: QColor(0,0,0,30); width: 5px;height:10px;margin: 22px 0 22px 0;}"
        "QScrollBar::handle:vertical {background:rgba(119,119,119, 255);height: 5px;width: 5px;}"
        "QScrollBar::add-line:vertical {border-top: solid 5px gray;background: none;height: 10px;}"
        "QScrollBar::sub-line:vertical {border: none;background: none;height: 10px;}"));
    mcListThumbnails->hide();
}

void WhiteBoardController::SlotShowThumbnails()
{
    const int nTop = mpToolBar->height();
    const QRect cPanel = mcListThumbnails->geometry();
    const int nButtonX = mcBtnThumbnails->x();
    const int nHeight = mnMinScreenHeight - nTop;
    // A closed panel is one of width 0, not a hidden one: closing slides the width to 0 and leaves
    // the widget shown.
    if (cPanel.width() == 0) {
        slideGeometry(mcListThumbnails, QRect(cPanel.x(), nTop + 2, 0, nHeight),
                      QRect(cPanel.x(), nTop + 2, 270, nHeight));
        // The button travels the same 270 pixels in the same time, so it stays at the panel's
        // edge.
        slideGeometry(mcBtnThumbnails, QRect(nButtonX, 130, 20, 40), QRect(nButtonX + 270, 130, 20, 40));
        mcBtnThumbnails->setIcon(QIcon(QStringLiteral(":/l/pages_close.png")));
        if (mcListThumbnails->isHidden())
            mcListThumbnails->show();
    } else {
        slideGeometry(mcListThumbnails, QRect(cPanel.x(), nTop + 2, cPanel.width(), nHeight),
                      QRect(cPanel.x(), nTop + 2, 0, nHeight));
        slideGeometry(mcBtnThumbnails, QRect(nButtonX, 130, 20, 40), QRect(cPanel.x(), 130, 20, 40));
        mcBtnThumbnails->setIcon(QIcon(QStringLiteral(":/l/pages_open.png")));
    }
}

// Turns the item's text back into a number, "Page 3" into 3, and pages there step by step, so each
// page passed is stored. The range check matters: for a page that does not exist the loops below
// would not end. A click on the current page does nothing.
void WhiteBoardController::SlotThumbnailItemClicked(QListWidgetItem *pItem)
{
    if (!pItem)
        return;
    QString strText = pItem->text();
    bool bNumber = false;
    const int nPage = strText.remove(tr("Page ")).toInt(&bNumber);
    if (!bNumber || nPage < 1 || nPage > mnPageCount)
        return;
    while (mnCurrentPage > nPage)
        SlotPreviousPage();
    while (mnCurrentPage < nPage)
        SlotNextPage();
}

// ------------------------------------------------------------ notes

void WhiteBoardController::SetNotesEditorOnToolSelection()
{
    // Width 0 means already closed. Without this test the toggle would open a closed panel.
    if (mpNotesEditor && mpNotesEditor->width() >= 1)
        mpNotesEditor->SlotOnShwHideBtn();
}

// The button toggles a page's panel: the arrow tool slides an open one out,
// a closed one slides in; the first press makes the page's editor.
void WhiteBoardController::SlotCreateNotes()
{
    RemoveImgRect();
    // Read before SlotArrow, which closes an open panel. Read afterwards, an open panel would look
    // closed and be opened again at once.
    const bool bClosed = mpNotesEditor && mpNotesEditor->width() == 0;
    SlotArrow();
    SetStyleSheetForWBFeatures(QStringLiteral("Arrow"));
    // Set after SlotArrow so that the selector is the mode left on, whatever the arrow tool chose.
    mpView->mbPenMode = mpView->mbEraserMode = mpView->mbArrowMode = mpView->mbTextArmed = false;
    mpView->mbTextEditing = mpView->mbImageMode = false;
    mpView->mbSelectorMode = true;
    QGraphicsScene *pPage = mpView->scene();
    if (mmapNotesEditors.contains(pPage)) {
        if (bClosed)
            mpNotesEditor->SlotOnShwHideBtn();
        return;
    }
    mpNotesEditor = new NotesEditor(this, nullptr);
    mpNotesEditor->show();
    mbNotesShown = true;
    // Keyed by scene, so that paging finds the editor again and a page has no more than one.
    mmapNotesEditors.insert(pPage, mpNotesEditor);
}
