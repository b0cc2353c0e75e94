/*
 * Maps check boxes to flag files whose existence alone carries the setting. The constructor fixes
 * the file names and the config folder, sets the boxes from the files found there and connects the
 * signals afterwards; from then on a change runs through SlotOnChkBoxStateChange() to CreateFile()
 * or DeleteFile(). The sender's object name selects the file, so that slot does nothing when
 * called without a signal. The log switch also creates or removes a folder, and the shared
 * directory path is kept in a text file of its own.
 */
#include "cConfiguration.h"

#include "CMainWindow.h"
#include "CPageSupport.h"
#include "CScreens.h"
#include "CStyleLoad.h"
#include "CUnitConfig.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTextStream>

cConfiguration::cConfiguration(CMainWindow *owner, QWidget *parent)
    : QWidget(parent)
{
    setupUi(this);
    setParent(owner);
    mpMainWindow = owner;
    mpStyleLoad = new CStyleLoad(this);
    init();

    groupBoxPath->hide();
    btnResetPIP->hide();
    chkActvatPIP->hide();
    chkMediaMod->hide();

    chkActvateSysLog->setGeometry(10, 80, 171, 17);
    chkQuikClintAcess->setGeometry(250, 80, 211, 17);
    chkEnergySaverMode->setGeometry(10, 120, 211, 17);

    // The flag names have to be filled before CheckAndSetOptns() joins them to the config folder;
    // with an empty name it would test the folder itself and check the box.
    SetFileNameToString();
    SetMsgToString();

    chkMediaMod->setEnabled(Screens::count() >= 2);

    mstrConfigPath = CUnitConfig::configPath();
    // No connection exists yet, so setting the start state writes nothing.
    CheckAndSetOptns();
    readOpenDirClick(ShareDirFile());

    connect(btnResetPIP, &QPushButton::clicked, this, &cConfiguration::SlotResetPIP);
    // The log box has two connections: toggled handles the folder, while stateChanged in the loop
    // below handles the flag file.
    connect(chkActvateSysLog, &QCheckBox::toggled, this, &cConfiguration::slotCreateLogFolder);
    for (QCheckBox *pBox : {chkActvateSysLog, chkActvatPIP, chkMediaMod, chkQuikClintAcess, chkEnergySaverMode,
                            chkNotStrtHDMIinput})
        connect(pBox, &QCheckBox::stateChanged, this, &cConfiguration::SlotOnChkBoxStateChange);
    connect(btnOpenDir, &QPushButton::clicked, this, &cConfiguration::SlotOpenDirClicked);

    chkNotStrtHDMIinput->hide();
    chkEnergySaverMode->setGeometry(10, 30, 225, 17);
}

cConfiguration::~cConfiguration()
{
    close();
}

QString cConfiguration::ShareDirFile()
{
    return CMainWindow::ApplicationFolder() + QStringLiteral("/config/ShareDirPath.txt");
}

void cConfiguration::init()
{
    const QString strSheet = mpStyleLoad->StyleSheetForConfigurations();
    btnResetPIP->setStyleSheet(strSheet);
    chkActvateSysLog->setStyleSheet(strSheet);
    chkActvatPIP->setStyleSheet(strSheet);
    chkMediaMod->setStyleSheet(strSheet);
    chkQuikClintAcess->setStyleSheet(strSheet);
}

void cConfiguration::SetFileNameToString()
{
    mstrPIPFile = QStringLiteral("PIP.txt");
    mstrLogFile = QStringLiteral("enabllog.txt");
    mstrMediaFile = QStringLiteral("Media.txt");
    mstrQuickFile = QStringLiteral("quick.txt");
    mstrPIPSettingFile = QStringLiteral("PIPSetting.txt");
    mstrEnergySaverFile = QStringLiteral("energysaver.txt");
    mstrNoPIPFile = QStringLiteral("NOPIP.txt");
    mstrPresentationModeFile = QStringLiteral("chkPresentationMode.txt");
}

void cConfiguration::SetMsgToString()
{
    mstrMsgPrefsUpdated = tr("Prefrences updated successfully, please reboot the system.");
}

QString cConfiguration::FlagFileOf(const QString &strBoxName) const
{
    // The literals must equal the object names of the form. A box missing here gets an empty
    // string, and its changes are then ignored without a message.
    if (strBoxName == QLatin1String("chkActvatPIP"))
        return mstrPIPFile;
    if (strBoxName == QLatin1String("chkActvateSysLog"))
        return mstrLogFile;
    if (strBoxName == QLatin1String("chkMediaMod"))
        return mstrMediaFile;
    if (strBoxName == QLatin1String("chkQuikClintAcess"))
        return mstrQuickFile;
    if (strBoxName == QLatin1String("chkEnergySaverMode"))
        return mstrEnergySaverFile;
    if (strBoxName == QLatin1String("chkNotStrtHDMIinput"))
        return mstrNoPIPFile;
    return QString();
}

