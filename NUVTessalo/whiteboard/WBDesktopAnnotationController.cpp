// The desktop annotation overlay: construction, the dock and its handle, the
// tools and their pop-ups, hide and show, the switch back to the whiteboard,
// the desktop capture and the close with its prompts.
#include "WBDesktopAnnotationController.h"

#include "CAlertBox.h"
#include "CScreens.h"

#include <QApplication>
#include <QBitmap>
#include <QDate>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsTextItem>
#include <QSaveFile>
#include <QGraphicsPolygonItem>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTime>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "CMainWindow.h"
#include "CNUVFunc.h"
#include "WBCustomCaptureWindow.h"
#include "CNUVMaster.h"
#include "CWBMainWidget.h"
#include "NotesEditor.h"
#include "OtherScreenView.h"
#include "ToolBar.h"
#include "WBAlert.h"
#include "WBBoardView.h"
#include "WBExport.h"
#include "WBPopup.h"
#include "WBVariant.h"
#include "WhiteBoardController.h"
#include "WhiteBoardScene.h"
#include "WhiteBoardView.h"

namespace {
const char *const kszArrowStyle = "border: none;QToolTip { color: white; background-color: black; border: none;}";
const char *const kszHighlighted = "QToolTip { color: white; background-color: black; border: none;}";
const char *const kszSelectorGrey = "background-color: rgb(119,119,119);color: white;padding: 5px;";
const char *const kszParticipantTool = "background-color: rgb(119,119,119);border-style: no;";
const char *const kszPopupStyle = "background-color: QColor(119,119,119,255);border-radius: 10px;";
const char *const kszPromptButton = " QPushButton:pressed {background-color: transparent;}QPushButton:flat {border: none;}";

// The next desktop grab goes to a new page.
bool newPageForDesktopCapture = false;
// Target path of the pending overlay save.
QString fileNameToSave;

QFont dockFont()
{
    QFont cFont(QStringLiteral("Verdana"));
    cFont.setPointSize(10);
    return cFont;
}

QPalette tipPalette(const QWidget *pWidget)
{
    QPalette cPalette = pWidget->palette();
    cPalette.setColor(QPalette::Inactive, QPalette::ToolTipText, Qt::white);
    return cPalette;
}

// The whiteboard's message boxes: parentless, at a third of the desktop.
void placeAlert(QMessageBox &oBox)
{
    AlertBox::prepare(oBox, QObject::tr("ALERT"), QString(), AlertBox::Placed | AlertBox::Picture);
}

void showAlert(const QString &strText)
{
    QMessageBox oBox;
    placeAlert(oBox);
    oBox.setWindowFlags(Qt::WindowStaysOnTopHint);
    oBox.setText(strText);
    AlertBox::setButtons(oBox, {{QMessageBox::Ok, QObject::tr("Ok")}});
    oBox.exec();
}
} // namespace

WBDesktopAnnotationController::WBDesktopAnnotationController(WhiteBoardController *pOwner, QObject *pParent)
    : QObject(pParent), mpWhiteBoard(pOwner)
{
    mpBoardView = new WBBoardView(this, nullptr);
    mpBoardView->setAttribute(Qt::WA_TranslucentBackground);
    mpBoardView->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    mpBoardView->setCacheMode(QGraphicsView::CacheNone);
    mpBoardView->setAttribute(Qt::WA_MouseTracking);
    mpBoardView->setAcceptDrops(true);
    mpBoardView->setStyleSheet(QStringLiteral("QWidget {background-color: rgba(127, 127, 127, 0)}"));
    mpBoardView->setGraphicsPathItem(mpBoardView->mpScene);

    mbOverlayClear = true;
    mbNotesCreated = false;
    mpCaptureWindow = nullptr;
    mbClearAfterSave = mbContinueAfterSave = mbCloseAfterSave = false;
    mbDrawingShown = false;
    mnPenWidth = 3;
    mclrPen = Qt::red;
    mdEraserSize = 45.0;
    createDockBar();
    mpPenOptions = new QWidget(nullptr);
    mpEraserOptions = new QWidget(nullptr);
    mbScreenCaptureMode = mbAreaCaptureMode = false;
    mnCaptureCount = 0;
    mbPenOptionsShown = mbEraserOptionsShown = false;
}

WBDesktopAnnotationController::~WBDesktopAnnotationController()
{
    delete mpCaptureDialog;
    delete mpSaveChoiceDialog;
    // The pop-ups are windows of their own: they go with the overlay rather
    // than stay behind after the whiteboard.
    delete mpPenOptions;
    delete mpEraserOptions;
    WBCoreGraphicsScene *pScene = mpBoardView->mpScene;
    delete mpBoardView;
    delete pScene;
}

bool WBDesktopAnnotationController::onGateway() const
{
    return mpWhiteBoard && mpWhiteBoard->mpMainWindow && mpWhiteBoard->mpMainWindow->Master()
        && mpWhiteBoard->mpMainWindow->Master()->mbGateway;
}

// The shared temporary folder serves only while it is a real folder of our
// own user that nobody else can enter; else the overlay's files go to a
// private folder of this session.
QString WBDesktopAnnotationController::tempFolder()
{
    if (!mstrTempFolder.isEmpty())
        return mstrTempFolder;
    const QString strShared = mpWhiteBoard ? mpWhiteBoard->mstrTempPath
                                           : QDir::tempPath() + QStringLiteral("/WhiteBoard");
    const QByteArray baPath = QFile::encodeName(strShared);
    if (::mkdir(baPath.constData(), 0700) != 0 && errno != EEXIST)
        CNUVFunc::WriteLog(QStringLiteral("WBDTMP"), QStringLiteral("mkdir ") + strShared);
    struct stat oStat;
    if (::lstat(baPath.constData(), &oStat) == 0 && S_ISDIR(oStat.st_mode) && oStat.st_uid == ::geteuid()
        && (((oStat.st_mode & 0077) == 0) || ::chmod(baPath.constData(), 0700) == 0)) {
        mstrTempFolder = strShared;
        return mstrTempFolder;
    }
    CNUVFunc::WriteLog(QStringLiteral("WBDTMP"), QStringLiteral("not our folder ") + strShared);
    mpPrivateTemp.reset(new QTemporaryDir(QDir::tempPath() + QStringLiteral("/WhiteBoard-XXXXXX")));
    mstrTempFolder = mpPrivateTemp->isValid() ? mpPrivateTemp->path() : QString();
    return mstrTempFolder;
}

// M + D + hhmmss (month and day without leading zeros); a capture in the
// same second as an earlier one gets "_" and a number, never its file.
QString WBDesktopAnnotationController::newCaptureName()
{
    const QDate cDate = QDate::currentDate();
    const QString strStem = QString::number(cDate.month()) + QString::number(cDate.day())
        + QTime::currentTime().toString(QStringLiteral("hhmmss"));
    const QString strFolder = tempFolder();
    QString strName = strStem + QStringLiteral(".png");
    for (int n = 1; QFileInfo::exists(strFolder + QLatin1Char('/') + strName) || strName == mstrLastCapture; ++n)
        strName = strStem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".png");
    mstrLastCapture = strName;
    return strName;
}

// ------------------------------------------------------------ the dock

