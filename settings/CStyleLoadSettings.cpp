/*
 * Builds the Qt style sheets for the login window, the main window and its pages in one of two
 * brand colour schemes. The constructor fixes the brand name, and the sheet methods then choose
 * between a blue Tessalo text and a dark grey Oro text, mostly through pick with Tessalo first and
 * Oro second. Larger sheets start from that brand part and append rules common to both brands. The
 * rules find their widgets by object name, so renaming a widget in a form silently drops its
 * styling.
 */
#include "CStyleLoad.h"

#include "CUnitConfig.h"

#include <QFile>

// The settings program's brand sheets. Each instance decides the brand once,
// when it is made; the flag file's content is not read.

CStyleLoad::CStyleLoad(QObject *pParent)
    : QObject(pParent)
    , mstrAppName(QFile::exists(CUnitConfig::homePath() + QStringLiteral("/oro.txt")) ? QStringLiteral("Oro")
                                                                                       : QStringLiteral("Tessalo"))
{
}

// The ten page buttons of the main window, as one selector list.
static const char s_szPageButtons[] =
    "QPushButton#btnLanSetting,#btnThirdParty,#btnRoomSettings,#btnConfiguration,#btnSysControl,"
    "#btnWallpapr,#btnAuthentication,#btnWifi,#btnReboot,#btnShutdown";

// Has no object name, so it applies to every push button under the widget that gets the sheet.
// Only the Tessalo main window uses this constant.
static const char s_szHover[] = "QPushButton:hover{background-color: rgb(25,172,223); color: rgb(255,255,255)}";
// Places the group title in the margin above the frame, 10 pixels from the left. The sheets that
// append it also give their group boxes a top margin of 0.5em, which makes room for the title.
static const char s_szGroupTitle[] = "QGroupBox::title {subcontrol-origin: margin;left: 10px;padding: 0 3px 0 3px;}";

QString CStyleLoad::StyleSheetForLogin() const
{
    // Only the Tessalo text has a hover rule; an Oro login button keeps its grey under the mouse.
    return pick("QPushButton#btnLogin{background-color:rgb(0,147,208);color:rgb(255, 255, 255);}"
                "QPushButton:hover{background-color: rgb(25,172,223); color: rgb(255,255,255)}",
                "QPushButton#btnLogin{background-color:rgb(64,64,65);color:rgb(255, 255, 255);}");
}

QString CStyleLoad::StyleSheetForMainWindow() const
{
    // The selector list has no braces of its own, so a declaration block must follow it directly.
    // In that list QPushButton qualifies only the first name; the others match by object name
    // alone.
    const QString strButtons = QLatin1String(s_szPageButtons);
    if (isTessalo())
        return strButtons + QStringLiteral("{background-color:rgb(0,147,208);color:rgb(255, 255, 255);}")
            + QLatin1String(s_szHover) + QStringLiteral("QLabel#lblVersion,#lblSeting{color:rgb(27, 127, 197);}");
    if (isOro())
        return strButtons + QStringLiteral("{background-color:rgb(64,64,65);color:rgb(255, 255, 255);}")
            + QStringLiteral("QLabel#lblVersion,#lblSeting{color:rgb(64, 64, 65);}");
    // With neither brand the sheet is empty and the widgets keep their default look.
    return QString();
}

QString CStyleLoad::StyleForPrsdBtn() const
{
    // Tessalo is tested first; a null colour stands for neither brand and gives an empty sheet.
    const char *pszColour = isTessalo() ? "0,147,208" : isOro() ? "64,64,65" : nullptr;
    if (!pszColour)
        return QString();
    // The reverse of the normal button: white background with the brand colour for border and
    // text. The one arg call fills both %1 places, so Tessalo gets border-color: rgb(0,147,208)
    // and color:rgb(0,147,208). It binds to the literal alone, before the selector list is joined
    // on.
    return QLatin1String(s_szPageButtons)
        + QStringLiteral("{background-color:rgb(255,255,255);border-color: rgb(%1);border-radius: 4px;"
                         "border-width: 2px ;border-style:ridge;color:rgb(%1);}")
              .arg(QLatin1String(pszColour));
}

