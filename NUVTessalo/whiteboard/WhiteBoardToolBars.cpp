// The whiteboard window's floating bar in its two layouts: the full bar with
// the colours and sizes on it (primary screen at least 1281 pixels wide) and
// the compact bar whose arrow buttons open the pen and eraser pop-ups.
#include "WhiteBoardController.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include "CScreens.h"
#include "CWBMainWidget.h"
#include "ColorPicker.h"
#include "ToolBar.h"
#include "WBVariant.h"

namespace {
// Separators and the logo button take this height too, so all of them span the bar from top to
// bottom.
const int knBarHeight = 75;
// A style sheet without a selector passes from a widget to its children, so the buttons would
// otherwise paint the bar's grey as their own background.
const char *const kszTransparent = "background-color: transparent;";
} // namespace

// Makes a 40 by 40 button as a child of the bar, so startBar must have run first. Callers that
// need another size, such as the small arrows or the close button, set the geometry again
// afterwards.
QToolButton *WhiteBoardController::barButton(const QString &strName, const QString &strTip, const QString &strIcon,
                                            int nX)
{
    auto *pButton = new QToolButton(mpToolBar);
    pButton->setObjectName(strName);
    // Rows without a tip arrive here as an empty string, as Retrieve and Send do, and keep the
    // button's default of no tip.
    if (!strTip.isEmpty())
        pButton->setToolTip(strTip);
    pButton->setIcon(QIcon(strIcon));
    pButton->setIconSize(QSize(40, 40));
    pButton->setStyleSheet(QLatin1String(kszTransparent));
    pButton->setGeometry(nX, 10, 40, 40);
    // The list follows the order of creation. The logo is not in it, because startBar builds that
    // button without this helper.
    mlstToolButtons.append(pButton);
    return pButton;
}

// The line is a child of the bar and goes with it; placeBarButtons does not keep the returned
// pointer.
QFrame *WhiteBoardController::barSeparator(int nX)
{
    auto *pLine = new QFrame(mpToolBar);
    pLine->setFrameShape(QFrame::VLine);
    pLine->setGeometry(nX, 0, 1, knBarHeight);
    return pLine;
}

