#include "WBAlert.h"

#include "CAlertBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace WBAlert {

void prepare(QMessageBox &oBox)
{
    AlertBox::prepare(oBox, QMessageBox::tr("ALERT"), QString(), AlertBox::Placed | AlertBox::OnTop);
}

void tell(const QString &strText, bool bIcon)
{
    QMessageBox oBox;
    AlertBox::prepare(oBox, QMessageBox::tr("ALERT"), strText,
                      AlertBox::Placed | AlertBox::OnTop | (bIcon ? AlertBox::Picture : AlertBox::NoOption));
    AlertBox::setButtons(oBox, {{QMessageBox::Ok, QMessageBox::tr("Ok")}}, QMessageBox::Ok);
    oBox.exec();
}

bool ask(const QString &strText)
{
    QMessageBox oBox;
    AlertBox::prepare(oBox, QMessageBox::tr("ALERT"), strText);
    AlertBox::setButtons(oBox, {{QMessageBox::Yes, QMessageBox::tr("Yes")}, {QMessageBox::No, QMessageBox::tr("No")}},
                         QMessageBox::Yes);
    return oBox.exec() == QMessageBox::Yes;
}

namespace {
const char kszSavedNotice[] = "SavedNotice";
const int knSavedNoticeMs = 6000;
const int knSavedNoticeFiles = 3;
const int knOffScreenMs = 2000;
} // namespace

void hideSaved(QWidget *pOver)
{
    if (!pOver)
        return;
    const auto lstOld = pOver->findChildren<QLabel *>(QLatin1String(kszSavedNotice), Qt::FindDirectChildrenOnly);
    for (QLabel *pOld : lstOld) {
        pOld->hide();
        pOld->deleteLater();
    }
}

void takeSavedOffScreen(QWidget *pOver)
{
    if (!pOver)
        return;
    QScreen *pScreen = QGuiApplication::primaryScreen();
    struct Shown
    {
        QRect cLocal;
        QRect cOnScreen;
        QImage cBefore;
    };
    QList<Shown> lstShown;
    const auto lstNotices = pOver->findChildren<QLabel *>(QLatin1String(kszSavedNotice), Qt::FindDirectChildrenOnly);
    for (QLabel *pNotice : lstNotices) {
        if (pNotice->isVisible() && pScreen) {
            const QRect cOnScreen(pNotice->mapToGlobal(QPoint(0, 0)), pNotice->size());
            lstShown.append({pNotice->geometry(), cOnScreen,
                             pScreen->grabWindow(0, cOnScreen.x(), cOnScreen.y(), cOnScreen.width(),
                                                 cOnScreen.height()).toImage()});
        }
        pNotice->hide();
        pNotice->deleteLater();
    }
    if (lstShown.isEmpty())
        return;
    for (const Shown &oShown : qAsConst(lstShown))
        pOver->repaint(oShown.cLocal);
    QGuiApplication::sync();
    QElapsedTimer oWaited;
    oWaited.start();
    auto gone = [pScreen, &lstShown] {
        for (const Shown &oShown : qAsConst(lstShown)) {
            const QRect &cArea = oShown.cOnScreen;
            if (pScreen->grabWindow(0, cArea.x(), cArea.y(), cArea.width(), cArea.height()).toImage() == oShown.cBefore)
                return false;
        }
        return true;
    };
    while (!gone() && oWaited.elapsed() < knOffScreenMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
}

void showSaved(QWidget *pOver, const QStringList &lstFiles)
{
    hideSaved(pOver);
    if (!pOver || lstFiles.isEmpty())
        return;
    auto *pLabel = new QLabel(pOver);
    pLabel->setObjectName(QLatin1String(kszSavedNotice));
    pLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    pLabel->setStyleSheet(QStringLiteral("QLabel { background-color: rgba(40, 40, 40, 220); color: white; "
                                         "padding: 10px; border-radius: 6px; }"));
    // A path has no place to break, so a long one loses its middle.
    const int nWidth = qMax(200, pOver->width() * 2 / 3);
    const QFontMetrics oMetrics(pLabel->font());
    QStringList lstLines{QLabel::tr("Saved:")};
    for (int n = 0; n < lstFiles.size() && n < knSavedNoticeFiles; ++n)
        lstLines << oMetrics.elidedText(QDir::toNativeSeparators(lstFiles.at(n)), Qt::ElideMiddle, nWidth - 20);
    if (lstFiles.size() > knSavedNoticeFiles)
        lstLines << QLabel::tr("and %n more file(s)", nullptr, lstFiles.size() - knSavedNoticeFiles);
    pLabel->setText(lstLines.join(QLatin1Char('\n')));
    pLabel->adjustSize();
    pLabel->move(qMax(0, (pOver->width() - pLabel->width()) / 2), qMax(0, pOver->height() - pLabel->height() - 80));
    pLabel->show();
    pLabel->raise();
    QTimer::singleShot(knSavedNoticeMs, pLabel, [pLabel]() {
        pLabel->hide();
        pLabel->deleteLater();
    });
}

} // namespace WBAlert
