/*
 * Edits the room display options, which live as small text files in the configuration folder. For
 * the check boxes the file's existence is the setting: ticking writes it, unticking removes it,
 * and the content is a colour such as 12,34,56 or a plain 1. The constructor sets the file names
 * and folder, loads the files into the widgets and connects the signals last. Slots shared between
 * widgets tell them apart by sender(), partly by object name, so the names in the form are part of
 * the logic. The room name text is stored by Apply alone.
 */
#include "CRoomSettings.h"

#include "CBrandMessageBox.h"
#include "CScreens.h"
#include "CSettingsOwner.h"
#include "CStyleLoad.h"
#include "CUnitConfig.h"

#include <QColorDialog>
#include <QFile>
#include <QTextStream>

CRoomSettings::CRoomSettings(CMainWindow *pOwner, QWidget *pParent)
    : QWidget(pParent)
    , mpOwner(pOwner)
    , mpStyleLoad(nullptr)
{
    setupUi(this);
    if (QWidget *pWindow = SettingsOwner::window(mpOwner))
        setParent(pWindow);
    // init() reads the style sheet through this object, so it has to exist before that call; as a
    // child of the page it is deleted with it.
    mpStyleLoad = new CStyleLoad(this);
    init();
    mlstRefreshTimes << QStringLiteral("3") << QStringLiteral("5") << QStringLiteral("10") << QStringLiteral("20")
                     << QStringLiteral("30") << QStringLiteral("50") << QStringLiteral("60");
    cmbRefreshTime->addItems(mlstRefreshTimes);
    SetFileNameToString();
    SetMsgToString();
    mstrConfigPath = CUnitConfig::configPath();
    // Runs before the connects below: ticking a box or choosing an entry while loading would
    // otherwise rewrite the files and raise the reboot message. It needs the file names, the
    // folder and the filled refresh list from the lines above.
    CheckAndSetOptns();

    for (QPushButton *pButton : {btnColorBox1, btnColorBox2, btnColorBox3})
        connect(pButton, &QPushButton::clicked, this, &CRoomSettings::SlotGetColor);
    connect(btnApply, &QPushButton::clicked, this, &CRoomSettings::SlotOnApplyBtn);
    // This box drives two slots: SlotShowRoomName enables or clears the name field,
    // SlotOnChkBoxStateChange handles the files and refills the field. Neither relies on the other
    // having run first.
    connect(chkShowRoomName, &QCheckBox::toggled, this, &CRoomSettings::SlotShowRoomName);
    for (QCheckBox *pBox : {chkAlwysShwOnWall, chkActvatRCode, chkDualDisplay, chkShwDateOnWal, chkShowRoomName})
        connect(pBox, &QCheckBox::stateChanged, this, &CRoomSettings::SlotOnChkBoxStateChange);
    connect(cmbRefreshTime, QOverload<const QString &>::of(&QComboBox::currentIndexChanged), this,
            &CRoomSettings::SlotChangeRefreshTime);
    // The second-display choice is kept in its file but not offered here.
    chkDualDisplay->hide();
    lblNote->hide();
}

CRoomSettings::~CRoomSettings() = default;

void CRoomSettings::init()
{
    const QString strSheet = mpStyleLoad->StyleSheetForRoomCode();
    for (QWidget *pWidget : std::initializer_list<QWidget *>{btnApply, chkActvatRCode, chkAlwysShwOnWall,
                                                            chkDualDisplay, chkShowRoomName, chkShwDateOnWal,
                                                            groupBox, lblNote})
        pWidget->setStyleSheet(strSheet);
}

void CRoomSettings::SetFileNameToString()
{
    mstrRoomNameFile = QStringLiteral("roomname.txt");
    mstrRoomNameValueFile = QStringLiteral("roomnamevalueshow.txt");
    mstrRoomCodeFile = QStringLiteral("roomcode.txt");
    mstrRoomCodeShowFile = QStringLiteral("roomcodeshow.txt");
    mstrBothScreenFile = QStringLiteral("roomcodebothscreen.txt");
    mstrDateTimeFile = QStringLiteral("strDateTime.txt");
}

void CRoomSettings::SetMsgToString()
{
    mstrCustomNameMsg = tr("Enabling a Custom Name require DNS server configuration, If you have DNS server in place "
                           "then only use this function. Do you want to enable custom name feature?");
}

QString CRoomSettings::path(const QString &strName) const
{
    return mstrConfigPath + QLatin1Char('/') + strName;
}

// "background-color: rgb(12,34,56);" becomes "12,34,56". Without an opening bracket indexOf gives
// -1, so the cut starts at 0 and nothing is taken off the front.
QString CRoomSettings::ColorText(const QString &strStyleSheet)
{
    QString strText = strStyleSheet.mid(strStyleSheet.indexOf(QLatin1Char('(')) + 1);
    strText.remove(QLatin1Char(')'));
    strText.remove(QLatin1Char(';'));
    return strText;
}