// The bar across the whole desktop and its logo button, for both layouts.
void WhiteBoardController::startBar()
{
    mpToolBar = new ToolBar(mpMainWidget);
    // The bar covers all screens, but the buttons are placed from its left edge and the close
    // button by the primary screen's width, so extra width adds only empty bar.
    mpToolBar->setGeometry(0, 0, Screens::desktop().width(), knBarHeight);
    mpToolBar->setStyleSheet(QStringLiteral("background-color: rgb(178,178,178);"));
    // Mouse events that the bar does not handle stop here and are not passed on to the main
    // widget, its parent.
    mpToolBar->setAttribute(Qt::WA_NoMousePropagation);
    // The two hints are added to the flags the bar already has. Qt hides a widget whose window
    // flags change, so the bar has to be shown explicitly later.
    mpToolBar->setWindowFlags(mpToolBar->windowFlags() | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    mcBtnLogo = new QToolButton(mpToolBar);
    mcBtnLogo->setObjectName(QStringLiteral("Tessalo"));
    mcBtnLogo->setIcon(QIcon(QStringLiteral(":/l/Nuvalight.png")));
    mcBtnLogo->setIconSize(QSize(22, knBarHeight));
    mcBtnLogo->setStyleSheet(QLatin1String(kszTransparent));
    mcBtnLogo->setGeometry(0, 0, 22, knBarHeight);
}

namespace {
// One place on the bars: a tool button (pMember set), a separator line or,
// on the full bar only, the colour and size panels (neither set). The x of
// each bar, -1 where that bar lacks it; a small button is the arrow under
// a tool that opens its pop-up; a width of 0 keeps the usual 40. A place of
// one build only says which: the "File Browser" of the room unit's bars,
// the "Add Image" of the participant's, after which everything on the
// compact bar sits 50 pixels further right.
struct BarPlace
{
    // Names the controller field that receives the new button, which lets one loop fill all the
    // button fields. Null means that the row makes no button.
    QToolButton *WhiteBoardController::*pMember;
    // Becomes the button's object name and is not translated, unlike the tip.
    const char *pszName;
    const char *pszTip; // nullptr: no tool tip
    const char *pszIcon;
    int nFullX, nCompactX;
    bool bSmall;
    // Applies to the compact bar alone; the full bar keeps 40 whatever stands here.
    int nCompactWidth;
    // Connected to the button's clicked signal; null leaves the button unconnected.
    void (WhiteBoardController::*pSlot)();
    bool bSeparator;
    // Both has to stay first: rows that leave this field out are initialised to zero, which is
    // Both.
    enum Build { Both, WithoutImageButton, WithImageButton } eBuild;
};

using WBC = WhiteBoardController;
// The order of the rows matters, since the compact shift starts at the Add Image row and reaches
// only the rows below it. File Browser and Add Image share x 572 on the full bar because one build
// makes just one of them. The tips are merely marked for translation here and are translated by
// tr() when the button is made.
const BarPlace kaBarPlaces[] = {
    {&WBC::mcBtnPen, "Pen", QT_TRANSLATE_NOOP("WhiteBoardController", "Pen"), ":/l/pen.png", 50, 32, false, 0,
     &WBC::SlotPen, false},
    {&WBC::mcBtnPenFeatures, "Pen Features", QT_TRANSLATE_NOOP("WhiteBoardController", "Pen Features"),
     ":/l/DownArrow.png", -1, 65, true, 0, &WBC::createPenOptions, false},
    {nullptr, nullptr, nullptr, nullptr, 100, -1, false, 0, nullptr, false},
    {nullptr, nullptr, nullptr, nullptr, 360, 92, false, 0, nullptr, true},
    {&WBC::mcBtnEraser, "Eraser", QT_TRANSLATE_NOOP("WhiteBoardController", "Eraser"), ":/l/eraser.png", 366, 98,
     false, 0, &WBC::SlotEraser, false},
    {&WBC::mcBtnEraserFeatures, "Eraser Features", QT_TRANSLATE_NOOP("WhiteBoardController", "Eraser Features"),
     ":/l/DownArrow.png", -1, 130, true, 0, &WBC::createEraserOptions, false},
    {&WBC::mcBtnEraseAll, "Erase All", QT_TRANSLATE_NOOP("WhiteBoardController", "Erase All"),
     ":/l/clearPage.png", 416, -1, false, 0, &WBC::SlotEraseAll, false},
    {nullptr, nullptr, nullptr, nullptr, 466, 158, false, 0, nullptr, true},
    {&WBC::mcBtnAddText, "Add Text", QT_TRANSLATE_NOOP("WhiteBoardController", "Add Text"), ":/l/Text.png", 472,
     164, false, 0, &WBC::SlotAddText, false},
    {&WBC::mcBtnChangeFont, "Change Font", QT_TRANSLATE_NOOP("WhiteBoardController", "Change Font"),
     ":/l/ChangeFont.png", 522, 214, false, 0, &WBC::SlotChangeFont, false},
    {&WBC::mcBtnFileBrowser, "File Browser", QT_TRANSLATE_NOOP("WhiteBoardController", "File Browser"),
     ":/l/FileBrowser.png", 572, -1, false, 0, &WBC::SlotOpenFileBrowser, false, BarPlace::WithoutImageButton},
    {&WBC::mcBtnAddImage, "Add Image", QT_TRANSLATE_NOOP("WhiteBoardController", "Add Image"), ":/l/Image.png", 572,
     264, false, 0, &WBC::SlotAddImage, false, BarPlace::WithImageButton},
    {nullptr, nullptr, nullptr, nullptr, 622, 264, false, 0, nullptr, true},
    {&WBC::mcBtnCreateNotes, "Create Notes", QT_TRANSLATE_NOOP("WhiteBoardController", "Create Notes"),
     ":/l/Notes1.png", 628, 270, false, 0, &WBC::SlotCreateNotes, false},
    {&WBC::mcBtnShowKeyboard, "Show Keyboard", QT_TRANSLATE_NOOP("WhiteBoardController", "Show Keyboard"),
     ":/l/Keyboard.png", 678, -1, false, 0, &WBC::SlotShowKeyboard, false},
    {&WBC::mcBtnSaveNotes, "Save Notes", QT_TRANSLATE_NOOP("WhiteBoardController", "Save"), ":/l/PageSave.png",
     728, 320, false, 0, &WBC::SlotSaveNotes, false},
    {nullptr, nullptr, nullptr, nullptr, 778, 370, false, 0, nullptr, true},
    {&WBC::mcBtnShowDesktop, "Show Desktop", QT_TRANSLATE_NOOP("WhiteBoardController", "Show Desktop"),
     ":/l/display.png", 789, 381, false, 0, &WBC::SlotShowDesktop, false},
    {&WBC::mcBtnArrow, "Arrow", QT_TRANSLATE_NOOP("WhiteBoardController", "Arrow"), ":/l/Pointer.png", 839, 431,
     false, 0, &WBC::SlotArrow, false},
    {&WBC::mcBtnCaptureArea, "Capture Area", QT_TRANSLATE_NOOP("WhiteBoardController", "Capture Area"),
     ":/l/captureArea.png", 889, 481, false, 0, &WBC::SlotCaptureArea, false},
    {nullptr, nullptr, nullptr, nullptr, 939, 531, false, 0, nullptr, true},
    {&WBC::mcBtnPrevPage, "Previous Page", QT_TRANSLATE_NOOP("WhiteBoardController", "Previous Page"),
     ":/l/previousPage.png", 945, 537, false, 0, &WBC::SlotPreviousPage, false},
    {&WBC::mcBtnNewPage, "Add New Page", QT_TRANSLATE_NOOP("WhiteBoardController", "Add New Page"),
     ":/l/newDocument.png", 995, 587, false, 0, &WBC::SlotAddNewPage, false},
    {&WBC::mcBtnNextPage, "Next Page", QT_TRANSLATE_NOOP("WhiteBoardController", "Next Page"), ":/l/nextPage.png",
     1045, 637, false, 0, &WBC::SlotNextPage, false},
    {nullptr, nullptr, nullptr, nullptr, 1095, 687, false, 0, nullptr, true},
    {&WBC::mcBtnSwitchMode, "SwitchMode", QT_TRANSLATE_NOOP("WhiteBoardController", "Switch To Wide Screen"),
     ":/l/WideDesktop.png", 1101, 693, false, 45, &WBC::SlotSwitchMode, false},
    {&WBC::mcBtnRetrieve, "Retrieve", nullptr, ":/l/previousPage.png", 1151, 748, false, 0,
     &WBC::SlotRetrieveScreenFromExtendedScreen, false},
    {&WBC::mcBtnSend, "Send", nullptr, ":/l/nextPage.png", 1201, 798, false, 0, &WBC::SlotSendScreenOnExtendedScreen,
     false},
};
} // namespace

// The full bar's colour and size panels, made in the bar's order.
void WhiteBoardController::makeChoicePanels()
{
    // The positions match the free stretch between the pen at 50 and the separator at 360: colours
    // run from 100 to 260 and sizes from 270 to 350.
    mcColorFrame = new QFrame(mpToolBar);
    mcColorFrame->setFrameShape(QFrame::StyledPanel);
    mcColorFrame->setFrameShadow(QFrame::Plain);
    mcColorFrame->setGeometry(100, 20, 160, 28);
    mcSizeFrame = new QFrame(mpToolBar);
    mcSizeFrame->setFrameShape(QFrame::StyledPanel);
    mcSizeFrame->setFrameShadow(QFrame::Plain);
    mcSizeFrame->setGeometry(270, 20, 80, 28);
    // Both frames must exist by now, as they become the parents of the swatches and the size
    // pictures.
    buildColourAndSizeChoices();
}

// Builds a whole bar from the table: startBar makes the parent, the loop adds the places that
// belong to this layout and build, and finishBar completes the buttons. The bar is left hidden at
// the end.
void WhiteBoardController::placeBarButtons(bool bFullBar)
{
    startBar();
    const bool bImageButton = WBVariant::current().bImageButton;
    int nShift = 0;
    for (const BarPlace &oPlace : kaBarPlaces) {
        if ((oPlace.eBuild == BarPlace::WithImageButton && !bImageButton)
            || (oPlace.eBuild == BarPlace::WithoutImageButton && bImageButton))
            continue;
        // A missing compact place is caught before the shift is added. Otherwise Show Keyboard, at
        // -1, would become 49 in the build with the image button and would be placed on the bar.
        const int nX = bFullBar ? oPlace.nFullX : (oPlace.nCompactX < 0 ? -1 : oPlace.nCompactX + nShift);
        // Set after this row's own x was worked out, so Add Image stays at 264 while the separator
        // after it moves from 264 to 314 and Create Notes from 270 to 320.
        if (oPlace.eBuild == BarPlace::WithImageButton && !bFullBar)
            nShift = 50;
        // The row's controller field is not written in this case, so code that uses such a button
        // has to allow for its absence on this bar.
        if (nX < 0)
            continue;
        // Tested before pMember, because separators have a null pMember as well and would
        // otherwise be taken for the panels.
        if (oPlace.bSeparator) {
            barSeparator(nX);
            continue;
        }
        // Reached on the full bar alone: the panel row has a compact x of -1 and was skipped
        // above.
        if (!oPlace.pMember) {
            makeChoicePanels();
            continue;
        }
        QToolButton *pButton = barButton(QLatin1String(oPlace.pszName),
                                         oPlace.pszTip ? tr(oPlace.pszTip) : QString(),
                                         QLatin1String(oPlace.pszIcon), nX);
        // At y 35 and 19 high, the arrow ends at 54, a little below the 40-pixel buttons, which
        // end at 50. The icon has to shrink with it, since barButton set it to 40 by 40.
        if (oPlace.bSmall) {
            pButton->setGeometry(nX, 35, 26, 19);
            pButton->setIconSize(QSize(26, 19));
        } else if (!bFullBar && oPlace.nCompactWidth) {
            // Used by Switch Mode, which runs from 693 to 738 here and still leaves 10 pixels
            // before Retrieve at 748.
            pButton->setGeometry(nX, 10, oPlace.nCompactWidth, 40);
        }
        // The field must be filled before finishBar runs, which uses several of these buttons
        // through their fields without a null test.
        this->*oPlace.pMember = pButton;
        if (oPlace.pSlot)
            connect(pButton, &QToolButton::clicked, this, oPlace.pSlot);
    }
    finishBar();
    // The two panels are made for the full bar only, so the compact bar must not touch these
    // pointers.
    if (bFullBar) {
        mcColorFrame->show();
        mcSizeFrame->show();
    }
    // Showing a child of a hidden widget puts nothing on the screen, so the show() calls above
    // take effect when the bar itself is shown.
    mpToolBar->hide();
}

// The caption call that belongs to this layout is SetFeaturesNameOnLbl, which must come afterwards
// because it reads the buttons made here.
void WhiteBoardController::createToolBar() { placeBarButtons(true); }

// Nothing here tests the platform; the function simply builds the compact layout.
// SetFeaturesNameOnLblForLinux adds the matching captions.
void WhiteBoardController::createToolBarForLinux() { placeBarButtons(false); }

// Both layouts: the close button at the right end of the primary screen, the
// logo's and the close button's connections and the buttons' first states.
// The second screen's buttons show only with two screens, and only on the
// participant's bars.
void WhiteBoardController::finishBar()
{
    // Measured from the primary screen and not from the bar, which may reach over further screens.
    // With a width of 1920 the button starts at 1850 and ends 20 pixels before the edge, so
    // mrectPrimary must be set by now.
    mcBtnClose = barButton(QStringLiteral("Close"), tr("Close"), QStringLiteral(":/l/CloseWB.png"),
                           mrectPrimary.width() - 70);
    // Replaces the 40 by 40 place that barButton gave it; the icon stays at 40.
    mcBtnClose->setGeometry(mrectPrimary.width() - 70, 5, 50, 50);
    mcBtnClose->setWindowIconText(tr("Close"));
    // Setting a style sheet replaces the old one entirely, so the transparent background has to be
    // repeated here.
    mcBtnPrevPage->setStyleSheet(QStringLiteral("background-color: transparent;Text-align:Center;"));
    // Save stays off until there is something to keep; the board view turns it on at the end of a
    // gesture that leaves content on a page.
    mcBtnSaveNotes->setEnabled(false);
    mcBtnPrevPage->setEnabled(false);
    mcBtnNextPage->setEnabled(false);
    connect(mcBtnLogo, &QToolButton::clicked, this, &WhiteBoardController::SlotNUVClicked);
    connect(mcBtnClose, &QToolButton::clicked, this, &WhiteBoardController::SlotCloseWhiteBoard);
    mcBtnPrevPage->show();
    mcBtnNewPage->show();
    mcBtnNextPage->show();
    mcBtnClose->show();
    mcBtnSend->setEnabled(false);
    mcBtnRetrieve->setEnabled(false);
    // The three buttons are hidden but still exist with their geometry, and makeCaptions relies on
    // that: the page number and its caption are placed relative to Send even when Send is not
    // shown.
    if (!showsScreenButtons()) {
        mcBtnSwitchMode->hide();
        mcBtnSend->hide();
        mcBtnRetrieve->hide();
    }
}

// Worked out afresh on each call from the build's setting and the present number of screens, so
// both conditions must hold at that moment.
bool WhiteBoardController::showsScreenButtons() { return WBVariant::current().bShowsScreenButtons && screenCount() > 1; }

// The five swatches and the three sizes, each in its frame; the red and the
// width-3 frames start marked.
void WhiteBoardController::buildColourAndSizeChoices()
{
    const Qt::GlobalColor aeColours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::black};
    // Frames start at x 5, 35, 65, 95 and 125; the last ends at 145, inside the 160-pixel panel. A
    // further colour would need a wider panel.
    for (int i = 0; i < 5; ++i) {
        auto *pFrame = new OuterFrameForColor(this, mcColorFrame);
        pFrame->setGeometry(5 + 30 * i, 5, 20, 18);
        pFrame->mBrush = QBrush(aeColours[i], Qt::SolidPattern);
        // The swatch lies inside its frame with a small margin, which leaves a rim of the frame
        // visible around it. Both get the same brush.
        auto *pSwatch = new ColorPicker(this, pFrame);
        pSwatch->setGeometry(2, 2, 15, 14);
        pSwatch->mBrush = QBrush(aeColours[i], Qt::SolidPattern);
        mlstColorFrames.append(pFrame);
    }
    // Previous and current start on the same frame, so neither pointer is unset when the first
    // choice is made.
    mpPrevColorFrame = mpCurColorFrame = mlstColorFrames.first();
    mpCurColorFrame->drawRect();
    // Ties each pen width to the method that draws its picture, so a size is added or changed in
    // one row.
    const struct
    {
        int nWidth;
        void (SizePicker::*pDraw)();
    } aSizes[] = {{3, &SizePicker::drawFirstImg}, {5, &SizePicker::drawSecondImg}, {8, &SizePicker::drawThirdImg}};
    int nX = 5;
    // The frames start at x 5, 30 and 55, and the last ends at 75 in a panel 80 wide.
    for (const auto &oSize : aSizes) {
        auto *pFrame = new OuterFrameForPenSize(this, mcSizeFrame);
        pFrame->setGeometry(nX, 5, 20, 18);
        mlstSizeFrames.append(pFrame);
        // The frame pointer is the key, so the width can be found from whichever frame is current,
        // without relying on list positions.
        mmapSizeFrameToWidth.insert(pFrame, oSize.nWidth);
        auto *pPicture = new SizePicker(this, pFrame);
        pPicture->setGeometry(2, 2, 16, 14);
        (pPicture->*oSize.pDraw)();
        nX += 25;
    }
    mpPrevSizeFrame = mpCurSizeFrame = mlstSizeFrames.first();
    mpCurSizeFrame->drawRect();
}