QString CStyleLoad::StyleSheetForTitle() const
{
    // The images are compiled-in Qt resources, as the ":/" prefix shows. Tessalo draws its logo
    // over a background picture, Oro over flat light grey.
    return pick("QLabel#lblTitle{background-image: url(:/new/prefix1/TOP-BAR.png);image: url(:/new/prefix1/tessalobig.png);}",
                "QLabel#lblTitle{background-color:rgb(235,235,235);image: url(:/new/prefix1/Oro_Setting.png);}");
}

QString CStyleLoad::StyleSheetForLANSettings() const
{
    QString strSheet = pick("QPushButton#btnAplySeting{background-color:rgb(0,147,208);color:rgb(255, 255, 255);}",
                            "QPushButton#btnAplySeting{background-color:rgb(64, 64, 65);color:rgb(255, 255, 255);}");
    // The label rule is added only to a brand sheet that exists, so an empty result stays empty
    // instead of styling the labels alone.
    if (!strSheet.isEmpty())
        strSheet += QStringLiteral("QLabel#lblIPAddr,#lblSubMask,#lblDfaultGateway,#lblDNSSrvr1,#lblDNSSrvr2{color:rgb(0,0,0);}");
    return strSheet;
}

QString CStyleLoad::StyleSheetForRoomCode() const
{
    QString strSheet = pick("QPushButton#btnApply{background-color:rgb(0,147,208);color:rgb(255, 255, 255);}",
                            "QPushButton#btnApply{background-color:rgb(64,64,65);color:rgb(255, 255, 255);}");
    // Leaves before the common rules are added, so without a brand the page gets no styling at
    // all.
    if (strSheet.isEmpty())
        return strSheet;
    strSheet += QStringLiteral("QLabel#lblRefreshTime{color:rgb(0,0,0);}");
    strSheet += QStringLiteral("QCheckBox#chkShowRoomName,#chkActvatRCode,#chkShwDateOnWal,#chkDualDisplay,"
                               "#chkAlwysShwOnWall{color:rgb(0,0,0);}");
    // This rule and the next name the same group box but set different properties, so both take
    // effect. Each appended piece is a complete rule, which is why no separator is needed between
    // them.
    strSheet += QStringLiteral("QGroupBox#groupBox{color:rgb(0,0,0);}");
    strSheet += QStringLiteral("QGroupBox#groupBox{border: 1px solid white;border-radius: 9px;margin-top: 0.5em;}");
    strSheet += QLatin1String(s_szGroupTitle);
    strSheet += QStringLiteral("QLabel#lblNote{color:rgb(255,0,0);}");
    return strSheet;
}

QString CStyleLoad::StyleSheetForConfigurations() const
{
    // Both brands colour the same check boxes black; only the button colour differs. The semicolon
    // before a closing brace is optional in a style sheet, so the two endings mean the same.
    return pick("QPushButton#btnResetPIP{background-color:rgb(0,147,208);color:rgb(255, 255, 255);}"
                "QCheckBox#chkActvatPIP,#chkActvateSysLog,#chkMediaMod,#chkQuikClintAcess{color:rgb(0,0,0);}",
                "QPushButton#btnResetPIP{background-color:rgb(64,64,65);color:rgb(255, 255, 255);}"
                "QCheckBox#chkActvatPIP,#chkActvateSysLog,#chkMediaMod,#chkQuikClintAcess{color:rgb(0,0,0)}");
}

QString CStyleLoad::StyleSheetForWallPaper() const
{
    return pick("QPushButton#btnImportWallpapers,#btnSetWallpaper{background-color:rgb(0,147,208);color:rgb(255, 255, 255);}",
                "QPushButton#btnImportWallpapers,#btnSetWallpaper{background-color:rgb(64,64,65);color:rgb(255, 255, 255);}");
}

