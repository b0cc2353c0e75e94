// The feature panel: building the buttons from the room's feature codes and
// restating them from the session (icons, visibility).
//
// Feature code "B<n>" has the value n - 1, "BL" (a blank cell) 24; a code
// that is not in the table reads as 0 ("B1", no button). Codes match exactly.
#include "CFeaturesWindow.h"

#include "CMainWindow.h"
#include "CNUVData.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "PanelSupport.h"

#include <QApplication>
#include <QDebug>
#include <QGridLayout>
#include <QPalette>
#include <QToolButton>

namespace {

// One row holds what buildButton and SetFeatures need to make a button: its key, caption, icon,
// click slot and log trace. The strings are plain literals, so the table needs no setup at run
// time and the rows own nothing.
struct FeatureButton
{
    // Becomes the accessible name and with it the key in mFeatureButtonMap, so the state methods
    // must look a button up by exactly this text.
    const char *pszName;
    // Stored untranslated. QT_TRANSLATE_NOOP marks it for extraction under the class's own
    // context, where tr() in buildButton finds it later.
    const char *pszCaption;
    const char *pszIcon;
    // Bare slot name without signature. SetFeatures adds "(bool)" and resolves it at run time, so
    // a renamed slot still compiles but its button no longer connects.
    const char *pszSlot;
    const char *pszTrace;
};

// Indexed by the code's value; a null name builds no button.
const FeatureButton kButtons[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    {"CHAT", QT_TRANSLATE_NOOP("CFeaturesWindow", "Chat"), ":/l/CHAT.png", "SlotChat", "ECH"},
    {"CLOUD", QT_TRANSLATE_NOOP("CFeaturesWindow", "Cloud"), ":/l/CLOUD.png", "SlotCloudConnect", "ECLOU"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    {"STARTCOLLAB", QT_TRANSLATE_NOOP("CFeaturesWindow", "Start Collaboration"), ":/l/startcollaboration.png",
     "SlotCollabClicked", "ECOLL"},
    {"FILTRANS", QT_TRANSLATE_NOOP("CFeaturesWindow", "File Transfer"), ":/l/FILETRANSFER.png", "SlotFileTransfer",
     "EFTRNS"},
    {"MULTMEDIA", QT_TRANSLATE_NOOP("CFeaturesWindow", "Multimedia"), ":/l/MULTIMEDIA.png", "SlotMultimedia", "EMMM"},
    {"WHITEBOARD", QT_TRANSLATE_NOOP("CFeaturesWindow", "Whiteboard"), ":/l/WHITEBOARD.png", "SlotWhiteBoard", "EWHB"},
    {"REMOTEDESKTOP", QT_TRANSLATE_NOOP("CFeaturesWindow", "View Main Display"), ":/l/REMOTEDESKTOP.png",
     "SlotRemoteDesktop", "EVIG"},
    {"DISPLAYCONTROL", QT_TRANSLATE_NOOP("CFeaturesWindow", "Enable Control"), ":/l/displaycontrol.png",
     "SlotGrantControllClicked", "ENBCOL"},
    {"CARDSTART", QT_TRANSLATE_NOOP("CFeaturesWindow", "HDMI Input 1"), ":/l/thirdpartyinput.png",
     "SlotOpenCaptureCard", "EHDM1"},
    {"CARDSTART1", QT_TRANSLATE_NOOP("CFeaturesWindow", "HDMI Input 2"), ":/l/thirdpartyinput1.png",
     "SlotOpenCaptureCard1", "EHDM2"},
    {"PIPMODEON", QT_TRANSLATE_NOOP("CFeaturesWindow", "Picture in Picture"), ":/l/PIPMode.png", "SlotPIPModeState",
     "EPIP"},
    {"SKYPE", QT_TRANSLATE_NOOP("CFeaturesWindow", "Skype"), ":/l/skype.png", "SlotSkype", "ESKY"},
    {"GOTOMETING", QT_TRANSLATE_NOOP("CFeaturesWindow", "GoToMeeting"), ":/l/gotomeeting.png", "gotoMeeting", "EGTM"},
    {"WEBEX", QT_TRANSLATE_NOOP("CFeaturesWindow", "webex"), ":/l/webex2.png", "SlotGotoWebex", "EWEBE"},
    {"MLYNC", QT_TRANSLATE_NOOP("CFeaturesWindow", "Microsoft Lync"), ":/l/microsoftlync.png", "SlotGotoLync",
     "EMLYNC"},
    {"BROWSER", QT_TRANSLATE_NOOP("CFeaturesWindow", "Web Browsing"), ":/l/browser.png", "SlotLoadBrowser", "EWEB"},
    {"SCREENSHARE", QT_TRANSLATE_NOOP("CFeaturesWindow", "Screen Share"), ":/l/SCREENSHARE.png", "SlotScreenShare",
     "ESCR"},
    {"THIRDPARTYAPP", QT_TRANSLATE_NOOP("CFeaturesWindow", "Third Party Apps"), ":/l/thirdpartyapps.png",
     "SlotShowIcons", "ECHD"},
    {"SHUTDOWN", QT_TRANSLATE_NOOP("CFeaturesWindow", "ShutDown"), ":/l/shutdown.png", "SlotPowerOff", "ESHD"},
    {"REBOOT", QT_TRANSLATE_NOOP("CFeaturesWindow", "Reboot"), ":/l/reboot.png", "SlotReboot", "ERBOOT"},
    {"SETTING", QT_TRANSLATE_NOOP("CFeaturesWindow", "Settings"), ":/l/SETTINGS.png", "SlotSettings", "ESETT"},
    {"TOUCH", QT_TRANSLATE_NOOP("CFeaturesWindow", "Resize"), ":/l/touch.png", "SlotTouchControllClicked", "ERSI"},
};
// One past the last table row (23), so a blank must be handled before kButtons is indexed. A new
// row at the end of the table would take this value and force it to move.
const int knBlank = 24;

} // namespace

// Lays out the form first, then attaches parent and main window, and builds the buttons last.
// SetFeatures reads pmMainWindow for the column count and the button style, and needs the code map
// filled, so those steps must come before it.
CFeaturesWindow::CFeaturesWindow(QWidget *pParent, CMainWindow *pMainWindow)
    : QWidget(nullptr)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CFeaturesWindow"));
    resize(559, 514);
    QPalette oPalette = palette();
    // All three colour groups are set so the panel stays white when it loses focus or is disabled.
    for (QPalette::ColorGroup eGroup : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        oPalette.setColor(eGroup, QPalette::Base, QColor(255, 255, 255, 255));
        oPalette.setColor(eGroup, QPalette::Window, QColor(255, 255, 255, 255));
    }
    setPalette(oPalette);
    // A plain child widget doesn't paint its Window colour by itself; without this the parent
    // would show through.
    setAutoFillBackground(true);
    gridLayoutWidget = new QWidget(this);
    gridLayoutWidget->setObjectName(QStringLiteral("gridLayoutWidget"));
    gridLayoutWidget->setGeometry(0, 0, 541, 481);
    mcGridLayoutFeatures = new QGridLayout(gridLayoutWidget);
    mcGridLayoutFeatures->setObjectName(QStringLiteral("mcGridLayoutFeatures"));
    mcGridLayoutFeatures->setSpacing(0);
    mcGridLayoutFeatures->setContentsMargins(0, 0, 0, 0);
    // Lets the grid raise its container's minimum size above the geometry set before. Five columns
    // of 110 pixel buttons need 550, more than the 541 given, so the container widens instead of
    // squeezing the cells.
    mcGridLayoutFeatures->setSizeConstraint(QLayout::SetMinimumSize);
    setWindowTitle(tr("Features"));

