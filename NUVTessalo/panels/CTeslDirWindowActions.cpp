// The shared-folder browser's file actions: Open, Share, Delete, Clean
// Directory and the whiteboard hand-off.
#include "CTeslDirWindow.h"

#include "CMainWindow.h"
#include "CNUVData.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "PanelSupport.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableWidget>
#include <QUrl>

#include <QXmppUtils.h>

// Each row keeps its entry's full path as text in column 7, so any cell of the row leads to the
// same answer. A null item, or a row without that cell, gives an empty string.
QString CTeslDirWindow::returnFilePath(QTableWidgetItem *pItem) const
{
    if (!pItem)
        return QString();
    const QTableWidgetItem *pPath = mtblWidgetData->item(pItem->row(), 7);
    return pPath ? pPath->text() : QString();
}

// Only the text after the last dot survives from the old name: "plan.tar.gz" shared at 14:07:09
// becomes COPY_, the day, then "140709.gz", before RegularString sees it. A name without a dot
// ends in a bare dot. The time stops at whole seconds, so two files of one suffix shared within
// the same second get the same name.
QString CTeslDirWindow::CopyName(const QString &strFile, const QDateTime &oWhen)
{
    const QString strName = QFileInfo(strFile).fileName();
    const int nDot = strName.lastIndexOf(QLatin1Char('.'));
    const QString strSuffix = nDot < 0 ? QString() : strName.mid(nDot + 1);
    return CNUVFunc::RegularString(QStringLiteral("COPY_") + oWhen.toString(QStringLiteral("ddMMyyyyhhmmss"))
                                   + QLatin1Char('.') + strSuffix);
}

void CTeslDirWindow::OnSlotcellClicked(int nRow, int nColumn)
{
    QTableWidgetItem *pPathItem = mtblWidgetData->item(nRow, 7);
    if (!pPathItem)
        return;
    // The path is taken as a string of its own here, so the actions below do not depend on the
    // cell once the table is refilled or the window closed.
    const QString strPath = pPathItem->text();
    switch (nColumn) {
    case 4:
        if (mnTypeShare == 2) {
            // Folders are handed over too; the whiteboard refuses what is
            // not a picture.
            CloseWindow();
            emit SetImgOnWhiteBoard(strPath);
        } else {
            openFile(pPathItem);
        }
        break;
    case 5:
        // With no target JID set the Share cell does nothing, whatever the mode.
        if (!GetJidForFilTrnsFer().isEmpty())
            ProcessFileForShare(strPath, GetTypeShare());
        break;
    case 6:
        DeleteParticularFile(strPath);
        break;
    default:
        break;
    }
}

void CTeslDirWindow::openFile(QTableWidgetItem *pItem)
{
    CNUVFunc::WriteLog(QStringLiteral("CCDWOFS"), QStringLiteral("OF"));
    const QFileInfo oEntry(returnFilePath(pItem));
    // The canonical path has links resolved and is empty when the entry does not exist, so this
    // one call serves both as the existence test and as the path to open.
    const QString strCanonical = oEntry.canonicalFilePath();
    if (strCanonical.isEmpty()) {
        // Removed since the listing: nothing to open or enter.
        CNUVFunc::WriteLog(QStringLiteral("CCDWOFX"), QStringLiteral("GONE"));
        return;
    }
    // A regular file goes to the desktop's default program; anything else is entered as a folder,
    // which makes the table show the link's target path rather than the link's own.
    if (QFileInfo(strCanonical).isFile())
        QDesktopServices::openUrl(QUrl::fromLocalFile(strCanonical));
    else
        FillTableWidget(strCanonical);
    CNUVFunc::WriteLog(QStringLiteral("CCDWOFE"), oEntry.fileName());
}

void CTeslDirWindow::ProcessFileForShare(const QString &strPath, int nMode)
{
    CNUVFunc::WriteLog(QStringLiteral("CCDWPFS"), QString::number(nMode));
    const QFileInfo oFile(strPath);
    CNUVMaster *pMaster = pmMainWindow ? pmMainWindow->Master() : nullptr;
    // Folders cannot be shared, and without a master there is neither a share folder nor an admin
    // JID to use. Both cases only leave the closing trace line.
    if (oFile.isDir() || !pMaster) {
        CNUVFunc::WriteLog(QStringLiteral("CCDWPFE"), QString::number(nMode));
        return;
    }
    if (nMode == 1 || nMode == 2) {
        const QString strCopy = CopyName(strPath, QDateTime::currentDateTime());
        // The two parts are joined without a separator, so mstrSharePath has to end in one for the
        // copy to land inside the share folder.
        const QString strTarget = pMaster->mpData->mstrSharePath + strCopy;
        // QFile::copy refuses to overwrite, so a copy already there under the same name has to go
        // first.
        if (QFile::exists(strTarget))
            QFile::remove(strTarget);
        QFile::copy(strPath, strTarget);
        // The announcement carries the bare name of the copy and a fixed 1, also in mode 2. The
        // direct transfer below passes the full local path and the mode it was given.
        pmMainWindow->FileForUser(pMaster->mpData->GetT7AdminJid(), strCopy, 1);
        pmMainWindow->ShowErrorWindow(oFile.baseName() + tr(" file has been shared with all users."), 3);
    } else {
        // The notice that the file has been shared comes with the end of
        // the transfer.
        pmMainWindow->FileForUser(mstrJidForFilTrnsfer, strPath, nMode);
    }
    CNUVFunc::WriteLog(QStringLiteral("CCDWPFE"), QString::number(nMode));
}

