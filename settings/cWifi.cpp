/*
 * Edits the settings of the unit's Wi-Fi access point and puts a client for it on a USB drive. The
 * settings live as small files in config/wifi, some of which count by mere existence, and the page
 * fills its fields from them when it is made. Apply and Create USB share one validation chain that
 * ends in the SetSSID command; mpSender keeps which button began it. CreatePasswordFile writes
 * key, marker and channel in turn, and CreateUSBClient insists on that marker. The USB work runs
 * through two timed waits, mount and copy, sharing one frame, bar and counter.
 */
#include "cWifi.h"

#include "CMainWindow.h"
#include "CNUVFunc.h"
#include "CPageSupport.h"
#include "CStyleLoad.h"
#include "CUnitConfig.h"

#include <QDebug>
#include <QFile>
#include <QFrame>
#include <QProgressBar>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

// The order matters: init needs mpStyleLoad, and ChkWhetherWifiOnOff comes last because its
// toggles rely on the connected slots and ReadChannelFile selects among the channels added just
// before.
cWifi::cWifi(CMainWindow *owner, QWidget *parent)
    : QWidget(parent)
{
    setupUi(this);
    mpWaitFrame = nullptr;
    setParent(owner);
    mpMainWindow = owner;
    mpStyleLoad = new CStyleLoad(this);
    init();
    lblErrMsg->hide();
    lblPasswordErr->hide();
    lblSSIDErr->hide();

    connect(rbWifiOn, &QRadioButton::toggled, this, &cWifi::SlotWifiOn);
    connect(rbWifiOff, &QRadioButton::toggled, this, &cWifi::SlotWifiOff);
    connect(btnApply, &QPushButton::clicked, this, &cWifi::SlotApplySetting);
    connect(btnCreateUSB, &QPushButton::clicked, this, &cWifi::SlotCreateUSBClient);
    connect(chkBoxEnableInternet, &QCheckBox::stateChanged, this, &cWifi::SlotSetInternetAccess);
    connect(&mTimerMount, &QTimer::timeout, this, &cWifi::SlotOnTimer);
    connect(&mTimerCopy, &QTimer::timeout, this, &cWifi::SlotOnTimer1);

    for (int n = 1; n <= 11; ++n)
        cmbChannelList->addItem(QString::number(n));
    ChkWhetherWifiOnOff();
}

cWifi::~cWifi()
{
    close();
    mTimerMount.stop();
    mTimerCopy.stop();
    SettingsPage::dropWaitFrame(mpWaitFrame);
}

QString cWifi::WifiFile(const QString &strName)
{
    return CUnitConfig::configPath() + QStringLiteral("/wifi/") + strName;
}

QString cWifi::brand() const
{
    return SettingsPage::brandOf(mpStyleLoad);
}

void cWifi::init()
{
    const QString strSheet = mpStyleLoad->StyleSheetForWifi();
    for (QWidget *pWidget : std::initializer_list<QWidget *>{rbWifiOff, rbWifiOn, grpUSBCreator, lblChannelList,
                                                             lblPassword, lblSSID, chkBoxEnableInternet, chkMacClient,
                                                             chkWindowsClient, btnApply, btnCreateUSB})
        pWidget->setStyleSheet(strSheet);
}

// The existence of wifie.txt is the on state; its content is not read. A toggle runs the connected
// slots, which show or hide the settings and update the marker files.
void cWifi::ChkWhetherWifiOnOff()
{
    if (QFile::exists(WifiFile(QStringLiteral("wifie.txt")))) {
        rbWifiOn->toggle();
        if (!ReadHostNameAndPwd())
            SettingsPage::showBox(brand(), tr("Unable to read SSID and Password."), QMessageBox::Ok, QMessageBox::Ok,
                                  false);
    } else {
        rbWifiOff->toggle();
    }
}

