#ifndef WHITEBOARDTESTSUPPORT_H
#define WHITEBOARDTESTSUPPORT_H

#include <QApplication>
#include <QColor>
#include <QGraphicsObject>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

#include "ShellTestMain.h"
#include "TestEnv.h"

class BoardView;
class QGraphicsScene;
class QLabel;
class QWidget;

// Real pointer input through xdotool on the test's own X server: each
// argument list is one xdotool run ("mousemove 10 10 mousedown 1 ...").
bool xdotool(const TestEnv *pEnv, const QStringList &lstArgs);
// A left-button click at cAt.
bool clickAt(const TestEnv *pEnv, const QPoint &cAt);
// A left-button drag along the points, one motion per point.
bool dragThrough(const TestEnv *pEnv, const QList<QPoint> &lstPoints);
// cFrom and nSteps further points, each cStep beyond the one before.
QList<QPoint> stepsFrom(const QPoint &cFrom, const QPoint &cStep, int nSteps);
// The whole X desktop as the screen shows it now.
QImage grabDesktop();
// Whether the pixel at cAt of the desktop is cColour (within a small
// tolerance per channel for the antialiased edges).
bool pixelIs(const QImage &cImage, const QPoint &cAt, const QColor &cColour, int nTolerance = 40);
// Waits until fnTest holds for a fresh screenshot (or nTimeoutMs passed).
// Each screenshot of the whole desktop takes a while on a busy machine.
bool waitForDesktop(const std::function<bool(const QImage &)> &fnTest, int nTimeoutMs = 15000);

// The next modal file dialog is answered with strPath (cancelled when it is
// empty) once its window is exposed; the poll belongs to pOwner. The result
// tells whether a dialog was answered, its title and filters, and what went
// wrong (a dialog that did not close after the answer is cancelled, so the
// test goes on to fail).
struct FileDialogAnswer
{
    bool mbAnswered = false;
    QString mstrTitle;
    QStringList mlstFilters;
    QString mstrProblem;
};
std::shared_ptr<FileDialogAnswer> answerNextFileDialog(QObject *pOwner, const QString &strPath);

// The notice of the last save shown over pOver (the board or the desktop
// overlay), or none.
QLabel *shownSaveNotice(const QWidget *pOver);

// A hidden child of a board item that makes the item's end seen: board
// items are no QObjects, and a child goes when its parent is deleted, with
// destroyed() (QSignalSpy, QPointer).
class FreedSpy : public QGraphicsObject
{
public:
    explicit FreedSpy(QGraphicsItem *pWatched) : QGraphicsObject(pWatched) { setVisible(false); }
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
};

// The records of pView (and the pressed items of lstPages) that still name
// pItem, by name; only the pointers are compared, so pItem may be freed.
QStringList recordsNaming(const BoardView *pView, const QList<QGraphicsScene *> &lstPages,
                          const QGraphicsItem *pItem);

// The shared test main on the X server that starter(pEnv, &strReason)
// starts (startXvfbOf, startDualHeadOf or a function of the test). When it
// cannot start one, the program runs on the offscreen platform with the
// reason in TESSALO_TEST_NO_X, where the test's initTestCase skips or fails
// with it. Every motion of a drag reaches the board on its own: a test
// starved for a moment would otherwise get queued motions merged. (The
// application object turns the merging on as it is made, on X11: it is
// turned off once the object exists.)
#define WHITEBOARD_TEST_MAIN(TestClass, starter)                                           \
    int main(int argc, char **argv)                                                        \
    {                                                                                      \
        return runWithXServerOf(                                                           \
            argc, argv, starter,                                                           \
            [argc, argv](TestEnv *pEnv) {                                                  \
                QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false); \
                TestClass oTest(pEnv);                                                     \
                return QTest::qExec(&oTest, argc, argv);                                   \
            },                                                                             \
            WithoutX::Offscreen);                                                          \
    }

#endif
