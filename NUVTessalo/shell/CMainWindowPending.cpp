// Operations of windows and engine parts that this build does not hold yet:
// the window of files offered by paired gateways.
// The main window's hooks call them where those parts would do the work;
// until the parts are in place each one records in the trace log that it was
// reached, with what, and returns (a creation reports that no window was
// made).
#include "CMainWindow.h"

#include "CNUVFunc.h"

static void notInThisBuild(const char *pszName, const QString &strDetail = QString())
{
    CNUVFunc::WriteLog(QStringLiteral("CMWPEND"), strDetail.isEmpty()
                                                      ? QLatin1String(pszName)
                                                      : QLatin1String(pszName) + QLatin1Char(' ') + strDetail);
}

static QString flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// Window of files offered by paired gateways.
bool CMainWindow::pendingCreatePairFTWindow()
{
    notInThisBuild("CPairFTWindow");
    return false;
}
void CMainWindow::pendingPairFTAddUrl(const QString &strUrl) { notInThisBuild("FileUrlToDownload", strUrl); }
void CMainWindow::pendingClosePairFTWindow() { notInThisBuild("CPairFTWindow::CloseWindow"); }

