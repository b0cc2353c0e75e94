/*
 * Lets the user pick one of two audio outputs and applies the choice. Construction fills a map of
 * output names, reads the saved card name and selects the matching combo entry; Apply writes the
 * card and command files, waits for the matching script and shows a reboot notice. The combo text
 * links these steps, since both the files and the script are chosen from it. Closing the window
 * tells the owning page.
 */
#include "CVolumeSetting.h"

#include "CBrandMessageBox.h"
#include "CScreens.h"
#include "CSettingsOwner.h"
#include "CStyleLoad.h"
#include "CUnitConfig.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QFile>
#include <QProcess>

CVolumeSetting::CVolumeSetting(cSysCtrl *pOwner, QWidget *pParent)
    : QWidget(pParent)
    , mpStyleLoad(nullptr)
    , mpOwner(pOwner)
{
    setupUi(this);
    mpStyleLoad = new CStyleLoad(this);
    init();
    setWindowTitle(tr("Volume Control"));
    const QRect cDesktop = Screens::desktop();
    // On a 1920 by 1080 desktop this puts the window at 660, 290.
    move(cDesktop.width() / 3 + 20, cDesktop.height() / 4 + 20);
    ReadAudioDeviceFile(QString());
    lblValue->hide();
    lblWaitMsg->hide();
    connect(btnApply, &QPushButton::clicked, this, &CVolumeSetting::SlotOnApplyBtn);
    sliderVolumeControl->hide();
    lblVolumeCtrl->hide();
}

CVolumeSetting::~CVolumeSetting() = default;

QString CVolumeSetting::AudioFolder()
{
    return CUnitConfig::configPath() + QStringLiteral("/audio");
}

void CVolumeSetting::init()
{
    btnApply->setStyleSheet(mpStyleLoad->StyleSheetBtn());
}

void CVolumeSetting::ReadAudioDeviceFile(const QString &)
{
    mmapDevices.insert(QStringLiteral("HDMI"), QStringLiteral("HDMI"));
    mmapDevices.insert(QStringLiteral("Analog Output"), QStringLiteral("Analog Output"));
    QFile oFile(AudioFolder() + QStringLiteral("/audiocard.txt"));
    // The bytes are kept without trimming and must equal a map value exactly to be selected.
    // Without a readable file the current card stays empty.
    if (oFile.exists() && oFile.open(QIODevice::ReadOnly))
        mstrCurrentCard = QString::fromLatin1(oFile.readAll());
    FillAudioDeviceList();
}

void CVolumeSetting::FillAudioDeviceList()
{
    cmbAudioDevices->clear();
    int nSelect = -1;
    // QMap iterates in key order, so Analog Output is item 0 and HDMI item 1; a stored HDMI
    // therefore selects index 1.
    for (auto it = mmapDevices.constBegin(); it != mmapDevices.constEnd(); ++it) {
        cmbAudioDevices->addItem(it.key());
        if (it.value() == mstrCurrentCard)
            nSelect = cmbAudioDevices->count() - 1;
    }
    // No match (no file, a line end, another text): nothing is selected.
    cmbAudioDevices->setCurrentIndex(nSelect);
}

void CVolumeSetting::OutputAudioFile()
{
    QFile oCard(AudioFolder() + QStringLiteral("/audiocard.txt"));
    if (!oCard.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "File Cann't be Write  ..";
        return;
    }
    QString strCard;
    for (auto it = mmapDevices.constBegin(); it != mmapDevices.constEnd(); ++it)
        if (it.key() == cmbAudioDevices->currentText())
            strCard = it.value();
    oCard.write(strCard.toLatin1());
    oCard.close();

    // Reached only when the card file could be opened, so a failure there leaves the command file
    // as it was.
    QFile oCmd(AudioFolder() + QStringLiteral("/audioCmd.txt"));
    if (!oCmd.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "File Cann't be Write  ..";
        return;
    }
    oCmd.write(strCard.contains(QLatin1String("hdmi"), Qt::CaseInsensitive) ? "output:hdmi-stereo"
                                                                             : "output:analog-stereo");
    oCmd.close();
}

void CVolumeSetting::SlotOnApplyBtn()
{
    OutputAudioFile();
    // The unit's own output script; waited for, its result not examined.
    const QString strScript = cmbAudioDevices->currentText().trimmed() == QLatin1String("HDMI")
        ? QStringLiteral("/hdmi.sh")
        : QStringLiteral("/analog.sh");
    QProcess::execute(CUnitConfig::programPath(QStringLiteral("sh"), QStringLiteral("/usr/bin/sh")),
                      QStringList() << AudioFolder() + strScript);
    BrandMessageBox::show(mpStyleLoad->appName(), tr("Prefrences updated successfully, please reboot the system."));
}

void CVolumeSetting::closeEvent(QCloseEvent *pEvent)
{
    // The owner has to forget this window, because its Audio button opens no new one while it
    // still holds a pointer to the old.
    SettingsOwner::volumeWindowClosed(mpOwner);
    pEvent->accept();
}
