#include "WhiteBoardTestSupport.h"
#include "XdotoolDrag.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QWindow>
#include <QTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include "BoardScene.h"
#include "BoardView.h"
#include "CScreens.h"
#include "WhiteBoardItemRect.h"
#include "WhiteBoardItems.h"

bool xdotool(const TestEnv *pEnv, const QStringList &lstArgs)
{
    QProcess oRun;
    oRun.setProcessEnvironment(pEnv->environment());
    oRun.start(QStringLiteral("xdotool"), lstArgs);
    // The board handles the events while they come: motions that queue up
    // unread would reach it merged into one.
    QElapsedTimer oTimer;
    oTimer.start();
    while (oRun.state() != QProcess::NotRunning && oTimer.elapsed() < 20000)
        QTest::qWait(5);
    if (oRun.state() != QProcess::NotRunning) {
        oRun.kill();
        oRun.waitForFinished(1000);
        return false;
    }
    // xdotool's last events were made before it ended (it syncs as it
    // closes): a round trip to the X server brings them in and hands them out.
    QGuiApplication::sync();
    return oRun.exitStatus() == QProcess::NormalExit && oRun.exitCode() == 0;
}

bool clickAt(const TestEnv *pEnv, const QPoint &cAt)
{
    return xdotool(pEnv, {QStringLiteral("mousemove"), QString::number(cAt.x()), QString::number(cAt.y()),
                          QStringLiteral("click"), QStringLiteral("1")});
}

bool dragThrough(const TestEnv *pEnv, const QList<QPoint> &lstPoints)
{
    return !lstPoints.isEmpty() && xdotool(pEnv, xdotoolDragArgs(lstPoints));
}

QList<QPoint> stepsFrom(const QPoint &cFrom, const QPoint &cStep, int nSteps)
{
    QList<QPoint> lstPoints;
    for (int i = 0; i <= nSteps; ++i)
        lstPoints << cFrom + i * cStep;
    return lstPoints;
}

QImage grabDesktop()
{
    QApplication::processEvents();
    // The root window spans every screen; the primary screen's grab would
    // stop at its own edge.
    const QRect cDesktop = Screens::desktop();
    return QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, cDesktop.width(), cDesktop.height()).toImage();
}

bool pixelIs(const QImage &cImage, const QPoint &cAt, const QColor &cColour, int nTolerance)
{
    if (!cImage.rect().contains(cAt))
        return false;
    const QColor cSeen = cImage.pixelColor(cAt);
    return qAbs(cSeen.red() - cColour.red()) <= nTolerance && qAbs(cSeen.green() - cColour.green()) <= nTolerance
        && qAbs(cSeen.blue() - cColour.blue()) <= nTolerance;
}

bool waitForDesktop(const std::function<bool(const QImage &)> &fnTest, int nTimeoutMs)
{
    QElapsedTimer oTimer;
    oTimer.start();
    do {
        QTest::qWait(50);
        if (fnTest(grabDesktop()))
            return true;
    } while (oTimer.elapsed() < nTimeoutMs);
    return false;
}

std::shared_ptr<FileDialogAnswer> answerNextFileDialog(QObject *pOwner, const QString &strPath)
{
    auto pAnswer = std::make_shared<FileDialogAnswer>();
    auto *pPoll = new QTimer(pOwner);
    pPoll->setInterval(30);
    // After the answer the poll watches the dialog go; one still open well
    // after it did not take the answer and is cancelled, said in the result.
    auto pDialog = std::make_shared<QPointer<QFileDialog>>();
    auto pSinceAnswer = std::make_shared<QElapsedTimer>();
    // Answered only from inside the dialog's own event loop: an answer given
    // while the dialog is still being shown (anything that handles events
    // then) would hide it before exec() starts waiting, and exec() would
    // wait for good.
    const int nLevel = QThread::currentThread()->loopLevel();
    QObject::connect(pPoll, &QTimer::timeout, pOwner, [pPoll, strPath, pAnswer, pDialog, pSinceAnswer, nLevel] {
        if (pAnswer->mbAnswered) {
            if (pDialog->isNull() || !(*pDialog)->isVisible()) {
                pPoll->stop();
                pPoll->deleteLater();
            } else if (pSinceAnswer->elapsed() > 20000) {
                const QLineEdit *pName = (*pDialog)->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                pAnswer->mstrProblem = QStringLiteral("the file dialog stayed open after the answer (name field \"%1\")")
                                           .arg(pName ? pName->text() : QString());
                (*pDialog)->reject();
            }
            return;
        }
        auto *pFound = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // The dialog is answered once its window is on the screen.
        if (!pFound || !pFound->isVisible() || !pFound->windowHandle() || !pFound->windowHandle()->isExposed()
            || QThread::currentThread()->loopLevel() <= nLevel)
            return;
        *pDialog = pFound;
        pAnswer->mbAnswered = true;
        pAnswer->mstrTitle = pFound->windowTitle();
        pAnswer->mlstFilters = pFound->nameFilters();
        pSinceAnswer->start();
        if (strPath.isEmpty()) {
            pFound->reject();
            return;
        }
        // selectFile() leaves the name field as it is while the field has the
        // keyboard focus, which it takes whenever the window is activated:
        // the field is written directly, as typing would. The dialog is then
        // done without its own checks: they read its file list, which another
        // thread may still be loading, and a name not found there (or one
        // that exists, for a save) opens a message box that nobody answers.
        QLineEdit *pName = pFound->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!pName) {
            pAnswer->mstrProblem = QStringLiteral("the file dialog has no name field");
            pFound->reject();
            return;
        }
        pName->setText(strPath);
        static_cast<QDialog *>(pFound)->done(QDialog::Accepted);
    });
    pPoll->start();
    return pAnswer;
}

QLabel *shownSaveNotice(const QWidget *pOver)
{
    const auto lstNotices = pOver->findChildren<QLabel *>(QStringLiteral("SavedNotice"), Qt::FindDirectChildrenOnly);
    for (QLabel *pNotice : lstNotices) {
        if (pNotice->isVisible())
            return pNotice;
    }
    return nullptr;
}

QStringList recordsNaming(const BoardView *pView, const QList<QGraphicsScene *> &lstPages,
                          const QGraphicsItem *pItem)
{
    QStringList lstRecords;
    auto check = [&](bool bNames, const char *pszRecord) {
        if (bNames)
            lstRecords << QLatin1String(pszRecord);
    };
    // Compared as items: a downcast of a freed item would read it.
    auto holds = [pItem](const QList<WhiteBoardItems *> &lstImages) {
        for (const QGraphicsItem *pImage : lstImages)
            if (pImage == pItem)
                return true;
        return false;
    };
    check(holds(pView->mmapImageToFile.keys()), "mmapImageToFile");
    check(holds(pView->mmapNameToImage.values()), "mmapNameToImage");
    check(pView->mpImageItem == pItem, "mpImageItem");
    check(pView->mpSelectedImage == pItem, "mpSelectedImage");
    check(pView->mpPressedItem == pItem, "mpPressedItem");
    bool bFramed = false;
    for (const WhiteBoardItemRect *pFrame : pView->frames())
        bFramed = bFramed || pFrame->mpImage == pItem;
    check(bFramed, "a frame");
    check(holds(pView->closedOn(nullptr)), "closed pictures");
    for (QGraphicsScene *pPage : lstPages)
        if (const auto *pBoardPage = dynamic_cast<const BoardScene *>(pPage))
            check(pBoardPage->mpPressedItem == pItem, "a page's pressed item");
    return lstRecords;
}