QPushButton *WBDesktopAnnotationController::dockButton(const QString &strTip, const QString &strIcon,
                                                       const QRect &cGeometry, bool bArrow, bool bListed)
{
    auto *pButton = new QPushButton(mpDockBar);
    pButton->setObjectName(strTip);
    pButton->setToolTip(strTip);
    pButton->setIcon(QIcon(strIcon));
    if (bArrow)
        pButton->setIconSize(QSize(26, 19));
    else
        pButton->setIconSize(QPixmap(strIcon).size());
    pButton->setGeometry(cGeometry);
    pButton->setFont(dockFont());
    pButton->setPalette(tipPalette(pButton));
    if (bArrow)
        pButton->setStyleSheet(QLatin1String(kszArrowStyle));
    else if (!onGateway())
        pButton->setStyleSheet(QLatin1String(kszParticipantTool));
    if (bListed)
        mlstDockButtons.append(pButton);
    return pButton;
}

void WBDesktopAnnotationController::createDockBar()
{
    const QFont cFont = dockFont();
    mpDockBar = new ToolBar(mpBoardView);
    mpDockBar->setAttribute(Qt::WA_NoMousePropagation);
    mpDockBar->setAttribute(Qt::WA_AlwaysShowToolTips);
    mpDockBar->setFont(cFont);
    mpDockBar->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    const int nHeight = Screens::desktop().height();
    const bool bGateway = onGateway();
    if (bGateway) {
        mpDockBar->setGeometry(0, (nHeight - 470) / 2, 65, 520);
    } else {
        // The participant's dock is up whenever the overlay is.
        mpDockBar->setVisible(true);
        mpDockBar->setGeometry(0, (nHeight - 340) / 2, 65, 340);
    }

    mcBtnDockHandle = new QPushButton(mpBoardView);
    mcBtnDockHandle->setGeometry(60, mpDockBar->y() + 20, 20, 30);
    mcBtnDockHandle->setIcon(QIcon(QStringLiteral(":/l/pages_close.png")));
    mcBtnDockHandle->setIconSize(QSize(20, 30));
    mcBtnDockHandle->setPalette(tipPalette(mcBtnDockHandle));
    mcBtnDockHandle->setFont(cFont);
    mcBtnDockHandle->setStyleSheet(QLatin1String(kszArrowStyle));
    mcBtnDockHandle->show();

    if (bGateway) {
        mcDockBtnWhiteBoard = dockButton(QStringLiteral("Switch To White Board"), QStringLiteral(":/l/board.png"),
                                         QRect(5, 5, 50, 50), false, true);
        mcDockBtnPen = dockButton(QStringLiteral("Pen"), QStringLiteral(":/l/pen.png"), QRect(5, 50, 50, 50), false,
                                  true);
        mcDockBtnPenOptions = dockButton(QStringLiteral("Pen Options"), QStringLiteral(":/l/navig_arrow.png"),
                                         QRect(35, 95, 26, 19), true, false);
        mcDockBtnEraser = dockButton(QStringLiteral("Eraser"), QStringLiteral(":/l/eraser.png"),
                                     QRect(5, 115, 50, 50), false, true);
        mcDockBtnEraserOptions = dockButton(QStringLiteral("Eraser Option"), QStringLiteral(":/l/navig_arrow.png"),
                                            QRect(35, 160, 26, 19), true, false);
        mcDockBtnSelector = dockButton(QStringLiteral("Selector"), QStringLiteral(":/l/Pointer.png"),
                                       QRect(5, 180, 50, 50), false, true);
        mcDockBtnCaptureDesktop = dockButton(QStringLiteral("Capture Desktop"),
                                             QStringLiteral(":/l/captureScreen.png"), QRect(5, 235, 50, 50), false,
                                             true);
        mcDockBtnCaptureArea = dockButton(QStringLiteral("Capture Area"), QStringLiteral(":/l/captureArea.png"),
                                          QRect(5, 290, 50, 50), false, true);
        mcDockBtnSave = dockButton(QStringLiteral("Save"), QStringLiteral(":/l/PageSave.png"), QRect(5, 350, 50, 50),
                                   false, true);
        mcDockBtnSave->setIconSize(QSize(32, 32));
        mcDockBtnHideDrawing = dockButton(QStringLiteral("Hide Drawing"), QStringLiteral(":/l/hide.png"),
                                          QRect(5, 410, 50, 50), false, true);
        mcDockBtnClose = dockButton(QStringLiteral("Close"), QStringLiteral(":/l/CloseWB.png"),
                                    QRect(5, 465, 50, 50), false, true);
        connect(mcDockBtnWhiteBoard, &QPushButton::clicked, this, &WBDesktopAnnotationController::SlotChangeMode);
        connect(mcDockBtnCaptureDesktop, &QPushButton::clicked, this,
                &WBDesktopAnnotationController::SlotCaptureScreen);
        connect(mcDockBtnCaptureArea, &QPushButton::clicked, this, &WBDesktopAnnotationController::SlotCaptureArea);
        connect(mcDockBtnClose, &QPushButton::clicked, this, &WBDesktopAnnotationController::SlotCloseTB);
        connect(mcDockBtnHideDrawing, &QPushButton::clicked, this,
                &WBDesktopAnnotationController::SlotHideShwDrawing);
        for (QPushButton *pButton : qAsConst(mlstDockButtons))
            pButton->show();
        mpDockBar->hide();
    } else {
        mcDockBtnPen = dockButton(QStringLiteral("Pen"), QStringLiteral(":/l/pen.png"), QRect(5, 10, 50, 50), false,
                                  true);
        mcDockBtnPenOptions = dockButton(QStringLiteral("Pen Options"), QStringLiteral(":/l/navig_arrow.png"),
                                         QRect(35, 60, 26, 19), true, false);
        mcDockBtnEraser = dockButton(QStringLiteral("Eraser"), QStringLiteral(":/l/eraser.png"),
                                     QRect(5, 80, 50, 50), false, true);
        mcDockBtnEraserOptions = dockButton(QStringLiteral("Eraser Option"), QStringLiteral(":/l/navig_arrow.png"),
                                            QRect(35, 130, 26, 19), true, false);
        mcDockBtnSelector = dockButton(QStringLiteral("Selector"), QStringLiteral(":/l/Pointer.png"),
                                       QRect(5, 160, 50, 50), false, true);
        mcDockBtnCreateNotes = dockButton(QStringLiteral("Create Notes"), QStringLiteral(":/l/Notes1.png"),
                                          QRect(5, 220, 50, 50), false, true);
        mcDockBtnCreateNotes->setIconSize(QSize(32, 32));
        mcDockBtnSave = dockButton(QStringLiteral("Save"), QStringLiteral(":/l/PageSave.png"), QRect(5, 280, 50, 50),
                                   false, true);
        mcDockBtnSave->setIconSize(QSize(32, 32));
        connect(mcDockBtnCreateNotes, &QPushButton::clicked, this, &WBDesktopAnnotationController::SlotCreateNotes);
    }
    connect(mcDockBtnSave, &QPushButton::clicked, this,
            &WBDesktopAnnotationController::AskAbtSaveAfterClrOrContinue);
    connect(mcDockBtnPen, &QPushButton::clicked, this, &WBDesktopAnnotationController::SlotPen);
    connect(mcDockBtnEraser, &QPushButton::clicked, this, &WBDesktopAnnotationController::SlotEraser);
    connect(mcDockBtnSelector, &QPushButton::clicked, this, &WBDesktopAnnotationController::SlotSelector);
    connect(mcDockBtnPenOptions, &QPushButton::clicked, this, &WBDesktopAnnotationController::createPenOptions);
    connect(mcDockBtnEraserOptions, &QPushButton::clicked, this,
            &WBDesktopAnnotationController::createEraserOptions);
    connect(mcBtnDockHandle, &QPushButton::clicked, this, &WBDesktopAnnotationController::SlotShwHideDock);
}

