// Saving the whiteboard: the save dialog's start, the export of every page
// as one PDF document or as pictures (PNG or JPEG by build) with their notes,
// and the question
// about drawing still pending on the desktop overlay.
#include "WhiteBoardController.h"

#include "CAlertBox.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSaveFile>
#include <QTextLayout>
#include <QGraphicsItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QHash>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <vector>

#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "CWBMainWidget.h"
#include "NotesEditor.h"
#include "SaveDialog.h"
#include "StrokeSegment.h"
#include "ToolBar.h"
#include "WBAlert.h"
#include "WBDesktopAnnotationController.h"
#include "WBExport.h"
#include "WBVariant.h"
#include "WhiteBoardView.h"

// The helpers are shared with the desktop overlay's save (WBExport.h).
namespace WBExport {
namespace {
const double kdNotesTop = 10;
const double kdNotesBottom = 590;
const double kdNotesWidth = 1100;
} // namespace

ExportName splitExportPath(const QString &strPath)
{
    ExportName oName;
    const int nSlash = strPath.lastIndexOf(QLatin1Char('/'));
    oName.strFolder = strPath.left(nSlash + 1);
    oName.strBase = strPath.mid(nSlash + 1);
    for (const char *pszType : {WBVariant::current().pszPictureType, "pdf"}) {
        const QString strSuffix = QLatin1Char('.') + QLatin1String(pszType);
        if (oName.strBase.endsWith(strSuffix, Qt::CaseInsensitive)) {
            oName.strType = QLatin1String(pszType);
            oName.strBase.chop(strSuffix.size());
            break;
        }
    }
    return oName;
}

QString withChosenType(const QString &strPath, const QString &strFilter)
{
    if (!splitExportPath(strPath).strType.isEmpty())
        return strPath;
    if (strFilter == QLatin1String(WBVariant::current().pszPictureFilter))
        return strPath + WBVariant::current().pictureSuffix();
    return strPath + QStringLiteral(".pdf");
}

namespace {
QString suffixOfFilter(const QString &strFilter)
{
    const WBVariant &oVariant = WBVariant::current();
    return strFilter == QLatin1String(oVariant.pszPictureFilter) ? QLatin1String(oVariant.pszPictureType)
                                                                   : QStringLiteral("pdf");
}
} // namespace

// The dialog appends the chosen type's suffix to a name typed without one,
// so its own question before replacing a file is about the file the save
// writes. A name it leaves as typed (one with a dot of its own) that the
// type's suffix then turns into an existing file is asked about here; No
// goes back to the dialog.
QString askSavePath(const QString &strCaption)
{
    QFileDialog oDialog(nullptr, strCaption);
    oDialog.setAcceptMode(QFileDialog::AcceptSave);
    oDialog.setFileMode(QFileDialog::AnyFile);
    oDialog.setNameFilters(WBVariant::current().saveFilter().split(QStringLiteral(";;")));
    oDialog.setDefaultSuffix(suffixOfFilter(oDialog.selectedNameFilter()));
    QObject::connect(&oDialog, &QFileDialog::filterSelected, &oDialog,
                     [&oDialog](const QString &strFilter) { oDialog.setDefaultSuffix(suffixOfFilter(strFilter)); });
    while (oDialog.exec() == QDialog::Accepted) {
        const QString strChosen = oDialog.selectedFiles().value(0);
        if (strChosen.isEmpty())
            return QString();
        const QString strPath = withChosenType(strChosen, oDialog.selectedNameFilter());
        const QFileInfo cTarget(strPath);
        if (strPath == strChosen || (!cTarget.exists() && !cTarget.isSymLink())
            || WBAlert::ask(QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(cTarget.fileName())))
            return strPath;
    }
    return QString();
}

QString numbered(const ExportName &oName, int nPage, const QString &strSuffix)
{
    return oName.strFolder + oName.strBase + QLatin1Char('_') + QString::number(nPage) + strSuffix;
}

// A buffered file reports a failed last write only to flush(), not to
// commit(): a full disk under a small file would pass for a saved one.
bool finish(QSaveFile &oFile)
{
    if (!oFile.flush()) {
        oFile.cancelWriting();
        oFile.commit();
        return false;
    }
    return oFile.commit();
}

bool writeWhole(const QString &strPath, const QByteArray &baContent)
{
    QSaveFile oFile(strPath);
    if (!oFile.open(QIODevice::WriteOnly))
        return false;
    oFile.write(baContent);
    return finish(oFile);
}

bool writePicture(const QString &strPath, const QImage &cPicture)
{
    if (cPicture.isNull())
        return false;
    QSaveFile oFile(strPath);
    if (!oFile.open(QIODevice::WriteOnly))
        return false;
    if (!cPicture.save(&oFile, WBVariant::current().pszPictureFormat)) {
        oFile.cancelWriting();
        return false;
    }
    return finish(oFile);
}

// Notes of an earlier export of the same name that this page no longer has.
bool dropStaleNotes(const QString &strPath)
{
    const QFileInfo cInfo(strPath);
    if (!cInfo.exists() && !cInfo.isSymLink())
        return true;
    return cInfo.isFile() && QFile::remove(strPath);
}

bool writeNotes(const QString &strPath, const QByteArray &baUtf8)
{
    return baUtf8.isEmpty() ? dropStaleNotes(strPath) : writeWhole(strPath, baUtf8);
}

void preparePdf(QPdfWriter &oWriter)
{
    oWriter.setPageSize(QPageSize(QPageSize::A4));
    oWriter.setPageOrientation(QPageLayout::Landscape);
    oWriter.setPageMargins(QMarginsF(0, 0, 0, 0));
    oWriter.setResolution(knPdfResolution);
}

namespace {
// A pen segment drawn as a plain line or dot of an opaque solid pen, at its
// place on the page: one that can be drawn with others of its pen.
const StrokeSegment *plainSegment(const QGraphicsItem *pItem)
{
    if (pItem->type() != QGraphicsPolygonItem::Type)
        return nullptr;
    const auto *pSegment = dynamic_cast<const StrokeSegment *>(pItem);
    if (!pSegment || pSegment->polygon().size() != 2 || !pSegment->childItems().isEmpty()
        || pSegment->graphicsEffect() || pSegment->effectiveOpacity() < 1.0 || !pSegment->sceneTransform().isIdentity())
        return nullptr;
    const QPen cPen = pSegment->pen();
    if (cPen.style() != Qt::SolidLine || cPen.brush().style() != Qt::SolidPattern || !cPen.brush().isOpaque()
        || !cPen.brush().transform().isIdentity())
        return nullptr;
    return pSegment;
}

// One item and the items it holds, painted as the scene paints them: its
// children that stack behind it first, then it, then the others.
void paintTree(QPainter &oPainter, QGraphicsItem *pItem, const QTransform &cPage)
{
    if (!pItem->isVisible())
        return;
    const QList<QGraphicsItem *> lstChildren = pItem->childItems();
    for (QGraphicsItem *pChild : lstChildren)
        if (pChild->flags() & QGraphicsItem::ItemStacksBehindParent)
            paintTree(oPainter, pChild, cPage);
    if (!(pItem->flags() & QGraphicsItem::ItemHasNoContents)) {
        QStyleOptionGraphicsItem oOption;
        const QRectF cBounds = pItem->boundingRect();
        oOption.rect = cBounds.toRect();
        oOption.exposedRect = cBounds;
        oOption.state = QStyle::State_None;
        if (pItem->isEnabled())
            oOption.state |= QStyle::State_Enabled;
        if (pItem->isSelected())
            oOption.state |= QStyle::State_Selected;
        if (pItem->hasFocus())
            oOption.state |= QStyle::State_HasFocus;
        oPainter.save();
        oPainter.setWorldTransform(pItem->sceneTransform() * cPage);
        oPainter.setOpacity(pItem->effectiveOpacity());
        pItem->paint(&oPainter, &oOption, nullptr);
        oPainter.restore();
    }
    for (QGraphicsItem *pChild : lstChildren)
        if (!(pChild->flags() & QGraphicsItem::ItemStacksBehindParent))
            paintTree(oPainter, pChild, cPage);
}

// What the page draws of one top-level item: the item, or for a plain
// segment its line (a dot: both ends the same) and pen, taken once.
struct PageItem
{
    QGraphicsItem *pItem;
    bool bPlain;
    QLineF cLine;
    QPen cPen;
};

// The place of an item in the stacking order as the scene stacks its
// top-level items: those that stack behind their parent (the pictures)
// below the others, then by stacking value, equal values in the order the
// items came.
struct Stacking
{
    bool bBehind;
    double dZ;
    int nItem;
    bool below(const Stacking &oOther) const { return bBehind != oOther.bBehind ? bBehind : dZ < oOther.dZ; }
    bool level(const Stacking &oOther) const { return bBehind == oOther.bBehind && dZ == oOther.dZ; }
};

// The page's top-level items that reach into cSource, in stacking order.
// Equal stacking values (each colour's newest segment lies at 0) are
// ordered by the segments' record where every one of them is on it, else
// as the scene orders them.
struct PageItems
{
    std::vector<PageItem> vecItems;
    std::vector<Stacking> vecOrder; // indexes into vecItems, in stacking order
    int nPlain = 0;
};

PageItems stackedItems(QGraphicsScene *pPage, const QRectF &cSource, const StrokeRecord *pRecord)
{
    PageItems oPage;
    std::vector<PageItem> &vecItems = oPage.vecItems;
    std::vector<Stacking> &vecOrder = oPage.vecOrder;
    // The scene's index hands out its items unsorted for no order; the
    // order is made here, each item read once rather than at every
    // comparison of a sort.
    const QList<QGraphicsItem *> lstAll = pPage->items(Qt::SortOrder(-1));
    vecItems.reserve(size_t(lstAll.size()));
    vecOrder.reserve(size_t(lstAll.size()));
    for (QGraphicsItem *pItem : lstAll) {
        if (pItem->parentItem() || !pItem->isVisible())
            continue;
        PageItem oItem{pItem, false, QLineF(), QPen()};
        if (const StrokeSegment *pSegment = plainSegment(pItem)) {
            const QPolygonF cPoints = pSegment->polygon();
            oItem.bPlain = true;
            oItem.cLine = QLineF(cPoints.first(), cPoints.last());
            oItem.cPen = pSegment->pen();
            // Its painted area, as the segment's own bounding rectangle.
            const double dHalf = oItem.cPen.widthF() / 2.0 + 1.0;
            if (!QRectF(oItem.cLine.p1(), oItem.cLine.p2()).normalized().adjusted(-dHalf, -dHalf, dHalf, dHalf).intersects(cSource))
                continue;
            ++oPage.nPlain;
        } else if (!pItem->sceneBoundingRect().intersects(cSource)
                   && (pItem->childItems().isEmpty()
                       || !pItem->mapRectToScene(pItem->childrenBoundingRect()).intersects(cSource))) {
            continue;
        }
        vecOrder.push_back({bool(pItem->flags() & QGraphicsItem::ItemStacksBehindParent), pItem->zValue(),
                            int(vecItems.size())});
        vecItems.push_back(oItem);
    }
    std::stable_sort(vecOrder.begin(), vecOrder.end(), [](const Stacking &a, const Stacking &b) { return a.below(b); });
    for (size_t nFrom = 0; nFrom < vecOrder.size();) {
        size_t nTo = nFrom + 1;
        while (nTo < vecOrder.size() && vecOrder[nTo].level(vecOrder[nFrom]))
            ++nTo;
        if (nTo - nFrom > 1) {
            std::vector<std::pair<qint64, int>> vecAges;
            for (size_t n = nFrom; n < nTo; ++n) {
                QGraphicsItem *pItem = vecItems[size_t(vecOrder[n].nItem)].pItem;
                const qint64 nAge = pRecord && pItem->type() == QGraphicsPolygonItem::Type
                    ? pRecord->age(pPage, static_cast<QGraphicsPolygonItem *>(pItem))
                    : -1;
                vecAges.push_back({nAge, vecOrder[n].nItem});
            }
            if (std::all_of(vecAges.begin(), vecAges.end(), [](const auto &oAge) { return oAge.first >= 0; })) {
                std::sort(vecAges.begin(), vecAges.end());
                for (size_t n = nFrom; n < nTo; ++n)
                    vecOrder[n].nItem = vecAges[n - nFrom].second;
            } else {
                // The scene's own order of these few.
                QRectF cGroup;
                QHash<QGraphicsItem *, int> hashGroup;
                for (const auto &oAge : vecAges) {
                    QGraphicsItem *pItem = vecItems[size_t(oAge.second)].pItem;
                    cGroup |= pItem->sceneBoundingRect();
                    hashGroup.insert(pItem, oAge.second);
                }
                size_t nAt = nFrom;
                const QList<QGraphicsItem *> lstQt =
                    pPage->items(cGroup.adjusted(-1, -1, 1, 1), Qt::IntersectsItemBoundingRect, Qt::AscendingOrder);
                for (QGraphicsItem *pItem : lstQt) {
                    const auto it = hashGroup.constFind(pItem);
                    if (it != hashGroup.constEnd() && nAt < nTo) {
                        vecOrder[nAt++].nItem = it.value();
                        hashGroup.erase(it);
                    }
                }
            }
        }
        nFrom = nTo;
    }
    return oPage;
}
} // namespace

void renderPage(QPainter &oPainter, QGraphicsScene *pPage, const QRectF &cTarget, const QRectF &cSource,
                const StrokeRecord *pRecord)
{
    if (cSource.isEmpty())
        return;
    const double dRatio = qMin(cTarget.width() / cSource.width(), cTarget.height() / cSource.height());
    oPainter.save();
    oPainter.setClipRect(cTarget, Qt::IntersectClip);
    const QTransform cPage = QTransform()
                                 .translate(cTarget.left(), cTarget.top())
                                 .scale(dRatio, dRatio)
                                 .translate(-cSource.left(), -cSource.top())
        * oPainter.worldTransform();
    oPainter.setWorldTransform(cPage);
    if (pPage->backgroundBrush().style() != Qt::NoBrush) {
        oPainter.save();
        oPainter.setBrushOrigin(0, 0);
        oPainter.fillRect(cSource, pPage->backgroundBrush());
        oPainter.restore();
    }
    const PageItems oPage = stackedItems(pPage, cSource, pRecord);
    QVector<QLineF> vecLines;
    vecLines.reserve(oPage.nPlain);
    QVector<QPointF> vecDots;
    QPen cRun;
    auto flush = [&] {
        if (!vecLines.isEmpty()) {
            oPainter.setPen(cRun);
            oPainter.setBrush(Qt::NoBrush);
            oPainter.drawLines(vecLines);
            vecLines.clear();
        }
        if (!vecDots.isEmpty()) {
            // A dot is the pen's round end, as StrokeSegment paints it.
            const double dRadius = cRun.widthF() / 2.0;
            oPainter.setPen(Qt::NoPen);
            oPainter.setBrush(cRun.brush());
            for (const QPointF &cDot : qAsConst(vecDots))
                oPainter.drawEllipse(cDot, dRadius, dRadius);
            vecDots.clear();
        }
    };
    for (const Stacking &oPlace : oPage.vecOrder) {
        const PageItem &oItem = oPage.vecItems[size_t(oPlace.nItem)];
        if (!oItem.bPlain) {
            flush();
            paintTree(oPainter, oItem.pItem, cPage);
            continue;
        }
        if (vecLines.isEmpty() && vecDots.isEmpty()) {
            cRun = oItem.cPen;
        } else if (oItem.cPen != cRun) {
            flush();
            cRun = oItem.cPen;
        }
        if (oItem.cLine.p1() == oItem.cLine.p2())
            vecDots.append(oItem.cLine.p1());
        else
            vecLines.append(oItem.cLine);
    }
    flush();
    oPainter.restore();
}

void drawNotes(QPainter &oPainter, QPdfWriter &oWriter, const QString &strNotes)
{
    const QFont cFont(QStringLiteral("Arial"), 12, QFont::Normal, false);
    oPainter.setFont(cFont);
    double dY = kdNotesTop;
    for (const QString &strLine : strNotes.split(QLatin1Char('\n'))) {
        QTextLayout oLayout(strLine, cFont, &oWriter);
        QTextOption cOption;
        cOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        oLayout.setTextOption(cOption);
        oLayout.beginLayout();
        QList<QTextLine> lstRows;
        for (QTextLine oRow = oLayout.createLine(); oRow.isValid(); oRow = oLayout.createLine()) {
            oRow.setLineWidth(kdNotesWidth);
            oRow.setPosition(QPointF(0, 0));
            lstRows << oRow;
        }
        oLayout.endLayout();
        for (const QTextLine &oRow : qAsConst(lstRows)) {
            if (dY > kdNotesTop && dY + oRow.height() > kdNotesBottom) {
                oWriter.newPage();
                dY = kdNotesTop;
            }
            oRow.draw(&oPainter, QPointF(10, dY));
            dY += oRow.height();
        }
    }
}
} // namespace WBExport