// ------------------------------------------------------------ captions

QLabel *WhiteBoardController::caption(const QString &strText, QWidget *pUnder, int nOffset, int nY, int nWidth,
                                      int nHeight, bool bCentred, bool bWrap)
{
    // The label shares its parent, the bar, with the widget it describes, which is why that
    // widget's x() can be used directly below.
    auto *pLabel = new QLabel(strText, mpToolBar);
    QFont cFont(QStringLiteral("verdana"));
    cFont.setPixelSize(10);
    pLabel->setFont(cFont);
    // Only x is relative to the widget; nY counts from the top of the bar. The full bar's Pen
    // button at 50 with an offset of 10 puts its caption at 60.
    pLabel->setGeometry(pUnder->x() + nOffset, nY, nWidth, nHeight);
    if (bCentred)
        pLabel->setAlignment(Qt::AlignCenter);
    // Centred captions wrap in any case, so bWrap makes a difference only for left-aligned ones
    // such as Retrieve.
    pLabel->setWordWrap(bCentred || bWrap);
    return pLabel;
}

// The captions of both bars, in the order they are made: per bar the x
// offset under its widget, y, width and height (a width of 0: not on that
// bar).
struct CaptionPlace
{
    int nOffset, nY, nWidth, nHeight;
};

// Must follow placeBarButtons with the same layout, because the table below copies the button
// pointers as they are at the moment of the call.
void WhiteBoardController::makeCaptions(bool bFullBar)
{
    struct Row
    {
        const char *pszText;
        QWidget *pUnder;
        CaptionPlace oFull, oCompact;
        bool bCentred, bWrap;
        // Marks captions of the second screen's buttons, which the callers may hide as a group.
        bool bFeature;
    };
    const Row aRows[] = {
        {QT_TR_NOOP("Pen"), mcBtnPen, {10, 52, 50, 20}, {10, 52, 40, 20}, false, false, false},
        {QT_TR_NOOP("Colors"), mcColorFrame, {70, 52, 50, 20}, {0, 0, 0, 0}, false, false, false},
        {QT_TR_NOOP("Size"), mcSizeFrame, {30, 52, 50, 20}, {0, 0, 0, 0}, false, false, false},
        {QT_TR_NOOP("Eraser"), mcBtnEraser, {2, 52, 50, 20}, {2, 52, 40, 20}, false, false, false},
        {QT_TR_NOOP("Erase All"), mcBtnEraseAll, {-1, 52, 45, 20}, {0, 0, 0, 0}, true, false, false},
        {QT_TR_NOOP("Text"), mcBtnAddText, {7, 52, 50, 20}, {7, 52, 50, 20}, false, false, false},
        {QT_TR_NOOP("Font"), mcBtnChangeFont, {7, 52, 50, 20}, {7, 52, 40, 20}, false, false, false},
        {QT_TR_NOOP("File Share"), mcBtnFileBrowser, {0, 52, 45, 20}, {0, 0, 0, 0}, true, false, false},
        {QT_TR_NOOP("Image"), mcBtnAddImage, {5, 52, 45, 20}, {5, 52, 45, 20}, false, false, false},
        {QT_TR_NOOP("Notes"), mcBtnCreateNotes, {7, 52, 50, 20}, {7, 52, 50, 20}, false, false, false},
        {QT_TR_NOOP("Keyboard"), mcBtnShowKeyboard, {-2, 52, 54, 20}, {0, 0, 0, 0}, false, false, false},
        {QT_TR_NOOP("Save"), mcBtnSaveNotes, {7, 52, 40, 20}, {7, 52, 40, 20}, false, false, false},
        {QT_TR_NOOP("Show Desktop"), mcBtnShowDesktop, {-6, 48, 50, 25}, {-6, 48, 50, 25}, true, false, false},
        {QT_TR_NOOP("Arrow"), mcBtnArrow, {10, 52, 50, 20}, {10, 52, 50, 20}, false, false, false},
        {QT_TR_NOOP("Capture Area"), mcBtnCaptureArea, {1, 52, 45, 20}, {1, 52, 45, 20}, true, false, false},
        {QT_TR_NOOP("Previous Page"), mcBtnPrevPage, {5, 48, 45, 25}, {5, 48, 45, 25}, true, false, false},
        {QT_TR_NOOP("New Page"), mcBtnNewPage, {5, 48, 30, 25}, {5, 48, 30, 25}, true, false, false},
        {QT_TR_NOOP("Next Page"), mcBtnNextPage, {5, 48, 30, 25}, {5, 48, 30, 25}, true, false, false},
        {QT_TR_NOOP("Wide Desktop"), mcBtnSwitchMode, {3, 48, 50, 25}, {4, 48, 40, 25}, true, false, true},
        {QT_TR_NOOP("Retrieve"), mcBtnRetrieve, {0, 48, 46, 25}, {0, 48, 46, 25}, false, true, true},
        {QT_TR_NOOP("Send"), mcBtnSend, {7, 48, 30, 25}, {7, 48, 30, 25}, false, true, true},
        {nullptr, mcBtnSend, {70, 10, 35, 25}, {70, 10, 35, 25}, false, false, false},
        {QT_TR_NOOP("Current Page"), mcBtnSend, {55, 48, 41, 25}, {55, 48, 41, 25}, true, false, false},
        {QT_TR_NOOP("Close"), mcBtnClose, {10, 52, 50, 20}, {10, 52, 50, 20}, false, false, false}};
    for (const Row &oRow : aRows) {
        const CaptionPlace &oPlace = bFullBar ? oRow.oFull : oRow.oCompact;
        // A zero width drops rows such as Colors from the compact bar before the widget is used; a
        // null widget drops its row on either bar.
        if (oPlace.nWidth == 0 || !oRow.pUnder)
            continue;
        QLabel *pLabel = caption(oRow.pszText ? tr(oRow.pszText) : QString(), oRow.pUnder, oPlace.nOffset,
                                 oPlace.nY, oPlace.nWidth, oPlace.nHeight, oRow.bCentred, oRow.bWrap);
        // The list is appended to and not cleared here, so it keeps the labels of earlier calls.
        if (oRow.bFeature)
            mlstFeatureLabels << pLabel;
        // The page number is the one row without text, and that is how it is recognised. A second
        // row without text would take over this pointer.
        if (!oRow.pszText)
            mcLblPageNo = pLabel; // the page number, no text yet
    }
}

// Hides the marked captions under the same condition by which finishBar hides their buttons, so
// that no caption stands without its button on the full bar.
void WhiteBoardController::SetFeaturesNameOnLbl()
{
    makeCaptions(true);
    if (!showsScreenButtons())
        for (QLabel *pLabel : qAsConst(mlstFeatureLabels))
            pLabel->hide();
}

void WhiteBoardController::SetFeaturesNameOnLblForLinux()
{
    makeCaptions(false);
    // With two screens the compact bar keeps these captions up, though their
    // buttons stay hidden.
    if (screenCount() == 1)
        for (QLabel *pLabel : qAsConst(mlstFeatureLabels))
            pLabel->hide();
}

// The argument is ignored; the call does nothing but RemoveImgRect.
void WhiteBoardController::SetStyleSheetForSizeContainer(const QString &) { RemoveImgRect(); }