void WBDesktopAnnotationController::showWindow()
{
    mpDockBar->mbAnnotationDock = true;
    updateBackground();
    const QRect cScreen0 = Screens::geometry(0);
    if (Screens::count() < 2)
        mpBoardView->setGeometry(1, 1, cScreen0.width() - 1, cScreen0.height() - 1);
    else
        mpBoardView->setGeometry(1, 1, cScreen0.width() + Screens::geometry(1).width() - 1,
                                 cScreen0.height() - 2);
    mpBoardView->show();
    if (mpDockBar->isHidden())
        mpDockBar->show();
    mcBtnDockHandle->show();
    if (!mpDockBar->isEnabled())
        mpDockBar->setEnabled(true);
}

void WBDesktopAnnotationController::updateBackground()
{
    const QBrush cClear(Qt::transparent, Qt::SolidPattern);
    if (mpBoardView->mpScene && mpBoardView->mpScene->backgroundBrush() != cClear)
        mpBoardView->mpScene->setBackgroundBrush(cClear);
}

void WBDesktopAnnotationController::SlotShwHideDock()
{
    auto slide = [](QWidget *pWidget, const QRect &cFrom, const QRect &cTo) {
        auto *pAnimation = new QPropertyAnimation(pWidget, "geometry");
        pAnimation->setDuration(700);
        pAnimation->setStartValue(cFrom);
        pAnimation->setEndValue(cTo);
        pAnimation->start(QAbstractAnimation::DeleteWhenStopped);
    };
    const QRect cDock = mpDockBar->geometry();
    const QRect cHandle = mcBtnDockHandle->geometry();
    if (cDock.width() >= 1) {
        slide(mpDockBar, QRect(cDock.x(), cDock.y(), 65, cDock.height()),
              QRect(cDock.x(), cDock.y(), 0, cDock.height()));
        slide(mcBtnDockHandle, QRect(60, cHandle.y(), cHandle.width(), cHandle.height()),
              QRect(0, cHandle.y(), cHandle.width(), cHandle.height()));
        mcBtnDockHandle->setIcon(QIcon(QStringLiteral(":/l/pages_open.png")));
    } else {
        slide(mpDockBar, QRect(cDock.x(), cDock.y(), 0, cDock.height()),
              QRect(cDock.x(), cDock.y(), 65, cDock.height()));
        slide(mcBtnDockHandle, QRect(0, cHandle.y(), cHandle.width(), cHandle.height()),
              QRect(60, cHandle.y(), cHandle.width(), cHandle.height()));
        mcBtnDockHandle->setIcon(QIcon(QStringLiteral(":/l/pages_close.png")));
    }
}

void WBDesktopAnnotationController::SetStyleSheet(const QString &strToolTip)
{
    if (mlstDockButtons.isEmpty())
        return;
    for (QPushButton *pButton : qAsConst(mlstDockButtons))
        pButton->setStyleSheet(QLatin1String(pButton->toolTip() == strToolTip ? kszHighlighted : kszArrowStyle));
    if (strToolTip == QLatin1String("Switch To White Board") || strToolTip.isEmpty())
        mcDockBtnSelector->setStyleSheet(QLatin1String(kszSelectorGrey));
}

QString WBDesktopAnnotationController::senderTip(const char *pszFallback) const
{
    if (auto *pWidget = qobject_cast<QWidget *>(sender()))
        return pWidget->toolTip();
    return QLatin1String(pszFallback);
}

// ------------------------------------------------------------ tools

void WBDesktopAnnotationController::showDrawingsFirst()
{
    if (!mbDrawingShown)
        SlotHideShwDrawing();
}

void WBDesktopAnnotationController::setTint(int nAlpha)
{
    mpBoardView->mpScene->setForegroundBrush(QBrush(QColor(0, 0, 0, nAlpha), Qt::SolidPattern));
}

void WBDesktopAnnotationController::SetNotesEditorOnToolSelection()
{
    if (mpNotesEditor && mpNotesEditor->width() >= 1)
        mpNotesEditor->SlotAnimationForNotes();
}

QString WBDesktopAnnotationController::notesText() const
{
    return mpNotesEditor ? mpNotesEditor->plainText() : QString();
}

void WBDesktopAnnotationController::clearNotesText()
{
    if (mpNotesEditor)
        mpNotesEditor->mpTextEdit->clear();
}

void WBDesktopAnnotationController::SlotCreateNotes()
{
    setTint(0);
    SetStyleSheet(senderTip("Create Notes"));
    RemoveCustomCaptureWindow();
    if (mbNotesCreated) {
        if (mpNotesEditor && mpNotesEditor->width() == 0)
            mpNotesEditor->SlotAnimationForNotes();
    } else if (!mpNotesEditor) {
        mpNotesEditor = new NotesEditor(this, mpBoardView);
        mpNotesEditor->mpMainWindow = mpWhiteBoard->mpMainWindow;
        mpNotesEditor->show();
        mbNotesCreated = true;
    } else {
        // After a save: the same editor comes back.
        if (mpNotesEditor->isHidden())
            mpNotesEditor->show();
        if (mpNotesEditor->width() == 0)
            mpNotesEditor->SlotAnimationForNotes();
    }
    mpNotesEditor->mpTextEdit->setFocus(Qt::OtherFocusReason);
    mpBoardView->setCursor(Qt::ArrowCursor);
}

void WBDesktopAnnotationController::SlotPen()
{
    showDrawingsFirst();
    SetStyleSheet(senderTip("Pen"));
    SetNotesEditorOnToolSelection();
    RemoveCustomCaptureWindow();
    mpBoardView->setCursor(Qt::CrossCursor);
    setTint(13);
    mPen.setColor(mclrPen);
    mPen.setWidth(mnPenWidth);
    mpBoardView->setPenForDrawing(mPen);
}

void WBDesktopAnnotationController::SlotEraser()
{
    showDrawingsFirst();
    SetStyleSheet(senderTip("Eraser"));
    SetNotesEditorOnToolSelection();
    RemoveCustomCaptureWindow();
    const QPixmap cEraser(QStringLiteral(":/l/eraser.png"));
    mpBoardView->setCursor(QCursor(cEraser, cEraser.width() / 2, cEraser.height() / 2));
    mpBoardView->setEraserSize(mdEraserSize);
    if (mpBoardView->mpScene->foregroundBrush().color().alpha() == 0)
        setTint(13);
}

void WBDesktopAnnotationController::SlotSelector()
{
    SetStyleSheet(senderTip("Selector"));
    SetNotesEditorOnToolSelection();
    RemoveCustomCaptureWindow();
    mpBoardView->mbPenMode = mpBoardView->mbEraserMode = false;
    setTint(0);
    mpBoardView->setCursor(Qt::ArrowCursor);
    mpPenOptions->hide();
    mpEraserOptions->hide();
    mbPenOptionsShown = mbEraserOptionsShown = false;
}