void cConfiguration::CheckAndSetOptns()
{
    // The same pairs as in FlagFileOf(), so a new switch needs an entry in both and in the
    // constructor's connect loop.
    const QPair<QString, QCheckBox *> aPairs[] = {
        {mstrPIPFile, chkActvatPIP},        {mstrLogFile, chkActvateSysLog},
        {mstrMediaFile, chkMediaMod},       {mstrQuickFile, chkQuikClintAcess},
        {mstrEnergySaverFile, chkEnergySaverMode}, {mstrNoPIPFile, chkNotStrtHDMIinput}};
    for (const auto &oPair : aPairs) {
        // Boxes are only ever checked here; a missing file leaves the box in the state the form
        // gave it.
        if (QFile::exists(mstrConfigPath + QLatin1Char('/') + oPair.first))
            oPair.second->setChecked(true);
    }
}

void cConfiguration::SlotOnChkBoxStateChange(int nState)
{
    const QString strFile = sender() ? FlagFileOf(sender()->objectName()) : QString();
    if (strFile.isEmpty())
        return;
    if (nState == Qt::Checked)
        CreateFile(strFile);
    else if (nState == Qt::Unchecked)
        DeleteFile(strFile);
}

void cConfiguration::CreateFile(const QString &strFileName)
{
    const QString strPath = mstrConfigPath + QLatin1Char('/') + strFileName;
    // sender() still refers to the box because SlotOnChkBoxStateChange() calls this method
    // directly; called outside a signal, it writes no file.
    if (!sender() || FlagFileOf(sender()->objectName()).isEmpty())
        return;
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream oStream(&oFile);
    oStream << "1" << '\n';
    oStream.flush();
    oFile.close();
}

void cConfiguration::DeleteFile(const QString &strFileName)
{
    QFile::remove(mstrConfigPath + QLatin1Char('/') + strFileName);
}

void cConfiguration::slotCreateLogFolder(bool bOn)
{
    mDirData.setPath(QDir::homePath() + QStringLiteral("/Tessalo"));
    // The parent folder isn't created here: without it, neither position of the switch touches the
    // log folder.
    if (!mDirData.exists())
        return;
    const QString strLogPath = mDirData.path() + QStringLiteral("/Tessalolog");
    if (bOn) {
        mDirLog.setPath(strLogPath);
        // The path is absolute, so mkdir() and rmdir() don't depend on the folder mDirLog is set
        // to.
        mDirLog.mkdir(strLogPath);
    } else {
        // Removes only an empty folder: logs already written stay.
        mDirLog.rmdir(strLogPath);
    }
}

void cConfiguration::SlotResetPIP()
{
    const QString strPath = mstrConfigPath + QLatin1Char('/') + mstrPIPSettingFile;
    if (QFile::exists(strPath))
        QFile::remove(strPath);
}

void cConfiguration::readOpenDirClick(const QString &strFilePath)
{
    QFile oFile(strFilePath);
    // No file means the built-in default is shown; a file that exists but can't be opened gives an
    // empty label.
    if (!oFile.exists()) {
        label->setText(QStringLiteral("C:/TessaloData"));
        return;
    }
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        label->setText(QString());
        return;
    }
    QTextStream oStream(&oFile);
    oStream.setCodec("UTF-8");
    label->setText(oStream.readLine());
}

void cConfiguration::SlotOpenDirClicked()
{
    const QString strPath = QFileDialog::getExistingDirectory(this, tr("Choose Or Create Directory"),
                                                              QStringLiteral("/home"),
                                                              QFileDialog::DontResolveSymlinks);
    // A path such as /home/my data is refused and the stored one stays. A cancelled dialog returns
    // an empty string, which passes this test and skips the write below.
    if (strPath.contains(QLatin1Char(' '))) {
        SettingsPage::showBox(SettingsPage::brandOf(mpStyleLoad), tr("Path is not correct"), QMessageBox::Ok,
                              QMessageBox::Ok, false);
        return;
    }
    if (!strPath.isEmpty()) {
        QFile oFile(ShareDirFile());
        if (oFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            QTextStream oStream(&oFile);
            oStream.setCodec("UTF-8");
            oStream << strPath;
        }
    }
    // The stream and file are out of scope by now, so the text has been flushed and the label
    // shows what was really stored.
    readOpenDirClick(ShareDirFile());
}
