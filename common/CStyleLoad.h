#ifndef CSTYLELOAD_H
#define CSTYLELOAD_H

#include <QObject>
#include <QString>

// The brand's style sheets, one text per kind of window or widget. The brand
// is "Tessalo" (blue) or "Oro" (red and grey); any other value gives empty
// sheets, except the rules the participant, media and chat sheets carry for
// every brand. Shared by the client and the settings program.
class CStyleLoad : public QObject
{
public:
    CStyleLoad() = default;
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

private:
    bool isTessalo() const { return mstrAppName == QLatin1String("Tessalo"); }
    bool isOro() const { return mstrAppName == QLatin1String("Oro"); }
    QString pick(const char *pszTessalo, const char *pszOro) const;

    QString mstrAppName;
};

#endif
