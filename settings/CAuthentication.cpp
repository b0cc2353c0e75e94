/*
 * Keeps three small text files in step with the widgets of a page that chooses how users are
 * checked. The constructor reads the files into the widgets, then connects the signals. After that
 * the check box and radio buttons write or delete files at once, while the three text fields are
 * saved only by the Apply button. The files also steer each other: leftover directory files decide
 * which mode returns when presentation mode is switched on again, and choosing the database mode
 * deletes them.
 */
#include "CAuthentication.h"

#include "CBrandMessageBox.h"
#include "CSCControl.h"
#include "CSettingsOwner.h"
#include "CStyleLoad.h"
#include "CUnitConfig.h"

#include <QFile>
#include <QTextStream>

CAuthentication::CAuthentication(CMainWindow *pOwner, QWidget *pParent)
    : QWidget(pParent)
    , mpOwner(pOwner)
{
    setupUi(this);
    if (QWidget *pWindow = SettingsOwner::window(mpOwner))
        setParent(pWindow);
    mpStyleLoad = new CStyleLoad(this);
    init();
    lblTessaloGrp->setText(mpStyleLoad->appName() + tr(" Group / OU"));
    // The file names and folder must be set before CheckAndSetOptns() builds paths from them, and
    // CheckBoxsSettings() comes last because it derives the enabled groups from the buttons just
    // checked.
    SetFileNameToString();
    CheckAndSetOptns();
    CheckBoxsSettings();
    // Connected only now: loading the state above runs no slot and writes
    // no file.
    connect(chkActvatPresentMode, &QCheckBox::clicked, this, &CAuthentication::SlotOnPresentationModeClick);
    // stateChanged comes before clicked, so the file work is done when the message appears. The
    // radio buttons use clicked, which setChecked() does not emit, so checking one in code writes
    // no file.
    connect(chkActvatPresentMode, &QCheckBox::stateChanged, this, &CAuthentication::SlotOnChkBoxStateChange);
    connect(rbDatabseBased, &QRadioButton::clicked, this, &CAuthentication::SlotDatabaseBasd);
    connect(rbActiveDir, &QRadioButton::clicked, this, &CAuthentication::SlotActiveDir);
    connect(rbGroupBased, &QRadioButton::clicked, this, &CAuthentication::SlotGroupBased);
    connect(rbOUBased, &QRadioButton::clicked, this, &CAuthentication::SlotOUBased);
    connect(btnApply, &QPushButton::clicked, this, &CAuthentication::SlotBtnApply);
}

CAuthentication::~CAuthentication()
{
    close();
}

void CAuthentication::init()
{
    const QString strSheet = mpStyleLoad->StyleSheetForAuthentication();
    for (QWidget *pWidget : std::initializer_list<QWidget *>{
             btnApply, chkActvatPresentMode, gbAuthenticateMode, gbActiveDirSettings, rbDatabseBased, rbActiveDir,
             rbGroupBased, rbOUBased, lblActivDirDomain, lblModerator, lblParticipant, lblTessaloGrp, lblActivDirGrp})
        pWidget->setStyleSheet(strSheet);
}

void CAuthentication::SetFileNameToString()
{
    mstrPresentationFile = QStringLiteral("chkPresentationMode.txt");
    mstrConfirmMsg = tr("Kindly reboot the server for impact.") + QStringLiteral(" ") + QChar(0x00A0)
        + tr("Do you want to proceed?");
    mstrConfigPath = CUnitConfig::configPath();
    mstrOUGroupFile = QStringLiteral("strOU_GroupFile.txt");
    mstrADSettingsFile = QStringLiteral("strADSettings.txt");
}

QString CAuthentication::path(const QString &strName) const
{
    return mstrConfigPath + QLatin1Char('/') + strName;
}

bool CAuthentication::writeLine(const QString &strName, const QString &strText)
{
    QFile oFile(path(strName));
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    // The stream is declared after the file, so it is destroyed first and flushes its text while
    // the file is still open.
    QTextStream oStream(&oFile);
    oStream << strText;
    return true;
}

void CAuthentication::showMessage(const QString &strText)
{
    if (CSCControl *pLink = SettingsOwner::controlLink(mpOwner))
        pLink->ShwMsgBox(strText);
    else
        BrandMessageBox::show(mpStyleLoad->appName(), strText);
}

// Unchecks a radio button of an exclusive group (Qt refuses that while the
// group is exclusive).
static void uncheck(QRadioButton *pButton)
{
    pButton->setAutoExclusive(false);
    pButton->setChecked(false);
    pButton->setAutoExclusive(true);
}

