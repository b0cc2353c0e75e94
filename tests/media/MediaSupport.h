#ifndef MEDIASUPPORT_H
#define MEDIASUPPORT_H

// Small pieces shared by the media tests: the room unit's own client set up
// as after a room login, its media panel, the notices it shows, the client
// store read back with sqlite3 and clips made with ffmpeg.

#include "CBuildTraits.h"
#include "TestEnv.h"
#include "CMainWindow.h"
#include "CMedia.h"
#include "CMultimediaWindow.h"
#include "CNUVAlertWindow.h"
#include "CNUVData.h"
#include "CNUVMaster.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

namespace MediaSupport {

inline void installBuildTraits()
{
    if (!CBuildTraits::current())
        CBuildTraits::install(tessaloBuildTraits());
}

// The engine as a room login leaves it, without the XMPP session: unit and
// own address 127.0.0.1, a user name, staff group.
inline void setLoggedIn(CMainWindow *pWindow, const QString &strUser = QStringLiteral("tester"))
{
    CNUVMaster *pMaster = pWindow->Master();
    pMaster->mstrUnitAddress = QStringLiteral("127.0.0.1");
    pMaster->mpData->mstrUnitAddress = QStringLiteral("127.0.0.1");
    pMaster->mpData->mstrOwnAddress = QStringLiteral("127.0.0.1");
    pMaster->mpData->mstrUserName = strUser;
    pMaster->mstrUserName = strUser;
    pMaster->mpData->mstrGroupId = QStringLiteral("4");
    pMaster->mbLoggedIn = true;
}

inline CMultimediaWindow *openPanel(CMainWindow *pWindow)
{
    if (pWindow->CurrentWindow() != QLatin1String("Multimedia_Window"))
        pWindow->OnMultimediaClicked(true);
    return qobject_cast<CMultimediaWindow *>(pWindow->SidePanel(QStringLiteral("Multimedia_Window")));
}

inline QStringList alertTexts()
{
    QStringList lstTexts;
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (CNUVAlertWindow *pAlert = qobject_cast<CNUVAlertWindow *>(pWidget))
            if (pAlert->isVisible())
                lstTexts << pAlert->mcTextToSet->toPlainText();
    return lstTexts;
}

// The notices in the order they are shown (an application event filter).
class NoticeRecorder : public QObject
{
public:
    NoticeRecorder() { qApp->installEventFilter(this); }
    ~NoticeRecorder() override { qApp->removeEventFilter(this); }
    // The notices shown since the last call: once nExpected have come, and
    // whatever follows them within a short window.
    QStringList take(int nExpected = 0)
    {
        (void)QTest::qWaitFor([&]() { return mlstTexts.size() >= nExpected; }, 10000);
        QTest::qWait(20);
        const QStringList lst = mlstTexts;
        mlstTexts.clear();
        return lst;
    }
    bool eventFilter(QObject *pObject, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::Show)
            if (CNUVAlertWindow *pAlert = qobject_cast<CNUVAlertWindow *>(pObject))
                mlstTexts << pAlert->mcTextToSet->toPlainText();
        return false;
    }

private:
    QStringList mlstTexts;
};

inline void closeAlerts()
{
    // A closed alert deletes itself later: wait until each one has gone.
    QList<QPointer<CNUVAlertWindow>> lstClosed;
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (CNUVAlertWindow *pAlert = qobject_cast<CNUVAlertWindow *>(pWidget)) {
            lstClosed << pAlert;
            pAlert->close();
        }
    (void)QTest::qWaitFor([&]() {
        return std::all_of(lstClosed.cbegin(), lstClosed.cend(),
                           [](const QPointer<CNUVAlertWindow> &pAlert) { return pAlert.isNull(); });
    }, 5000);
}

// Rows of MediaInformationTable as the sqlite3 program reads them,
// "name|type|size|location" in key order.
inline QStringList storeRows(const QString &strDatabase)
{
    QProcess oSqlite;
    oSqlite.start(QStringLiteral("sqlite3"),
                  {QStringLiteral("-separator"), QStringLiteral("|"), strDatabase,
                   QStringLiteral("select MediaName, MediaType, MediaSize, MediaLocation from "
                                  "MediaInformationTable order by MediaId")});
    if (!TestEnv::waitEnded(oSqlite, 60000))
        return {QStringLiteral("sqlite3 did not finish")};
    return QString::fromUtf8(oSqlite.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The names shown in the panel's table, in row order.
inline QStringList tableNames(CMultimediaWindow *pPanel)
{
    QStringList lstNames;
    for (int nRow = 0; nRow < pPanel->mcTblWidgetMediaList->rowCount(); ++nRow)
        lstNames << pPanel->mcTblWidgetMediaList->item(nRow, 0)->text();
    return lstNames;
}

// An h264/aac mp4 of the test pattern.
inline bool makeClip(const QString &strPath, int nSeconds)
{
    QProcess oFfmpeg;
    const QString strLength = QString::number(nSeconds);
    oFfmpeg.start(QStringLiteral("ffmpeg"),
                  {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                   QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("testsrc=duration=%1:size=320x240:rate=25").arg(strLength), QStringLiteral("-f"),
                   QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=%1").arg(strLength),
                   QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                   QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                   QStringLiteral("-shortest"), strPath});
    return TestEnv::waitEnded(oFfmpeg, 60000) && oFfmpeg.exitCode() == 0;
}

} // namespace MediaSupport

#endif
