#ifndef CSYSTEMPREFERENCES_H
#define CSYSTEMPREFERENCES_H

#include <QWidget>

#include "ui_CSystemPreferences.h"

class CMainWindow;

// The participant's preferences side panel. Of its pages only the general
// preferences are shown, and on them only "Use touch screen for
// collaboration"; the auto-hide controls are built and wired but hidden.
// Every change is recorded through the engine's CPrefrences object.
class CSystemPreferences : public QWidget, public Ui::CSystemPreferences
{
    Q_OBJECT
public:
    CSystemPreferences(QWidget *pParent, CMainWindow *pMainWindow);
    // Makes the main window build this panel for "Preference_Window".
    static void RegisterPanel();

    void SetInitalPrefrence();

public slots:
    void SlotSetCurrentPage();
    void SlotSetInnerOption();
    void SlotCheckBoxClicked();
    void lineEditFocusChanged();

protected:
    // Qt 5 line edits have no lostFocus() signal: the seconds field's focus
    // loss is caught here.
    bool eventFilter(QObject *pObject, QEvent *pEvent) override;

private:
    bool timeAcceptable() const;
    void applyAutoMove();
    void undoClick(QCheckBox *pBox);

    CMainWindow *mpMainWindow;
};

#endif