using namespace WBExport;

void WhiteBoardController::SlotSaveNotes()
{
    if (mpSaveDialog) {
        mpSaveDialog->raise();
        return;
    }
    RemoveImgRect();
    SaveImgForEachPage(mnCurrentPage);
    // The room unit's own client saves into its share folder through its
    // own dialog (a board without main window belongs to no participant).
    const bool bGateway = !mpMainWindow || (mpMainWindow->Master() && mpMainWindow->Master()->mbGateway);
    if (bGateway) {
        mpSaveDialog = new SaveDialog(this, mpView);
        mpSaveDialog->show();
        mpToolBar->setEnabled(false);
        return;
    }
    saveWithFileDialog();
}

void WhiteBoardController::saveWithFileDialog()
{
    const QString strPath = askSavePath(tr("Save File"));
    // A cancelled dialog saves nothing, and a close that waited for the
    // save stops: the board stays open.
    if (strPath.isEmpty()) {
        mbClosing = false;
        return;
    }
    SaveFileAfterCustomDialog(strPath);
}

QStringList WhiteBoardController::exportTargets(const QString &strPath) const
{
    const ExportName oName = splitExportPath(strPath);
    if (oName.strType == QLatin1String("pdf"))
        return {strPath};
    if (oName.strType != QLatin1String(WBVariant::current().pszPictureType))
        return {};
    if (mmapPages.size() <= 1)
        return {strPath, oName.strFolder + oName.strBase + QStringLiteral(".txt")};
    const QString strSuffix = WBVariant::current().pictureSuffix();
    QStringList lstTargets;
    for (int n = 1; n <= mmapPages.size(); ++n)
        lstTargets << numbered(oName, n, strSuffix) << numbered(oName, n, QStringLiteral(".txt"));
    return lstTargets;
}

