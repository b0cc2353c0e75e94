// The display program's room code object with its room screens, driven over
// stdin, so tests can start the screens under an X server of their own and
// read back where each window and label ended up. One command per line, one
// answer line each:
//   showcode      a client asked for the code ("showRcode|")
//   hideall       "<HideAll>"
//   showall       "<ShowAll>"
//   date          one tick of the date timer
//   dump          one JSON object describing every window
//   shot <file>   a PNG of the whole X screen
//   quit
#include "crandromcode.h"
#include "roomscreens.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

QJsonArray Rect(const QRect &o)
{
    return QJsonArray{o.x(), o.y(), o.width(), o.height()};
}

QJsonObject LabelInfo(QLabel *p)
{
    const QFont oFont = p->font();
    return QJsonObject{{"text", p->text()},
                       {"pointSize", oFont.pointSize()},
                       {"bold", QFontInfo(oFont).bold()},
                       {"weight", oFont.weight()},
                       {"weightSet", bool(oFont.resolve() & QFont::WeightResolved)},
                       {"familySet", bool(oFont.resolve() & QFont::FamilyResolved)},
                       {"styleSheet", p->styleSheet()},
                       {"geometry", Rect(QRect(p->mapTo(p->window(), QPoint(0, 0)), p->size()))},
                       {"textWidth", p->fontMetrics().horizontalAdvance(p->text())},
                       {"lineHeight", p->fontMetrics().height()}};
}

QJsonObject WindowInfo(QWidget *p, const QList<QLabel *> &lstLabels)
{
    QJsonArray aLabels;
    for (QLabel *pLabel : lstLabels)
        aLabels.append(LabelInfo(pLabel));
    return QJsonObject{{"visible", p->isVisible()},
                       {"geometry", Rect(p->geometry())},
                       {"flags", int(p->windowFlags())},
                       {"translucent", p->testAttribute(Qt::WA_TranslucentBackground)},
                       {"labels", aLabels}};
}

bool AllShownExposed()
{
    for (QWidget *pWindow : QApplication::topLevelWidgets())
        if (pWindow->isVisible() && !(pWindow->windowHandle() && pWindow->windowHandle()->isExposed()))
            return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication oApp(argc, argv);
    CRandromCode oRoomCode;
    CRoomScreens &oScreens = *oRoomCode.screens();

    QTextStream oOut(stdout);
    QSocketNotifier oNotifier(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray baPending;
    QObject::connect(&oNotifier, &QSocketNotifier::activated, [&]() {
        char acBuf[4096];
        const ssize_t n = ::read(STDIN_FILENO, acBuf, sizeof acBuf);
        if (n <= 0) {
            oApp.quit();
            return;
        }
        baPending.append(acBuf, int(n));
        int nEnd;
        while ((nEnd = baPending.indexOf('\n')) >= 0) {
            const QString strLine = QString::fromUtf8(baPending.left(nEnd)).trimmed();
            baPending.remove(0, nEnd + 1);
            const QString strCmd = strLine.section(QLatin1Char(' '), 0, 0);
            const QString strArg = strLine.section(QLatin1Char(' '), 1);
            QString strAnswer = QStringLiteral("ok");
            if (strCmd == QLatin1String("showcode")) {
                oRoomCode.RandomCode(1);
            } else if (strCmd == QLatin1String("hideall")) {
                oRoomCode.hideAll(1);
            } else if (strCmd == QLatin1String("showall")) {
                oRoomCode.hideAll(0);
            } else if (strCmd == QLatin1String("date")) {
                oScreens.updateDate();
            } else if (strCmd == QLatin1String("datetext")) {
                // What the date window says, as if written long ago.
                oScreens.uiShowDateTime.lblDateTime->setText(strArg);
            } else if (strCmd == QLatin1String("dump")) {
                QJsonArray aScreens;
                for (QScreen *pScreen : QGuiApplication::screens())
                    aScreens.append(Rect(pScreen->geometry()));
                QJsonObject o{{"screens", aScreens},
                              {"code", oRoomCode.currentCode()},
                              {"factor", oScreens.factor},
                              {"iSDesktopHeight", oScreens.iSDesktopHeight},
                              {"iShowingAll", oScreens.iShowingAll},
                              {"timerHideActive", oScreens.timerHide->isActive()},
                              {"dateTimerActive", oScreens.mpDateTimer->isActive()},
                              {"langCode", oScreens.vstrLangCode},
                              {"dateFormat", oScreens.strDateFormat},
                              {"qtwidl", WindowInfo(oScreens.qtwidl, {oScreens.uiLocation.lblRoomName, oScreens.uiLocation.lblRoomCode})},
                              {"qtRoomCodeReplication", WindowInfo(oScreens.qtRoomCodeReplication, {oScreens.uiLocation1.lblRoomName, oScreens.uiLocation1.lblRoomCode})},
                              {"qtDateTime", WindowInfo(oScreens.qtDateTime, {oScreens.uiShowDateTime.lblDateTime})},
                              {"qtRoomCodeOnly", WindowInfo(oScreens.qtRoomCodeOnly, {oScreens.uiRoomCodeOnly.lblRoomCode})},
                              {"qtRoomCodeOnlyReplication", WindowInfo(oScreens.qtRoomCodeOnlyReplication, {oScreens.uiRoomCodeOnly1.lblRoomCode})}};
                strAnswer = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
            } else if (strCmd == QLatin1String("shot")) {
                // A shown window paints once the X server has exposed it,
                // which on a busy machine comes well after show(): wait for
                // every shown window's exposure, paint them all now, and only
                // then read the whole X screen back, both heads where there
                // are two.
                QElapsedTimer oTimer;
                oTimer.start();
                while (!AllShownExposed() && oTimer.elapsed() < 20000) {
                    QCoreApplication::processEvents();
                    QThread::msleep(10);
                }
                for (QWidget *pWindow : QApplication::topLevelWidgets())
                    if (pWindow->isVisible())
                        pWindow->repaint();
                QGuiApplication::sync();
                QScreen *pScreen = QGuiApplication::primaryScreen();
                const QRect oAll = pScreen->virtualGeometry();
                const QPixmap oShot = pScreen->grabWindow(0, oAll.x(), oAll.y(), oAll.width(), oAll.height());
                strAnswer = oShot.save(strArg, "PNG") ? QStringLiteral("ok") : QStringLiteral("error");
            } else if (strCmd == QLatin1String("quit")) {
                oOut << "ok\n";
                oOut.flush();
                oApp.quit();
                return;
            } else {
                strAnswer = QStringLiteral("error unknown command");
            }
            oOut << strAnswer << '\n';
            oOut.flush();
        }
    });
    oOut << "ready\n";
    oOut.flush();
    return oApp.exec();
}
