/*
 * Builds the preferences side panel and passes accepted changes to the preferences object reached
 * through the main window's CNUVMaster. The constructor sets up the form and calls
 * SetInitalPrefrence, which hides controls, loads the stored values and only then connects the
 * check boxes and the seconds field. A click arrives in SlotCheckBoxClicked and a loss of focus in
 * eventFilter; for auto-hide both go through timeAcceptable to applyAutoMove. The preferences
 * pointer is looked up at each use instead of being kept.
 */
#include "CSystemPreferences.h"

#include "CMainWindow.h"
#include "CNUVData.h"
#include "CNUVMaster.h"
#include "CPrefrences.h"

#include <QEvent>
#include <QIntValidator>

// Values the check boxes report and the preferences store: 0 off, 2 on.
static int stateOf(const QCheckBox *pBox)
{
    // Qt::Checked has the value 2, not 1, so code that reads a stored state back compares it with
    // 0.
    return int(pBox->checkState());
}

void CSystemPreferences::RegisterPanel()
{
    CMainWindow::RegisterDefaultSidePanel(QStringLiteral("Preference_Window"), [](QWidget *pArea, CMainWindow *pWindow) {
        return static_cast<QWidget *>(new CSystemPreferences(pArea, pWindow));
    });
}

CSystemPreferences::CSystemPreferences(QWidget *pParent, CMainWindow *pMainWindow)
    : QWidget(nullptr)
    , mpMainWindow(pMainWindow)
{
    setupUi(this);
    setParent(pParent);
    setWindowTitle(tr("CLIENT PREFRENCES"));
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    // The flags name no window type, so with a parent set the panel stays embedded in it and does
    // not become a window of its own.
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    if (mpMainWindow) {
        mcChkBoxMousePad->setStyleSheet(mpMainWindow->StyleLoader().LoadCheckBoxCss());
        mcLblGenerlPrefTitle->setStyleSheet(mpMainWindow->StyleLoader().LoadClientPrefLabelCss());
    }
    SetInitalPrefrence();
}

void CSystemPreferences::SetInitalPrefrence()
{
    mcPushBtnClientPrefrnce->hide();
    mcPushBtnNtwrkDiagnostic->hide();
    mcPushBtnUSBCreator->hide();
    mcPushBtnPowerOffGateway->hide();
    mcPushBtnLanguage->hide();
    mcPushBtnAlerts->hide();
    mcPushBtnScalePerformnc->hide();
    mcPushBtnChangePwd->hide();
    mcChkBoxPref1->hide();
    mcChkBoxPref2->hide();
    mcChkBoxPref3->hide();
    mcChkBoxPref4->hide();
    mcChkBoxPref5->hide();
    mcLblAudioOut->hide();
    mcFrameAudioOptn->hide();
    mcRadioAlways->hide();
    mcRadioNever->hide();
    mcChkBoxAutoMove->hide();
    mLineEditTime->hide();
    mlblSec->hide();

    mLineEditTime->setMaxLength(3);
    // The validator belongs to the line edit and dies with it. It does not keep unfinished input
    // out: "5" may still stand in the field, so timeAcceptable checks the text again before it is
    // used.
    mLineEditTime->setValidator(new QIntValidator(10, 300, mLineEditTime));

    connect(mcPushBtnClientPrefrnce, &QPushButton::clicked, this, &CSystemPreferences::SlotSetCurrentPage);
    connect(mcPushBtnGeneralPref, &QPushButton::clicked, this, &CSystemPreferences::SlotSetInnerOption);

    CPrefrences *pPrefs = mpMainWindow && mpMainWindow->Master() ? mpMainWindow->Master()->mpPrefrences : nullptr;
    if (pPrefs) {
        mcChkBoxMousePad->setChecked(pPrefs->GetMousePadVal() != 0);
        mcChkBoxAutoMove->setChecked(pPrefs->GetAutoHideVal() != 0);
        mLineEditTime->setText(QString::number(pPrefs->GetAutoHideTimeVal()));
    }

    // clicked() comes from the user and not from setChecked(), so neither loading the values above
    // nor undoClick leads back into the slot.
    connect(mcChkBoxMousePad, &QCheckBox::clicked, this, &CSystemPreferences::SlotCheckBoxClicked);
    connect(mcChkBoxAutoMove, &QCheckBox::clicked, this, &CSystemPreferences::SlotCheckBoxClicked);
    mLineEditTime->installEventFilter(this);
}

void CSystemPreferences::SlotSetCurrentPage()
{
    QPushButton *pSender = qobject_cast<QPushButton *>(sender());
    if (!pSender)
        return;
    QPushButton *const apButtons[] = {mcPushBtnClientPrefrnce, mcPushBtnNtwrkDiagnostic, mcPushBtnUSBCreator,
                                      mcPushBtnPowerOffGateway};
    const QStringList lstTexts = {QStringLiteral("Client Preferences"), QStringLiteral("Network Diagnostic"),
                                  QStringLiteral("USB Creator"), QStringLiteral("Power off Gateway")};
    // The index in the text list is also the page number and the place in apButtons: "Client
    // Preferences" gives 0, which shows page 0 and highlights apButtons[0]. A text that is not in
    // the list changes nothing.
    const int nPage = lstTexts.indexOf(pSender->text());
    if (nPage < 0)
        return;
    mcStackedWidgetOuterMain->setCurrentIndex(nPage);
    for (int i = 0; i < 4; ++i)
        apButtons[i]->setStyleSheet(i == nPage
                                        ? QStringLiteral("background-color: rgb(40, 126, 210);color: rgb(255, 255, 255);border: none;")
                                        : QStringLiteral("background-color: rgb(0, 0, 0);color: rgb(255, 255, 255);border: none;"));
}

