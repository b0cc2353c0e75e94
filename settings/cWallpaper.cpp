/*
 * Lets the user pick a picture from a USB drive and make it the unit's wallpaper. An import starts
 * a timed wait: the mount command goes out, mTimerMount drives the progress bar, and the last tick
 * looks at the list file. That check ends the wait with names, gives a second try or reports
 * failure; mnMountAttempts carries the count between waits. fillList then swaps the import button
 * for the combo box, whose changes drive the preview, and the set button copies the selected file.
 */
#include "cWallpaper.h"

#include "CMainWindow.h"
#include "CPageSupport.h"
#include "CStyleLoad.h"
#include "CUnitConfig.h"

#include <QDebug>
#include <QFile>
#include <QFrame>
#include <QPixmap>
#include <QProgressBar>

// setParent overrides the parent argument with the main window. mpStyleLoad must be created before
// init, which uses it. The list and the set button stay hidden until fillList runs.
cWallpaper::cWallpaper(CMainWindow *owner, QWidget *parent)
    : QWidget(parent)
{
    setupUi(this);
    setParent(owner);
    mpMainWindow = owner;
    const QPixmap oCurrent(WallpaperFile());
    if (!oCurrent.isNull())
        lblWallpaper->setPixmap(oCurrent);
    mpStyleLoad = new CStyleLoad(this);
    init();
    connect(btnSetWallpaper, &QPushButton::clicked, this, &cWallpaper::slotSetWall);
    connect(btnImportWallpapers, &QPushButton::clicked, this, &cWallpaper::SlotImportWallpapers);
    connect(cmbWallpaperList, QOverload<const QString &>::of(&QComboBox::currentIndexChanged), this,
            &cWallpaper::SlotPreviewWallpaper);
    connect(&mTimerMount, &QTimer::timeout, this, &cWallpaper::SlotOnTimer);
    btnSetWallpaper->hide();
    cmbWallpaperList->hide();
    mnMountAttempts = 0;
}

cWallpaper::~cWallpaper()
{
    close();
}

QString cWallpaper::ListFile()
{
    return CUnitConfig::configFile(QStringLiteral("wall.txt"));
}

QString cWallpaper::WallpaperFile()
{
    return CUnitConfig::configFile(QStringLiteral("Default.png"));
}

QString cWallpaper::brand() const
{
    return SettingsPage::brandOf(mpStyleLoad);
}

void cWallpaper::init()
{
    const QString strSheet = mpStyleLoad->StyleSheetForWallPaper();
    btnImportWallpapers->setStyleSheet(strSheet);
    btnSetWallpaper->setStyleSheet(strSheet);
}

void cWallpaper::CreateDialog()
{
    SettingsPage::dropWaitFrame(mpWaitFrame);
    mpWaitFrame = SettingsPage::createWaitFrame(mpMainWindow, brand(), &mpProgressBar);
    mnProgressCount = 0;
}

void cWallpaper::ShowMsgBox(const QString &strText)
{
    SettingsPage::showBox(brand(), strText);
}

bool cWallpaper::readList(QString &strList)
{
    QFile oFile(ListFile());
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QByteArray baList = oFile.readAll();
    const int nNul = baList.indexOf('\0');
    if (nNul >= 0)
        baList.truncate(nNul);
    strList = QString::fromUtf8(baList);
    return true;
}

void cWallpaper::startMountWait()
{
    mnMountAttempts = 0;
    SettingsPage::sendCommand(mpMainWindow, QStringLiteral("MountWallUSB"));
    CreateDialog();
    mTimerMount.start(200);
}

void cWallpaper::endWait()
{
    mTimerMount.stop();
    SettingsPage::dropWaitFrame(mpWaitFrame);
    mpProgressBar = nullptr;
    mnProgressCount = 0;
}

// A missing or blank list leads to asking for the drive; a list that cannot be read is just
// logged. With names at hand, Yes mounts and scans again, while Cancel uses the existing list
// without sending a mount command.
void cWallpaper::SlotImportWallpapers()
{
    if (!QFile::exists(ListFile())) {
        ShowMsgToAskForUSBDrive();
        return;
    }
    QString strList;
    if (!readList(strList)) {
        qDebug() << "Unable to open list file.";
        return;
    }
    if (strList.trimmed().isEmpty()) {
        ShowMsgToAskForUSBDrive();
        return;
    }
    const QMessageBox::StandardButton eAnswer = SettingsPage::showBox(
        brand(), tr("Press Yes to scan and reload USB device for Wallpaper.\nPress Cancel to see loaded files."),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes);
    if (eAnswer == QMessageBox::Yes)
        startMountWait();
    else if (eAnswer == QMessageBox::Cancel)
        fillList(strList);
}