// ssid.txt is required; apkey.txt is optional but must be readable if present. A failure returns
// at once, leaving the later fields, the internet box and the channel as they were.
bool cWifi::ReadHostNameAndPwd()
{
    QFile oSsid(WifiFile(QStringLiteral("ssid.txt")));
    if (!oSsid.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    leSSID->setText(QString::fromUtf8(oSsid.readAll()).trimmed());
    oSsid.close();

    QFile oKey(WifiFile(QStringLiteral("apkey.txt")));
    if (oKey.exists()) {
        if (!oKey.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        lePassword->setText(QString::fromUtf8(oKey.readAll()).trimmed());
        oKey.close();
    }
    chkBoxEnableInternet->setChecked(QFile::exists(WifiFile(QStringLiteral("allowinternet.txt"))));
    ReadChannelFile();
    return true;
}

void cWifi::ReadChannelFile()
{
    QFile oFile(WifiFile(QStringLiteral("channel.txt")));
    if (!oFile.exists()) {
        // Index 10 is channel 11, since the list starts at 1.
        cmbChannelList->setCurrentIndex(10);
        return;
    }
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "unable to open channel file to read.";
        return;
    }
    QByteArray baText = oFile.readAll();
    const int nNul = baText.indexOf('\0');
    if (nNul >= 0)
        baText.truncate(nNul);
    const int nChannel = baText.toInt();
    // Text "6" selects index 5. "0", "12" and text that is no number fall outside the list of 11
    // and give -1, which clears the selection.
    cmbChannelList->setCurrentIndex(nChannel - 1 >= 0 && nChannel - 1 < cmbChannelList->count() ? nChannel - 1 : -1);
}

void cWifi::WriteToChannelFile()
{
    QFile oFile(WifiFile(QStringLiteral("channel.txt")));
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qDebug() << "Unable to open channel file to write.";
        return;
    }
    oFile.write(cmbChannelList->currentText().toLatin1());
    oFile.close();
}

void cWifi::CreateInfoFile()
{
    QFile oFile(WifiFile(QStringLiteral("wifie.txt")));
    if (oFile.exists())
        return;
    if (oFile.open(QIODevice::WriteOnly | QIODevice::Text)) {
        oFile.write("1\n");
        oFile.close();
    }
}

void cWifi::SlotWifiOn(bool bChecked)
{
    if (!bChecked)
        return;
    if (frameContainer->isHidden())
        frameContainer->show();
    lblErrMsg->clear();
    lblErrMsg->hide();
    lblPasswordErr->hide();
    lblSSIDErr->hide();
    CreateInfoFile();
}

void cWifi::SlotWifiOff(bool bChecked)
{
    if (bChecked) {
        frameContainer->hide();
        lblErrMsg->setText(tr("Your Wi-Fi connection is disabled."));
    }
    // Not limited to bChecked: the files also go when this button is unchecked. Without
    // newapconfig.txt, CreateUSBClient refuses until CreateNewApFile has made it again.
    for (const char *pszName : {"wifie.txt", "newapconfig.txt"}) {
        const QString strPath = WifiFile(QLatin1String(pszName));
        if (QFile::exists(strPath))
            QFile::remove(strPath);
    }
}

// An empty file stands for the permission; just its existence counts. A partially checked state
// changes nothing.
void cWifi::SlotSetInternetAccess(int nState)
{
    const QString strPath = WifiFile(QStringLiteral("allowinternet.txt"));
    if (nState == Qt::Checked) {
        QFile oFile(strPath);
        if (oFile.open(QIODevice::WriteOnly | QIODevice::Text))
            oFile.close();
    } else if (nState == Qt::Unchecked) {
        if (QFile::exists(strPath))
            QFile::remove(strPath);
    }
}

// sender() is valid only while a slot runs for a signal, so the button is stored now for the
// answer that comes later.
void cWifi::SlotApplySetting()
{
    mpSender = sender();
    lblErrMsg->hide();
    lblPasswordErr->hide();
    lblSSIDErr->hide();
    ValidateSSID();
}

void cWifi::SlotCreateUSBClient()
{
    // The very same validation; the answer handler tells the two apart by
    // the recorded sender.
    mpSender = sender();
    lblErrMsg->hide();
    lblPasswordErr->hide();
    lblSSIDErr->hide();
    ValidateSSID();
}

// Empties the rejected field, so the user has to type it anew. pIcon may be null; then the message
// stands alone.
void cWifi::showFieldError(const QString &strMessage, QLineEdit *pField, QLabel *pIcon)
{
    lblErrMsg->setText(strMessage);
    lblErrMsg->show();
    if (pIcon)
        pIcon->show();
    pField->clear();
    pField->setFocus(Qt::OtherFocusReason);
}