    setParent(pParent);
    pmMainWindow = pMainWindow;
    setWindowTitle(tr("FEATURE"));
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    // Must follow setParent, which resets the window flags. None of these flags makes the panel a
    // window, so with a parent it stays embedded.
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint | Qt::Widget);
    CNUVFunc::WriteLog(QStringLiteral("CFWS"), QStringLiteral("C"));
    SetFeatureMap();
    SetFeatures();
    setAcceptDrops(true);
    mButtonBusy = false;
    CNUVFunc::WriteLog(QStringLiteral("CFWE"), QStringLiteral("C"));
}

// The buttons are not deleted here: the grid's container is their parent and goes down with the
// panel. The map holds plain pointers and owns nothing.
CFeaturesWindow::~CFeaturesWindow()
{
    CNUVFunc::WriteLog(QStringLiteral("CFWS"), QStringLiteral("D"));
    close();
    CNUVFunc::WriteLog(QStringLiteral("CFWE"), QStringLiteral("E"));
}

// Null without a main window, so callers check the result before using the session.
CNUVMaster *CFeaturesWindow::master() const
{
    return pmMainWindow ? pmMainWindow->Master() : nullptr;
}

QString CFeaturesWindow::brand() const
{
    return pmMainWindow ? pmMainWindow->ApplicationName() : QString();
}

void CFeaturesWindow::SetFeatureMap()
{
    mFeatureCodeMap.clear();
    // Gives "B1" to "B24" the values 0 to 23, one for each row of kButtons; "B5" gives 4, the
    // STARTCOLLAB row. The upper bound and the table length must change together.
    for (int n = 1; n <= 24; ++n)
        mFeatureCodeMap.insert(QStringLiteral("B") + QString::number(n), n - 1);
    mFeatureCodeMap.insert(QStringLiteral("BL"), knBlank);
}