void CSystemPreferences::SlotSetInnerOption()
{
    QPushButton *pSender = qobject_cast<QPushButton *>(sender());
    if (!pSender)
        return;
    QPushButton *const apButtons[] = {mcPushBtnGeneralPref, mcPushBtnLanguage, mcPushBtnAlerts,
                                      mcPushBtnScalePerformnc, mcPushBtnChangePwd};
    // text() returns the raw label, in which "&&" stands for one visible ampersand, so the entry
    // here keeps both.
    const QStringList lstTexts = {QStringLiteral("General Preferences"), QStringLiteral("Languages"),
                                  QStringLiteral("Message/Alerts"), QStringLiteral("Scaling && Performance"),
                                  QStringLiteral("Change Password")};
    const int nPage = lstTexts.indexOf(pSender->text());
    if (nPage < 0)
        return;
    mcStackedWidgetForInnerOptions->setCurrentIndex(nPage);
    for (int i = 0; i < 5; ++i)
        apButtons[i]->setStyleSheet(i == nPage ? QStringLiteral("background-color: rgb(40, 126, 210);color: white;border: none;")
                                               : QStringLiteral("color: rgb(40, 126, 210);background-color: white;border: none;"));
}

bool CSystemPreferences::timeAcceptable() const
{
    // validate() takes its text and position by reference and may change them, so it works on
    // copies.
    QString strText = mLineEditTime->text();
    int nPos = 0;
    const QValidator *pValidator = mLineEditTime->validator();
    // Only Acceptable passes: "10" and "300" do, while "5" or an empty field is merely
    // Intermediate.
    return pValidator && pValidator->validate(strText, nPos) == QValidator::Acceptable;
}

// By the time clicked() arrives the box has already changed, so inverting it once more restores
// the state before the click.
void CSystemPreferences::undoClick(QCheckBox *pBox)
{
    pBox->setChecked(!pBox->isChecked());
}

// Callers check timeAcceptable first, because toInt() would turn unusable text into 0 seconds.
// CheckForAutoHideClient is called last, when the preferences already hold the new state and time.
void CSystemPreferences::applyAutoMove()
{
    CNUVMaster *pMaster = mpMainWindow ? mpMainWindow->Master() : nullptr;
    CPrefrences *pPrefs = pMaster ? pMaster->mpPrefrences : nullptr;
    if (!pPrefs)
        return;
    const int nState = stateOf(mcChkBoxAutoMove);
    const int nSeconds = mLineEditTime->text().toInt();
    pPrefs->SetPrefrenceTable(1, nState, nSeconds);
    pPrefs->SetAutoHideVal(nState);
    pPrefs->SetAutoHideTimeVal(nSeconds);
    pMaster->CheckForAutoHideClient();
}

void CSystemPreferences::SlotCheckBoxClicked()
{
    QCheckBox *pBox = qobject_cast<QCheckBox *>(sender());
    if (!pBox || !mpMainWindow)
        return;
    CNUVMaster *pMaster = mpMainWindow->Master();
    bool bNumber = false;
    // The box's accessible name holds its number, which is also the first argument of
    // SetPrefrenceTable. toInt() returns 0 on failure as well, and 0 is a real box, so bNumber has
    // to tell the two apart.
    const int nWhich = pBox->accessibleName().toInt(&bNumber);
    if (!bNumber || !pMaster)
        return;
    if (nWhich == 0) {
        // The click is undone before the message appears, so the box keeps showing the stored
        // value while a collaboration runs.
        if (pMaster->mpData->mbCollaboration) {
            undoClick(pBox);
            mpMainWindow->ShowErrorWindow(tr("Please stop collabration to modify this setting."), 3);
            return;
        }
        if (CPrefrences *pPrefs = pMaster->mpPrefrences) {
            pPrefs->SetPrefrenceTable(0, stateOf(pBox), 0);
            pPrefs->SetMousePadVal(stateOf(pBox));
        }
    } else if (nWhich == 1) {
        if (!timeAcceptable()) {
            undoClick(pBox);
            mpMainWindow->ShowErrorWindow(tr("Time should be in range 10 to 300 secs"), 3);
            return;
        }
        applyAutoMove();
    }
}

// Leaving the field stores the check box state together with the seconds. A refused text stays in
// the field for correction and nothing is stored.
void CSystemPreferences::lineEditFocusChanged()
{
    if (!timeAcceptable()) {
        if (mpMainWindow)
            mpMainWindow->ShowErrorWindow(tr("Time should be in range 10 to 300 secs"), 3);
        return;
    }
    applyAutoMove();
}

bool CSystemPreferences::eventFilter(QObject *pObject, QEvent *pEvent)
{
    if (pObject == mLineEditTime && pEvent->type() == QEvent::FocusOut)
        lineEditFocusChanged();
    // The event is only observed and then passed on, so the line edit still handles its own loss
    // of focus.
    return QWidget::eventFilter(pObject, pEvent);
}
