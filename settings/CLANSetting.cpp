/*
 * Sends the network settings typed on a page to the control server and waits for the outcome
 * without blocking. Current values arrive as one text that is split into the fields. Apply creates
 * a wait window, starts a one-second timer and sends the command; the ticks then show the window
 * and move its bar. The wait ends here on a refusal read from the link or after 120 ticks, and
 * both go through EndWait(), which stops the timer and drops the window.
 */
#include "CLANSetting.h"

#include "CMainWindow.h"
#include "CPageSupport.h"
#include "CSCControl.h"
#include "CSqlite.h"
#include "CStyleLoad.h"
#include "CUnitConfig.h"

#include <QFile>
#include <QFrame>
#include <QProgressBar>
#include <QTcpSocket>

CLANSetting::CLANSetting(CMainWindow *owner, QWidget *parent)
    : QWidget(parent)
{
    setupUi(this);
    setParent(owner);
    mpWaitFrame = nullptr;
    mpMainWindow = owner;
    mpStyleLoad = new CStyleLoad(this);
    init();
    connect(btnAplySeting, &QPushButton::clicked, this, &CLANSetting::slotAplySeting);
    connect(&mTimerWait, &QTimer::timeout, this, &CLANSetting::SlotOnTimer);
}

CLANSetting::~CLANSetting()
{
    mTimerWait.stop();
    SettingsPage::dropWaitFrame(mpWaitFrame);
}

void CLANSetting::init()
{
    const QString strSheet = mpStyleLoad->StyleSheetForLANSettings();
    for (QWidget *pWidget : std::initializer_list<QWidget *>{btnAplySeting, lblIPAddr, lblSubMask, lblDfaultGateway,
                                                             lblDNSSrvr1})
        pWidget->setStyleSheet(strSheet);
    // The second DNS field is hidden, but its text is still sent with Apply as the last argument.
    lblDNSSrvr2->hide();
    leDNSSrvr2->hide();
}

QString CLANSetting::NetworkConfigFileName() const
{
    return QStringLiteral("/etc/sysconfig/network-scripts/ifcfg-eth0");
}

void CLANSetting::GetNetworkValues()
{
    SettingsPage::sendCommand(mpMainWindow, QStringLiteral("IpInfo"));
}

// "IP:a|SUB:m|GAT:g|DNS:d|": keys are exact, order is free, the last part
// with a key wins, and a part without a value is skipped.
void CLANSetting::SplitValues(const QString &strReply)
{
    const QStringList lstParts = strReply.split(QLatin1Char('|'));
    for (const QString &strPart : lstParts) {
        // A final | leaves an empty part, which splits into one piece and is skipped. "IP:" splits
        // into two, so it sets an empty text.
        const QStringList lstPair = strPart.split(QLatin1Char(':'));
        if (lstPair.size() < 2)
            continue;
        const QString &strKey = lstPair.at(0);
        const QString &strValue = lstPair.at(1);
        if (strKey == QLatin1String("IP"))
            leIPAddrs->setText(strValue);
        else if (strKey == QLatin1String("GAT"))
            leDfaultGateway->setText(strValue);
        else if (strKey == QLatin1String("SUB"))
            leSubMask->setText(strValue);
        else if (strKey == QLatin1String("DNS"))
            leDNSSrvr1->setText(strValue);
    }
}

void CLANSetting::slotAplySeting()
{
    // The window is made before the timer starts because SlotOnTimer() does nothing without one.
    // The first tick, one second later, shows it if it is still hidden.
    CreateDialog();
    mTimerWait.setInterval(1000);
    mTimerWait.start();
    SettingsPage::sendCommand(mpMainWindow, QStringLiteral("IpSetting"), leIPAddrs->text().trimmed(),
                              leSubMask->text().trimmed(), leDfaultGateway->text().trimmed(),
                              leDNSSrvr1->text().trimmed(), leDNSSrvr2->text().trimmed());
}

void CLANSetting::CreateDialog()
{
    // A window of an earlier Apply that never got an answer is replaced.
    SettingsPage::dropWaitFrame(mpWaitFrame);
    mpWaitFrame = SettingsPage::createWaitFrame(mpMainWindow, SettingsPage::brandOf(mpStyleLoad), &mpProgressBar);
    mnProgressCount = 0;
}

void CLANSetting::SlotOnTimer()
{
    if (!mpWaitFrame)
        return;
    if (mpWaitFrame->isHidden())
        mpWaitFrame->show();
    // The count runs on to 120 while the value given to the bar stays at 100 from tick 100.
    ++mnProgressCount;
    mpProgressBar->setValue(qMin(mnProgressCount, 100));
    // A control server that never answers must not leave the program
    // behind an application-modal window without a close button.
    if (mnProgressCount >= knNoAnswerTicks) {
        // The timer stops before the box opens, so no further tick can count on or open a second
        // box meanwhile.
        EndWait();
        SettingsPage::showBox(SettingsPage::brandOf(mpStyleLoad), tr("There is a problem to apply network settings."),
                              QMessageBox::Ok, QMessageBox::Ok, false);
    }
}

void CLANSetting::WatchReplies()
{
    // Needs the control link and its socket, so CMainWindow::init() calls this after creating both
    // the link and the pages.
    if (!mpMainWindow || !mpMainWindow->mpSCControl || !mpMainWindow->mpSCControl->mpSocket)
        return;
    // Connected after the link's own reader, so the answer is already read.
    connect(mpMainWindow->mpSCControl->mpSocket, &QTcpSocket::readyRead, this, &CLANSetting::SlotLinkReply,
            Qt::QueuedConnection);
}

void CLANSetting::SlotLinkReply()
{
    if (!mpWaitFrame || !mpMainWindow || !mpMainWindow->mpSCControl)
        return;
    const QString strReply = mpMainWindow->mpSCControl->Reply();
    if (strReply == QLatin1String("Ip_Set_Unsuccessful") || strReply == QLatin1String("Ip_Read_Abort"))
        EndWait();
}

void CLANSetting::EndWait()
{
    mTimerWait.stop();
    SettingsPage::dropWaitFrame(mpWaitFrame);
    // The bar was made together with the window, so its pointer is cleared when the window goes.
    mpProgressBar = nullptr;
    mnProgressCount = 0;
}

void CLANSetting::UpdateDatabase()
{
    // While the presentation mode file exists, the user list is left alone. Otherwise rows with an
    // AppUserID of 4 or more are deleted and 1 to 3 stay.
    if (QFile::exists(CUnitConfig::configFile(QStringLiteral("chkPresentationMode.txt"))))
        return;
    if (!mpMainWindow || !mpMainWindow->mpSqlite)
        return;
    mpMainWindow->mpSqlite->ConnectToDatabase();
    mpMainWindow->mpSqlite->ExecuteCmd(QStringLiteral("DELETE FROM AppUserList WHERE AppUserID > 3"));
    mpMainWindow->mpSqlite->DisconnectToDatabase();
}

void CLANSetting::UpdateIpaddTxt(const QString &strAddress)
{
    QFile oFile(CUnitConfig::configFile(QStringLiteral("ipadd.txt")));
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    oFile.write(strAddress.toUtf8());
    oFile.close();
}
