// Files for one member from the participant list: the file cell and drops
// on a row. Both resolve the target and the transfer mode word the same way:
//   ordinary member                 -> that member, "Normal"
//   the unit's admin account        -> the admin, "openOnly"/"openAll" (asked;
//                                      "openAll" without asking on OS type 1)
//   a master account while paired   -> the unit's admin, "PairOpenOnly"/"PairOpenAll"
//                                      (on the room unit: stored and announced by it)
//   tablets, a master in streaming mode -> refused with a notice
// Program files (".EXE"/".BAT" anywhere in the path, any case) are never sent.
#include "CParticipantWindow.h"

#include "CAlertBox.h"
#include "CLogin.h"
#include "CMainWindow.h"
#include "DropData.h"
#include "CNUVMaster.h"
#include "PanelSupport.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>

bool CParticipantWindow::isRefusedFile(const QString &strPath)
{
    const QString strUpper = strPath.toUpper();
    return strUpper.contains(QLatin1String(".EXE")) || strUpper.contains(QLatin1String(".BAT"));
}

bool CParticipantWindow::resolveTarget(int nRow, QString *pstrTarget, QString *pstrMode)
{
    CNUVMaster *pMaster = master();
    if (!pMaster || nRow < 0)
        return false;
    const CNUVData *pData = pMaster->mpData.data();
    QString strMode = QStringLiteral("Normal");
    QString strTarget = cellText(nRow, 9);
    const QString strName = cellText(nRow, 1).trimmed();
    const participantDetails oRecord = recordOf(strTarget);
    if (oRecord.mstrResource == QLatin1String("Tablet") || oRecord.mstrResource == QLatin1String("iPad")) {
        notice(tr("This feature is not supported by this user"));
        return false;
    }
    if (pData->IsThisAppMaster(strName) && oRecord.mstrResource == QLatin1String("StreamMode")) {
        notice(tr("Currently Master is running in streaming mode. Please change to collaboration mode for using file "
                  "transfer feature."));
        return false;
    }
    if (pData->IsThisAppAdmin(strName)) {
        strMode = pData->GetOsType() == 1 ? QStringLiteral("openAll") : pmMainWindow->CheckForDesForFileTransfer();
        if (strMode.trimmed().isEmpty())
            return false;
    } else if (pData->IsThisAppMaster(strName) && !pData->GetPairingJid().isEmpty()) {
        const int nAnswer = AlertBox::askFileQuestion(
            {tr("ALERT"),
             tr("Press YesToAll to share file with all participants. \nPress Yes to open file on all ")
                 + pmMainWindow->ApplicationName() + tr(" unit \nPress cancel to cancel the process."),
             QStringLiteral("PairShareQuestion"), AlertBox::OnTop | AlertBox::Picture, tr("Yes"), tr("YesToAll"),
             tr("Cancel")});
        if (nAnswer == QMessageBox::Yes)
            strMode = QStringLiteral("PairOpenOnly");
        else if (nAnswer == QMessageBox::YesToAll)
            strMode = QStringLiteral("PairOpenAll");
        else if (nAnswer == QMessageBox::Cancel)
            return false;
        strTarget = pData->GetT7AdminJid();
    }
    *pstrTarget = strTarget;
    *pstrMode = strMode;
    return true;
}

void CParticipantWindow::FillTransferCllicked(int nRow, int)
{
    QString strTarget;
    QString strMode;
    if (!resolveTarget(nRow, &strTarget, &strMode))
        return;
    CNUVMaster *pMaster = master();
    const bool bForPairs = strMode.startsWith(QLatin1String("Pair"));
    if (pMaster->mbGateway && !bForPairs) {
        // The room unit picks the file in its shared-folder browser.
        pmMainWindow->OpenTeslDir(strTarget, 0);
    } else {
        // (On the room unit a file for the paired rooms is stored and
        // announced by the unit itself.)
        const QStringList lstFiles =
            QFileDialog::getOpenFileNames(this, tr("Select files to open"), QString(), QString());
        if (lstFiles.isEmpty())
            return;
        int nSent = 0;
        bool bRefused = false;
        for (const QString &strPath : lstFiles) {
            if (isRefusedFile(strPath)) {
                bRefused = true;
                continue;
            }
            PanelSupport::fileToSend(pmMainWindow, strTarget, strPath, strMode);
            ++nSent;
        }
        if (bRefused && nSent == 0) {
            notice(tr("File with .exe and .bat extension are not allowed for file transfer."));
            return;
        }
        if (bRefused)
            notice(tr("Some file with .exe and .bat extension are not been transfered.As these file are not allowed "
                      "for file transfer."));
    }
    // The mark is kept only for a member still in the room.
    auto it = pMaster->mpData->mmapParticipants.find(strTarget);
    if (it != pMaster->mpData->mmapParticipants.end())
        it->mnNewFile = 1;
    FillParticipnatTable();
}

void CParticipantWindow::dragEnterEvent(QDragEnterEvent *pEvent)
{
    pEvent->acceptProposedAction();
}

// Rows are 50 px from the table's top (144 px below the panel's top, no
// header): the row under the point, or the last row below the last one. A
// point outside the table, in its top strip or over an empty table has none.
int CParticipantWindow::dropRow(const QPoint &cPoint) const
{
    const QTableWidget *pTable = mcTblWidgetParticipantList;
    if (!pTable->geometry().contains(cPoint) || pTable->rowCount() == 0)
        return -1;
    const int nAt = pTable->rowAt(cPoint.y() - 100);
    const int nRow = nAt < 0 ? pTable->rowCount() - 1 : nAt - 1;
    return nRow;
}

void CParticipantWindow::dropEvent(QDropEvent *pEvent)
{
    pEvent->accept();
    const int nRow = dropRow(pEvent->pos());
    if (nRow < 0)
        return;
    QString strTarget;
    QString strMode;
    if (!resolveTarget(nRow, &strTarget, &strMode))
        return;
    CNUVMaster *pMaster = master();
    const QList<QUrl> lstUrls = DroppedUrls(pEvent, QStringLiteral("CPWDE"));
    QStringList lstFiles;
    bool bRefused = false;
    for (const QUrl &oUrl : lstUrls) {
        if (oUrl.scheme() == QLatin1String("file")) {
            if (isRefusedFile(oUrl.toLocalFile()))
                bRefused = true;
            else
                lstFiles << oUrl.path();
        } else if (pMaster->mpData->mmapParticipants.contains(strTarget) && pMaster->mpLogin) {
            pMaster->mpLogin->NUVSendMessage(oUrl.toString(), strMode, strTarget);
        }
    }
    for (const QString &strPath : qAsConst(lstFiles))
        PanelSupport::fileToSend(pmMainWindow, strTarget, strPath, strMode);
    if (bRefused)
        notice(tr("File with .exe and .bat file extension are not allowed for file transfer"));
}