void WBDesktopAnnotationController::SlotCloseNotesEditor() { SlotSelector(); }

void WBDesktopAnnotationController::placePopup(QWidget *pPopup, int nWidth, int nHeight)
{
    pPopup->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    const QPoint cGlobal = mpBoardView->mapToGlobal(mpDockBar->pos());
    auto *pArrow = qobject_cast<QWidget *>(sender());
    if (!pArrow || pArrow->parentWidget() != mpDockBar)
        pArrow = pPopup == mpPenOptions ? mcDockBtnPenOptions : mcDockBtnEraserOptions;
    pPopup->setGeometry(cGlobal.x() + 70, mpDockBar->y() + pArrow->y(), nWidth, nHeight);
    pPopup->setStyleSheet(QLatin1String(kszPopupStyle));
}

// The pop-ups' contents are made once, each button connected once, so
// opening a pop-up again stacks no widgets or connections.
void WBDesktopAnnotationController::buildPenOptions()
{
    if (!mlstPenOptionWidgets.isEmpty())
        return;
    auto label = [this](const QString &strText, const QRect &cGeometry) {
        mlstPenOptionWidgets.append(WBPopup::addLabel(mpPenOptions, strText, cGeometry));
    };
    label(tr("Colors"), QRect(25, 10, 50, 10));
    label(tr("Thickness"), QRect(150, 10, 100, 10));
    static const struct
    {
        const char *pszName;
        const char *pszIcon;
        int nX;
        bool bColour;
    } s_aButtons[] = {{"Red Color", ":/l/RedColor.png", 15, true},      {"Green Color", ":/l/GreenColor.png", 45, true},
                      {"Blue Color", ":/l/BlueColor.png", 75, true},    {"Yellow Color", ":/l/YellowColor.png", 105, true},
                      {"Thick Size", ":/l/smallPen.png", 150, false},   {"Thicker Size", ":/l/mediumPen.png", 180, false},
                      {"Thickest Size", ":/l/largePen.png", 210, false}};
    for (const auto &oButton : s_aButtons) {
        QToolButton *pButton =
            WBPopup::addButton(mpPenOptions, oButton.pszName, oButton.pszIcon, 15, QRect(oButton.nX, 30, 15, 15));
        mlstPenOptionWidgets.append(pButton);
        if (oButton.bColour)
            connect(pButton, &QToolButton::clicked, this, &WBDesktopAnnotationController::SlotSetPenColor);
        else
            connect(pButton, &QToolButton::clicked, this, &WBDesktopAnnotationController::SlotSetPenWidth);
    }
}

void WBDesktopAnnotationController::buildEraserOptions()
{
    if (!mlstEraserOptionWidgets.isEmpty())
        return;
    static const struct
    {
        const char *pszName;
        const char *pszIcon;
        int nIcon;
        QRect cGeometry;
    } s_aButtons[] = {{"Small Eraser", ":/l/smallEraser.png", 15, QRect(15, 15, 15, 15)},
                      {"Medium Eraser", ":/l/mediumEraser.png", 15, QRect(40, 15, 15, 15)},
                      {"Large Eraser", ":/l/largeEraser.png", 15, QRect(65, 15, 15, 15)},
                      {"Clear Page", ":/l/clearPage.png", 32, QRect(110, 5, 32, 32)}};
    for (const auto &oButton : s_aButtons) {
        QToolButton *pButton =
            WBPopup::addButton(mpEraserOptions, oButton.pszName, oButton.pszIcon, oButton.nIcon, oButton.cGeometry);
        mlstEraserOptionWidgets.append(pButton);
        connect(pButton, &QToolButton::clicked, this, &WBDesktopAnnotationController::SlotSetEraserSize);
    }
}

// The pen and eraser buttons toggle their pop-up; opening one hides the
// other. fnOpen readies the tool and the pop-up before it shows.
template <typename Open>
void WBDesktopAnnotationController::togglePopup(QWidget *pPopup, bool &bShown, QWidget *pOther, bool &bOtherShown,
                                                Open fnOpen)
{
    RemoveCustomCaptureWindow();
    if (pOther->isVisible()) {
        pOther->hide();
        bOtherShown = false;
    }
    if (bShown) {
        pPopup->hide();
        bShown = false;
        return;
    }
    fnOpen();
    if (pPopup->isHidden()) {
        pPopup->show();
        bShown = true;
    }
}

void WBDesktopAnnotationController::createPenOptions()
{
    togglePopup(mpPenOptions, mbPenOptionsShown, mpEraserOptions, mbEraserOptionsShown, [this]() {
        placePopup(mpPenOptions, 250, 50);
        SlotPen();
        SetStyleSheet(QStringLiteral("Pen"));
        buildPenOptions();
    });
}

void WBDesktopAnnotationController::createEraserOptions()
{
    togglePopup(mpEraserOptions, mbEraserOptionsShown, mpPenOptions, mbPenOptionsShown, [this]() {
        SlotEraser();
        SetStyleSheet(QStringLiteral("Eraser"));
        placePopup(mpEraserOptions, 150, 40);
        buildEraserOptions();
    });
}

void WBDesktopAnnotationController::SlotSetPenColor()
{
    mpPenOptions->hide();
    static const struct
    {
        const char *pszName;
        QRgb nColour;
    } s_aColours[] = {{"Red Color", qRgb(255, 0, 0)},
                      {"Green Color", qRgb(0, 255, 0)},
                      {"Blue Color", qRgb(0, 0, 255)},
                      {"Yellow Color", qRgb(255, 255, 0)}};
    if (QObject *pSender = sender())
        for (const auto &oColour : s_aColours)
            if (pSender->objectName() == QLatin1String(oColour.pszName))
                mclrPen = QColor(oColour.nColour);
    mPen.setColor(mclrPen);
    mpBoardView->setPenForDrawing(mPen);
    mbPenOptionsShown = mbEraserOptionsShown = false;
}

void WBDesktopAnnotationController::SlotSetPenWidth()
{
    mpPenOptions->hide();
    if (QObject *pSender = sender()) {
        const QString strName = pSender->objectName();
        if (strName == QLatin1String("Thick Size"))
            mnPenWidth = 3;
        else if (strName == QLatin1String("Thicker Size"))
            mnPenWidth = 5;
        else if (strName == QLatin1String("Thickest Size"))
            mnPenWidth = 8;
    }
    mPen.setWidth(mnPenWidth);
    mpBoardView->setPenForDrawing(mPen);
    mbPenOptionsShown = mbEraserOptionsShown = false;
}

void WBDesktopAnnotationController::clearOverlay()
{
    mpBoardView->mpScene->clear();
    mpBoardView->setGraphicsPathItem(mpBoardView->mpScene);
    mbOverlayClear = true;
}

void WBDesktopAnnotationController::SlotSetEraserSize()
{
    mpEraserOptions->hide();
    if (QObject *pSender = sender()) {
        const QString strName = pSender->objectName();
        if (strName == QLatin1String("Small Eraser"))
            mdEraserSize = 15.0;
        else if (strName == QLatin1String("Medium Eraser"))
            mdEraserSize = 30.0;
        else if (strName == QLatin1String("Large Eraser"))
            mdEraserSize = 45.0;
        else if (strName == QLatin1String("Clear Page")) {
            clearOverlay();
            clearNotesText();
        }
    }
    mpBoardView->setEraserSize(mdEraserSize);
    mbPenOptionsShown = mbEraserOptionsShown = false;
}

