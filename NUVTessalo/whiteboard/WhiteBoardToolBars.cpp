// The whiteboard window's floating bar in its two layouts: the full bar with
// the colours and sizes on it (primary screen at least 1281 pixels wide) and
// the compact bar whose arrow buttons open the pen and eraser pop-ups.
#include "WhiteBoardController.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include "CWBMainWidget.h"
#include "ColorPicker.h"
#include "ToolBar.h"

namespace {
const int knBarHeight = 75;
const char *const kszTransparent = "background-color: transparent;";
} // namespace

QToolButton *WhiteBoardController::barButton(const QString &strName, const QString &strTip, const QString &strIcon,
                                            int nX)
{
    auto *pButton = new QToolButton(mpToolBar);
    pButton->setObjectName(strName);
    if (!strTip.isEmpty())
        pButton->setToolTip(strTip);
    pButton->setIcon(QIcon(strIcon));
    pButton->setIconSize(QSize(40, 40));
    pButton->setStyleSheet(QLatin1String(kszTransparent));
    pButton->setGeometry(nX, 10, 40, 40);
    mlstToolButtons.append(pButton);
    return pButton;
}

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
    mpToolBar->setGeometry(0, 0, QApplication::desktop()->geometry().width(), knBarHeight);
    mpToolBar->setStyleSheet(QStringLiteral("background-color: rgb(178,178,178);"));
    mpToolBar->setAttribute(Qt::WA_NoMousePropagation);
    mpToolBar->setWindowFlags(mpToolBar->windowFlags() | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    mcBtnLogo = new QToolButton(mpToolBar);
    mcBtnLogo->setObjectName(QStringLiteral("Tessalo"));
    mcBtnLogo->setIcon(QIcon(QStringLiteral(":/l/Nuvalight.png")));
    mcBtnLogo->setIconSize(QSize(22, knBarHeight));
    mcBtnLogo->setStyleSheet(QLatin1String(kszTransparent));
    mcBtnLogo->setGeometry(0, 0, 22, knBarHeight);
}

void WhiteBoardController::createToolBar()
{
    startBar();
    mcBtnPen = barButton(QStringLiteral("Pen"), tr("Pen"), QStringLiteral(":/l/pen.png"), 50);
    mcColorFrame = new QFrame(mpToolBar);
    mcColorFrame->setFrameShape(QFrame::StyledPanel);
    mcColorFrame->setFrameShadow(QFrame::Plain);
    mcColorFrame->setGeometry(100, 20, 160, 28);
    mcSizeFrame = new QFrame(mpToolBar);
    mcSizeFrame->setFrameShape(QFrame::StyledPanel);
    mcSizeFrame->setFrameShadow(QFrame::Plain);
    mcSizeFrame->setGeometry(270, 20, 80, 28);
    buildColourAndSizeChoices();
    barSeparator(360);
    mcBtnEraser = barButton(QStringLiteral("Eraser"), tr("Eraser"), QStringLiteral(":/l/eraser.png"), 366);
    mcBtnEraseAll = barButton(QStringLiteral("Erase All"), tr("Erase All"), QStringLiteral(":/l/clearPage.png"), 416);
    barSeparator(466);
    mcBtnAddText = barButton(QStringLiteral("Add Text"), tr("Add Text"), QStringLiteral(":/l/Text.png"), 472);
    mcBtnChangeFont = barButton(QStringLiteral("Change Font"), tr("Change Font"), QStringLiteral(":/l/ChangeFont.png"),
                                522);
    mcBtnFileBrowser = barButton(QStringLiteral("File Browser"), tr("File Browser"),
                                 QStringLiteral(":/l/FileBrowser.png"), 572);
    barSeparator(622);
    mcBtnCreateNotes = barButton(QStringLiteral("Create Notes"), tr("Create Notes"), QStringLiteral(":/l/Notes1.png"),
                                 628);
    mcBtnShowKeyboard = barButton(QStringLiteral("Show Keyboard"), tr("Show Keyboard"),
                                  QStringLiteral(":/l/Keyboard.png"), 678);
    mcBtnSaveNotes = barButton(QStringLiteral("Save Notes"), tr("Save"), QStringLiteral(":/l/PageSave.png"), 728);
    barSeparator(778);
    mcBtnShowDesktop = barButton(QStringLiteral("Show Desktop"), tr("Show Desktop"), QStringLiteral(":/l/display.png"),
                                 789);
    mcBtnArrow = barButton(QStringLiteral("Arrow"), tr("Arrow"), QStringLiteral(":/l/Pointer.png"), 839);
    mcBtnCaptureArea = barButton(QStringLiteral("Capture Area"), tr("Capture Area"),
                                 QStringLiteral(":/l/captureArea.png"), 889);
    barSeparator(939);
    mcBtnPrevPage = barButton(QStringLiteral("Previous Page"), tr("Previous Page"),
                              QStringLiteral(":/l/previousPage.png"), 945);
    mcBtnNewPage = barButton(QStringLiteral("Add New Page"), tr("Add New Page"), QStringLiteral(":/l/newDocument.png"),
                             995);
    mcBtnNextPage = barButton(QStringLiteral("Next Page"), tr("Next Page"), QStringLiteral(":/l/nextPage.png"), 1045);
    barSeparator(1095);
    mcBtnSwitchMode = barButton(QStringLiteral("SwitchMode"), tr("Switch To Wide Screen"),
                                QStringLiteral(":/l/WideDesktop.png"), 1101);
    mcBtnRetrieve = barButton(QStringLiteral("Retrieve"), QString(), QStringLiteral(":/l/previousPage.png"), 1151);
    mcBtnSend = barButton(QStringLiteral("Send"), QString(), QStringLiteral(":/l/nextPage.png"), 1201);
    connect(mcBtnEraseAll, &QToolButton::clicked, this, &WhiteBoardController::SlotEraseAll);
    connect(mcBtnShowKeyboard, &QToolButton::clicked, this, &WhiteBoardController::SlotShowKeyboard);
    finishBar();
    mcColorFrame->show();
    mcSizeFrame->show();
    mpToolBar->hide();
}

