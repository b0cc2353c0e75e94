/*
 * Lays out a notes panel around a text edit and slides it in and out by animating its geometry.
 * The panel's width is its state: 0 means shut, anything else counts as open, and slide() picks
 * the direction from it. The board's constructor also makes the tab button that drives the slide;
 * the overlay's makes none and leaves mpBoard null, so its panel moves through the two animation
 * slots. The unsaved check compares the text with a copy taken by markSaved().
 */
#include "NotesEditor.h"

#include <QApplication>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

#include "CMainWindow.h"
#include "CScreens.h"
#include "CStyleLoad.h"
#include "CWBMainWidget.h"
#include "ToolBar.h"
#include "WBDesktopAnnotationController.h"
#include "WhiteBoardController.h"

namespace {
const int knWidth = 300;
const int knSlideMs = 700;

// The animation deletes itself when it stops, so the returned pointer must not be kept beyond
// that.
QPropertyAnimation *slideOf(QWidget *pWidget, const QRect &cFrom, const QRect &cTo)
{
    auto *pSlide = new QPropertyAnimation(pWidget, "geometry");
    pSlide->setDuration(knSlideMs);
    pSlide->setStartValue(cFrom);
    pSlide->setEndValue(cTo);
    pSlide->start(QAbstractAnimation::DeleteWhenStopped);
    return pSlide;
}
} // namespace

NotesEditor::NotesEditor(WhiteBoardController *pBoard, QWidget *)
    : QWidget(nullptr), mpMainWindow(pBoard->mpMainWindow), mpBoard(pBoard)
{
    setupUi(this);
    setContextMenuPolicy(Qt::NoContextMenu);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Given a parent, the panel is a child widget and no longer a window, so the geometry below is
    // in the board window's coordinates.
    setParent(pBoard->mpMainWidget);
    mnEditorType = 0;
    mpTextEdit = new QTextEdit(this);
    mpTextEdit->setContextMenuPolicy(Qt::NoContextMenu);
    // Needs the tool bar at its final height. With a primary screen of 1920x1080 and a bar 60
    // high, nRight is 1919, nTop 59 and nBottom 1078, which gives x 1620, width 300 and height
    // 1020.
    const int nRight = boardRightEdge();
    const int nTop = pBoard->mpToolBar->height() - 1;
    const int nBottom = pBoard->mrectPrimary.height() - 2;
    setGeometry(nRight - knWidth + 1, nTop, knWidth, nBottom - nTop + 1);
    // slide() changes the panel's geometry and not this one, so the text is clipped during a slide
    // and not wrapped anew.
    mpTextEdit->setGeometry(0, 0, width(), height());
    mpTextEdit->setFont(pBoard->mFont);
    mpTextEdit->setStyleSheet(QStringLiteral("color: rgb(0,0,0);background-color: rgb(240,240,240);"));
    mpTextEdit->setFocus(Qt::OtherFocusReason);
    // A child of the window and not of the panel, or it would vanish with the panel at width 0.
    mcBtnShowHide = new QPushButton(pBoard->mpMainWidget);
    mcBtnShowHide->setGeometry(x() - 20, 160, 20, 40);
    mcBtnShowHide->setIcon(QIcon(QStringLiteral(":/l/teacher_close.png")));
    mcBtnShowHide->setIconSize(QSize(20, 40));
    mcBtnShowHide->setFlat(true);
    // Changing window flags hides a widget, so show() has to come after this.
    mcBtnShowHide->setWindowFlags(mcBtnShowHide->windowFlags() | Qt::FramelessWindowHint);
    mcBtnShowHide->show();
    SetScrollBar();
    connect(mcBtnShowHide, &QPushButton::clicked, this, &NotesEditor::SlotOnShwHideBtn);
    // Typing is a change of the board, as a stroke is.
    connect(mpTextEdit, &QTextEdit::textChanged, pBoard, &WhiteBoardController::notesEdited);
}

NotesEditor::NotesEditor(WBDesktopAnnotationController *pOverlay, QWidget *pOverlayView)
    : QWidget(nullptr), mpDesktopAnnotation(pOverlay)
{
    // The scroll bar takes the look of the board's main window (its brand).
    if (pOverlay && pOverlay->mpWhiteBoard)
        mpMainWindow = pOverlay->mpWhiteBoard->mpMainWindow;
    setupUi(this);
    setContextMenuPolicy(Qt::NoContextMenu);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    mnEditorType = 1;
    setParent(pOverlayView);
    mpTextEdit = new QTextEdit(this);
    const int nRight = overlayRightEdge();
    setGeometry(nRight - knWidth + 1, 0, knWidth, pOverlayView ? pOverlayView->height() : 0);
    mpTextEdit->setGeometry(0, 0, width(), height());
    QFont cFont;
    cFont.setFamily(QStringLiteral("Verdana"));
    cFont.setPointSize(10);
    mpTextEdit->setFont(cFont);
    mpTextEdit->setStyleSheet(QStringLiteral("color: rgb(0,0,0);background-color: white;"));
    mpTextEdit->setFocus(Qt::OtherFocusReason);
    mpTextEdit->setContextMenuPolicy(Qt::NoContextMenu);
    SetScrollBar();
}