void CTeslDirWindow::DeleteParticularFile(QString strPath)
{
    if (!PanelSupport::confirm(tr("Do you want to delete this file?\nCAUTION: This will delete this file from the "
                                  "system."))) {
        CNUVFunc::WriteLog(QStringLiteral("CCDPF"), QStringLiteral("CC"));
        return;
    }
    const QFileInfo oEntry(strPath);
    CNUVFunc::WriteLog(QStringLiteral("CCDPF"), QStringLiteral("YC"));
    CNUVFunc::WriteLog(QStringLiteral("CCDPF"), strPath);
    CNUVFunc::WriteLog(QStringLiteral("CCDPF"), oEntry.absolutePath());
    // A folder, or a link to one, is left alone here even after a Yes; only "Clean Directory"
    // removes folders.
    if (oEntry.exists() && !oEntry.isDir())
        QFile::remove(strPath);
    // The parent is worked out from the path text, so it is still valid after the removal:
    // "/a/b/x.png" reloads "/a/b/". The reload also happens when nothing was deleted.
    FillTableWidget(oEntry.absolutePath() + QLatin1Char('/'));
}

void CTeslDirWindow::on_pushButtonDelete_clicked()
{
    if (!PanelSupport::confirm(tr("Do you want to delete all files of current directory?\nCAUTION: This will clean "
                                  "all the files inside this directory."))) {
        CNUVFunc::WriteLog(QStringLiteral("CCDGCECWE"), QStringLiteral("CC"));
        return;
    }
    CNUVFunc::WriteLog(QStringLiteral("CCDGCECWE"), QStringLiteral("YC"));
    // Only a folder the table shows is emptied: never an empty path (the
    // working directory) nor a folder that is gone.
    if (!mstrCurrentDir.isEmpty() && QFileInfo(mstrCurrentDir).isDir())
        Delete(mstrCurrentDir);
    // The table is refilled even when the folder was not emptied, so it follows what is on disk. A
    // declined question returns earlier and leaves it as it was.
    FillTableWidget(mstrCurrentDir);
}

// Empties the folder depth first but keeps the folder itself; the caller removes it if it should
// go too, as the recursion does for subfolders.
void CTeslDirWindow::Delete(const QString &strFolder)
{
    if (strFolder.isEmpty())
        return;
    QDir oFolder(strFolder);
    // Names are collected before anything is removed, so the loop does not walk a changing folder.
    // Hidden entries are not in this listing, and a subfolder that holds one stays, because rmdir
    // needs an empty folder.
    const QStringList lstNames = oFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &strName : lstNames) {
        CNUVFunc::WriteLog(QStringLiteral("CCDGDEL"), strName);
        const QString strEntry = oFolder.filePath(strName);
        const QFileInfo oEntry(strEntry);
        // A link is removed itself, never followed into its target.
        if (!oEntry.isDir() || oEntry.isSymLink()) {
            QFile::remove(strEntry);
            continue;
        }
        // An empty subfolder goes at the first attempt. One that holds files makes rmdir fail, so
        // its content is deleted by recursion and rmdir is tried again.
        if (!oFolder.rmdir(strName)) {
            Delete(strEntry + QLatin1Char('/'));
            oFolder.rmdir(strName);
        }
    }
}

// Connects the hand-off to the whiteboard controller once, when there is one.
void CTeslDirWindow::setForWhiteBoard()
{
    // Cleared first so that a repeated call does not list the suffixes twice.
    mlstImgFilter.clear();
    QObject *pWhiteBoard = nullptr;
    if (pmMainWindow) {
        // The search covers the whole object tree below the main window and matches by class name,
        // which needs no header of the controller. If several match, the last one found is used.
        for (QObject *pCandidate : pmMainWindow->findChildren<QObject *>())
            if (pCandidate->inherits("WhiteBoardController"))
                pWhiteBoard = pCandidate;
    }
    if (pWhiteBoard) {
        // Dropping an earlier connection first keeps one click from reaching the slot twice after
        // a second call.
        disconnect(this, SIGNAL(SetImgOnWhiteBoard(QString)), pWhiteBoard, SLOT(SlotChkAndSetImg(QString)));
        connect(this, SIGNAL(SetImgOnWhiteBoard(QString)), pWhiteBoard, SLOT(SlotChkAndSetImg(QString)));
    } else {
        CNUVFunc::WriteLog(QStringLiteral("CCDSFWBX"), QStringLiteral("NOWB"));
    }
    // Suffixes are kept without the dot, and are set whether or not a whiteboard was found.
    mlstImgFilter << QStringLiteral("jpg") << QStringLiteral("jpeg") << QStringLiteral("bmp") << QStringLiteral("png")
                  << QStringLiteral("pdf");
}
