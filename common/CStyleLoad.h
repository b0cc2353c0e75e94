#ifndef CSTYLELOAD_H
#define CSTYLELOAD_H

#include <QObject>
#include <QString>

// The brand's style sheets, one text per kind of window or widget. The brand
// is "Tessalo" (blue) or "Oro" (red and grey); any other value gives empty
// sheets, except the rules the participant, media and chat sheets carry for
// every brand. Shared by the client and the settings program.
//
// The settings program makes its instances with a parent; each one decides
// the brand once, when it is made: "Oro" when <unit home>/oro.txt exists,
// else "Tessalo". Its sheets (StyleSheetFor..., StyleForPrsdBtn,
// StyleSheetBtn) are defined in the settings program's tree.
class CStyleLoad : public QObject
{
public:
    CStyleLoad() = default;
    explicit CStyleLoad(QObject *pParent);
    ~CStyleLoad() override;

    void setAppName(const QString &strBrand) { mstrAppName = strBrand; }
    QString appName() const { return mstrAppName; }

    QString LoadMainWindowCss() const;
    QString LoadParticipantWindowCss() const;
    QString LoadMediaWindowCss() const;
    QString LoadChatWindowCss() const;
    QString LoadFileTransferWindowCss() const;
    QString LoadScrollBarCss() const;
    QString LoadPushBtnCss() const;
    QString LoadToolButton() const;
    QString LoadCheckBoxCss() const;
    QString LoadLabelNoBorderCss() const;
    QString LoadClientPrefLabelCss() const;
    QString LoadMousePadWidgetCss() const;

    // Settings program.
    QString StyleSheetForLogin() const;
    QString StyleSheetForMainWindow() const;
    QString StyleForPrsdBtn() const;
    QString StyleSheetForTitle() const;
    QString StyleSheetForLANSettings() const;
    QString StyleSheetForRoomCode() const;
    QString StyleSheetForConfigurations() const;
    QString StyleSheetForWallPaper() const;
    QString StyleSheetForAuthentication() const;
    QString StyleSheetForWifi() const;
    QString StyleSheetForThirdPartyApp() const;
    QString StyleSheetBtn() const;

private:
    bool isTessalo() const { return mstrAppName == QLatin1String("Tessalo"); }
    bool isOro() const { return mstrAppName == QLatin1String("Oro"); }
    QString pick(const char *pszTessalo, const char *pszOro) const;

    QString mstrAppName;
};

#endif