void WBDesktopAnnotationController::SlotEraseAll()
{
    QObject *pSender = sender();
    if (pSender && pSender->objectName() == QLatin1String("Erase All"))
        SetStyleSheet(senderTip(""));
    clearOverlay();
    clearNotesText();
    mpBoardView->setCursor(Qt::ArrowCursor);
    setTint(0);
}

// Hidden drawings leave only the dock on the overlay: the desktop beneath
// shows and takes the pointer everywhere else.
void WBDesktopAnnotationController::SlotHideShwDrawing()
{
    if (!mbDrawingShown) {
        mbDrawingShown = true;
        if (mcDockBtnHideDrawing) {
            mcDockBtnHideDrawing->setToolTip(QStringLiteral("Hide Drawing"));
            mcDockBtnHideDrawing->setIcon(QIcon(QStringLiteral(":/l/hide.png")));
        }
        QBitmap cAll(mpBoardView->size());
        cAll.fill(Qt::color1);
        mpBoardView->setMask(cAll);
    } else {
        mbDrawingShown = false;
        if (mcDockBtnHideDrawing) {
            mcDockBtnHideDrawing->setToolTip(QStringLiteral("Show Drawing"));
            mcDockBtnHideDrawing->setIcon(QIcon(QStringLiteral(":/l/show.png")));
        }
        mpBoardView->setMask(QRegion(mpDockBar->geometry()));
    }
    SlotSelector();
}

void WBDesktopAnnotationController::SlotChangeMode()
{
    showDrawingsFirst();
    SetStyleSheet(QString());
    mpBoardView->setCursor(Qt::ArrowCursor);
    SetNotesEditorOnToolSelection();
    if (mpWhiteBoard->mpToolBar)
        mpWhiteBoard->mpToolBar->mbAnnotationDock = false;
    if (CMainWindow *pWindow = mpWhiteBoard->mpMainWindow)
        if (CNUVMaster *pMaster = pWindow->Master())
            pMaster->CreatRmvWhiteBrdFile(1);
    if (mpPenOptions->isVisible())
        mpPenOptions->hide();
    if (mpEraserOptions->isVisible())
        mpEraserOptions->hide();
    mbPenOptionsShown = mbEraserOptionsShown = false;
    mpBoardView->hide();
    mpDockBar->hide();
    mcBtnDockHandle->hide();
    if (mpNotesEditor && mpNotesEditor->isVisible())
        mpNotesEditor->hide();
    mpWhiteBoard->mpView->show();
    mpWhiteBoard->mpMainWidget->show();
    if (mpWhiteBoard->mpToolBar)
        mpWhiteBoard->mpToolBar->show();
    if (Screens::count() > 1 && mpWhiteBoard->mpOtherScreenView
        && !mpWhiteBoard->mlstOtherScenes.isEmpty())
        mpWhiteBoard->mpOtherScreenView->show();
    if (mstrCapturedImage.isEmpty())
        RemoveCustomCaptureWindow();
    mpWhiteBoard->mpView->initialisePenForDrawing();
}

void WBDesktopAnnotationController::SlotCloseEditorDialog()
{
    if (!mpSaveChoiceDialog)
        return;
    mpSaveChoiceDialog->hide();
    mpSaveChoiceDialog->close();
    mpSaveChoiceDialog->deleteLater();
    mpSaveChoiceDialog = nullptr;
}

bool WBDesktopAnnotationController::SlotCloseDialogWindow()
{
    bool bClosed = true;
    if (mpCaptureDialog) {
        mpCaptureDialog->hide();
        bClosed = mpCaptureDialog->close();
    }
    if (mpDockBar->isHidden()) {
        mpDockBar->show();
        mcBtnDockHandle->show();
    }
    if (mpBoardView->isHidden())
        mpBoardView->show();
    return bClosed;
}

// ------------------------------------------------------------ capture

void WBDesktopAnnotationController::RemoveCustomCaptureWindow()
{
    if (mpCaptureWindow) {
        mpCaptureWindow->close();
        mpCaptureWindow->deleteLater();
        mpCaptureWindow = nullptr;
        mbAreaCaptureMode = false;
    }
    if (mpCaptureDialog) {
        // The removal can run from one of the prompt's own buttons.
        mpCaptureDialog->deleteLater();
        mpCaptureDialog = nullptr;
    }
    if (mpSaveChoiceDialog)
        mpSaveChoiceDialog->close();
}

void WBDesktopAnnotationController::AskWhereToSave()
{
    QDialog *pPrompt = mpCaptureDialog;
    pPrompt->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    pPrompt->setModal(true);
    const QRect cPrimary = mpWhiteBoard->mrectPrimary;
    const int nCentre = (cPrimary.left() + cPrimary.right()) / 2;
    pPrompt->setGeometry(nCentre - 150, 100, 300, 175);
    auto picture = [pPrompt](const QString &strName, const QString &strIcon, const QRect &cGeometry) {
        auto *pButton = new QPushButton(pPrompt);
        pButton->setObjectName(strName);
        pButton->setFlat(true);
        pButton->setIcon(QIcon(strIcon));
        pButton->setIconSize(QSize(125, 125));
        pButton->setGeometry(cGeometry);
        pButton->setStyleSheet(QLatin1String(kszPromptButton));
        return pButton;
    };
    QPushButton *pCurrent = picture(QStringLiteral("Add to Current Page"),
                                    QStringLiteral(":/l/addItemToCurrentPage.svg"), QRect(5, 10, 125, 125));
    QPushButton *pNew = picture(QStringLiteral("Add to New Page"), QStringLiteral(":/l/addItemToNewPage.svg"),
                                QRect(150, 10, 125, 125));
    (new QLabel(tr("Add to Current Page"), pPrompt))->setGeometry(10, 120, 135, 20);
    (new QLabel(tr("Add to New Page"), pPrompt))->setGeometry(155, 120, 115, 20);
    auto *pClose = new QPushButton(pPrompt);
    pClose->setObjectName(QStringLiteral("close"));
    pClose->setFlat(true);
    pClose->setIcon(QIcon(QStringLiteral(":/l/closetab.png")));
    pClose->setIconSize(QSize(16, 16));
    pClose->setGeometry(0, 0, 16, 16);
    connect(pCurrent, &QPushButton::clicked, this, &WBDesktopAnnotationController::SlotAddCapturedAreaToCurrentPg);
    connect(pNew, &QPushButton::clicked, this, &WBDesktopAnnotationController::SlotAddCapturedAreaToNewPg);
    connect(pClose, &QPushButton::clicked, this, &WBDesktopAnnotationController::SlotCloseDialogWindow);
    pPrompt->show();
}

void WBDesktopAnnotationController::SlotCaptureScreen()
{
    mbAreaCaptureMode = false;
    mbScreenCaptureMode = true;
    mpWhiteBoard->mbDesktopShotMode = true;
    showDrawingsFirst();
    SetNotesEditorOnToolSelection();
    RemoveCustomCaptureWindow();
    SetStyleSheet(senderTip("Capture Desktop"));
    setTint(0);
    delete mpCaptureDialog;
    mpCaptureDialog = new QDialog(nullptr);
    AskWhereToSave();
    mpBoardView->setCursor(Qt::ArrowCursor);
}