void WhiteBoardController::SaveFileAfterCustomDialog(const QString &strPath)
{
    if (strPath.isEmpty())
        return;
    const ExportName oName = splitExportPath(strPath);
    // Whatever is refused here saves nothing, so a close that waited for
    // this save stops and the board stays open.
    if (oName.strBase.trimmed().isEmpty()) {
        mbClosing = false;
        WBAlert::tell(tr("You can not save file with spaces.\nYou should give appropriate file name."), true);
        return;
    }
    bool bWritten = false;
    if (oName.strType == QLatin1String("pdf")) {
        bWritten = SaveFileAsPDF(strPath);
    } else if (oName.strType == QLatin1String(WBVariant::current().pszPictureType)) {
        bWritten = savePictures(strPath);
    } else {
        mbClosing = false;
        WBAlert::tell(tr("The whiteboard is saved as a PDF file (.pdf) or as pictures (%1) only.\n%2 is neither.")
                          .arg(WBVariant::current().pictureSuffix(), strPath));
        return;
    }
    if (!bWritten) {
        // Nothing is saved and a close that waited for the save stops.
        mbSaved = false;
        mbClosing = false;
        WBAlert::tell(tr("The whiteboard could not be saved as %1.").arg(strPath));
        return;
    }
    mbSaved = true;
    markNotesSaved();
    // A close that waited for this save goes on: the overlay's pending work,
    // then every window.
    if (mbClosing) {
        OpenDialogsOnCloseClick();
        return;
    }
    // The board stays: it says where the save went.
    QStringList lstWritten;
    for (const QString &strTarget : exportTargets(strPath)) {
        if (QFileInfo::exists(strTarget))
            lstWritten << strTarget;
    }
    WBAlert::showSaved(mpMainWidget, lstWritten);
}

