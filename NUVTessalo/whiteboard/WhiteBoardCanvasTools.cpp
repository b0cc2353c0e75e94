// The controller's text and picture tools: arming the views for a text
// entry or a picture's rectangle, and putting a chosen picture on the board.
#include <QFileDialog>
#include <QImageReader>
#include <QImage>
#include <QMessageBox>

#include "CWBMainWidget.h"
#include "OtherScreenView.h"
#include "SaveDialog.h"
#include "WhiteBoardController.h"
#include "WBVariant.h"
#include "WhiteBoardView.h"

void WhiteBoardController::SlotAddText()
{
    const QString strName = sender() ? sender()->objectName() : QStringLiteral("Add Text");
    RemoveImgRect();
    SetNotesEditorOnToolSelection();
    // A text finished on the second screen switches to the arrow on its
    // way; the highlight comes after it.
    finishTextEntries();
    SetStyleSheetForWBFeatures(strName);
    auto arm = [](BoardView *pView) {
        pView->setCursor(Qt::ArrowCursor);
        pView->mbTextArmed = pView->mbTextEditing = true;
        pView->mbEraserMode = pView->mbPenMode = pView->mbSelectorMode = pView->mbImageMode = pView->mbArrowMode =
            false;
    };
    arm(mpView);
    RemoveCustomCaptureWindow();
    mbCaptureMode = false;
    if (screenCount() > 1 && mpOtherScreenView)
        arm(mpOtherScreenView);
    mbPenMode = false;
}

void WhiteBoardController::SlotAddImage()
{
    const QString strName = sender() ? sender()->objectName() : QStringLiteral("Add Image");
    SetNotesEditorOnToolSelection();
    finishTextEntries();
    RemoveImgRect();
    SetStyleSheetForWBFeatures(strName);
    auto arm = [](BoardView *pView) {
        pView->setCursor(Qt::ArrowCursor);
        pView->mbImageMode = true;
        pView->mbFrameActive = pView->mbArrowMode = pView->mbTextArmed = pView->mbTextEditing = false;
        pView->mbEraserMode = pView->mbPenMode = pView->mbSelectorMode = false;
    };
    arm(mpView);
    if (mpOtherScreenView)
        arm(mpOtherScreenView);
    RemoveCustomCaptureWindow();
    mbCaptureMode = false;
    updateBackground();
    mbPenMode = false;
}

QString WhiteBoardController::askImagePath()
{
    return QFileDialog::getOpenFileName(nullptr, QStringLiteral("OPEN FILE"), SaveDialog::shareFolder(mpMainWindow),
                                        tr("Image Files (*.png *.bmp *.gif)"));
}

// The room unit's client asks for the file at once; the participant's
// picks it in the share browser, whose pick comes back to SlotChkAndSetImg
// for the view clicked last.
void WhiteBoardController::OpenFileDialogForImg()
{
    mnImageTargetScreen = 0;
    if (WBVariant::current().bImageButton) {
        openShareBrowser();
        return;
    }
    mpView->mstrImagePath = askImagePath();
    SlotChkAndSetImg(mpView->mstrImagePath);
}

void WhiteBoardController::OpenFileDialogForImgOnAnotherScreen()
{
    if (!mpOtherScreenView)
        return;
    mnImageTargetScreen = 1;
    if (WBVariant::current().bImageButton) {
        openShareBrowser();
        return;
    }
    mpOtherScreenView->mstrImagePath = askImagePath();
    SlotChkAndSetImg(mpOtherScreenView->mstrImagePath);
}

void WhiteBoardController::SlotChkAndSetImg(QString strPath)
{
    BoardView *pTarget = mnImageTargetScreen == 1 && mpOtherScreenView ? static_cast<BoardView *>(mpOtherScreenView)
                                                                       : static_cast<BoardView *>(mpView);
    pTarget->mstrImagePath = strPath;
    if (strPath.isEmpty()) {
        pTarget->mbButtonDown = pTarget->mbStrokeMoved = false;
        return;
    }
    auto refuse = [this, pTarget] {
        QMessageBox::information(mpMainWidget, tr("White Board"),
                                 tr("There is some problem with image file. This file can't be loaded."),
                                 QMessageBox::Ok);
        pTarget->mbButtonDown = pTarget->mbStrokeMoved = false;
    };
    // The path is only decoded as a picture, once, at the size it is shown
    // at (its own size read from its header first, or from a decode where
    // the format has none there); nothing else is done with it. A copy of
    // the board's own is read once written.
    const QString strReadable = mcPictureCopies.readable(strPath);
    QSize cOwn = QImageReader(strReadable).size();
    if (!cOwn.isValid())
        BoardView::readPicture(strReadable, mrectDesktop.size(), &cOwn);
    if (!cOwn.isValid()) {
        refuse();
        return;
    }
    // Before any press on the board there is no rectangle: the picture
    // takes its own size, within the view, at the place of a capture.
    if (mnImgWidth <= 0 || mnImgHeight <= 0) {
        const QSize cRoom(qMax(1, pTarget->width() - 50), qMax(1, pTarget->height() - 85));
        QSize cSize = cOwn;
        if (cSize.width() > cRoom.width() || cSize.height() > cRoom.height())
            cSize.scale(cRoom, Qt::KeepAspectRatio);
        mnImgX = 50;
        mnImgY = 85;
        mnImgWidth = cSize.width();
        mnImgHeight = cSize.height();
    }
    const QImage cImage = BoardView::readPicture(strReadable, QSize(mnImgWidth, mnImgHeight), nullptr, true);
    if (cImage.isNull()) {
        refuse();
        return;
    }
    pTarget->AddImgToview(strPath, mnImgX, mnImgY, mnImgWidth, mnImgHeight, 0, cImage);
    BoardView *pOther = pTarget->otherBoard();
    if (screenCount() < 2 || !pOther || !pTarget->mpImageItem)
        return;
    // The copy is read from the file saved for the first, so both screens
    // know the picture by one name.
    const QString strSaved = pTarget->mmapImageToFile.value(pTarget->mpImageItem, strPath);
    if (pTarget->partnerShown())
        pOther->AddImgToview(strSaved, mnImgX, mnImgY, mnImgWidth, mnImgHeight, 0, cImage);
    else if (QGraphicsScene *pPartner = pTarget->partnerPage())
        pOther->AddImgToUnseenScene(strSaved, mnImgX, mnImgY, mnImgWidth, mnImgHeight, pPartner, 0, cImage);
}