void WhiteBoardController::createToolBarForLinux()
{
    startBar();
    mcBtnPen = barButton(QStringLiteral("Pen"), tr("Pen"), QStringLiteral(":/l/pen.png"), 32);
    mcBtnPenFeatures = barButton(QStringLiteral("Pen Features"), tr("Pen Features"), QStringLiteral(":/l/DownArrow.png"),
                                 65);
    mcBtnPenFeatures->setGeometry(65, 35, 26, 19);
    mcBtnPenFeatures->setIconSize(QSize(26, 19));
    barSeparator(92);
    mcBtnEraser = barButton(QStringLiteral("Eraser"), tr("Eraser"), QStringLiteral(":/l/eraser.png"), 98);
    mcBtnEraserFeatures = barButton(QStringLiteral("Eraser Features"), tr("Eraser Features"),
                                    QStringLiteral(":/l/DownArrow.png"), 130);
    mcBtnEraserFeatures->setGeometry(130, 35, 26, 19);
    mcBtnEraserFeatures->setIconSize(QSize(26, 19));
    barSeparator(158);
    mcBtnAddText = barButton(QStringLiteral("Add Text"), tr("Add Text"), QStringLiteral(":/l/Text.png"), 164);
    mcBtnChangeFont = barButton(QStringLiteral("Change Font"), tr("Change Font"), QStringLiteral(":/l/ChangeFont.png"),
                                214);
    barSeparator(264);
    mcBtnCreateNotes = barButton(QStringLiteral("Create Notes"), tr("Create Notes"), QStringLiteral(":/l/Notes1.png"),
                                 270);
    mcBtnSaveNotes = barButton(QStringLiteral("Save Notes"), tr("Save"), QStringLiteral(":/l/PageSave.png"), 320);
    barSeparator(370);
    mcBtnShowDesktop = barButton(QStringLiteral("Show Desktop"), tr("Show Desktop"), QStringLiteral(":/l/display.png"),
                                 381);
    mcBtnArrow = barButton(QStringLiteral("Arrow"), tr("Arrow"), QStringLiteral(":/l/Pointer.png"), 431);
    mcBtnCaptureArea = barButton(QStringLiteral("Capture Area"), tr("Capture Area"),
                                 QStringLiteral(":/l/captureArea.png"), 481);
    barSeparator(531);
    mcBtnPrevPage = barButton(QStringLiteral("Previous Page"), tr("Previous Page"),
                              QStringLiteral(":/l/previousPage.png"), 537);
    mcBtnNewPage = barButton(QStringLiteral("Add New Page"), tr("Add New Page"), QStringLiteral(":/l/newDocument.png"),
                             587);
    mcBtnNextPage = barButton(QStringLiteral("Next Page"), tr("Next Page"), QStringLiteral(":/l/nextPage.png"), 637);
    barSeparator(687);
    mcBtnSwitchMode = barButton(QStringLiteral("SwitchMode"), tr("Switch To Wide Screen"),
                                QStringLiteral(":/l/WideDesktop.png"), 693);
    mcBtnSwitchMode->setGeometry(693, 10, 45, 40);
    mcBtnRetrieve = barButton(QStringLiteral("Retrieve"), QString(), QStringLiteral(":/l/previousPage.png"), 748);
    mcBtnSend = barButton(QStringLiteral("Send"), QString(), QStringLiteral(":/l/nextPage.png"), 798);
    connect(mcBtnPenFeatures, &QToolButton::clicked, this, &WhiteBoardController::createPenOptions);
    connect(mcBtnEraserFeatures, &QToolButton::clicked, this, &WhiteBoardController::createEraserOptions);
    finishBar();
    mpToolBar->hide();
}