// Reads a whole file; false when it exists but cannot be opened.
static bool readWhole(const QString &strPath, QString &strContent)
{
    // strContent is left as it was when the open fails, so callers must check the result before
    // using it.
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream oStream(&oFile);
    strContent = oStream.readAll();
    return true;
}

void CRoomSettings::CheckAndSetOptns()
{
    QString strContent;
    if (QFile::exists(path(mstrBothScreenFile)))
        chkDualDisplay->setChecked(true);
    if (QFile::exists(path(mstrRoomNameFile))) {
        chkShowRoomName->setChecked(true);
        leRoomName->setEnabled(true);
        if (!readWhole(path(mstrRoomNameFile), strContent))
            return;
        btnColorBox1->setStyleSheet(QStringLiteral("background-color: rgb(") + strContent + QStringLiteral(");"));
        ReadIPfromFile();
    }
    if (QFile::exists(path(mstrRoomCodeFile))) {
        chkActvatRCode->setChecked(true);
        chkAlwysShwOnWall->setEnabled(true);
        if (!readWhole(path(mstrRoomCodeFile), strContent))
            return;
        btnColorBox2->setStyleSheet(QStringLiteral("background-color: rgb(") + strContent + QStringLiteral(");"));
    }
    if (QFile::exists(path(mstrRoomCodeShowFile)))
        chkAlwysShwOnWall->setChecked(true);
    if (QFile::exists(path(mstrDateTimeFile))) {
        chkShwDateOnWal->setChecked(true);
        if (!readWhole(path(mstrDateTimeFile), strContent))
            return;
        btnColorBox3->setStyleSheet(QStringLiteral("background-color: rgb(") + strContent + QStringLiteral(");"));
    }
    const QString strRefresh = path(QStringLiteral("refreshtime.txt"));
    if (!QFile::exists(strRefresh)) {
        // Index 4 is "30", the choice shown when nothing has been stored.
        cmbRefreshTime->setCurrentIndex(4);
    } else {
        QFile oFile(strRefresh);
        // The stored text is matched against the list: "20" gives index 3, and a value not in the
        // list gives -1, which leaves the combo box without a selection.
        if (oFile.open(QIODevice::ReadOnly))
            cmbRefreshTime->setCurrentIndex(mlstRefreshTimes.indexOf(QString::fromLatin1(oFile.readAll()).trimmed()));
    }
    chkDualDisplay->setEnabled(Screens::count() > 1);
}

// Fills the name field from the first source that exists: the name stored by Apply, then
// ipadd.txt, then a fixed address. A file that exists but cannot be read leaves the field
// unchanged.
void CRoomSettings::ReadIPfromFile()
{
    QString strContent;
    QString strFile = path(mstrRoomNameValueFile);
    if (!QFile::exists(strFile)) {
        strFile = path(QStringLiteral("ipadd.txt"));
        if (!QFile::exists(strFile)) {
            leRoomName->setText(QStringLiteral("10.10.10.10"));
            return;
        }
    }
    if (readWhole(strFile, strContent))
        leRoomName->setText(strContent);
}

void CRoomSettings::writeText(const QString &strName, const QString &strText)
{
    QFile oFile(path(strName));
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    // Declared after the file, the stream is destroyed first and flushes its text while the file
    // is still open.
    QTextStream oStream(&oFile);
    oStream << strText;
}

// What is written depends on the check box whose signal is being handled, not on strName. Outside
// such a slot sender() is null, and nothing is written.
void CRoomSettings::CreateFile(const QString &strName)
{
    const QString strSender = sender() ? sender()->objectName() : QString();
    if (strSender == QLatin1String("chkShowRoomName"))
        writeText(strName, ColorText(btnColorBox1->styleSheet()) + QLatin1Char('\n'));
    else if (strSender == QLatin1String("chkActvatRCode"))
        writeText(strName, ColorText(btnColorBox2->styleSheet()) + QLatin1Char('\n'));
    else if (strSender == QLatin1String("chkShwDateOnWal"))
        writeText(strName, ColorText(btnColorBox3->styleSheet()) + QLatin1Char('\n'));
    else if (strSender == QLatin1String("chkAlwysShwOnWall") || strSender == QLatin1String("chkDualDisplay"))
        writeText(strName, QStringLiteral("1\n"));
}

void CRoomSettings::DeleteFile(const QString &strName)
{
    QFile::remove(path(strName));
}