void cWallpaper::ShowMsgToAskForUSBDrive()
{
    const QMessageBox::StandardButton eAnswer =
        SettingsPage::showBox(brand(), tr("Please connect the USB drive with wallpaper files and press OK."),
                              QMessageBox::Ok | QMessageBox::No, QMessageBox::Ok);
    if (eAnswer == QMessageBox::Ok)
        startMountWait();
}

void cWallpaper::SlotOnTimer()
{
    if (!mpWaitFrame)
        return;
    if (mpWaitFrame->isHidden())
        mpWaitFrame->show();
    ++mnProgressCount;
    mpProgressBar->setValue(mnProgressCount);
    // Tests for equality, so the check runs once per wait; it has to stop the timer or reset the
    // count.
    if (mnProgressCount == knWaitTicks)
        ChkWhetherUSBMountOrNot();
}

void cWallpaper::ChkWhetherUSBMountOrNot()
{
    // startMountWait set this to 0, so the first check sees 1 and may retry, and the second sees 2
    // and gives up: two waits of 20 s at most.
    ++mnMountAttempts;
    if (!QFile::exists(ListFile())) {
        endWait();
        if (mnMountAttempts == 1) {
            // startMountWait is not used here, as it would reset mnMountAttempts and the retries
            // would not end.
            SettingsPage::sendCommand(mpMainWindow, QStringLiteral("MountWallUSB"));
            CreateDialog();
            mTimerMount.start(200);
        } else {
            ShowMsgBox(tr("Unable to mount the USB drive.Please check whether USB drive is connected properly or not."));
        }
        return;
    }
    QString strList;
    if (!readList(strList)) {
        endWait();
        qDebug() << "Unable to open list file.";
        return;
    }
    if (strList.trimmed().isEmpty()) {
        if (mnMountAttempts == 1) {
            SettingsPage::sendCommand(mpMainWindow, QStringLiteral("MountWallUSB"));
            // The frame and the running timer are kept; with the count back at 0 the same bar
            // fills for another 100 ticks.
            mnProgressCount = 0;
        } else {
            endWait();
            ShowMsgBox(tr("Unable to find any supported wallpaper file. Please copy .png (lower case) file only to "
                          "upload. Please check USB Device Name does not have any space in it."));
        }
        return;
    }
    endWait();
    fillList(strList);
}

// "a.png\nb.png" gives "a.png" and "b.png"; only the lower-case ending splits.
void cWallpaper::fillList(const QString &strList)
{
    cmbWallpaperList->clear();
    const QStringList lstPieces = strList.split(QStringLiteral(".png"), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (const QString &strPiece : lstPieces) {
        const QString strName = strPiece.trimmed();
        if (strName.isEmpty())
            continue;
        // The split removed the ending, so it is put back. The first item added to the empty box
        // becomes current, which emits currentIndexChanged and previews that picture at once.
        cmbWallpaperList->addItem(strName + QStringLiteral(".png"));
    }
    btnImportWallpapers->hide();
    cmbWallpaperList->show();
    btnSetWallpaper->show();
}

// Reads from the mount folder, so the drive must still be mounted. A file that does not load gives
// a null pixmap of width 0, and the label keeps its former picture.
void cWallpaper::SlotPreviewWallpaper(const QString &strName)
{
    const QPixmap oPicture(SettingsPage::usbMountFolder() + QLatin1Char('/') + strName);
    if (oPicture.width() != 0 && oPicture.height() != 0)
        lblWallpaper->setPixmap(oPicture);
    else
        ShowMsgBox(tr("File is not supported."));
}

void cWallpaper::slotSetWall()
{
    const QString strSource = SettingsPage::usbMountFolder() + QLatin1Char('/') + cmbWallpaperList->currentText();
    const QPixmap oPicture(strSource);
    // Loading the picture first keeps a file Qt cannot read from replacing Default.png, which the
    // constructor shows.
    if (oPicture.width() == 0 || oPicture.height() == 0) {
        ShowMsgBox(tr("File is not supported."));
        return;
    }
    const int nStatus = SettingsPage::runProgram(QStringLiteral("scp"), QStringLiteral("/usr/bin/scp"),
                                                 {strSource, WallpaperFile()});
    if (nStatus == 0) {
        lblWallpaper->setPixmap(oPicture);
        ShowMsgBox(tr("Wallpaper is successfully uploaded. Please reboot the system."));
    } else {
        ShowMsgBox(tr("Wallpaper is not successfully uploaded."));
    }
}