// Both layouts: the close button at the right end of the primary screen, the
// connections and the buttons' first states. The second-screen buttons stay
// hidden on these bars whatever the number of screens.
void WhiteBoardController::finishBar()
{
    mcBtnClose = barButton(QStringLiteral("Close"), tr("Close"), QStringLiteral(":/l/CloseWB.png"),
                           mrectPrimary.width() - 70);
    mcBtnClose->setGeometry(mrectPrimary.width() - 70, 5, 50, 50);
    mcBtnClose->setWindowIconText(tr("Close"));
    mcBtnPrevPage->setStyleSheet(QStringLiteral("background-color: transparent;Text-align:Center;"));
    mcBtnSaveNotes->setEnabled(false);
    mcBtnPrevPage->setEnabled(false);
    mcBtnNextPage->setEnabled(false);
    connect(mcBtnLogo, &QToolButton::clicked, this, &WhiteBoardController::SlotNUVClicked);
    connect(mcBtnPen, &QToolButton::clicked, this, &WhiteBoardController::SlotPen);
    connect(mcBtnEraser, &QToolButton::clicked, this, &WhiteBoardController::SlotEraser);
    connect(mcBtnArrow, &QToolButton::clicked, this, &WhiteBoardController::SlotArrow);
    connect(mcBtnAddText, &QToolButton::clicked, this, &WhiteBoardController::SlotAddText, Qt::UniqueConnection);
    connect(mcBtnShowDesktop, &QToolButton::clicked, this, &WhiteBoardController::SlotShowDesktop);
    connect(mcBtnClose, &QToolButton::clicked, this, &WhiteBoardController::SlotCloseWhiteBoard);
    mcBtnPrevPage->show();
    mcBtnNewPage->show();
    mcBtnNextPage->show();
    mcBtnClose->show();
    mcBtnSend->setEnabled(false);
    mcBtnRetrieve->setEnabled(false);
    mcBtnSwitchMode->hide();
    mcBtnSend->hide();
    mcBtnRetrieve->hide();
}

void WhiteBoardController::buildColourAndSizeChoices()
{
    const Qt::GlobalColor aeColours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::black};
    for (int i = 0; i < 5; ++i) {
        auto *pFrame = new OuterFrameForColor(this, mcColorFrame);
        pFrame->setGeometry(5 + 30 * i, 5, 20, 18);
        pFrame->mBrush = QBrush(aeColours[i], Qt::SolidPattern);
        auto *pSwatch = new ColorPicker(this, pFrame);
        pSwatch->setGeometry(2, 2, 15, 14);
        pSwatch->mBrush = QBrush(aeColours[i], Qt::SolidPattern);
        mlstColorFrames.append(pFrame);
    }
    mpPrevColorFrame = mpCurColorFrame = mlstColorFrames.first();
    mpCurColorFrame->drawRect();
    const int anWidths[] = {3, 5, 8};
    for (int i = 0; i < 3; ++i) {
        auto *pFrame = new OuterFrameForPenSize(this, mcSizeFrame);
        pFrame->setGeometry(5 + 25 * i, 5, 20, 18);
        mlstSizeFrames.append(pFrame);
        mmapSizeFrameToWidth.insert(pFrame, anWidths[i]);
        auto *pPicture = new SizePicker(this, pFrame);
        pPicture->setGeometry(2, 2, 16, 14);
        if (i == 0)
            pPicture->drawFirstImg();
        else if (i == 1)
            pPicture->drawSecondImg();
        else
            pPicture->drawThirdImg();
    }
    mpPrevSizeFrame = mpCurSizeFrame = mlstSizeFrames.first();
    mpCurSizeFrame->drawRect();
}

// ------------------------------------------------------------ captions

QLabel *WhiteBoardController::caption(const QString &strText, QWidget *pUnder, int nOffset, int nY, int nWidth,
                                      int nHeight, bool bCentred, bool bWrap)
{
    auto *pLabel = new QLabel(strText, mpToolBar);
    QFont cFont(QStringLiteral("verdana"));
    cFont.setPixelSize(10);
    pLabel->setFont(cFont);
    pLabel->setGeometry(pUnder->x() + nOffset, nY, nWidth, nHeight);
    if (bCentred)
        pLabel->setAlignment(Qt::AlignCenter);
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

void WhiteBoardController::makeCaptions(bool bFullBar)
{
    struct Row
    {
        const char *pszText;
        QWidget *pUnder;
        CaptionPlace oFull, oCompact;
        bool bCentred, bWrap;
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
        if (oPlace.nWidth == 0 || !oRow.pUnder)
            continue;
        QLabel *pLabel = caption(oRow.pszText ? tr(oRow.pszText) : QString(), oRow.pUnder, oPlace.nOffset,
                                 oPlace.nY, oPlace.nWidth, oPlace.nHeight, oRow.bCentred, oRow.bWrap);
        if (oRow.bFeature)
            mlstFeatureLabels << pLabel;
        if (!oRow.pszText)
            mcLblPageNo = pLabel; // the page number, no text yet
    }
}

void WhiteBoardController::SetFeaturesNameOnLbl()
{
    makeCaptions(true);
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

void WhiteBoardController::SetStyleSheetForSizeContainer(const QString &) { RemoveImgRect(); }