void CRoomSettings::SlotOnChkBoxStateChange(int nState)
{
    if (nState == Qt::PartiallyChecked || !sender())
        return;
    const bool bOn = nState == Qt::Checked;
    const QString strSender = sender()->objectName();
    if (strSender == QLatin1String("chkShowRoomName")) {
        if (bOn) {
            CreateFile(mstrRoomNameFile);
            leRoomName->setEnabled(true);
            if (QFile::exists(path(mstrRoomNameFile)))
                ReadIPfromFile();
        } else {
            DeleteFile(mstrRoomNameFile);
            // With the stored name gone as well, the next tick falls back to ipadd.txt or the
            // fixed address.
            DeleteFile(mstrRoomNameValueFile);
            // CreateFile takes the colour from this sheet, so after the reset the next tick writes
            // 0,0,0.
            btnColorBox1->setStyleSheet(QStringLiteral("background-color: rgb(0,0,0);"));
        }
    } else if (strSender == QLatin1String("chkActvatRCode")) {
        if (bOn) {
            chkAlwysShwOnWall->setEnabled(true);
            CreateFile(mstrRoomCodeFile);
        } else {
            DeleteFile(mstrRoomCodeFile);
            // Disabling does not block setChecked: the call below re-enters this slot with
            // chkAlwysShwOnWall as sender, and emits nothing if that box was already clear.
            chkAlwysShwOnWall->setEnabled(false);
            // Its own change removes roomcodeshow.txt.
            chkAlwysShwOnWall->setChecked(false);
            btnColorBox2->setStyleSheet(QStringLiteral("background-color: rgb(0,0,0);"));
        }
    } else if (strSender == QLatin1String("chkAlwysShwOnWall")) {
        bOn ? CreateFile(mstrRoomCodeShowFile) : DeleteFile(mstrRoomCodeShowFile);
    } else if (strSender == QLatin1String("chkDualDisplay")) {
        bOn ? CreateFile(mstrBothScreenFile) : DeleteFile(mstrBothScreenFile);
    } else if (strSender == QLatin1String("chkShwDateOnWal")) {
        if (bOn) {
            CreateFile(mstrDateTimeFile);
        } else {
            DeleteFile(mstrDateTimeFile);
            btnColorBox3->setStyleSheet(QStringLiteral("background-color: rgb(0,0,0);"));
        }
    }
}

void CRoomSettings::SlotShowRoomName(bool bOn)
{
    if (bOn) {
        leRoomName->setEnabled(true);
    } else {
        leRoomName->clear();
        leRoomName->setEnabled(false);
    }
}

void CRoomSettings::SlotGetColor()
{
    QPushButton *pButton = qobject_cast<QPushButton *>(sender());
    if (!pButton)
        return;
    // A cancelled dialog gives an invalid colour, which reads as black.
    const QColor cColor = QColorDialog::getColor(Qt::white, nullptr);
    // The same form that ColorText yields: orange is 255,165,0 both in the sheet and in the file.
    const QString strText = QStringLiteral("%1,%2,%3").arg(cColor.red()).arg(cColor.green()).arg(cColor.blue());
    pButton->setStyleSheet(QStringLiteral("background-color: rgb(") + strText + QStringLiteral(");"));
    QString strFile;
    // The pairing of button and file has to match CreateFile and CheckAndSetOptns, which use the
    // same three pairs.
    if (pButton == btnColorBox1)
        strFile = mstrRoomNameFile;
    else if (pButton == btnColorBox2)
        strFile = mstrRoomCodeFile;
    else
        strFile = mstrDateTimeFile;
    writeText(strFile, strText + QLatin1Char('\n'));
}

int CRoomSettings::showBrandBox(const QString &strText, int nButtons)
{
    return BrandMessageBox::show(mpStyleLoad->appName(), strText, QMessageBox::StandardButtons(nButtons));
}

// An answer other than Yes leaves the stored name untouched. Once written, the file takes
// precedence over ipadd.txt in ReadIPfromFile, until chkShowRoomName is unticked and the file
// removed.
void CRoomSettings::SlotOnApplyBtn()
{
    if (showBrandBox(mstrCustomNameMsg, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    writeText(mstrRoomNameValueFile, leRoomName->text().trimmed() + QLatin1Char('\n'));
}

// Runs for changes after construction, since the stored value is loaded before the connect. The
// number is written bare, without a line end; CheckAndSetOptns trims what it reads, so either form
// loads.
void CRoomSettings::SlotChangeRefreshTime(const QString &strMinutes)
{
    QFile oFile(path(QStringLiteral("refreshtime.txt")));
    if (oFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        oFile.write(strMinutes.toLatin1());
        oFile.close();
    }
    showBrandBox(QStringLiteral("Please reboot the system."), QMessageBox::Ok);
}