// Loads the files in a fixed order, since a later one overrides an earlier: mode file "1" checks
// the database button, but a role file then checks the directory button. A file that exists but
// cannot be opened ends the loading there.
void CAuthentication::CheckAndSetOptns()
{
    const bool bPresentation = QFile::exists(path(mstrPresentationFile));
    if (bPresentation) {
        QFile oFile(path(mstrPresentationFile));
        if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        chkActvatPresentMode->setChecked(true);
        // Trimming removes the line end that writeLine() was given, so "2" plus a line end
        // compares equal to "2". Other text than "1" or "2" leaves the radio buttons as they were.
        const QString strMode = QString::fromLocal8Bit(oFile.readAll()).trimmed();
        if (strMode == QLatin1String("1"))
            rbDatabseBased->setChecked(true);
        else if (strMode == QLatin1String("2"))
            rbActiveDir->setChecked(true);
        gbAuthenticateMode->setEnabled(true);
        // CheckBoxsSettings() sets the final state of this group from the radio buttons.
        gbActiveDirSettings->setEnabled(false);
    }
    if (QFile::exists(path(mstrOUGroupFile))) {
        QFile oFile(path(mstrOUGroupFile));
        if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        const QString strKind = QString::fromLocal8Bit(oFile.readAll()).trimmed();
        if (strKind == QLatin1String("1"))
            rbGroupBased->setChecked(true);
        else if (strKind == QLatin1String("2"))
            rbOUBased->setChecked(true);
        // The role-naming file means directory-server mode, whatever the
        // mode file says.
        rbActiveDir->setChecked(true);
    }
    if (QFile::exists(path(mstrADSettingsFile))) {
        QFile oFile(path(mstrADSettingsFile));
        if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        QTextStream oStream(&oFile);
        // Same line order as SlotBtnApply() writes. A shorter file gives empty text for the
        // missing lines.
        leActivDirDomain->setText(oStream.readLine());
        leModerator->setText(oStream.readLine());
        leParticipant->setText(oStream.readLine());
    }
    if (!bPresentation) {
        gbAuthenticateMode->setEnabled(false);
        gbActiveDirSettings->setEnabled(false);
    }
}

void CAuthentication::CheckBoxsSettings()
{
    // The radio choice counts only while the mode is on; when it is off, the lines below disable
    // both groups whatever is chosen.
    gbActiveDirSettings->setEnabled(!rbDatabseBased->isChecked());
    if (chkActvatPresentMode->isChecked()) {
        gbAuthenticateMode->setEnabled(true);
    } else {
        gbAuthenticateMode->setEnabled(false);
        gbActiveDirSettings->setEnabled(false);
    }
}

void CAuthentication::EmptyAll()
{
    leActivDirDomain->clear();
    leModerator->clear();
    leParticipant->clear();
    uncheck(rbGroupBased);
    uncheck(rbOUBased);
}

void CAuthentication::DeleteFile(const QString &strName)
{
    QFile::remove(path(strName));
}

void CAuthentication::SlotOnChkBoxStateChange(int nState)
{
    if (sender() && sender()->objectName() != QLatin1String("chkActvatPresentMode"))
        return;
    if (nState == Qt::Unchecked) {
        DeleteFile(mstrPresentationFile);
        gbAuthenticateMode->setEnabled(false);
        gbActiveDirSettings->setEnabled(false);
    } else if (nState == Qt::Checked) {
        bool bWritten;
        // Switching the mode off deletes only the mode file. If a directory file remains,
        // switching it on again restores "2"; without one it starts at "1".
        if (QFile::exists(path(mstrOUGroupFile)) || QFile::exists(path(mstrADSettingsFile))) {
            rbActiveDir->setChecked(true);
            bWritten = writeLine(mstrPresentationFile, QStringLiteral("2\n"));
            gbActiveDirSettings->setEnabled(true);
        } else {
            rbDatabseBased->setChecked(true);
            gbActiveDirSettings->setEnabled(false);
            bWritten = writeLine(mstrPresentationFile, QStringLiteral("1\n"));
        }
        if (bWritten)
            gbAuthenticateMode->setEnabled(true);
    }
}

void CAuthentication::SlotOnPresentationModeClick()
{
    // The change is already made; the answer changes nothing.
    BrandMessageBox::show(mpStyleLoad->appName(), mstrConfirmMsg, QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::Yes);
}

void CAuthentication::SlotDatabaseBasd()
{
    gbActiveDirSettings->setEnabled(false);
    if (!writeLine(mstrPresentationFile, QStringLiteral("1\n")))
        return;
    // Both files must go: a remaining role file would check the directory button at the next load,
    // and either one would bring back mode 2 in SlotOnChkBoxStateChange(). They are kept when the
    // mode file cannot be written.
    DeleteFile(mstrADSettingsFile);
    DeleteFile(mstrOUGroupFile);
    EmptyAll();
}

void CAuthentication::SlotActiveDir()
{
    gbActiveDirSettings->setEnabled(true);
    if (!writeLine(mstrPresentationFile, QStringLiteral("2\n")))
        return;
    // Writes the role file again for the button still checked. After EmptyAll() neither is, so the
    // file waits for a click.
    if (rbGroupBased->isChecked())
        SlotGroupBased();
    else if (rbOUBased->isChecked())
        SlotOUBased();
}

void CAuthentication::SlotGroupBased()
{
    writeLine(mstrOUGroupFile, QStringLiteral("1\n"));
}

void CAuthentication::SlotOUBased()
{
    writeLine(mstrOUGroupFile, QStringLiteral("2\n"));
}

void CAuthentication::SlotBtnApply()
{
    for (QLineEdit *pField : {leActivDirDomain, leModerator, leParticipant}) {
        // Spaces alone count as blank. The first blank field gets the focus and ends the call, so
        // nothing is written until all three hold text.
        if (pField->text().trimmed().isEmpty()) {
            pField->setFocus();
            showMessage(tr("Value can not be blank."));
            return;
        }
    }
    if (!rbGroupBased->isChecked() && !rbOUBased->isChecked()) {
        showMessage(tr("Please Select atleast one option from GroupBased and OUBased."));
        return;
    }
    // The texts as typed: the display program trims them when it reads.
    if (!writeLine(mstrADSettingsFile, leActivDirDomain->text() + QLatin1Char('\n') + leModerator->text()
                                           + QLatin1Char('\n') + leParticipant->text() + QLatin1Char('\n')))
        return;
    showMessage(tr("Preferences are updated. Please reboot the system."));
}
