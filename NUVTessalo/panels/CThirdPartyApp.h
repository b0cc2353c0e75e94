#ifndef CTHIRDPARTYAPP_H
#define CTHIRDPARTYAPP_H

#include <QWidget>

class CMainWindow;
class QGridLayout;

// The outside-application panel ("ThirdPartyApp_Window"): one button per
// application of the engine's list, four to a row, with the icon
// "<program base name>.exe.png" of the config folder. A click resolves the
// application's program path and records it; nothing is started from here.
class CThirdPartyApp : public QWidget
{
    Q_OBJECT
public:
    CThirdPartyApp(QWidget *pParent, CMainWindow *pMainWindow);

    void SetThirdPartyAppBtns(const QString &strFolder);

    QWidget *gridLayoutWidget = nullptr;
    QGridLayout *mGridLayoutApps = nullptr;
    CMainWindow *pmMainWindow = nullptr;

public slots:
    void SlotExeBtnClicked(bool bChecked);
};

#endif
