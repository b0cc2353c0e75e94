/*
 * Turns a typed name and a chosen type into one path in the share folder and hands it to the owner
 * that opened the dialog, the whiteboard or the desktop overlay. A constructor sets at most one of
 * the two owner pointers, and the later steps branch on which it is. A refused name, a missing
 * folder or a "no" to replacing leaves the dialog open for another try. Saving and cancelling both
 * release the owner, and mbEnded lets only the first of them do so. Either way the dialog deletes
 * itself, so it must live on the heap.
 */
#include "SaveDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "CScreens.h"
#include "CSettingAuthentication.h"
#include "CUnitConfig.h"
#include "ToolBar.h"
#include "WBAlert.h"
#include "WBVariant.h"
#include "WhiteBoardController.h"

// The widget passed in is ignored: the dialog has no parent, so no parent deletes it.
SaveDialog::SaveDialog(WhiteBoardController *pOwner, QWidget *) : QDialog(nullptr), mpWhiteBoard(pOwner)
{
    setUp(pOwner ? pOwner->mpMainWindow : nullptr);
}

SaveDialog::SaveDialog(OverlaySaveTarget *pOwner, QWidget *) : QDialog(nullptr), mpDesktopAnnotation(pOwner)
{
    setUp(pOwner ? pOwner->mainWindowForSave() : nullptr);
}

QString SaveDialog::shareFolder(CMainWindow *pMainWindow)
{
    QString strFolder;
    if (pMainWindow && pMainWindow->Master())
        strFolder = pMainWindow->Master()->mpData->mstrSharePath;
    if (strFolder.isEmpty())
        strFolder = CUnitConfig::sysPath(QStringLiteral("/var/www/TessaloData/"));
    // The file name is appended to this directly: without the slash, "/data/share" and "plan"
    // would give "/data/shareplan".
    if (!strFolder.endsWith(QLatin1Char('/')))
        strFolder += QLatin1Char('/');
    return strFolder;
}

// Runs after the owner pointer is set, since it reads mpWhiteBoard.
void SaveDialog::setUp(CMainWindow *pMainWindow)
{
    setupUi(this);
    setWindowTitle(tr("SAVE"));
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    setModal(WBVariant::current().bModalSaveDialog);
    const QRect cDesktop = Screens::desktop();
    // On a desktop of 1920 x 1080 this gives (660, 380).
    move(cDesktop.width() / 3 + 20, cDesktop.height() / 3 + 20);
    mstrFilePath.clear();
    mstrSaveFolder = shareFolder(pMainWindow);
    if (mpWhiteBoard)
        mcLineEditFileName->clear();
    mcCmbFileExtension->addItem(tr("PDF File(*.pdf)"));
    mcCmbFileExtension->addItem(tr(WBVariant::current().pszPictureFilter));
    mcCmbFileExtension->setCurrentIndex(0);
    connect(mcBtnSave, &QPushButton::clicked, this, &SaveDialog::SlotOnSaveClick);
    connect(mcBtnCancel, &QPushButton::clicked, this, &SaveDialog::SlotOnCloseClick);
    connect(mcBtnCloseDialog, &QPushButton::clicked, this, &SaveDialog::SlotOnCloseClick);
    connect(mcBtnKeyboard, &QPushButton::clicked, this, &SaveDialog::SlotOnKeyboardClick);
    if (pMainWindow)
        connect(pMainWindow, &CMainWindow::NUVAppClosed, this, &SaveDialog::SlotOnCloseClick);
}

QString SaveDialog::refusalFor(const QString &strName)
{
    bool bControl = false;
    for (const QChar cChar : strName)
        bControl = bControl || cChar.unicode() < 0x20 || cChar.unicode() == 0x7f;
    // "plan.v2" passes, while "a..b" and ".plan" are refused. An empty name passes too, so the
    // caller tests for that first.
    if (bControl || strName.contains(QLatin1Char('/')) || strName.contains(QLatin1Char('\\'))
        || strName.contains(QLatin1String("..")) || strName.startsWith(QLatin1Char('.')))
        return tr("You can not save a file with this name.\nA name may not hold \"/\", \"\\\", \"..\" or control "
                  "characters, nor begin with \".\".");
    return QString();
}