// Each page's notes are its own page's file (by page number), so a page
// whose notes could not be stored shifts nobody else's.
bool WhiteBoardController::savePictures(const QString &strPath)
{
    const ExportName oName = splitExportPath(strPath);
    // No page was ever stored: there is nothing to write, and a close that
    // waited for the save goes on.
    if (mlstPageImages.isEmpty())
        return true;
    const int nPages = mmapPages.size();
    if (nPages <= 1) {
        if (!writePicture(strPath, QImage(pageImagePath(1))))
            return false;
        const NotesEditor *pEditor = mmapNotesEditors.value(mpView->scene(), nullptr);
        const QString strText = pEditor ? pEditor->plainText() : QString();
        return writeNotes(oName.strFolder + oName.strBase + QStringLiteral(".txt"), strText.toUtf8());
    }
    for (int n = 1; n <= nPages; ++n) {
        if (!writePicture(numbered(oName, n, WBVariant::current().pictureSuffix()), QImage(pageImagePath(n))))
            return false;
        QFile oNotes(pageNotesPath(n));
        QByteArray baNotes;
        if (oNotes.exists()) {
            if (!oNotes.open(QIODevice::ReadOnly))
                return false;
            baNotes = oNotes.readAll();
        }
        if (!writeNotes(numbered(oName, n, QStringLiteral(".txt")), baNotes))
            return false;
    }
    return true;
}

