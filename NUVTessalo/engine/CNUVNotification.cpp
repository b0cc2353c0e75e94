/*
 * Carries key and value pairs between the engine and the presentation programs. Outgoing pairs
 * enter at SendNotification, which posts them on the notification center if the build has one and
 * otherwise turns two of the keys into viewer-link commands. Incoming pairs reach valueRecived
 * through the observers that addNotification registers, and the key picks the engine call. The one
 * state kept between incoming pairs is mbClosed, which ties a closing to the disconnect that
 * follows it.
 */
#include "CNUVNotification.h"

#include "CLinuxViewerClnt.h"
#include "CEngineWindow.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CNotificationCenter.h"
#include "CPartCall.h"

#include <QCoreApplication>
#include <QFile>

// pEngine must not be null and its data path must be set by now, since the center is made from it
// here. mpCenter is null when no factory is installed, so addNotification and SendNotification
// test it.
CNUVNotification::CNUVNotification(CNUVMaster *pEngine, QObject *pParent)
    : QObject(pParent)
    , mpEngine(pEngine)
{
    CNUVFunc::WriteLog(QStringLiteral("WNS"), QStringLiteral("C"));
    mpCenter = CNotificationCenter::create(pEngine->mstrDataPath, this);
    CNUVFunc::WriteLog(QStringLiteral("WNE"), QStringLiteral("C"));
}

// The class has no Q_OBJECT, so the inherited tr would look texts up under QObject; naming the
// context here keeps them under CNUVNotification.
QString CNUVNotification::tr(const char *pszText)
{
    return QCoreApplication::translate("CNUVNotification", pszText);
}

const QStringList &CNUVNotification::ReceivedKeys()
{
    static const QStringList s_lstKeys = {
        QStringLiteral("-ksbViewerClosed"),      QStringLiteral("-ksbServerClosed"),
        QStringLiteral("-ksbConnectionRefused"), QStringLiteral("-ksbViewerClosed"),
        QStringLiteral("-ksbViewerServerClosed"), QStringLiteral("-ksbViewerServerDisconnected"),
        QStringLiteral("-ksbScreenNumber"),      QStringLiteral("-ksbDisplayCount"),
        QStringLiteral("-ksbNetworkSpeed"),      QStringLiteral("-ksbNetworkName"),
        QStringLiteral("-ksbNetworkPoweroff")};
    return s_lstKeys;
}

// Call it once: each call registers the whole key list again. The callbacks hold a bare pointer to
// this object, so the center must not deliver after the bridge is gone.
void CNUVNotification::addNotification()
{
    CNUVFunc::WriteLog(QStringLiteral("WNANS"), QStringLiteral("A"));
    if (mpCenter) {
        for (const QString &strKey : ReceivedKeys()) {
            mpCenter->addObserver(QStringLiteral("ReverseNotification"), strKey,
                                  [this](const QVariantMap &mapInfo) {
                                      valueRecived(mapInfo.value(QStringLiteral("CommandSymbol")).toString(),
                                                   mapInfo.value(QStringLiteral("NewValue")).toString());
                                  });
        }
    }
    CNUVFunc::WriteLog(QStringLiteral("WNANE"), QStringLiteral("A"));
}

void CNUVNotification::Post(CNotificationCenter *pCenter, const QString &strKey, const QString &strValue)
{
    QVariantMap mapInfo;
    mapInfo.insert(QStringLiteral("CommandSymbol"), strKey);
    mapInfo.insert(QStringLiteral("NewValue"), strValue);
    pCenter->post(QStringLiteral("ChangedNotification"), strKey, mapInfo);
}

void CNUVNotification::SendNotification(const QString &strKey, const QString &strValue)
{
    if (mpCenter) {
        Post(mpCenter, strKey, strValue);
    } else if (strKey == QLatin1String("-ksbCaptureCard")) {
        if (mpEngine->mbGateway) {
            const QString strRunning = mpEngine->mpData->mstrConfigPath + QStringLiteral("/running.txt");
            // Only the values 10 and 20 leave running.txt in place; with 11, for example, it is
            // removed. The viewer command below follows in either case and carries the code
            // without the value.
            if (strValue != QLatin1String("10") && strValue != QLatin1String("20") && QFile::exists(strRunning))
                QFile::remove(strRunning);
            if (mpEngine->mpViewerClient)
                mpEngine->mpViewerClient->SendCommand(CLinuxViewerClnt::knCaptureCard);
        }
    } else if (strKey == QLatin1String("-ksbPIPMode")) {
        if (mpEngine->mpViewerClient)
            mpEngine->mpViewerClient->SendCommand(CLinuxViewerClnt::knPipMode);
    }
    CNUVFunc::WriteLog(QStringLiteral("WNSNE"), QStringLiteral("SNCV"));
}

void CNUVNotification::valueRecived(const QString &strKey, const QString &strValue)
{
    CNUVFunc::WriteLog(QStringLiteral("WNVRS"), QStringLiteral("VRCV"));
    if (strKey == QLatin1String("-ksbViewerClosed") || strKey == QLatin1String("-ksbServerClosed")) {
        mpEngine->SetGatewayViewState(false);
    } else if (strKey == QLatin1String("-ksbViewerServerClosed")) {
        mbClosed = true;
        EngineWindow::showNotice(
            mpEngine->mpMainWindow,
            tr("Either presentation started in full screen or no more space available for display"), 3);
        EngineWindow::toggleDisplay(mpEngine->mpMainWindow);
    } else if (strKey == QLatin1String("-ksbViewerServerDisconnected")
               || strKey == QLatin1String("-ksbConnectionRefused")) {
        // The closing has already shown its own notice, so the disconnect or refusal after it
        // stays quiet and uses up the flag. After one ViewerServerClosed the first Disconnected
        // gives no Error 20, a second one does.
        if (!mbClosed)
            mpEngine->onSlotErrorGenratedRecived(tr("Error 20 Network timed out."), 1);
        mbClosed = false;
    } else if (strKey == QLatin1String("-ksbScreenNumber")) {
        mpEngine->mpData->mnScreenNumber = strValue.toInt();
    } else if (strKey == QLatin1String("-ksbDisplayCount")) {
        mpEngine->SetNoOfPatDisplaying(strValue.toInt());
        mpEngine->SetFullButtonsOnDisplay();
    } else if (strKey == QLatin1String("-ksbNetworkSpeed")) {
        // Text that is no number converts to 0 and is dropped with the zero and negative speeds.
        const double dSpeed = strValue.toDouble();
        if (dSpeed > 0)
            mpEngine->calculateBandwidth(float(dSpeed));
    } else if (strKey == QLatin1String("-ksbNetworkPoweroff")) {
        mpEngine->onSlotErrorGenratedRecived(tr("Error 21 Network timed out."), 1);
    } else if (strKey == QLatin1String("-ksbNetworkName")) {
        mpEngine->onSlotErrorGenratedRecived(tr("Error 22 Network timed out."), 1);
    }
    CNUVFunc::WriteLog(QStringLiteral("WNVRE"), QStringLiteral("VRCV"));
}