QString CStyleLoad::StyleSheetForAuthentication() const
{
    // The Oro text names two more labels than the Tessalo one, lblTessaloGrp and lblActivDirGrp,
    // so the label rule cannot simply be moved to the common part below.
    QString strSheet = pick("QPushButton#btnApply{background-color:rgb(0,147,208);color:rgb(255, 255, 255);}"
                            "QLabel#lblActivDirDomain,#lblModerator,#lblParticipant{color:rgb(0,0,0);}",
                            "QPushButton#btnApply{background-color:rgb(64,64,65);color:rgb(255, 255, 255);}"
                            "QLabel#lblActivDirDomain,#lblModerator,#lblParticipant,#lblTessaloGrp,"
                            "#lblActivDirGrp{color:rgb(0,0,0);}");
    if (strSheet.isEmpty())
        return strSheet;
    strSheet += QStringLiteral("QCheckBox#chkActvatPresentMode{color:rgb(0,0,0);}");
    // Colour and frame of the two group boxes are separate rules over the same pair of names; a
    // new group box has to be added to both.
    strSheet += QStringLiteral("QGroupBox#gbActiveDirSettings,#gbAuthenticateMode{color:rgb(0,0,0);}");
    strSheet += QStringLiteral("QGroupBox#gbActiveDirSettings,#gbAuthenticateMode{border: 1px solid white;"
                               "border-radius: 9px;margin-top: 0.5em;}");
    strSheet += QLatin1String(s_szGroupTitle);
    strSheet += QStringLiteral("QRadioButton#rbDatabseBased,#rbActiveDir,#rbGroupBased,#rbOUBased{color:rgb(0,0,0);}");
    return strSheet;
}

QString CStyleLoad::StyleSheetForWifi() const
{
    // The name btnApply also appears in the room code, authentication and StyleSheetBtn sheets,
    // with the same colours for each brand; a colour change has to be made in all of them.
    QString strSheet = pick("QPushButton#btnApply,#btnCreateUSB{background-color:rgb(0,147,208);color:rgb(255, 255, 255);}",
                            "QPushButton#btnApply,#btnCreateUSB{background-color:rgb(64,64,65);color:rgb(255, 255, 255);}");
    if (strSheet.isEmpty())
        return strSheet;
    strSheet += QStringLiteral("QLabel#lblSSID,#lblPassword,#lblChannelList{color:rgb(0,0,0);}");
    strSheet += QStringLiteral("QCheckBox#chkMacClient,#chkWindowsClient,#chkBoxEnableInternet{color:rgb(0,0,0);}");
    strSheet += QStringLiteral("QGroupBox#grpUSBCreator{color:rgb(0,0,0);}");
    strSheet += QStringLiteral("QGroupBox#grpUSBCreator{border: 1px solid white;border-radius: 9px;margin-top: 0.5em;}");
    strSheet += QLatin1String(s_szGroupTitle);
    strSheet += QStringLiteral("QRadioButton#rbWifiOn,#rbWifiOff{color:rgb(0,0,0);}");
    return strSheet;
}

QString CStyleLoad::StyleSheetForThirdPartyApp() const
{
    return pick("QPushButton#btnAddApp,#btnInstallApp,#btnAdvance{background-color:rgb(0,147,208);color:rgb(255, 255, 255);}",
                "QPushButton#btnAddApp,#btnInstallApp,#btnAdvance{background-color:rgb(64,64,65);color:rgb(255, 255, 255);}");
}

QString CStyleLoad::StyleSheetBtn() const
{
    // Covers buttons only, so the result of pick is returned as it is, with no common rules to
    // add.
    return pick("QPushButton#btnChkStatus,#btnApply{background-color:rgb(0,147,208);color:rgb(255, 255, 255);}",
                "QPushButton#btnChkStatus,#btnApply{background-color:rgb(64,64,65);color:rgb(255, 255, 255);}");
}
