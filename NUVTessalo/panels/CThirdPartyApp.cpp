/*
 * Fills a side panel with tool buttons taken from the application map that the master's feature
 * object holds. The constructor lays out the grid, has the master set up that object and only then
 * adds the buttons, because without the object the grid stays empty. Each button carries its map
 * key as accessible name, and a click uses that key to look up the path in the same map and write
 * it to the log.
 */
#include "CThirdPartyApp.h"

#include "CMainWindow.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CTpAppFeature.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QToolButton>

CThirdPartyApp::CThirdPartyApp(QWidget *pParent, CMainWindow *pMainWindow)
    : QWidget(nullptr)
{
    setObjectName(QStringLiteral("CThirdPartyApp"));
    resize(544, 514);
    QPalette oPalette = palette();
    for (QPalette::ColorGroup eGroup : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        oPalette.setColor(eGroup, QPalette::Base, Qt::white);
        oPalette.setColor(eGroup, QPalette::Window, Qt::white);
    }
    setPalette(oPalette);
    setAutoFillBackground(false);
    setWindowTitle(tr("ThirdParty"));
    gridLayoutWidget = new QWidget(this);
    gridLayoutWidget->setObjectName(QStringLiteral("gridLayoutWidget"));
    gridLayoutWidget->setGeometry(10, 0, 521, 511);
    mGridLayoutApps = new QGridLayout(gridLayoutWidget);
    mGridLayoutApps->setObjectName(QStringLiteral("mGridLayoutApps"));
    mGridLayoutApps->setContentsMargins(0, 0, 0, 0);

    setParent(pParent);
    pmMainWindow = pMainWindow;
    setWindowTitle(tr("THIRDPARTY"));
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    CNUVMaster *pMaster = pmMainWindow ? pmMainWindow->Master() : nullptr;
    // Without a main window or master the panel remains usable as a widget, with an empty grid.
    if (!pMaster)
        return;
    pMaster->SlotInitTPtyAppFeture();
    SetThirdPartyAppBtns(pMaster->mpData->mstrConfigPath);
}

// Nothing is removed first, so a second call would put new buttons into the same grid cells as the
// old ones.
void CThirdPartyApp::SetThirdPartyAppBtns(const QString &strFolder)
{
    CNUVMaster *pMaster = pmMainWindow ? pmMainWindow->Master() : nullptr;
    if (!pMaster || !pMaster->mpTpAppFeature)
        return;
    const QMap<QString, QString> &mapApps = pMaster->mpTpAppFeature->mmapThirdPartyApp;
    int i = 0;
    // QMap iterates in key order, so the buttons are sorted by display name, not by their order in
    // the file.
    for (auto it = mapApps.constBegin(); it != mapApps.constEnd(); ++it, ++i) {
        // Only the last suffix is cut: "calc.v2.exe" gives "calc.v2", and the icon looked for is
        // "calc.v2.exe.png".
        const QString strBase = QFileInfo(it.value()).completeBaseName();
        CNUVFunc::WriteLog(QStringLiteral("CTHAF"), it.key());
        CNUVFunc::WriteLog(QStringLiteral("CTHAF"), strFolder + QLatin1Char('/') + strBase);
        QToolButton *pButton = new QToolButton(gridLayoutWidget);
        pButton->setIconSize(QSize(80, 80));
        pButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        pButton->setStyleSheet(QStringLiteral("border:no"));
        const QString strIcon = strFolder + QLatin1Char('/') + strBase + QStringLiteral(".exe.png");
        pButton->setIcon(QIcon(strIcon));
        pButton->setProperty("iconPath", strIcon);
        pButton->setText(it.key());
        // The click slot reads this name back as the map key, so it has to stay equal to it.
        pButton->setAccessibleName(it.key());
        // Index 5, the sixth application, lands in row 1, column 1.
        mGridLayoutApps->addWidget(pButton, i / 4, i % 4);
        connect(pButton, &QToolButton::clicked, this, &CThirdPartyApp::SlotExeBtnClicked);
    }
}

void CThirdPartyApp::SlotExeBtnClicked(bool)
{
    // sender() is null when the slot is called directly rather than by a signal; the command then
    // stays empty and an empty line is logged.
    QToolButton *pButton = qobject_cast<QToolButton *>(sender());
    CNUVMaster *pMaster = pmMainWindow ? pmMainWindow->Master() : nullptr;
    QString strCommand;
    if (pButton && pMaster && pMaster->mpTpAppFeature)
        strCommand = pMaster->mpTpAppFeature->mmapThirdPartyApp.value(pButton->accessibleName());
    CNUVFunc::WriteLog(QStringLiteral("CTPEBC"), QStringLiteral("EXBC"));
    CNUVFunc::WriteLog(QStringLiteral("CTPEBC"), strCommand);
}