void WBDesktopAnnotationController::addCapture(bool bNewPage)
{
    if (!SlotCloseDialogWindow())
        return;
    if (mbAreaCaptureMode) {
        SlotChangeMode();
        mpWhiteBoard->SetCapturedImage(mstrCapturedImage, bNewPage);
        RemoveCustomCaptureWindow();
    } else if (mbScreenCaptureMode) {
        ShotScreen(bNewPage);
    }
}

// The same grab as the whiteboard's own area capture, except on one screen,
// where the build's own capture of that screen serves.
void WBDesktopAnnotationController::getScreenPixmap()
{
    const int nScreens = WhiteBoardController::screenCount();
    if (nScreens < 1)
        return;
    if (nScreens == 1) {
        mpixScreen = mpWhiteBoard->captureOneScreen();
        return;
    }
    mpWhiteBoard->getScreenPixmap();
    mpixScreen = mpWhiteBoard->mpixScreen;
}

void WBDesktopAnnotationController::SlotCaptureArea()
{
    showDrawingsFirst();
    RemoveCustomCaptureWindow();
    SetNotesEditorOnToolSelection();
    mpDockBar->hide();
    mcBtnDockHandle->hide();
    mbAreaCaptureMode = true;
    mbScreenCaptureMode = false;
    mpWhiteBoard->mbDesktopShotMode = false;
    SetStyleSheet(senderTip("Capture Area"));
    mpBoardView->mbPenMode = mpBoardView->mbEraserMode = false;
    setTint(0);
    updateBackground();
    getScreenPixmap();
    if (mpixScreen.isNull()) {
        mpDockBar->show();
        mcBtnDockHandle->show();
        showAlert(tr("The desktop could not be captured."));
        return;
    }
    mpCaptureWindow = new WBCustomCaptureWindow(mpWhiteBoard, nullptr);
    WBCustomCaptureWindow *pWindow = mpCaptureWindow;
    if (pWindow->execute(mpixScreen) == 1 && mpCaptureWindow == pWindow) {
        mpixCapturedArea = pWindow->getSelectedPixmap();
        const QString strFolder = tempFolder();
        mstrCapturedImage = strFolder + QLatin1Char('/') + newCaptureName();
        ++mnCaptureCount;
        if (strFolder.isEmpty() || !mpixCapturedArea.save(mstrCapturedImage, "PNG"))
            CNUVFunc::WriteLog(QStringLiteral("WBDCAP"), QStringLiteral("failed ") + mstrCapturedImage);
        delete mpCaptureDialog;
        mpCaptureDialog = new QDialog(nullptr);
        AskWhereToSave();
    } else {
        // A capture given up leaves the overlay with its dock, not without.
        mpDockBar->show();
        mcBtnDockHandle->show();
    }
    updateBackground();
    mpBoardView->setCursor(Qt::ArrowCursor);
}

void WBDesktopAnnotationController::SlotAddCapturedAreaToCurrentPg() { addCapture(false); }
void WBDesktopAnnotationController::SlotAddCapturedAreaToNewPg() { addCapture(true); }

void WBDesktopAnnotationController::ShotScreen(bool bNewPage)
{
    if (mpCaptureDialog && mpCaptureDialog->isVisible()) {
        mpCaptureDialog->hide();
        mpCaptureDialog->close();
    }
    newPageForDesktopCapture = bNewPage;
    mpDockBar->hide();
    mcBtnDockHandle->hide();
    if (mpNotesEditor)
        mpNotesEditor->mpTextEdit->hide();
    QTimer::singleShot(1000, this, &WBDesktopAnnotationController::SlotToCaptureDesktop);
}

void WBDesktopAnnotationController::SlotToCaptureDesktop()
{
    const QString strName = newCaptureName();
    if (Screens::count() > 1) {
        mpixDesktopShot = mpWhiteBoard->grabDesktop(mpBoardView->geometry());
    } else if (Screens::count() == 1) {
        mpixDesktopShot = mpWhiteBoard->captureOneScreen();
    }
    const QString strFolder = tempFolder();
    mstrCapturedImage = strFolder + QLatin1Char('/') + strName;
    const bool bWritten = !strFolder.isEmpty() && !mpixDesktopShot.isNull()
        && mpixDesktopShot.save(mstrCapturedImage, "PNG")
        && mpixDesktopShot.toImage().save(strFolder + QStringLiteral("/DesktpImg.png"), "PNG");
    mpDockBar->show();
    mcBtnDockHandle->show();
    if (mpNotesEditor)
        mpNotesEditor->mpTextEdit->show();
    if (bWritten)
        mpWhiteBoard->SetCapturedImage(mstrCapturedImage, newPageForDesktopCapture);
    if (!bWritten) {
        CNUVFunc::WriteLog(QStringLiteral("WBDCAP"), QStringLiteral("failed ") + mstrCapturedImage);
        mstrCapturedImage.clear();
        showAlert(tr("The desktop could not be captured."));
    }
}

// ------------------------------------------------------------ close

int WBDesktopAnnotationController::closeBox()
{
    QMessageBox oBox;
    placeAlert(oBox);
    oBox.setWindowFlags(Qt::WindowStaysOnTopHint);
    oBox.setText(tr("The document has been modified."));
    oBox.setInformativeText(tr("Do you want to save your changes?"));
    AlertBox::setButtons(oBox,
                         {{QMessageBox::Save, tr("Save")},
                          {QMessageBox::Discard, tr("Discard")},
                          {QMessageBox::Cancel, tr("Cancel")}},
                         QMessageBox::Save);
    return oBox.exec();
}

void WBDesktopAnnotationController::SlotCloseTB()
{
    showDrawingsFirst();
    if (mpSaveDialog && mpSaveDialog->isVisible())
        return;
    SlotCloseEditorDialog();
    mbCloseAfterSave = true;
    if (mpEraserOptions->isVisible())
        mpEraserOptions->close();
    if (mpPenOptions->isVisible())
        mpPenOptions->close();
    RemoveCustomCaptureWindow();
    if (!onGateway()) {
        CloseAllWidgetsOnCloseClick();
        return;
    }
    const QList<QGraphicsItem *> lstItems = mpBoardView->items(mpWhiteBoard->mrectDesktop, Qt::ContainsItemShape);
    if (lstItems.isEmpty() && !mbNotesCreated) {
        OpenDialogsOnCloseClick();
        return;
    }
    SlotSelector();
    if (lstItems.isEmpty() && !notesText().isEmpty())
        mbOverlayClear = false;
    if (mbOverlayClear) {
        if ((lstItems.isEmpty() || mpWhiteBoard->mbSaved) && !mpWhiteBoard->notesUnsaved())
            CloseAllWidgetsOnCloseClick();
        else
            OpenDialogBoxForWBSave();
        return;
    }
    switch (closeBox()) {
    case QMessageBox::Discard:
        clearOverlay();
        mbCloseAfterSave = true;
        OpenDialogsOnCloseClick();
        break;
    case QMessageBox::Save:
        mbCloseAfterSave = true;
        if (lstItems.isEmpty()) {
            SlotSavePage();
            if (mbOverlayClear)
                CloseAllWidgetsOnCloseClick();
        } else {
            SaveTBBeforeClose(lstItems);
        }
        break;
    default:
        mbCloseAfterSave = false;
        mbOverlayClear = false;
        break;
    }
}