// The validator matches the whole text, not a part of it. An empty string would be Acceptable, but
// both callers have already refused it by length. validate() takes non-const references, hence the
// copy.
static bool isAlphanumeric(const QString &strText)
{
    QRegularExpressionValidator oValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]*")));
    QString strCopy = strText;
    int nPos = 0;
    return oValidator.validate(strCopy, nPos) == QValidator::Acceptable;
}

// Checks length, then outer blanks, then characters, and the first failure ends the chain. "ab cd"
// has 5 characters and no outer blank, so the alphanumeric test is what rejects it. Success hands
// over to ValidatePassword.
void cWifi::ValidateSSID()
{
    const QString strSsid = leSSID->text();
    if (strSsid.size() < 4 || strSsid.size() > 8) {
        showFieldError(tr("SSID must be of 4 to 8 charactors."), leSSID, lblSSIDErr);
        return;
    }
    if (strSsid.trimmed().size() != strSsid.size()) {
        showFieldError(tr("SSID can not contain space."), leSSID, lblSSIDErr);
        return;
    }
    if (!isAlphanumeric(strSsid)) {
        showFieldError(tr("SSID does not match the criteria.\nSSID must be alphanumeric."), leSSID, nullptr);
        return;
    }
    ValidatePassword();
}

void cWifi::ValidatePassword()
{
    const QString strKey = lePassword->text();
    if (strKey.size() < 8 || strKey.size() > 15) {
        showFieldError(tr("Password must be of 8 to 15 characters."), lePassword, lblPasswordErr);
        return;
    }
    if (strKey.trimmed().size() != strKey.size()) {
        showFieldError(tr("Password can not contain space."), lePassword, lblPasswordErr);
        return;
    }
    if (!isAlphanumeric(strKey)) {
        showFieldError(tr("Password does not match the criteria.\nPassword must be alphanumeric."), lePassword,
                       lblPasswordErr);
        return;
    }
    lblErrMsg->clear();
    lblErrMsg->hide();
    lblPasswordErr->hide();
    lblSSIDErr->hide();
    // Reached when both fields have passed. The command carries the SSID alone; the key is stored
    // by CreatePasswordFile.
    SettingsPage::sendCommand(mpMainWindow, QStringLiteral("SetSSID"), leSSID->text().trimmed());
}

// First of three linked writes: if the key file cannot be opened, neither newapconfig.txt nor
// channel.txt is touched.
void cWifi::CreatePasswordFile()
{
    const QString strPath = WifiFile(QStringLiteral("apkey.txt"));
    if (QFile::exists(strPath))
        QFile::remove(strPath);
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    // The access point's scripts read the key from here; owner only.
    oFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Written after the permissions are narrowed, so the key is not in the file while others might
    // open it.
    oFile.write(lePassword->text().trimmed().toUtf8());
    oFile.close();
    CreateNewApFile();
}

// Leaves an empty marker whose existence CreateUSBClient tests, then saves the channel. If the
// marker cannot be made, the channel file keeps its old content.
void cWifi::CreateNewApFile()
{
    const QString strPath = WifiFile(QStringLiteral("newapconfig.txt"));
    if (QFile::exists(strPath))
        QFile::remove(strPath);
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    oFile.close();
    WriteToChannelFile();
}

void cWifi::ShowMsgBox(const QString &strText)
{
    SettingsPage::showBox(brand(), strText);
}

void cWifi::CreateDialog()
{
    SettingsPage::dropWaitFrame(mpWaitFrame);
    mpWaitFrame = SettingsPage::createWaitFrame(mpMainWindow, brand(), &mpProgressBar);
    mnProgressCount = 0;
}

// Serves both waits, which is why the timer is passed in. The counter is shared, so the two waits
// must not overlap.
void cWifi::endWait(QTimer &oTimer)
{
    oTimer.stop();
    SettingsPage::dropWaitFrame(mpWaitFrame);
    mpProgressBar = nullptr;
    mnProgressCount = 0;
}