// Without a session, or when the session is not a gateway, the grid has 4 columns; a gateway gets
// 5, 3 or 4 depending on the OS type. The result is never 0, which SetFeatures relies on when it
// divides by it.
int CFeaturesWindow::columnCount() const
{
    const CNUVMaster *pMaster = master();
    if (!pMaster || !pMaster->mbGateway)
        return 4;
    switch (pMaster->mpData->GetOsType()) {
    case 0:
        return 5;
    case 1:
        return 3;
    default:
        return 4;
    }
}

// Takes knBlank or the index of a filled table row; SetFeatures filters out the empty rows 0 and
// 3. The button is created without a parent and passes to the grid's container when the caller
// adds it to the layout.
QToolButton *CFeaturesWindow::buildButton(int nValue)
{
    QFont oFont = QApplication::font();
    oFont.setPointSize(10);
    QToolButton *pButton = new QToolButton;
    pButton->setFont(oFont);
    pButton->setFixedSize(110, 95);
    pButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    pButton->setAutoRaise(true);
    if (pmMainWindow)
        pButton->setStyleSheet(pmMainWindow->StyleLoader().LoadToolButton());
    pButton->setIconSize(QSize(80, 60));
    // A blank is a disabled button of the same fixed size, so it holds its cell open. It returns
    // here because 24 lies outside the table.
    if (nValue == knBlank) {
        CNUVFunc::WriteLog(QStringLiteral("FETFNC"), QStringLiteral("EBLNK"));
        pButton->setAccessibleName(QStringLiteral("BLANK"));
        pButton->setEnabled(false);
        return pButton;
    }
    const FeatureButton &oRow = kButtons[nValue];
    CNUVFunc::WriteLog(QStringLiteral("FETFNC"), QString::fromLatin1(oRow.pszTrace));
    PanelSupport::setButtonIcon(pButton, QString::fromLatin1(oRow.pszIcon));
    pButton->setAccessibleName(QString::fromLatin1(oRow.pszName));
    pButton->setText(tr(oRow.pszCaption));
    return pButton;
}

// Walks the room's code list once, places a button per usable code and files it under its
// accessible name. A code listed twice gets two buttons, but the map keeps the later one, so state
// changes reach that one alone.
void CFeaturesWindow::SetFeatures()
{
    CNUVFunc::WriteLog(QStringLiteral("CFWSFS"), QStringLiteral("SF"));
    mFeatureButtonMap.clear();
    const int nColumns = columnCount();
    const QStringList lstCodes = CNUVMaster::slstFeatures;
    qDebug() << "sslfeature" << lstCodes;
    int nRow = -1;
    int nColumn = 0;
    for (int i = 0; i < lstCodes.size(); ++i) {
        // Starts a new row on each multiple of the column count, the first code included, which is
        // why nRow begins at -1. With 4 columns, index 5 lands in row 1, column 1.
        if (i % nColumns == 0) {
            ++nRow;
            nColumn = 0;
        }
        const int nValue = mFeatureCodeMap.value(lstCodes.at(i), 0);
        // Values 0 and 3 have empty table rows, so they fall through both branches and leave the
        // cell free, as do unknown codes, which read as 0.
        if (nValue == knBlank) {
            mCurrentButton = buildButton(nValue);
            mcGridLayoutFeatures->addWidget(mCurrentButton, nRow, nColumn);
        } else if (nValue != 0 && nValue != 3 && nValue < knBlank) {
            mCurrentButton = buildButton(nValue);
            if (nValue == 4)
                mcGridLayoutFeatures->setColumnStretch(nColumn, 0);
            mcGridLayoutFeatures->addWidget(mCurrentButton, nRow, nColumn);
            // The leading "1" is the prefix the SLOT() macro adds, written by hand because the
            // slot name comes from the table. For CHAT the string becomes "1SlotChat(bool)".
            connect(mCurrentButton, SIGNAL(clicked(bool)), this,
                    (QByteArray("1") + kButtons[nValue].pszSlot + "(bool)").constData());
        }
        // The last button built stays current, so a gap stores it again
        // under the same name (no change).
        if (mCurrentButton)
            mFeatureButtonMap.insert(mCurrentButton->accessibleName(), mCurrentButton);
        ++nColumn;
    }
    // Shows every mapped button whatever the session says, so after a rebuild SetFeatButtonState
    // has to run to hide the unavailable ones again. qAsConst keeps the loop from detaching the
    // map.
    for (QToolButton *pButton : qAsConst(mFeatureButtonMap))
        pButton->setVisible(true);
    CNUVFunc::WriteLog(QStringLiteral("CFWSFE"), QStringLiteral("SF"));
}