// One PDF page per whiteboard page, each followed by a page of its notes
// when it has a notes editor. The notes are laid out row by row as the word
// wrap breaks them, and a row that would pass the bottom starts a new page,
// so no two rows overlap.
bool WhiteBoardController::SaveFileAsPDF(const QString &strPath)
{
    QSaveFile oFile(strPath);
    if (!oFile.open(QIODevice::WriteOnly))
        return false;
    QPdfWriter oWriter(&oFile);
    preparePdf(oWriter);
    QPainter oPainter;
    const QRectF cSource = mpView->sceneRect();
    for (int p = 1; p <= mmapPages.size(); ++p) {
        QGraphicsScene *pPage = mmapPages.value(p, nullptr);
        if (!pPage)
            continue;
        if (p == 1) {
            if (!oPainter.begin(&oWriter))
                return false;
        } else {
            oWriter.newPage();
        }
        renderPage(oPainter, pPage, kcPictureBox, cSource, &mpView->mmapPageToStrokes);
        if (!mmapNotesEditors.contains(pPage))
            continue;
        oWriter.newPage();
        QFile oNotes(pageNotesPath(p));
        QString strNotes;
        if (oNotes.open(QIODevice::ReadOnly))
            strNotes = QString::fromUtf8(oNotes.readAll());
        if (!strNotes.isEmpty())
            drawNotes(oPainter, oWriter, strNotes);
    }
    if (oPainter.isActive() && !oPainter.end())
        return false;
    return finish(oFile);
}

void WhiteBoardController::OpenDialogBoxForDesktopSave()
{
    qDebug() << "In OpenDialogBoxForDesktopSave" << sender();
    QMessageBox oBox;
    AlertBox::prepare(oBox, tr("ALERT"), tr("There is some pending drawing on desktop.\nDo you want review and save ?"),
                      AlertBox::Placed | AlertBox::Picture);
    oBox.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                        | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
    AlertBox::setButtons(oBox, {{QMessageBox::Yes, tr("Yes")}, {QMessageBox::No, tr("No")}}, QMessageBox::Yes);
    if (oBox.exec() == QMessageBox::Yes) {
        SlotShowDesktop();
        // The overlay's notes are part of what is to be reviewed.
        if (mpDesktopAnnotation->mpNotesEditor && mpDesktopAnnotation->mpNotesEditor->isHidden())
            mpDesktopAnnotation->mpNotesEditor->show();
    } else
        CloseAllWidgetsOnCloseClick();
}
