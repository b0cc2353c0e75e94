/*
 * Helpers the settings pages share, written as free functions that keep no state between calls. A
 * page passes in its brand string, and the title and icon derived from it dress both the modal
 * message box and the wait window; an unknown brand leaves Qt's defaults. Commands go out through
 * the main window's control link. Outside programs are looked up through CUnitConfig and are
 * either run to their end or detached. The wait window takes a pair of calls: the page that
 * creates it must also drop it.
 */
#include "CPageSupport.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "CMainWindow.h"
#include "CSCControl.h"
#include "CScreens.h"
#include "CStyleLoad.h"
#include "CUnitConfig.h"
#include "CChildProcess.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QProgressBar>

namespace SettingsPage {

bool isTessalo(const QString &strBrand)
{
    return strBrand == QLatin1String("Tessalo");
}

// The brand flag file makes the Oro brand; its value is written "Oro" by the
// style source and "ORO" in the titles, and both mean the one brand.
bool isOro(const QString &strBrand)
{
    return strBrand.compare(QLatin1String("ORO"), Qt::CaseInsensitive) == 0;
}

QString brandTitle(const QString &strBrand)
{
    if (isTessalo(strBrand))
        return QStringLiteral("Tessalo");
    if (isOro(strBrand))
        return QStringLiteral("ORO");
    return QString();
}

// An empty result doubles as the sign for an unknown brand: showBox and createWaitFrame test it
// and then set neither title nor icon.
QString brandIcon(const QString &strBrand)
{
    if (isTessalo(strBrand))
        return QStringLiteral(":/new/prefix1/icon-32x32.png");
    if (isOro(strBrand))
        return QStringLiteral(":/new/prefix1/oroicon-32x32.png");
    return QString();
}

QMessageBox::StandardButton showBox(const QString &strBrand, const QString &strText,
                                    QMessageBox::StandardButtons eButtons,
                                    QMessageBox::StandardButton eDefault, bool bWhite, bool bIconPixmap)
{
    QMessageBox oBox;
    if (bWhite)
        oBox.setStyleSheet(QStringLiteral("background-color:rgb(255,255,255);"));
    const QRect rcDesktop = Screens::desktop();
    // The position uses the desktop's size and not its origin: on 1920 x 1080 the box goes to 660,
    // 380.
    oBox.move(rcDesktop.width() / 3 + 20, rcDesktop.height() / 3 + 20);
    oBox.setWindowFlags(Qt::WindowStaysOnTopHint);
    const QString strIcon = brandIcon(strBrand);
    if (!strIcon.isEmpty()) {
        oBox.setWindowTitle(brandTitle(strBrand));
        oBox.setWindowIcon(QIcon(strIcon));
        if (bIconPixmap)
            oBox.setIconPixmap(QPixmap(strIcon));
    }
    oBox.setText(strText);
    oBox.setStandardButtons(eButtons);
    oBox.setDefaultButton(eDefault);
    return QMessageBox::StandardButton(oBox.exec());
}

QFrame *createWaitFrame(const QWidget *pMainWindow, const QString &strBrand, QProgressBar **ppBar)
{
    QFrame *pFrame = new QFrame;
    pFrame->setObjectName(QStringLiteral("frmPleaseWait"));
    pFrame->setFrameStyle(QFrame::Box | QFrame::Plain);
    pFrame->setWindowModality(Qt::ApplicationModal);
    // Without a main window the origin stands in, which puts the frame at 200, 200. The frame has
    // no parent, so the caller owns it.
    const QPoint ptMain = pMainWindow ? pMainWindow->pos() : QPoint();
    pFrame->setGeometry(ptMain.x() + 200, ptMain.y() + 200, 200, 100);
    pFrame->setStyleSheet(QStringLiteral("background-color: rgb(255,255,255);"));
    const QString strIcon = brandIcon(strBrand);
    if (!strIcon.isEmpty()) {
        pFrame->setWindowTitle(brandTitle(strBrand));
        pFrame->setWindowIcon(QIcon(strIcon));
    }
    pFrame->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

    QLabel *pLabel = new QLabel(QApplication::translate("CMainWindow", "Please Wait"), pFrame);
    pLabel->setObjectName(QStringLiteral("lblPleaseWait"));
    pLabel->setAlignment(Qt::AlignCenter);
    pLabel->setGeometry(1, 10, 198, 20);

    // Wider than the window on purpose: its right end is cut off.
    QProgressBar *pBar = new QProgressBar(pFrame);
    pBar->setObjectName(QStringLiteral("pbPleaseWait"));
    // 199 of the bar's 240 pixels lie inside the 200 pixel frame, so the fill reaches the visible
    // edge at a value of about 83, before the range ends.
    pBar->setGeometry(1, 40, 240, 30);
    pBar->setFormat(QString());
    pBar->setRange(0, 100);
    pBar->setValue(0);
    // The bar is a child of the frame: a pointer kept by the caller dangles once dropWaitFrame has
    // run.
    if (ppBar)
        *ppBar = pBar;
    return pFrame;
}

// Taking the pointer by reference lets the reset reach the caller's variable, so a second drop
// finds null and does nothing.
void dropWaitFrame(QFrame *&pFrame)
{
    if (!pFrame)
        return;
    pFrame->close();
    delete pFrame;
    pFrame = nullptr;
}

void sendCommand(CMainWindow *pMainWindow, const QString &strCmd, const QString &strP1,
                 const QString &strP2, const QString &strP3, const QString &strP4, const QString &strP5)
{
    if (!pMainWindow || !pMainWindow->mpSCControl)
        return;
    const QString e;
    // Thirteen fields in fixed order: two blanks, the command, five parameters, five blanks; strP1
    // is therefore the fourth.
    pMainWindow->mpSCControl->SendCommand(e, e, strCmd, strP1, strP2, strP3, strP4, strP5, e, e, e, e, e);
}

static QString programFor(const QString &strName, const QString &strDefault)
{
    return CUnitConfig::programPath(strName, strDefault);
}

int runProgram(const QString &strName, const QString &strDefault, const QStringList &lstArgs, bool bKeepOutput)
{
    CChildProcess oProcess;
    if (bKeepOutput) {
        oProcess.setProcessChannelMode(QProcess::ForwardedChannels);
    } else {
        oProcess.setStandardOutputFile(QProcess::nullDevice());
        oProcess.setStandardErrorFile(QProcess::nullDevice());
    }
    oProcess.start(programFor(strName, strDefault), lstArgs);
    if (!oProcess.waitForStarted(30000))
        return -1;
    // The page waits for the program, as a desktop tool does for its user.
    oProcess.waitForFinished(-1);
    // exitCode() is meaningful just for a normal exit, so a crash is folded into the same -1 as a
    // failed start.
    if (oProcess.exitStatus() != QProcess::NormalExit)
        return -1;
    return oProcess.exitCode();
}

bool startProgram(const QString &strName, const QString &strDefault, const QStringList &lstArgs)
{
    return QProcess::startDetached(programFor(strName, strDefault), lstArgs);
}

QString usbMountFolder()
{
    return CUnitConfig::sysPath(QStringLiteral("/tmp/tessalolic"));
}

QString privateTempFolder()
{
    const QByteArray baFolder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/Tessalo"));
    // EEXIST is no failure here, since the checks below judge a folder that was already there.
    if (::mkdir(baFolder.constData(), 0700) != 0 && errno != EEXIST) {
        qWarning("settings: cannot make the scratch folder %s: %s", baFolder.constData(), std::strerror(errno));
        return QString();
    }
    struct stat oStat;
    // lstat looks at the entry itself, so a symbolic link fails S_ISDIR even if it points to a
    // folder. Mode 0755 passes, while 0775 is refused for its group write bit.
    if (::lstat(baFolder.constData(), &oStat) != 0 || !S_ISDIR(oStat.st_mode) || oStat.st_uid != ::geteuid()
        || (oStat.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        qWarning("settings: %s is not a folder of this user's alone; its scratch files are not written",
                 baFolder.constData());
        return QString();
    }
    return QFile::decodeName(baFolder);
}

QString brandOf(const CStyleLoad *pStyle)
{
    return pStyle ? pStyle->appName() : QString();
}

} // namespace SettingsPage