void cWifi::CreateUSBClient()
{
    if (!QFile::exists(WifiFile(QStringLiteral("newapconfig.txt")))) {
        ShowMsgBox(tr("Please configure the wifi first, then you can create a USB Client."));
        return;
    }
    if (!chkMacClient->isChecked() && !chkWindowsClient->isChecked()) {
        ShowMsgBox(tr("Please select atleast one option."));
        return;
    }
    const QMessageBox::StandardButton eAnswer =
        SettingsPage::showBox(brand(), tr("Please connect the USB drive to create USB client and press OK."),
                              QMessageBox::Ok | QMessageBox::No, QMessageBox::Ok);
    if (eAnswer != QMessageBox::Ok)
        return;
    SettingsPage::sendCommand(mpMainWindow, QStringLiteral("MountUSB"));
    CreateDialog();
    // The wait does not look at the mount itself: it runs knWaitTicks ticks of 200 ms and then
    // goes on to write to the mount folder.
    mTimerMount.start(200);
}

void cWifi::SlotOnTimer()
{
    if (!mpWaitFrame)
        return;
    if (mpWaitFrame->isHidden())
        mpWaitFrame->show();
    ++mnProgressCount;
    mpProgressBar->setValue(mnProgressCount);
    if (mnProgressCount == knWaitTicks)
        CreateFileForUSB();
}

// Turns the mount wait into the copy wait: the first must end before CreateDialog sets up the
// shared frame and counter again. If wifi.txt cannot be opened, the work ends here and no copy is
// started.
void cWifi::CreateFileForUSB()
{
    endWait(mTimerMount);
    if (chkMacClient->isChecked() || chkWindowsClient->isChecked()) {
        QFile oFile(SettingsPage::usbMountFolder() + QStringLiteral("/wifi.txt"));
        if (!oFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            qDebug() << "Unable to open wifi file to write.";
            return;
        }
        // Takes the fields as they stand now, not the stored files, joined as in "cafe1:abcd1234".
        // A valid SSID has no colon, so the first one is the separator.
        const QString strClient = CNUVFunc::Encryption(leSSID->text() + QLatin1Char(':') + lePassword->text(), true);
        oFile.write(strClient.toLatin1());
        oFile.close();
    }
    CreateDialog();
    mTimerCopy.start(400);
    CopyFilesToUSB();
}

// The brand picks the program names; for a brand outside the two nothing is copied.
void cWifi::CopyFilesToUSB()
{
    QString strWindows;
    QString strMac;
    if (SettingsPage::isTessalo(brand())) {
        strWindows = QStringLiteral("TessaloApp.exe");
        strMac = QStringLiteral("Tessalo.app");
    } else if (SettingsPage::isOro(brand())) {
        strWindows = QStringLiteral("OroApp.exe");
        strMac = QStringLiteral("Oro.app");
    } else {
        return;
    }
    const QString strTarget = SettingsPage::usbMountFolder() + QLatin1Char('/');
    // The results are not examined: the copy wait reports the end.
    if (chkWindowsClient->isChecked())
        SettingsPage::runProgram(QStringLiteral("scp"), QStringLiteral("/usr/bin/scp"),
                                 {QStringLiteral("-r"), WifiFile(strWindows), strTarget});
    // A Mac .app is a folder, which is why scp needs -r.
    if (chkMacClient->isChecked())
        SettingsPage::runProgram(QStringLiteral("scp"), QStringLiteral("/usr/bin/scp"),
                                 {QStringLiteral("-r"), WifiFile(strMac), strTarget});
}

void cWifi::SlotOnTimer1()
{
    if (!mpWaitFrame)
        return;
    if (mpWaitFrame->isHidden())
        mpWaitFrame->show();
    ++mnProgressCount;
    mpProgressBar->setValue(mnProgressCount);
    if (mnProgressCount == knWaitTicks) {
        // The timer stops before the message opens, since ticks could go on arriving behind it.
        // The unmount command follows when the box has been answered.
        endWait(mTimerCopy);
        ShowMsgBox(tr("USB Client is successfully created."));
        SettingsPage::sendCommand(mpMainWindow, QStringLiteral("UnmountUSB"));
    }
}
