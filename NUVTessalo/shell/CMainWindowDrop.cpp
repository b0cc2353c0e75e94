// Files and links dropped on the display button or the logo button of a
// participant's client: local video files go to the media panel, anything
// else goes to the room unit's own client, which opens it on the room display
// ("openOnly") or shares it with all participants ("openAll"). The room
// unit's own client accepts drops and ignores them.
//
// Dropped names are only ever handed on as paths of files to open or send;
// none of them becomes part of a command line.
#include "CMainWindow.h"

#include "CAlertBox.h"
#include "CLogin.h"
#include "CFileTrasfer.h"
#include "CNUVData.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CPartCall.h"
#include "DropData.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

// Tested in this order; a suffix counts as video when it contains any of
// them ("RMVB" and "MP4" match, and so does any suffix containing "RM").
static const char *const kVideoTags[] = {"MKV", "WMV",  "MPEG", "AVI", "MPG", "MOV", "VOB", "DIVX",
                                         "MP4", "FLV",  "RMV",  "RM",  "WMA", "M4V", "RMVB"};

static bool isVideoSuffix(const QString &strSuffix)
{
    for (const char *pszTag : kVideoTags)
        if (strSuffix.contains(QLatin1String(pszTag)))
            return true;
    return false;
}

static QRect rectIn(QWidget *pWindow, QWidget *pChild)
{
    return QRect(pChild->mapTo(pWindow, QPoint(0, 0)), pChild->size());
}

void CMainWindow::dragEnterEvent(QDragEnterEvent *pEvent)
{
    pEvent->acceptProposedAction();
}

void CMainWindow::dropEvent(QDropEvent *pEvent)
{
    const QPoint cPoint = pEvent->pos();
    if (!rectIn(this, mcpushbtnDisplay).contains(cPoint) && !rectIn(this, mbuttonNUVLogo).contains(cPoint)) {
        pEvent->accept();
        return;
    }
    if (!mpMaster || mpMaster->mbGateway) {
        pEvent->accept();
        return;
    }

    const QList<QUrl> lstUrls = DroppedUrls(pEvent, QStringLiteral("CMWDROP"));
    if (lstUrls.isEmpty())
        return;
    mnDropMode = 1;
    mlstDroppedFiles.clear();
    for (const QUrl &oUrl : lstUrls) {
        if (oUrl.scheme() == QLatin1String("file")) {
            const QString strSuffix = QFileInfo(oUrl.toLocalFile()).suffix().toUpper().trimmed();
            if (!isVideoSuffix(strSuffix))
                mnDropMode = 2;
            else if (mnDropMode != 1)
                mnDropMode = 2;
            mlstDroppedFiles << oUrl.path();
        } else {
            mnDropMode = 3;
            mlstDroppedFiles << oUrl.toString();
        }
    }

    if (width() == 20)
        OpenMinimizeClient(1);
    else
        SendFileforPlay();
    pEvent->accept();
}

void CMainWindow::OnSlotlDropAnimationFinished()
{
    if (mnDropMode == 4)
        TopToBottomAnimation();
    else
        SendFileforPlay();
}

void CMainWindow::SendFileforPlay()
{
    if (mnDropMode == 1 && !mlstDroppedFiles.isEmpty()) {
        if (mstrCurrentWindow != QLatin1String("Multimedia_Window"))
            OnMultimediaClicked(true);
        PartCall::invoke(SidePanel(QStringLiteral("Multimedia_Window")), "onMainWindowFileRecived",
                         Q_ARG(QStringList, mlstDroppedFiles));
        return;
    }
    // Nothing was dropped that could be sent: no question about it.
    if (mlstDroppedFiles.isEmpty() || !mpMaster)
        return;

    CNUVData *pData = mpMaster->mpData.data();
    const QString strDecision = pData->GetOsType() == 1 ? QStringLiteral("openAll") : CheckForDesForFileTransfer();
    if (strDecision.trimmed().isEmpty())
        return;

    const QString strAdmin = pData->GetT7AdminJid();
    if (mnDropMode == 2) {
        if (!pData->mmapParticipants.contains(strAdmin))
            return;
        CFileTrasfer *pTransfer = CFileTrasfer::OfSession(mpMaster.data());
        for (const QString &strItem : qAsConst(mlstDroppedFiles)) {
            if (pTransfer)
                pTransfer->FileToSend(strAdmin, strItem, strDecision);
        }
    } else if (mnDropMode == 3) {
        for (const QString &strItem : qAsConst(mlstDroppedFiles)) {
            if (pData->mmapParticipants.contains(strAdmin) && mpMaster->mpLogin)
                mpMaster->mpLogin->NUVSendMessage(strItem, strDecision, strAdmin);
        }
    }
}

QString CMainWindow::CheckForDesForFileTransfer()
{
    const int nAnswer = AlertBox::askFileQuestion(
        {tr("ALERT"),
         tr("Press 'Yes' to open file on ") + mstrGlbAppName
             + tr(" unit. \nPress 'Yes To All' to share file with all participants,this file will not be open at ")
             + mstrGlbAppName + tr(" display. \nPress 'Cancel' to cancel the process."),
         QStringLiteral("CheckForDesForFileTransfer"),
         AlertBox::Placed | AlertBox::Information | AlertBox::Picture | AlertBox::OnTop, tr("Yes"), tr("YesToAll"),
         tr("Cancel")});
    if (nAnswer == QMessageBox::Yes) {
        CNUVFunc::WriteLog(QStringLiteral("CMWCFDFFT"), QStringLiteral("Yes"));
        return QStringLiteral("openOnly");
    }
    if (nAnswer == QMessageBox::YesToAll) {
        CNUVFunc::WriteLog(QStringLiteral("CMWCFDFFT"), QStringLiteral("YesToAll"));
        return QStringLiteral("openAll");
    }
    CNUVFunc::WriteLog(QStringLiteral("CMWCFDFFT"), QStringLiteral("Cancel"));
    return QString();
}