void SaveDialog::SlotOnSaveClick()
{
    const QString strName = mcLineEditFileName->text();
    if (strName.isEmpty()) {
        mstrFilePath.clear();
        WBAlert::tell(tr("You can not save a file with blank name.\nEnter the file name."));
        return;
    }
    // The name must stay a file of the share folder: no path parts and
    // nothing that makes it hidden.
    const QString strRefusal = refusalFor(strName);
    if (!strRefusal.isEmpty()) {
        mstrFilePath.clear();
        WBAlert::tell(strRefusal);
        return;
    }
    mstrFileName = strName;
    mstrFileType = mcCmbFileExtension->currentText();
    QString strExtension;
    // The picture entry's first word: "PNG" or "JPEG".
    const QString strPictureType = QString::fromLatin1(WBVariant::current().pszPictureFilter).section(QLatin1Char(' '), 0, 0);
    // The entry's translated text is compared with an untranslated word, so a translation must
    // keep "PDF" or the picture type in front. With neither found, no extension is added.
    if (mstrFileType.startsWith(strPictureType, Qt::CaseInsensitive))
        strExtension = WBVariant::current().pictureSuffix();
    else if (mstrFileType.startsWith(QLatin1String("PDF"), Qt::CaseInsensitive))
        strExtension = QStringLiteral(".pdf");
    mstrFilePath = mstrSaveFolder + strName;
    // With PDF chosen, "plan" becomes "plan.pdf", "plan.PDF" stays as it is and "plan.png" becomes
    // "plan.png.pdf".
    if (!strName.endsWith(strExtension, Qt::CaseInsensitive))
        mstrFilePath += strExtension;
    // canonicalFilePath() resolves links and is empty for a folder that does not exist, so a
    // missing share folder is reported here, before the export starts.
    const QString strFolder = QFileInfo(mstrSaveFolder).canonicalFilePath();
    if (strFolder.isEmpty() || QFileInfo(QFileInfo(mstrFilePath).absolutePath()).canonicalFilePath() != strFolder) {
        WBAlert::tell(tr("The folder %1 is not there to save into.").arg(mstrSaveFolder));
        mstrFilePath.clear();
        return;
    }
    // The owner names the files, as one save may write several; a single question then covers them
    // all.
    const QStringList lstTargets =
        mpWhiteBoard ? mpWhiteBoard->exportTargets(mstrFilePath)
                     : (mpDesktopAnnotation ? mpDesktopAnnotation->saveTargets(mstrFilePath) : QStringList());
    bool bTaken = false;
    for (const QString &strTarget : lstTargets)
        bTaken = bTaken || QFileInfo::exists(strTarget);
    if (bTaken && !WBAlert::ask(tr("File name already exist.\nDo you want to replace existing file?")))
        return;
    SaveFile();
}

void SaveDialog::SaveFile()
{
    if (mbEnded)
        return;
    // Set before the export, so that a close arriving during it does not report a cancel to the
    // owner.
    mbEnded = true;
    if (mpWhiteBoard)
        mpWhiteBoard->SaveFileAfterCustomDialog(mstrFilePath);
    else if (mpDesktopAnnotation)
        mpDesktopAnnotation->SaveFileAfterCustomDialog(mstrFilePath);
    endOwner(true);
    hide();
    // Deferred, because this runs inside the click signal of a button that the dialog owns.
    deleteLater();
}

// The owner forgets the dialog and gets its bar back. Without a save the
// board's closing flag is cleared, which cancels a close that waited for
// this save.
void SaveDialog::endOwner(bool bSaved)
{
    if (mpWhiteBoard) {
        if (!bSaved)
            mpWhiteBoard->mbClosing = false;
        mpWhiteBoard->mpSaveDialog = nullptr;
        if (mpWhiteBoard->mpToolBar)
            mpWhiteBoard->mpToolBar->setEnabled(true);
    } else if (mpDesktopAnnotation) {
        mpDesktopAnnotation->saveDialogGone(bSaved);
    }
}

// May run again after an ending: the owner is then left alone, and a repeated deleteLater() does
// no harm.
void SaveDialog::SlotOnCloseClick()
{
    if (!mbEnded) {
        mbEnded = true;
        endOwner(false);
    }
    hide();
    deleteLater();
}

// Escape arrives here and not at the cancel button; the base class alone would hide the dialog and
// leave the owner unreleased.
void SaveDialog::reject()
{
    QDialog::reject();
    SlotOnCloseClick();
}

void SaveDialog::SlotOnKeyboardClick() { CSettingAuthentication::StartKeyboardScript(); }
