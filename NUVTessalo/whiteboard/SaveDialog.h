#ifndef SAVEDIALOG_H
#define SAVEDIALOG_H

#include <QDialog>
#include <QString>
#include <QStringList>

#include "ui_SaveDialog.h"

class CMainWindow;
class WhiteBoardController;

// What the desktop overlay's controller offers the save dialog: the export
// of the chosen path, the end of the dialog, the main window it closes with
// and the files a save to a path writes (for the replace question).
class OverlaySaveTarget
{
public:
    virtual ~OverlaySaveTarget() = default;
    virtual void SaveFileAfterCustomDialog(const QString &strPath) = 0;
    // The dialog is going: after a save (bSaved) or cancelled.
    virtual void saveDialogGone(bool bSaved) = 0;
    virtual CMainWindow *mainWindowForSave() const = 0;
    virtual QStringList saveTargets(const QString &strPath) const { return {strPath}; }
};

// The file name and type dialog of the whiteboard and of the desktop
// overlay. It saves into the share folder only: a name that would leave it
// is refused, and every file the save would replace is asked about first.
class SaveDialog : public QDialog, public Ui::SaveDialog
{
    Q_OBJECT
public:
    SaveDialog(WhiteBoardController *pOwner, QWidget *pParent);
    SaveDialog(OverlaySaveTarget *pOwner, QWidget *pParent);

    QString mstrFileName;
    QString mstrFileType;
    QString mstrFilePath;
    QString mstrSaveFolder;
    WhiteBoardController *mpWhiteBoard = nullptr;
    OverlaySaveTarget *mpDesktopAnnotation = nullptr;

    Q_INVOKABLE QString getSaveFileName() const { return mstrFilePath; }
    void SaveFile();

    // The reason strName may not name a file in the share folder, or "".
    static QString refusalFor(const QString &strName);
    // The share folder of the client, "/var/www/TessaloData/" (under the
    // system root) until the login named one; it ends with "/".
    static QString shareFolder(CMainWindow *pMainWindow);

public slots:
    void SlotOnSaveClick();
    void SlotOnCloseClick();
    void SlotOnKeyboardClick();
    void reject() override;

private:
    void setUp(CMainWindow *pMainWindow);
    void endOwner(bool bSaved);
    bool mbEnded = false;
};

#endif
