#ifndef WBEXPORT_H
#define WBEXPORT_H

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

class QGraphicsScene;
class QPainter;
class StrokeRecord;
class QPdfWriter;
class QSaveFile;

// The file rules of the whiteboard's exports, shared by the board's save and
// the desktop overlay's.
namespace WBExport {
// The PDF page: A4 landscape at 96 dots per inch, so that the picture box
// and the notes lines are the same on every X server.
const int knPdfResolution = 96;
const QRectF kcPictureBox(10, 10, 820, 580);

// The path split as the export names its files: the folder (with its last
// "/"), the name without its final ".pdf" or picture suffix of this build
// (".png" or ".jpg", any letter case) and that type in lower case ("" for
// another).
struct ExportName
{
    QString strFolder, strBase, strType;
};
ExportName splitExportPath(const QString &strPath);

// The standard save dialog's answer ("" when cancelled). A name with
// neither type's suffix takes the type of the filter chosen in the dialog,
// PDF when it names none.
QString askSavePath(const QString &strCaption);
QString withChosenType(const QString &strPath, const QString &strFilter);

// Commits a file written in full; a write that failed on the way (a full
// disk) leaves nothing behind and gives false.
bool finish(QSaveFile &oFile);
// Whole-file writes that leave no half-written file behind.
bool writeWhole(const QString &strPath, const QByteArray &baContent);
// In this build's picture format.
bool writePicture(const QString &strPath, const QImage &cPicture);
// Notes beside a picture; empty notes remove an earlier file of that name.
bool writeNotes(const QString &strPath, const QByteArray &baUtf8);

void preparePdf(QPdfWriter &oWriter);
// Draws pPage's cSource into cTarget (the shape kept, from cTarget's top
// left), as QGraphicsScene::render draws it: the page's background, then
// its items in their stacking order. Pen segments of one opaque pen that
// follow each other in that order go to the painter as one set of lines,
// so a page of many strokes costs the painter (and a PDF) one call per run
// rather than a state change per segment. pRecord, when given, tells the
// order of segments of equal stacking value.
void renderPage(QPainter &oPainter, QGraphicsScene *pPage, const QRectF &cTarget, const QRectF &cSource,
                const StrokeRecord *pRecord);
// Notes in Arial 12 from y 10 of the current page, rows as the word wrap
// breaks them; a row that would pass the bottom starts a new page first.
void drawNotes(QPainter &oPainter, QPdfWriter &oWriter, const QString &strNotes);
} // namespace WBExport

#endif
