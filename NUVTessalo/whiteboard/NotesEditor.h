#ifndef NOTESEDITOR_H
#define NOTESEDITOR_H

#include <QWidget>

#include "ui_NotesEditor.h"

class CMainWindow;
class QPushButton;
class QTextEdit;
class WBDesktopAnnotationController;
class WhiteBoardController;

// The notes panel, 300 pixels wide, that slides in from the right edge: one
// per whiteboard page (with a tab button on the whiteboard window that
// slides it), or the desktop overlay's one. It reads and writes no file; the
// page store and the exports take its text.
class NotesEditor : public QWidget, public Ui::NotesEditor
{
    Q_OBJECT
public:
    // A page's editor, a child of that whiteboard's window.
    NotesEditor(WhiteBoardController *pBoard, QWidget *pParent);
    // The overlay's editor, a child of the overlay view pOverlayView, full
    // height.
    NotesEditor(WBDesktopAnnotationController *pOverlay, QWidget *pOverlayView);

    QTextEdit *mpTextEdit = nullptr;
    QPushButton *mcBtnShowHide = nullptr;
    int mnEditorType = 0;
    CMainWindow *mpMainWindow = nullptr;
    WBDesktopAnnotationController *mpDesktopAnnotation = nullptr;

    void SetScrollBar();
    QString plainText() const;
    // Text that the last save of the board did not write: notes typed since
    // (text the user deleted is no work left to lose).
    bool holdsUnsaved() const;
    // The text now in the panel is what the last save wrote.
    void markSaved() { mstrSaved = plainText(); }

public slots:
    void SlotOnShwHideBtn();
    void SlotAnimationForNotes();
    void SlotAnimationForNotesOnViewDisplay();

private:
    // The panel's right edge in its parent's coordinates.
    int boardRightEdge() const;
    int overlayRightEdge() const;
    void slide(int nRight, bool bFromRightEdge);
    WhiteBoardController *mpBoard = nullptr;
    QString mstrSaved;
};

#endif
