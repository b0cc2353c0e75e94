// The network-speed notice shown while this client presents: the
// presentation side reports the measured speed to the engine, which asks for
// a "Slow" or "Critical" notice. The notice fades in, is held while the
// speed stays at or below the critical threshold and fades out once it
// rises; 30 seconds held in "Critical" end the presentation.
#include "CMainWindow.h"

#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CScreens.h"

#include <QApplication>
#include <QToolButton>

namespace {

// Keeps a single floating button on screen as the warning and animates it from one repeating
// timer. ShwBandwidthMsg creates the button or changes its state; SlotSetBandwidthOpacity then
// works on it tick by tick, from phase 0 (fading in) to phase 1 (holding or fading out). The state
// word lives in the button's accessible name, which the tick reads back to decide whether to count
// towards the forced stop. A null mtbNetworkIssue means that there is no notice.
const int knFadeTickMs = 500;

void showState(QToolButton *pNotice, const QString &strState, float fSpeed)
{
    // Any word other than "Slow" is shown as "Critical", so the accessible name only ever holds
    // one of these two.
    const bool bSlow = strState == QLatin1String("Slow");
    const QString strName = bSlow ? QStringLiteral("Slow") : QStringLiteral("Critical");
    const QPixmap oPicture(bSlow ? QStringLiteral(":/l/networkSlow.png") : QStringLiteral(":/l/networkCritical.png"));
    pNotice->setText(QString::number(double(fSpeed), 'g', 6) + QStringLiteral(" mbps"));
    pNotice->setAccessibleName(strName);
    pNotice->setIcon(QIcon(oPicture.scaled(50, 50, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    pNotice->setIconSize(QSize(50, 50));
}

} // namespace

QString CMainWindow::ForcedStopText()
{
    return tr("Your laptop network performing too slow, closing your display please verify the network driver "
              "from network card provider website.");
}

// The timer is left running: its slot returns at once while the pointer is null, and the next
// notice restarts it.
void CMainWindow::CloseNetworkNotice()
{
    mnOpacityPhase = 0;
    mnCriticalCounter = 0;
    if (mtbNetworkIssue) {
        mtbNetworkIssue->close();
        mtbNetworkIssue->deleteLater();
        mtbNetworkIssue = nullptr;
    }
}

void CMainWindow::ShwBandwidthMsg(const QString &strState, float fSpeed)
{
    if (mtbNetworkIssue) {
        // A repeated state changes nothing: "Slow" at 35 followed by "Slow" at 30 still reads "35
        // mbps".
        if (mtbNetworkIssue->isVisible() && strState != mstrNetworkState) {
            showState(mtbNetworkIssue, strState, fSpeed);
            mstrNetworkState = strState;
        }
        return;
    }
    // Without a parent nothing else deletes the button, so each path that drops the pointer also
    // calls deleteLater().
    QToolButton *pNotice = new QToolButton(nullptr);
    pNotice->setObjectName(QStringLiteral("NetworkIssue"));
    pNotice->setWindowOpacity(0.1);
    pNotice->setWindowTitle(QStringLiteral("NetworkIssue"));
    pNotice->setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    pNotice->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);border-color: rgb(255, 0, 0);"
                                          "border-style: outset;border-width: 2px;border-radius: 10px;"));
    QFont oFont = QApplication::font();
    oFont.setPointSize(10);
    pNotice->setFont(oFont);
    showState(pNotice, strState, fSpeed);
    // On a screen 1920 pixels wide the notice starts at x = 1820 and, being 80 wide, ends 20
    // pixels before the right edge.
    pNotice->setGeometry(Screens::geometry(0).width() - 100, 25, 80, 80);
    pNotice->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
    pNotice->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    pNotice->setAttribute(Qt::WA_TranslucentBackground);
    pNotice->show();
    mtbNetworkIssue = pNotice;
    // CloseNetworkNotice leaves the connection in place; a second one would fade and count twice
    // per tick.
    connect(&mtmrBandwidth, &QTimer::timeout, this, &CMainWindow::SlotSetBandwidthOpacity, Qt::UniqueConnection);
    mtmrBandwidth.start(knFadeTickMs);
    mstrNetworkState = strState;
}

void CMainWindow::SlotSetBandwidthOpacity()
{
    if (!mtbNetworkIssue)
        return;
    QToolButton *pNotice = mtbNetworkIssue;
    if (mnOpacityPhase == 0) {
        pNotice->setWindowOpacity(pNotice->windowOpacity() + 0.1);
        // Qt limits opacity to the range 0.0 to 1.0, so a step past the end still meets this test.
        if (pNotice->windowOpacity() >= 1.0)
            mnOpacityPhase = 1;
        return;
    }
    const float fCritical = mpMaster ? mpMaster->mfCriticalSpeed : 20.0f;
    const float fSpeed = mpMaster ? mpMaster->mfCurrentSpeed : 0.0f;
    // A fade-out can be reversed: if the speed falls back before opacity reaches 0.0, the next
    // tick restores full opacity. The counter drops by one per fast tick instead of being cleared,
    // so 40 becomes 37 after three.
    if (fSpeed > fCritical) {
        pNotice->setWindowOpacity(pNotice->windowOpacity() - 0.1);
        if (mnCriticalCounter > 0)
            --mnCriticalCounter;
        if (pNotice->windowOpacity() <= 0.0) {
            mnOpacityPhase = 0;
            disconnect(&mtmrBandwidth, &QTimer::timeout, this, &CMainWindow::SlotSetBandwidthOpacity);
            mtmrBandwidth.stop();
            mtbNetworkIssue = nullptr;
            pNotice->close();
            pNotice->deleteLater();
        }
        return;
    }
    pNotice->setWindowOpacity(1.0);
    if (pNotice->accessibleName() == QLatin1String("Critical")) {
        ++mnCriticalCounter;
        if (mnCriticalCounter >= knCriticalTicks) {
            CNUVFunc::WriteLog(QStringLiteral("SlotSetBandwidthOpacity"), QStringLiteral("Display forcefully close"));
            disconnect(&mtmrBandwidth, &QTimer::timeout, this, &CMainWindow::SlotSetBandwidthOpacity);
            mtmrBandwidth.stop();
            mnCriticalCounter = 0;
            // Stopping the presentation also closes the notice.
            OnSlotDisplayClicked(true);
            ShowErrorWindow(ForcedStopText(), 3);
        }
    }
    CNUVFunc::WriteLog(QStringLiteral("mnCriticalCounter"), QString::number(mnCriticalCounter));
}