void WBDesktopAnnotationController::OpenDialogsOnCloseClick()
{
    if (!mbCloseAfterSave)
        return;
    // The board's notes typed since its last save count as its drawing does.
    if ((mpWhiteBoard->mbSaved || mpWhiteBoard->mpView->items().isEmpty()) && !mpWhiteBoard->notesUnsaved())
        CloseAllWidgetsOnCloseClick();
    else
        OpenDialogBoxForWBSave();
}

void WBDesktopAnnotationController::OpenDialogBoxForWBSave()
{
    QMessageBox oBox;
    placeAlert(oBox);
    oBox.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint
                        | Qt::WindowStaysOnTopHint);
    oBox.setText(tr("There is some pending drawing on white board.\nDo you want review and save ?"));
    AlertBox::setButtons(oBox, {{QMessageBox::Yes, tr("Yes")}, {QMessageBox::No, tr("No")}}, QMessageBox::Yes);
    if (oBox.exec() == QMessageBox::Yes)
        SlotChangeMode();
    else
        CloseAllWidgetsOnCloseClick();
}

// The end of the whole whiteboard: the overlay's windows, then the board's.
void WBDesktopAnnotationController::CloseAllWidgetsOnCloseClick()
{
    mpPenOptions->close();
    mpEraserOptions->close();
    mpBoardView->close();
    mpDockBar->close();
    if (mpNotesEditor && mpNotesEditor->isVisible())
        mpNotesEditor->close();
    if (mpCaptureDialog)
        mpCaptureDialog->close();
    mpWhiteBoard->CloseAllWidgetsOnCloseClick();
}

void WBDesktopAnnotationController::SaveTBBeforeClose(const QList<QGraphicsItem *> &lstItems)
{
    const int nFirst = lstItems.isEmpty() ? 0 : lstItems.first()->type();
    if (nFirst == QGraphicsPixmapItem::Type || nFirst == QGraphicsPolygonItem::Type
        || nFirst == QGraphicsTextItem::Type) {
        SlotSavePage();
        if (mbOverlayClear)
            CloseAllWidgetsOnCloseClick();
        return;
    }
    CloseAllWidgetsOnCloseClick();
}

// ------------------------------------------------------------ saving

void WBDesktopAnnotationController::AskAbtSaveAfterClrOrContinue()
{
    // One save at a time: the next waits until the grab of this one is done.
    if (mbSavePending)
        return;
    showDrawingsFirst();
    SlotSelector();
    RemoveCustomCaptureWindow();
    delete mpSaveChoiceDialog;
    mpSaveChoiceDialog = new QDialog(nullptr);
    QDialog *pPrompt = mpSaveChoiceDialog;
    pPrompt->setModal(true);
    pPrompt->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    const QRect cPrimary = mpWhiteBoard->mrectPrimary;
    pPrompt->setGeometry((cPrimary.left() + cPrimary.right()) / 2 - 150, 100, 300, 175);
    auto picture = [pPrompt](const QString &strName, const QString &strIcon, const QRect &cGeometry) {
        auto *pButton = new QPushButton(pPrompt);
        pButton->setObjectName(strName);
        pButton->setFlat(true);
        pButton->setIcon(QIcon(strIcon));
        pButton->setIconSize(QSize(125, 125));
        pButton->setGeometry(cGeometry);
        pButton->setStyleSheet(QLatin1String(kszPromptButton));
        return pButton;
    };
    QPushButton *pContinue = picture(QStringLiteral("Save and Continue"), QStringLiteral(":/l/SaveAndContinue.png"),
                                     QRect(10, 10, 125, 125));
    QPushButton *pClear = picture(QStringLiteral("Save and Clear"), QStringLiteral(":/l/SaveAndClear.png"),
                                  QRect(150, 10, 125, 125));
    (new QLabel(tr("Save and Continue"), pPrompt))->setGeometry(15, 140, 135, 20);
    (new QLabel(tr("Save and Clear"), pPrompt))->setGeometry(165, 140, 115, 20);
    auto *pClose = new QPushButton(pPrompt);
    pClose->setObjectName(QStringLiteral("close"));
    pClose->setFlat(true);
    pClose->setIcon(QIcon(QStringLiteral(":/l/closetab.png")));
    pClose->setIconSize(QSize(16, 16));
    pClose->setGeometry(0, 0, 16, 16);
    if (CMainWindow *pWindow = mpWhiteBoard->mpMainWindow)
        connect(pWindow, &CMainWindow::NUVAppClosed, this, &WBDesktopAnnotationController::SlotCloseEditorDialog);
    connect(pClose, &QPushButton::clicked, this, &WBDesktopAnnotationController::SlotCloseEditorDialog);
    connect(pContinue, &QPushButton::clicked, this, &WBDesktopAnnotationController::SlotSaveAndContinue);
    connect(pClear, &QPushButton::clicked, this, &WBDesktopAnnotationController::SlotSaveAndClear);
    pPrompt->show();
}

void WBDesktopAnnotationController::SlotSaveAndContinue()
{
    mbClearAfterSave = false;
    mbContinueAfterSave = true;
    SlotSavePage();
}

void WBDesktopAnnotationController::SlotSaveAndClear()
{
    mbClearAfterSave = true;
    mbContinueAfterSave = false;
    SlotSavePage();
}

void WBDesktopAnnotationController::SlotSavePage()
{
    SlotSelector();
    if (onGateway()) {
        if (mpSaveDialog) {
            mpSaveDialog->raise();
            return;
        }
        mpSaveDialog = new SaveDialog(static_cast<OverlaySaveTarget *>(this), nullptr);
        mpSaveDialog->show();
        mpDockBar->setEnabled(false);
        return;
    }
    const QString strPath = WBExport::askSavePath(tr("Save File"));
    CNUVFunc::WriteLog(QStringLiteral("WBDSP"), strPath);
    if (!strPath.trimmed().isEmpty())
        SaveFileAfterCustomDialog(strPath);
    else
        mbCloseAfterSave = false;
}

void WBDesktopAnnotationController::SlotSaveNotesForMainDisplay()
{
    const QString strPath = WBExport::askSavePath(tr("Save File"));
    if (!strPath.trimmed().isEmpty())
        SaveFileAfterCustomDialog(strPath);
}

void WBDesktopAnnotationController::saveDialogGone(bool bSaved)
{
    mpSaveDialog = nullptr;
    if (!bSaved)
        mbCloseAfterSave = false;
    if (!bSaved || !mbCloseAfterSave)
        mpDockBar->setEnabled(true);
}

CMainWindow *WBDesktopAnnotationController::mainWindowForSave() const { return mpWhiteBoard->mpMainWindow; }

QStringList WBDesktopAnnotationController::saveTargets(const QString &strPath) const
{
    const WBExport::ExportName oName = WBExport::splitExportPath(strPath);
    if (oName.strType == QLatin1String(WBVariant::current().pszPictureType) && mpNotesEditor)
        return {strPath, oName.strFolder + oName.strBase + QStringLiteral(".txt")};
    return {strPath};
}