// ------------------------------------------------------------ button states

void CFeaturesWindow::setIcon(const QString &strName, const QString &strPath)
{
    // value() yields null for a name that is not in the map, so a feature missing from the room's
    // list is skipped and callers need no check.
    if (QToolButton *pButton = mFeatureButtonMap.value(strName))
        PanelSupport::setButtonIcon(pButton, strPath);
}

void CFeaturesWindow::setVisibleButton(const QString &strName, bool bVisible)
{
    if (QToolButton *pButton = mFeatureButtonMap.value(strName))
        pButton->setVisible(bVisible);
}

// Restates icons and visibility from the session's flags, first by OS type and then for
// collaboration. It creates no buttons, so SetFeatures must have filled the map.
void CFeaturesWindow::SetFeatButtonState()
{
    CNUVMaster *pMaster = master();
    if (!pMaster)
        return;
    const CNUVData *pData = pMaster->mpData.data();
    const int nOs = pData->GetOsType();
    const int nCards = pMaster->mnUnitValue;
    // The icon shows what a click would do next: while control is granted it is the disabling one.
    const QString strControl = pData->mbControlled ? QStringLiteral(":/l/displaycontroldisable.png")
                                                   : QStringLiteral(":/l/displaycontrol.png");
    if (nOs == 0) {
        // A count of -1 hides both capture inputs and picture in picture, 1 hides the second
        // input, and 2 shows it again. Other counts leave visibility as it was.
        if (nCards == -1) {
            setVisibleButton(QStringLiteral("CARDSTART"), false);
            setVisibleButton(QStringLiteral("PIPMODEON"), false);
            setVisibleButton(QStringLiteral("CARDSTART1"), false);
        } else if (nCards == 1) {
            setVisibleButton(QStringLiteral("CARDSTART1"), false);
        } else if (nCards == 2) {
            setVisibleButton(QStringLiteral("CARDSTART1"), true);
        }
        // A gateway on this OS type gets the touch and screen share icons and leaves here, so its
        // control, remote display and collaboration buttons are untouched.
        if (pMaster->mbGateway) {
            setIcon(QStringLiteral("TOUCH"), pData->mbTouch ? QStringLiteral(":/l/touch-disable.png")
                                                           : QStringLiteral(":/l/touch.png"));
            SetShareScreenButtonState();
            return;
        }
        setIcon(QStringLiteral("DISPLAYCONTROL"), strControl);
        setIcon(QStringLiteral("REMOTEDESKTOP"), pData->mbViewing ? QStringLiteral(":/l/REMOTEDESKTOP_active.png")
                                                                 : QStringLiteral(":/l/REMOTEDESKTOP.png"));
    } else if (nOs == 1) {
        if (nCards == -1) {
            setVisibleButton(QStringLiteral("CARDSTART"), false);
            setVisibleButton(QStringLiteral("PIPMODEON"), false);
        }
        setIcon(QStringLiteral("DISPLAYCONTROL"), strControl);
    }
    // Catches gateways on the other OS types, since type 0 has already returned; collaboration
    // buttons are restated for non-gateway sessions alone.
    if (pMaster->mbGateway)
        return;
    // The lookup key depends on the state, STOPCOLLAB while collaborating and STARTCOLLAB
    // otherwise. If the map has no such key, icon and text both stay as they are.
    if (pData->mbCollaboration) {
        setIcon(QStringLiteral("STOPCOLLAB"), QStringLiteral(":/l/stopcollaboration.png"));
        if (QToolButton *pButton = mFeatureButtonMap.value(QStringLiteral("STOPCOLLAB")))
            pButton->setText(tr("Stop Collaboration"));
    } else {
        setIcon(QStringLiteral("STARTCOLLAB"), QStringLiteral(":/l/startcollaboration.png"));
        if (QToolButton *pButton = mFeatureButtonMap.value(QStringLiteral("STARTCOLLAB")))
            pButton->setText(tr("Start Collaboration"));
    }
}

// Also callable on its own as a slot, so it checks the session itself. It follows mbViewing, the
// same flag that drives the REMOTEDESKTOP icon.
void CFeaturesWindow::SetShareScreenButtonState()
{
    const CNUVMaster *pMaster = master();
    if (!pMaster || !mFeatureButtonMap.contains(QStringLiteral("SCREENSHARE")))
        return;
    setIcon(QStringLiteral("SCREENSHARE"), pMaster->mpData->mbViewing ? QStringLiteral(":/l/SCREENSHARE_active.png")
                                                                      : QStringLiteral(":/l/SCREENSHARE.png"));
}

// Ends the busy state unconditionally, so an extra call does no harm.
void CFeaturesWindow::SlotSetButtonValue()
{
    mButtonBusy = false;
}