QString NotesEditor::plainText() const { return mpTextEdit ? mpTextEdit->toPlainText() : QString(); }

// After saving "ab", typing "abc" gives true and going back to "ab" gives false. Before the first
// markSaved() any text counts as unsaved.
bool NotesEditor::holdsUnsaved() const
{
    const QString strText = plainText();
    return !strText.isEmpty() && strText != mstrSaved;
}

// The right edge reaches over the whole desktop when the whiteboard window
// starts left of the primary screen (the second screen lies left of it).
int NotesEditor::boardRightEdge() const
{
    const QWidget *pWindow = mpBoard->mpMainWidget;
    // With a 1280 wide screen left of a 1920 wide one, a window at x -1280 gives 3199; a window at
    // x 0 gives 1919.
    const int nWidth = pWindow->x() < 0 ? mpBoard->mrectDesktop.width() : mpBoard->mrectPrimary.width();
    return nWidth - 1;
}

int NotesEditor::overlayRightEdge() const
{
    const int nPrimary = Screens::primary();
    // With a single screen this stays a null rectangle with x 0, so the primary screen's width is
    // used.
    QRect cSecondary;
    if (Screens::count() > 1)
        cSecondary = Screens::geometry(nPrimary == 0 ? 1 : 0);
    const int nWidth = cSecondary.x() < 0 ? Screens::desktop().width() : Screens::geometry(nPrimary).width();
    return nWidth - 1;
}

// The main window's scroll bar look (the overlay's editor gets its board's
// main window in mpMainWindow); without a main window the default brand's.
void NotesEditor::SetScrollBar()
{
    mpTextEdit->verticalScrollBar()->setRange(0, 99);
    if (mnEditorType != 0 && mnEditorType != 1)
        return;
    if (mpMainWindow) {
        mpTextEdit->verticalScrollBar()->setStyleSheet(mpMainWindow->StyleLoader().LoadScrollBarCss());
    } else {
        CStyleLoad oStyle;
        oStyle.setAppName(QStringLiteral("Tessalo"));
        mpTextEdit->verticalScrollBar()->setStyleSheet(oStyle.LoadScrollBarCss());
    }
}

// For nRight 1919, opening ends at x 1620 with width 300 and shutting ends at x 1920 with width 0.
// A width caught in mid-slide is not 0, so a call at that moment shuts the panel.
void NotesEditor::slide(int nRight, bool bFromRightEdge)
{
    const QRect cNow = geometry();
    if (cNow.width() == 0) {
        const int nFromX = bFromRightEdge ? nRight + 1 : cNow.x();
        slideOf(this, QRect(nFromX, cNow.y(), 0, cNow.height()),
                QRect(nRight - knWidth + 1, cNow.y(), knWidth, cNow.height()));
    } else {
        slideOf(this, cNow, QRect(nRight + 1, cNow.y(), 0, cNow.height()));
    }
    mpTextEdit->setFocus(Qt::OtherFocusReason);
}

void NotesEditor::SlotOnShwHideBtn()
{
    if (!mpBoard)
        return;
    const int nRight = boardRightEdge();
    // The same test as in slide(), so button and panel go the same way.
    const bool bIn = width() == 0;
    slide(nRight, false);
    if (!mcBtnShowHide)
        return;
    if (bIn) {
        // For nRight 1919 the button ends at x 1600, touching the open panel at 1620; shut, it
        // ends at 1900.
        slideOf(mcBtnShowHide, mcBtnShowHide->geometry(), QRect(nRight - 319, 160, 20, 40));
        mcBtnShowHide->setIcon(QIcon(QStringLiteral(":/l/teacher_close.png")));
    } else {
        slideOf(mcBtnShowHide, mcBtnShowHide->geometry(), QRect(nRight - 19, 160, 20, 40));
        mcBtnShowHide->setIcon(QIcon(QStringLiteral(":/l/teacher_open.png")));
    }
}

void NotesEditor::SlotAnimationForNotes() { slide(overlayRightEdge(), false); }

void NotesEditor::SlotAnimationForNotesOnViewDisplay()
{
    // The parent's width may differ from the one the panel was placed for, so opening starts at
    // this edge and not at the panel's old x.
    const int nRight = parentWidget() ? parentWidget()->width() - 1 : overlayRightEdge();
    slide(nRight, true);
}