void WBDesktopAnnotationController::startTimerSave(void (WBDesktopAnnotationController::*pSlot)())
{
    mbSavePending = true;
    mcDockBtnSave->setEnabled(false);
    QTimer::singleShot(500, this, pSlot);
}

// The type is the name's final suffix, in any letter case; only that suffix
// is cut for the notes file beside a picture.
void WBDesktopAnnotationController::SaveFileAfterCustomDialog(const QString &strPath)
{
    // An earlier save's notice does not belong in this one's picture.
    WBAlert::hideSaved(mpBoardView);
    if (strPath.isEmpty()) {
        qDebug() << "File name is blank" << strPath;
        mbCloseAfterSave = false;
        return;
    }
    const WBExport::ExportName oName = WBExport::splitExportPath(strPath);
    if (oName.strBase.trimmed().isEmpty()) {
        mbCloseAfterSave = false;
        WBAlert::tell(tr("You can not save file with spaces.\nYou should give appropriate file name."), true);
        return;
    }
    if (oName.strType == QLatin1String("pdf")) {
        SlotSaveNotesAsPDF(strPath);
        return;
    }
    if (oName.strType != QLatin1String(WBVariant::current().pszPictureType)) {
        mbCloseAfterSave = false;
        WBAlert::tell(tr("The desktop is saved as a PDF file (.pdf) or as a picture (%1) only.\n%2 is neither.")
                          .arg(WBVariant::current().pictureSuffix(), strPath));
        return;
    }
    fileNameToSave = strPath;
    if (mpNotesEditor) {
        const QString strNotes = oName.strFolder + oName.strBase + QStringLiteral(".txt");
        if (!WBExport::writeWhole(strNotes, notesText().toUtf8())) {
            saveFailed(strNotes);
            return;
        }
        mpNotesEditor->hide();
    }
    // Neither the dock nor its toggle belongs in the picture.
    mpDockBar->hide();
    mcBtnDockHandle->hide();
    startTimerSave(&WBDesktopAnnotationController::SlotSaveAsImgOnTimerShot);
}

void WBDesktopAnnotationController::SlotSaveNotesAsPDF(const QString &strPath)
{
    const QString strNotes = tempFolder() + QStringLiteral("/TempTextFileForDesktop.txt");
    QFile::remove(strNotes);
    if (mpNotesEditor) {
        if (!WBExport::writeWhole(strNotes, notesText().toUtf8())) {
            saveFailed(strNotes);
            return;
        }
        mpNotesEditor->hide();
    }
    mpDockBar->hide();
    mcBtnDockHandle->hide();
    fileNameToSave = strPath;
    startTimerSave(&WBDesktopAnnotationController::SlotSaveAsPdfOnTimerShot);
}

// One screen: the build's own capture of it where it has one.
QPixmap WBDesktopAnnotationController::grabForSave() const
{
    if (Screens::count() < 1)
        return QPixmap();
    if (Screens::count() == 1)
        return mpWhiteBoard->captureOneScreen();
    return mpWhiteBoard->grabDesktop(QRect(QPoint(0, 0), Screens::desktop().size()));
}

void WBDesktopAnnotationController::saveFailed(const QString &strPath)
{
    mbSavePending = false;
    mcDockBtnSave->setEnabled(true);
    mpDockBar->show();
    mpDockBar->setEnabled(true);
    mcBtnDockHandle->show();
    if (mpNotesEditor && mbNotesCreated)
        mpNotesEditor->show();
    mbOverlayClear = false;
    mbCloseAfterSave = false;
    mbClearAfterSave = false;
    WBAlert::tell(tr("The desktop could not be saved as %1.").arg(strPath));
}

void WBDesktopAnnotationController::afterSave()
{
    mbOverlayClear = true;
    if (mbCloseAfterSave) {
        clearOverlay();
        if (mbNotesCreated)
            clearNotesText();
        mbNotesCreated = false;
        if (mpWhiteBoard->mbSaved && !mpWhiteBoard->notesUnsaved())
            CloseAllWidgetsOnCloseClick();
        else
            OpenDialogBoxForWBSave();
        return;
    }
    if (mbClearAfterSave) {
        // The drawings go rather than stay hidden in the scene, where they
        // would pile up and count as pending drawing.
        clearOverlay();
        clearNotesText();
        mbClearAfterSave = false;
    }
    mbNotesCreated = false;
    // The overlay stays: it says where the save went.
    QStringList lstWritten;
    for (const QString &strTarget : saveTargets(fileNameToSave)) {
        if (QFileInfo::exists(strTarget))
            lstWritten << strTarget;
    }
    WBAlert::showSaved(mpBoardView, lstWritten);
}

void WBDesktopAnnotationController::SlotSaveAsImgOnTimerShot()
{
    mbSavePending = false;
    mcDockBtnSave->setEnabled(true);
    const QPixmap cShot = grabForSave();
    if (!WBExport::writePicture(fileNameToSave, cShot.toImage())) {
        saveFailed(fileNameToSave);
        return;
    }
    if (mbNotesCreated && mpNotesEditor)
        mpNotesEditor->show();
    mpDockBar->show();
    mcBtnDockHandle->show();
    afterSave();
}

void WBDesktopAnnotationController::SlotSaveAsPdfOnTimerShot()
{
    mbSavePending = false;
    mcDockBtnSave->setEnabled(true);
    const QString strPicture = tempFolder() + QStringLiteral("/DesktopImgForPDF") + WBVariant::current().pictureSuffix();
    QFile::remove(strPicture);
    const QImage cShot = grabForSave().toImage();
    if (!WBExport::writePicture(strPicture, cShot)) {
        saveFailed(fileNameToSave);
        return;
    }
    CNUVFunc::WriteLog(QStringLiteral("WBDSPTS"), QStringLiteral("IMS"));
    if (mpDockBar->isHidden()) {
        mpDockBar->show();
        mcBtnDockHandle->show();
    }
    if (mbNotesCreated && mpNotesEditor)
        mpNotesEditor->show();
    QString strNotes;
    if (mpNotesEditor && !notesText().isEmpty()) {
        QFile oNotes(tempFolder() + QStringLiteral("/TempTextFileForDesktop.txt"));
        if (oNotes.open(QIODevice::ReadOnly))
            strNotes = QString::fromUtf8(oNotes.readAll());
    }
    QSaveFile oFile(fileNameToSave);
    bool bWritten = oFile.open(QIODevice::WriteOnly);
    if (bWritten) {
        QPdfWriter oWriter(&oFile);
        WBExport::preparePdf(oWriter);
        QPainter oPainter;
        bWritten = oPainter.begin(&oWriter);
        if (bWritten) {
            oPainter.drawImage(WBExport::kcPictureBox, QImage(strPicture));
            if (!strNotes.isEmpty()) {
                oWriter.newPage();
                WBExport::drawNotes(oPainter, oWriter, strNotes);
            }
            bWritten = oPainter.end();
        }
        // A full disk shows only at the flush: the drawing is not counted
        // as saved (and so not cleared) on a truncated file.
        bWritten = bWritten && WBExport::finish(oFile);
    }
    if (!bWritten) {
        saveFailed(fileNameToSave);
        return;
    }
    afterSave();
}
