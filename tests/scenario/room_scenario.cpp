// The room scenario: a participant's client (in-process, its desktop on an X
// server of its own, its own data folder) goes through a meeting with a room
// unit that already runs as scripts/room-unit.sh starts it (NUVApiServer,
// NUVPlayer, NUVMouseServer, NUVViewer and the unit's own client, against
// the real servers). Run by tests/scenario/roomscenario.sh and by
// scripts/room-scenario.sh; TESSALO_VAR names the unit's folder (its data
// folder is TESSALO_HOME there, else $TESSALO_VAR/unit).
//
// A staff member's laptop (the same program with ROOM_SCENARIO_ROLE=staff, a
// process of its own: RoomStaff.h) joins the room with a staff account: the
// presentation waits for its grant, and the two laptops chat. A room user
// at the room display uses the whiteboard of the unit's own client through
// the display's pointer and keyboard (RoomDisplayUser.h).
//
// Every step prints one line "room-scenario: <step>: ok|FAIL (<seconds>)",
// and the end prints the timeline, with the bare baseline beside a step
// where there is one.
#include "CBuildTraits.h"
#include "CFileTrasfer.h"
#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVData.h"
#include "CNUVMaster.h"
#include "CParticipantTraits.h"
#include "CChatWindow.h"
#include "CParticipantWindow.h"
#include "RoomDisplayUser.h"
#include "RoomStaff.h"
#include "ShellTestMain.h"
#include "CUnitConfig.h"
#include "TestEnv.h"
#include "XmppPeer.h"
#include "TransferPeer.h"

#include <QXmppClient.h>
#include <QXmppConfiguration.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <memory>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const int knStepMs = 60000;
const int knToneHz = 440;
const QString kUnitAddress = QStringLiteral("127.0.0.1");
const QString kAdminJid = QStringLiteral("tessaloadmin@127.0.0.1");

// The four quarters of the presenter's test pattern.
const QList<QColor> kPattern = {QColor(230, 20, 20), QColor(20, 200, 20), QColor(20, 20, 230), QColor(240, 240, 240)};

QString unitHome()
{
    const QByteArray baHome = qgetenv("ROOM_UNIT_HOME");
    return baHome.isEmpty() ? TestEnv::varDir() + QStringLiteral("/unit") : QString::fromLocal8Bit(baHome);
}

QString unitConfig(const QString &strName)
{
    return unitHome() + QStringLiteral("/config/") + strName;
}

QString firstLine(const QString &strPath)
{
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(oFile.readLine()).trimmed();
}

// The room display: ROOM_DISPLAY, else the X server of scripts/services.sh.
QString roomDisplay()
{
    const QByteArray baDisplay = qgetenv("ROOM_DISPLAY");
    if (!baDisplay.isEmpty())
        return QString::fromLocal8Bit(baDisplay);
    return firstLine(TestEnv::varDir() + QStringLiteral("/services/xvfb/display"));
}

// The unit's share folder, as its client reads it.
QString unitShareFolder()
{
    const QString strFolder = firstLine(unitConfig(QStringLiteral("ShareDirPath.txt")));
    if (!strFolder.isEmpty())
        return strFolder;
    return QString::fromLocal8Bit(qgetenv("TESSALO_SYSROOT")) + QStringLiteral("/var/www/TessaloData");
}

bool listens(quint16 nPort)
{
    QTcpSocket oSocket;
    oSocket.connectToHost(kUnitAddress, nPort);
    return oSocket.waitForConnected(1000);
}

// A screenshot of a whole X display, the room display by default (ffmpeg's
// X11 grabber: the display belongs to other programs).
QImage grabDisplay(const QString &strDisplay)
{
    QProcess oInfo;
    oInfo.start(QStringLiteral("xdpyinfo"), {QStringLiteral("-display"), strDisplay});
    TestEnv::waitEnded(oInfo, 60000);
    const QString strInfo = QString::fromLatin1(oInfo.readAllStandardOutput());
    const QRegularExpressionMatch oSize = QRegularExpression(QStringLiteral("dimensions:\\s+(\\d+)x(\\d+)")).match(strInfo);
    if (!oSize.hasMatch())
        return QImage();
    const int nWidth = oSize.captured(1).toInt();
    const int nHeight = oSize.captured(2).toInt();
    QProcess oGrab;
    oGrab.start(QStringLiteral("ffmpeg"),
                {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("x11grab"),
                 QStringLiteral("-video_size"), QStringLiteral("%1x%2").arg(nWidth).arg(nHeight), QStringLiteral("-i"),
                 strDisplay, QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-pix_fmt"),
                 QStringLiteral("rgb24"), QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-")});
    TestEnv::waitEnded(oGrab, 60000);
    const QByteArray baRaw = oGrab.readAllStandardOutput();
    if (baRaw.size() != nWidth * nHeight * 3)
        return QImage();
    return QImage(reinterpret_cast<const uchar *>(baRaw.constData()), nWidth, nHeight, nWidth * 3,
                  QImage::Format_RGB888)
        .copy();
}

// The mean colour of the middle half of a region.
QColor meanColour(const QImage &oImage, const QRect &oRegion)
{
    const QRect oInner = oRegion.adjusted(oRegion.width() / 4, oRegion.height() / 4, -oRegion.width() / 4,
                                          -oRegion.height() / 4);
    qint64 nR = 0, nG = 0, nB = 0, nCount = 0;
    for (int y = oInner.top(); y <= oInner.bottom(); y += 4)
        for (int x = oInner.left(); x <= oInner.right(); x += 4) {
            const QRgb c = oImage.pixel(x, y);
            nR += qRed(c);
            nG += qGreen(c);
            nB += qBlue(c);
            ++nCount;
        }
    return nCount ? QColor(int(nR / nCount), int(nG / nCount), int(nB / nCount)) : QColor();
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 60 && qAbs(a.green() - b.green()) < 60 && qAbs(a.blue() - b.blue()) < 60;
}

// True when the room display shows the pattern: each quarter of the display
// in its colour (the viewer fills the display with the presenter's screen).
bool displayShowsPattern(QString *pstrSeen, const QString &strDisplay = roomDisplay())
{
    const QImage oShot = grabDisplay(strDisplay);
    if (oShot.isNull()) {
        *pstrSeen = QStringLiteral("no screenshot");
        return false;
    }
    const int w = oShot.width() / 2, h = oShot.height() / 2;
    const QList<QRect> lstQuarters = {QRect(0, 0, w, h), QRect(w, 0, w, h), QRect(0, h, w, h), QRect(w, h, w, h)};
    bool bAll = true;
    pstrSeen->clear();
    for (int i = 0; i < 4; ++i) {
        const QColor c = meanColour(oShot, lstQuarters.at(i));
        *pstrSeen += QStringLiteral("%1,%2,%3 ").arg(c.red()).arg(c.green()).arg(c.blue());
        bAll = bAll && near(c, kPattern.at(i));
    }
    return bAll;
}

// Ends a helper program: terminate, then kill.
void endProcess(QProcess *pProcess)
{
    if (pProcess->state() == QProcess::NotRunning)
        return;
    pProcess->terminate();
    TestEnv::waitEnded(*pProcess, 30000);
}

// The processes a process started that still run, each as "<pid> <name>".
QStringList childProcesses(qint64 nPid)
{
    QProcess oPgrep;
    oPgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-l"), QStringLiteral("-P"), QString::number(nPid)});
    TestEnv::waitEnded(oPgrep, 60000);
    return QString::fromLatin1(oPgrep.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The parent pid of a process, from /proc; -1 when it is gone.
qint64 parentOf(qint64 nPid)
{
    QFile oStat(QStringLiteral("/proc/%1/stat").arg(nPid));
    if (!oStat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray baStat = oStat.readAll();
    // "pid (name) state ppid ...": the name may hold blanks and brackets.
    return baStat.mid(baStat.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

// Ends the staff laptop's program when it did not leave by itself, and its
// X server after it: a program ended by a signal does not stop what it
// started. Its children are held by pidfds taken while it still runs: one
// that ended with it is never mistaken for a later process of another test
// on the machine that was given the same pid.
void endProgramAndChildren(QProcess *pProcess)
{
    const qint64 nParent = pProcess->processId();
    QList<int> lstChildren;
    for (const QString &strChild : childProcesses(nParent)) {
        const qint64 nPid = strChild.section(QLatin1Char(' '), 0, 0).toLongLong();
        const int nFd = int(::syscall(SYS_pidfd_open, pid_t(nPid), 0));
        if (nFd < 0)
            continue;
        // Held now: still the program's child, or some other process.
        if (parentOf(nPid) == nParent)
            lstChildren << nFd;
        else
            ::close(nFd);
    }
    endProcess(pProcess);
    for (const int nFd : qAsConst(lstChildren)) {
        ::syscall(SYS_pidfd_send_signal, nFd, SIGTERM, nullptr, 0);
        ::close(nFd);
    }
}

// The bare baseline of the presentation step: ffplay, full screen on an X
// server of its own, from its start to the first time its screen shows the
// pattern, playing the same presentation over the viewer's RTSP service.
// Returns the seconds, or -1 (with the reason in *pstrWhy).
double ffplayFirstPattern(const QString &strUrl, QString *pstrWhy)
{
    QString strDisplay;
    std::unique_ptr<QProcess> pXvfb(TestEnv::startOwnXvfb(QStringLiteral("640x360x24"), QStringList(), &strDisplay));
    if (!pXvfb) {
        *pstrWhy = QStringLiteral("no X server for ffplay");
        return -1;
    }
    QProcess oPlayer;
    QProcessEnvironment oEnv = QProcessEnvironment::systemEnvironment();
    oEnv.insert(QStringLiteral("DISPLAY"), strDisplay);
    oEnv.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    oPlayer.setProcessEnvironment(oEnv);
    QElapsedTimer oClock;
    oClock.start();
    oPlayer.start(QStringLiteral("ffplay"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-fs"),
                                            QStringLiteral("-an"), QStringLiteral("-rtsp_transport"),
                                            QStringLiteral("tcp"), QStringLiteral("-i"), strUrl});
    double dSeconds = -1;
    QString strSeen;
    if (QTest::qWaitFor([&]() {
            return oPlayer.state() == QProcess::NotRunning || displayShowsPattern(&strSeen, strDisplay);
        }, 30000) && oPlayer.state() != QProcess::NotRunning)
        dSeconds = oClock.nsecsElapsed() / 1e9;
    else
        *pstrWhy = QStringLiteral("ffplay showed no pattern (%1; %2)")
                       .arg(strSeen, QString::fromLocal8Bit(oPlayer.readAllStandardError()).trimmed());
    endProcess(&oPlayer);
    endProcess(pXvfb.get());
    return dSeconds;
}

// Bright pixels (grey > 200) at the bottom left of the room display, where
// the room name and code stand in white.
int roomNamePixels()
{
    const QImage oShot = grabDisplay(roomDisplay());
    if (oShot.isNull())
        return -1;
    const QRect oRegion(0, oShot.height() * 3 / 4, oShot.width() / 2, oShot.height() / 4);
    int nBright = 0;
    for (int y = oRegion.top(); y <= oRegion.bottom(); ++y)
        for (int x = oRegion.left(); x <= oRegion.right(); ++x)
            if (qGray(oShot.pixel(x, y)) > 200)
                ++nBright;
    return nBright;
}

// What a WAV file the receiver writes holds: its length, its level (RMS of
// the first channel, over the last second) and the frequency of that second
// from its zero crossings.
struct ToneCheck
{
    double mdSeconds = 0, mdRms = 0, mdHz = 0;
    QString mstrState = QStringLiteral("not read");
    bool read(const QString &strPath)
    {
        QFile oFile(strPath);
        if (!oFile.open(QIODevice::ReadOnly)) {
            mstrState = QStringLiteral("no file");
            return false;
        }
        const QByteArray ba = oFile.readAll();
        const int nFmt = ba.indexOf("fmt ");
        const int nData = ba.indexOf("data");
        if (!ba.startsWith("RIFF") || nFmt < 0 || nData < 0 || ba.size() < nFmt + 24) {
            mstrState = QStringLiteral("no WAV header yet (%1 bytes)").arg(ba.size());
            return false;
        }
        auto u16 = [&ba](int n) { return int(quint8(ba[n])) | (int(quint8(ba[n + 1])) << 8); };
        const int nChannels = u16(nFmt + 10);
        const int nRate = u16(nFmt + 12) | (u16(nFmt + 14) << 16);
        const int nBits = u16(nFmt + 22);
        if (nBits != 16 || nChannels < 1 || nRate <= 0) {
            mstrState = QStringLiteral("%1 bit, %2 channels, %3 Hz: not 16-bit PCM").arg(nBits).arg(nChannels).arg(nRate);
            return false;
        }
        const int nFrame = 2 * nChannels;
        const int nFrames = (ba.size() - (nData + 8)) / nFrame;
        mdSeconds = double(nFrames) / nRate;
        mstrState = QStringLiteral("%1 s of sound").arg(mdSeconds);
        const int nWindow = qMin(nFrames, nRate);
        if (nWindow < nRate / 10)
            return false;
        double dSum = 0;
        int nCrossings = 0;
        int nLast = 0;
        for (int i = nFrames - nWindow; i < nFrames; ++i) {
            const int nSample = qint16(u16(nData + 8 + i * nFrame));
            dSum += double(nSample) * nSample;
            if ((nLast < 0 && nSample >= 0) || (nLast >= 0 && nSample < 0))
                ++nCrossings;
            nLast = nSample;
        }
        mdRms = std::sqrt(dSum / nWindow);
        mdHz = nCrossings / 2.0 / (double(nWindow) / nRate);
        return true;
    }
};

// The presenter's screen: four coloured quarters over the whole desktop.
class PatternWindow : public QWidget
{
public:
    PatternWindow()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter oPainter(this);
        const int w = width() / 2, h = height() / 2;
        oPainter.fillRect(0, 0, w, h, kPattern.at(0));
        oPainter.fillRect(w, 0, width() - w, h, kPattern.at(1));
        oPainter.fillRect(0, h, w, height() - h, kPattern.at(2));
        oPainter.fillRect(w, h, width() - w, height() - h, kPattern.at(3));
    }
};

} // namespace

class RoomScenario : public QObject
{
    Q_OBJECT
public:
    explicit RoomScenario(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void unitIsRunning();
    void wrongCodeIsRefused();
    void loginWithRoomCode();
    void staffJoins();
    void presentOnRoomDisplay();
    void soundReachesRoomUnit();
    void fileReachesShareFolder();
    void chatBothWays();
    void stopBringsRoomScreensBack();
    void whiteboardOnRoomUnit();
    void logoutLeavesNothing();

private:
    void typeLogin(const QString &strCode);
    qint64 userRows(const QString &strUser);
    // The staff laptop's "staff: <strLine>..." line, waited for.
    bool staffSaid(const QString &strLine, int nTimeoutMs);
    void tellStaff(const QByteArray &baWord);
    bool addAccount(const QString &strUser, const QString &strPassword, int nGroup);
    bool removeAccount(const QString &strUser);
    QString staffJid() const { return mstrStaff + QLatin1Char('@') + kUnitAddress; }

    TestEnv *mpEnv;
    CMainWindow *mpWindow = nullptr;
    CNUVMaster *mpMaster = nullptr;
    PatternWindow *mpPattern = nullptr;
    QProcess *mpStaff = nullptr;
    QString mstrStaffOut;
    QString mstrStaff;
    QString mstrChatIn, mstrChatOut;
    QString mstrNick;             // the participant's account (group 9)
    QString mstrPassword;
    QString mstrStaffPassword;
    QString mstrCode;
    QElapsedTimer mcStepClock;
    QList<QPair<QString, double>> mlstTimeline;
    double mdBareLogin = -1;
    double mdBareStream = -1;
    QString mstrBareStreamWhy;
    double mdStepOverride = -1;   // a step's own time, when it measured a baseline after it
    bool mbSkipped = false;
    QStringList mlstNotPassed;    // steps that failed, or were skipped for a failed one
};

void RoomScenario::initTestCase()
{
    QVERIFY2(mpEnv->servicesUp(), qPrintable(QStringLiteral("no unit.ini in ") + TestEnv::varDir()
                                             + QStringLiteral("/unit/config: is the room unit running?")));
    // The participant's own data folder and the programs it starts.
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
    QDir().mkpath(mpEnv->path(QStringLiteral("user")));
    for (const char *pszProgram : {"NUVPresentationServer", "NuvAud", "audiosend", "AudioSwitcher"})
        mpEnv->setIniValue(QStringLiteral("programs/") + QLatin1String(pszProgram),
                           TestEnv::binDir() + QLatin1Char('/') + QLatin1String(pszProgram));
    // The laptop's sound is the sender's generated tone.
    mpEnv->setIniValue(QStringLiteral("audio/capture_source"), QStringLiteral("tone"));
    mpEnv->setIniValue(QStringLiteral("audio/tone_frequency"), QString::number(knToneHz));
    RoomScenarioShared::installOwnTreeKillall(mpEnv);
    // The room admits accounts only (so that a participant's request waits
    // for a staff member): one of each group, for this run.
    const qint64 nPid = QCoreApplication::applicationPid();
    mstrNick = QStringLiteral("ann%1").arg(nPid);
    mstrPassword = QStringLiteral("ann-pw-%1").arg(nPid);
    mstrStaff = QStringLiteral("staff%1").arg(nPid);
    mstrStaffPassword = QStringLiteral("staff-pw-%1").arg(nPid);
    QVERIFY2(addAccount(mstrNick, mstrPassword, 9) && addAccount(mstrStaff, mstrStaffPassword, 4),
             "the accounts could not be made in the unit database");
    mstrChatIn = QStringLiteral("Hello from %1: agenda item 2 first?").arg(mstrNick);
    mstrChatOut = QStringLiteral("Yes, %1 - go ahead.").arg(mstrNick);
    CBuildTraits::install(new CParticipantTraits);
    mpWindow = new CMainWindow;
    mpMaster = mpWindow->Master();
    mpWindow->show();
}

void RoomScenario::init()
{
    mcStepClock.start();
    // A step that needs an earlier one is skipped once that one failed or
    // was itself skipped, so a broken meeting stops early instead of waiting
    // out each later step.
    static const QHash<QString, QStringList> kNeeds = {
        {QStringLiteral("wrongCodeIsRefused"), {QStringLiteral("unitIsRunning")}},
        {QStringLiteral("loginWithRoomCode"), {QStringLiteral("unitIsRunning")}},
        {QStringLiteral("staffJoins"), {QStringLiteral("unitIsRunning")}},
        {QStringLiteral("presentOnRoomDisplay"), {QStringLiteral("loginWithRoomCode"), QStringLiteral("staffJoins")}},
        {QStringLiteral("soundReachesRoomUnit"), {QStringLiteral("presentOnRoomDisplay")}},
        {QStringLiteral("fileReachesShareFolder"), {QStringLiteral("loginWithRoomCode")}},
        {QStringLiteral("chatBothWays"), {QStringLiteral("loginWithRoomCode"), QStringLiteral("staffJoins")}},
        {QStringLiteral("stopBringsRoomScreensBack"), {QStringLiteral("presentOnRoomDisplay")}},
        {QStringLiteral("whiteboardOnRoomUnit"), {QStringLiteral("unitIsRunning")}},
        {QStringLiteral("logoutLeavesNothing"), {QStringLiteral("loginWithRoomCode")}},
    };
    const QString strStep = QString::fromLatin1(QTest::currentTestFunction());
    for (const QString &strNeeded : kNeeds.value(strStep)) {
        if (mlstNotPassed.contains(strNeeded)) {
            mbSkipped = true;
            mlstNotPassed.append(strStep);
            QSKIP(qPrintable(QStringLiteral("needs %1, which did not pass").arg(strNeeded)));
        }
    }
}

void RoomScenario::cleanup()
{
    const double dSeconds = mdStepOverride >= 0 ? mdStepOverride : mcStepClock.nsecsElapsed() / 1e9;
    mdStepOverride = -1;
    const QString strStep = QString::fromLatin1(QTest::currentTestFunction());
    mlstTimeline.append(qMakePair(strStep, dSeconds));
    if (QTest::currentTestFailed() && !mlstNotPassed.contains(strStep))
        mlstNotPassed.append(strStep);
    std::printf("room-scenario: %s: %s (%.2f s)\n", qPrintable(strStep),
                QTest::currentTestFailed() ? "FAIL" : mbSkipped ? "skipped" : "ok", dSeconds);
    mbSkipped = false;
    std::fflush(stdout);
}

void RoomScenario::cleanupTestCase()
{
    delete mpPattern;
    if (mpStaff) {
        tellStaff("quit");
        if (!TestEnv::waitEnded(*mpStaff, 60000, QStringLiteral("the staff laptop")))
            endProgramAndChildren(mpStaff);
        delete mpStaff;
        mpStaff = nullptr;
    }
    for (const QString &strUser : {mstrNick, mstrStaff})
        if (!removeAccount(strUser))
            std::printf("room-scenario: the account %s could not be removed\n", qPrintable(strUser));
    if (mpMaster && mpMaster->mbLoggedIn)
        mpMaster->SendPresenceAtlogOut(1);
    delete mpWindow;
    std::printf("room-scenario: timeline (seconds per step)\n");
    for (const auto &oStep : qAsConst(mlstTimeline)) {
        std::printf("  %-28s %7.2f", qPrintable(oStep.first), oStep.second);
        if (oStep.first == QLatin1String("loginWithRoomCode") && mdBareLogin >= 0)
            std::printf("   (bare QXmpp login: %.2f)", mdBareLogin);
        if (oStep.first == QLatin1String("presentOnRoomDisplay") && mdBareStream >= 0)
            std::printf("   (ffplay to the pattern on its screen, same stream: %.2f)", mdBareStream);
        else if (oStep.first == QLatin1String("presentOnRoomDisplay"))
            std::printf("   (no ffplay baseline: %s)", qPrintable(mstrBareStreamWhy));
        std::printf("\n");
    }
    std::fflush(stdout);
}

void RoomScenario::typeLogin(const QString &strCode)
{
    const QString strWhy = RoomScenarioShared::accountLogin(mpWindow, mstrNick, mstrPassword, strCode);
    QVERIFY2(strWhy.isEmpty(), qPrintable(strWhy));
}

bool RoomScenario::addAccount(const QString &strUser, const QString &strPassword, int nGroup)
{
    QSqlDatabase oDb = mpEnv->database(QStringLiteral("scenario"));
    QSqlQuery oQuery(oDb);
    if (!oQuery.prepare(QStringLiteral("INSERT INTO AppUserList (AppLoginName, Password, Active, ModifyDate) "
                                       "VALUES (?, md5(?), 'Y', now())")))
        return false;
    oQuery.addBindValue(strUser);
    oQuery.addBindValue(strPassword);
    if (!oQuery.exec())
        return false;
    const QVariant vId = oQuery.lastInsertId();
    if (!oQuery.prepare(QStringLiteral("INSERT INTO AppUserGroups (AppuserID, AppGroupID) VALUES (?, ?)")))
        return false;
    oQuery.addBindValue(vId);
    oQuery.addBindValue(nGroup);
    return oQuery.exec();
}

qint64 RoomScenario::userRows(const QString &strUser)
{
    QSqlDatabase oDb = mpEnv->database(QStringLiteral("scenario"));
    if (!oDb.isOpen())
        return -1;
    QSqlQuery oQuery(oDb);
    oQuery.prepare(QStringLiteral("SELECT COUNT(*) FROM UserLoggedIn WHERE UserName = ?"));
    oQuery.addBindValue(strUser);
    if (!oQuery.exec() || !oQuery.next())
        return -1;
    return oQuery.value(0).toLongLong();
}

bool RoomScenario::staffSaid(const QString &strLine, int nTimeoutMs)
{
    const QString strWanted = QStringLiteral("staff: ") + strLine;
    return QTest::qWaitFor([&]() {
        if (mpStaff->state() == QProcess::NotRunning)
            return true;
        mstrStaffOut += QString::fromUtf8(mpStaff->readAll());
        // A failed step of the staff laptop ends the wait.
        return mstrStaffOut.contains(strWanted) || mstrStaffOut.contains(QLatin1String("FAIL!"));
    }, nTimeoutMs) && mstrStaffOut.contains(strWanted);
}

void RoomScenario::tellStaff(const QByteArray &baWord)
{
    if (mpStaff && mpStaff->state() == QProcess::Running)
        mpStaff->write(baWord + '\n');
}

// An account of the scenario, its UserLoggedIn rows and the XMPP account the
// display program registered for its login.
bool RoomScenario::removeAccount(const QString &strUser)
{
    QSqlDatabase oDb = mpEnv->database(QStringLiteral("scenario"));
    if (!oDb.isOpen())
        return false;
    bool bOk = true;
    for (const char *pszSql :
         {"DELETE g FROM AppUserGroups g JOIN AppUserList u ON g.AppuserID = u.AppUserID WHERE u.AppLoginName = ?",
          "DELETE FROM AppUserList WHERE AppLoginName = ?", "DELETE FROM UserLoggedIn WHERE UserName = ?"}) {
        QSqlQuery oQuery(oDb);
        bOk = oQuery.prepare(QLatin1String(pszSql)) && (oQuery.addBindValue(strUser), oQuery.exec()) && bOk;
    }
    TestEnv::ejabberdctl({QStringLiteral("unregister"), strUser, kUnitAddress});
    return bOk;
}

// 1. The room unit's programs are up and the room code is on.
void RoomScenario::unitIsRunning()
{
    for (quint16 nPort : {9982, 9984, 9989, 9990, 9991})
        QVERIFY2(listens(nPort), qPrintable(QStringLiteral("nothing listens on %1").arg(nPort)));
    QVERIFY2(QFileInfo::exists(unitConfig(QStringLiteral("roomcode.txt"))), "the room code is off");
    QVERIFY2(firstLine(unitConfig(QStringLiteral("chkPresentationMode.txt"))) == QLatin1String("1"),
             "the room does not admit database accounts only (config/chkPresentationMode.txt holding 1)");
    // The code the room display shows, from the display program's own file.
    QVERIFY(QTest::qWaitFor([this]() {
        mstrCode = firstLine(unitConfig(QStringLiteral("roomcodevalue.txt")));
        return !mstrCode.isEmpty();
    }, knStepMs));
    QVERIFY2(!roomDisplay().isEmpty(), "no room display");
}

// 2. A wrong code is refused with the room's own words, and no session starts.
void RoomScenario::wrongCodeIsRefused()
{
    QString strWrong = mstrCode;
    strWrong[0] = strWrong.at(0) == QLatin1Char('1') ? QLatin1Char('2') : QLatin1Char('1');
    typeLogin(strWrong);
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->mclabelRCAvail->isVisible(), knStepMs);
    QTRY_COMPARE_WITH_TIMEOUT(mpWindow->mclabelRCAvail->toolTip(),
                              QStringLiteral("You are not authenticated to join this room. Room code does not match."),
                              knStepMs);
    QVERIFY(!mpMaster->mbLoggedIn);
    QVERIFY(mpWindow->mwidgetLogin->isVisible());
}

// 3. The right code lets the participant in: its XMPP session is up and the
// unit's client has it in the room.
void RoomScenario::loginWithRoomCode()
{
    // The bare baseline: a QXmpp login of a fresh account on the same server.
    {
        const QString strUser = mstrNick + QStringLiteral("bare");
        const QString strPassword = QStringLiteral("bare-pw");
        XmppPeer::registerAccount(XmppPeer::servicesServer(kUnitAddress), strUser, strPassword);
        QXmppClient oClient;
        QXmppConfiguration oConfig;
        oConfig.setHost(kUnitAddress);
        oConfig.setDomain(kUnitAddress);
        oConfig.setUser(strUser);
        oConfig.setPassword(strPassword);
        oConfig.setIgnoreSslErrors(true);
        bool bIn = false;
        connect(&oClient, &QXmppClient::connected, [&bIn]() { bIn = true; });
        QElapsedTimer oClock;
        oClock.start();
        oClient.connectToServer(oConfig);
        if (QTest::qWaitFor([&bIn]() { return bIn; }, 20000))
            mdBareLogin = oClock.nsecsElapsed() / 1e9;
        oClient.disconnectFromServer();
        TestEnv::ejabberdctl({QStringLiteral("unregister"), strUser, kUnitAddress});
        mcStepClock.start();
    }
    typeLogin(mstrCode);
    QTRY_VERIFY_WITH_TIMEOUT(mpMaster->mbLoggedIn, knStepMs);
    QTRY_VERIFY_WITH_TIMEOUT(mpMaster->mpData->mmapParticipants.contains(kAdminJid), knStepMs);
    // The unit's client marks the participant's row as joined.
    QTRY_VERIFY_WITH_TIMEOUT(userRows(mstrNick) > 0, knStepMs);
    QCOMPARE(mpMaster->mpData->mstrGroupId, QStringLiteral("9"));
}

// 3b. A staff member joins from a laptop of its own, with an account of the
// unit's database in the staff group; the participant's client sees it in
// the room as staff.
void RoomScenario::staffJoins()
{
    mpStaff = new QProcess(this);
    QProcessEnvironment oEnv = QProcessEnvironment::systemEnvironment();
    oEnv.insert(QStringLiteral("ROOM_SCENARIO_ROLE"), QStringLiteral("staff"));
    oEnv.insert(QStringLiteral("ROOM_STAFF_USER"), mstrStaff);
    oEnv.insert(QStringLiteral("ROOM_STAFF_PASSWORD"), mstrStaffPassword);
    oEnv.insert(QStringLiteral("ROOM_CODE"), mstrCode);
    oEnv.insert(QStringLiteral("ROOM_PARTICIPANT"), mstrNick);
    oEnv.insert(QStringLiteral("ROOM_CHAT_IN"), mstrChatIn);
    oEnv.insert(QStringLiteral("ROOM_CHAT_OUT"), mstrChatOut);
    // Its own data folder and X server come from its own scratch unit.
    oEnv.remove(QStringLiteral("TESSALO_HOME"));
    oEnv.remove(QStringLiteral("DISPLAY"));
    mpStaff->setProcessEnvironment(oEnv);
    mpStaff->setProcessChannelMode(QProcess::MergedChannels);
    mpStaff->start(QCoreApplication::applicationFilePath(), {QStringLiteral("-silent")});
    QVERIFY2(staffSaid(QStringLiteral("logged in"), 2 * knStepMs),
             qPrintable(QStringLiteral("the staff laptop: ") + mstrStaffOut));
    QTRY_VERIFY_WITH_TIMEOUT(mpMaster->mpData->mmapParticipants.value(staffJid()).mnGroupId == 4, knStepMs);
}

// 4. The participant asks for the display: the room unit's client asks the
// staff member, whose allow window shows the request; the participant
// waits (its screen is not on the room display) until the staff member
// clicks the grant, and then its screen (the test pattern) appears on the
// room display.
void RoomScenario::presentOnRoomDisplay()
{
    QVERIFY(mpMaster->mbLoggedIn);
    QVERIFY(mpStaff);
    mpPattern = new PatternWindow;
    mpPattern->show();
    mpPattern->raise();
    QVERIFY(QTest::qWaitForWindowExposed(mpPattern));
    mpWindow->mcpushbtnDisplay->click();
    QVERIFY2(staffSaid(QStringLiteral("asked: ") + mstrNick + QStringLiteral(" is requesting for display"), knStepMs),
             qPrintable(QStringLiteral("the staff laptop: ") + mstrStaffOut));
    // Waiting for the grant: the participant announced it waits, and
    // nothing of it is on the room display.
    QTRY_COMPARE_WITH_TIMEOUT(mpMaster->mpData->mmapOwnDetails.value(mpMaster->mpData->mstrOwnJid).mnState, 2,
                              knStepMs);
    QVERIFY(!mpMaster->mbPresenting);
    QString strSeen;
    QVERIFY2(!displayShowsPattern(&strSeen), "the room display showed the pattern before the grant");
    std::printf("room-scenario:   asked the staff after %.2f s\n", mcStepClock.nsecsElapsed() / 1e9);
    tellStaff("grant");
    QVERIFY2(staffSaid(QStringLiteral("granted"), knStepMs),
             qPrintable(QStringLiteral("the staff laptop: ") + mstrStaffOut));
    QTRY_VERIFY_WITH_TIMEOUT(mpMaster->mbPresenting, knStepMs);
    // The pattern stays on top of the client's own windows.
    mpPattern->raise();
    QVERIFY2(QTest::qWaitFor([&strSeen]() { return displayShowsPattern(&strSeen); }, 2 * knStepMs),
             qPrintable(QStringLiteral("the room display shows (quarters) ") + strSeen));
    const double dStep = mcStepClock.nsecsElapsed() / 1e9;

    // The bare baseline, not part of the step's time: a plain player
    // (ffplay) to the same picture of the same presentation, which the
    // viewer also serves over RTSP.
    mdBareStream = ffplayFirstPattern(QStringLiteral("rtsp://%1:5544/%1.sdp").arg(kUnitAddress), &mstrBareStreamWhy);
    mdStepOverride = dStep;
}

// 4b. Its sound: the client's audio sender on the laptop, the receiver the
// unit's client started for it on the unit; the tone arrives in the
// receiver's output file (ROOM_SOUND_FILE: the unit's [audio] output_file
// with output_driver "wav").
void RoomScenario::soundReachesRoomUnit()
{
    const QString strFile = QString::fromLocal8Bit(qgetenv("ROOM_SOUND_FILE"));
    mbSkipped = strFile.isEmpty();
    if (mbSkipped)
        QSKIP("ROOM_SOUND_FILE is not set: the unit's receiver writes no file to look at");
    QVERIFY(mpMaster->mbPresenting);
    ToneCheck oCheck;
    QVERIFY2(QTest::qWaitFor([&]() { return oCheck.read(strFile) && oCheck.mdSeconds > 2.0; }, knStepMs),
             qPrintable(QStringLiteral("%1: %2").arg(strFile, oCheck.mstrState)));
    std::printf("room-scenario:   the receiver's file: %.1f s, %.0f Hz, rms %.0f\n", oCheck.mdSeconds, oCheck.mdHz,
                oCheck.mdRms);
    QVERIFY2(oCheck.mdRms > 1000, qPrintable(QStringLiteral("only silence (rms %1)").arg(oCheck.mdRms)));
    QVERIFY2(qAbs(oCheck.mdHz - knToneHz) < knToneHz * 0.1,
             qPrintable(QStringLiteral("a sound of %1 Hz, not the tone").arg(oCheck.mdHz)));
}

// 5. A file the participant shares with the room reaches the unit's share
// folder, through the server's proxy, byte for byte.
void RoomScenario::fileReachesShareFolder()
{
    QVERIFY(mpMaster->mbLoggedIn);
    const QString strShare = unitShareFolder();
    QVERIFY2(QFileInfo(strShare).isDir(), qPrintable(strShare + QStringLiteral(" is no folder")));
    const QString strName = mstrNick + QStringLiteral("-agenda.txt");
    const QString strSource = mpEnv->path(QStringLiteral("user/") + strName);
    QByteArray baContent;
    for (int i = 0; i < 20000; ++i)
        baContent += QByteArray::number(i * 7919) + ' ';
    {
        QFile oFile(strSource);
        QVERIFY(oFile.open(QIODevice::WriteOnly));
        oFile.write(baContent);
    }
    CFileTrasfer *pTransfer = CFileTrasfer::OfSession(mpMaster);
    QVERIFY(pTransfer);
    pTransfer->FileToSend(kAdminJid, strSource, QStringLiteral("openAll"));
    const QString strTarget = strShare + QLatin1Char('/') + strName;
    QTRY_COMPARE_WITH_TIMEOUT(TransferPeer::sha256Of(strTarget), TransferPeer::sha256Of(strSource), knStepMs);
    QFile::remove(strTarget);
}

// 5b. Chat both ways: the participant picks the staff member's chat cell in
// its participant list and sends from its chat panel; the message shows in
// the staff member's chat panel, and the reply typed there shows in the
// participant's (each read from the window's own bubbles).
void RoomScenario::chatBothWays()
{
    QVERIFY(mpStaff);
    mpWindow->mcpushbtnParticipantlist->click();
    auto *pList = qobject_cast<CParticipantWindow *>(mpWindow->SidePanel(QStringLiteral("Participant_Window")));
    QVERIFY(pList);
    QTableWidget *pTable = pList->mcTblWidgetParticipantList;
    QTableWidgetItem *pChatCell = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(pTable->isVisible(), knStepMs);
    QVERIFY2(QTest::qWaitFor([&]() {
        for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
            const QTableWidgetItem *pJid = pTable->item(nRow, 9);
            if (pJid && pJid->text() == staffJid())
                pChatCell = pTable->item(nRow, 4);
        }
        return pChatCell != nullptr;
    }, knStepMs), "the staff member has no chat cell in the participant list");
    QTest::mouseClick(pTable->viewport(), Qt::LeftButton, Qt::NoModifier, pTable->visualItemRect(pChatCell).center());
    auto *pChat = qobject_cast<CChatWindow *>(mpWindow->SidePanel(QStringLiteral("Chat_Window")));
    QVERIFY(pChat);
    QTRY_VERIFY_WITH_TIMEOUT(pChat->isVisible(), knStepMs);
    QTest::keyClicks(pChat->mTextEditSend, mstrChatIn);
    QTest::mouseClick(pChat->mbtnSend, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(RoomScenarioShared::chatBubbles(mpWindow).contains(mstrChatIn), knStepMs);
    QVERIFY2(staffSaid(QStringLiteral("seen: ") + mstrChatIn, knStepMs),
             qPrintable(QStringLiteral("the staff laptop: ") + mstrStaffOut));
    QVERIFY2(staffSaid(QStringLiteral("sent: ") + mstrChatOut, knStepMs),
             qPrintable(QStringLiteral("the staff laptop: ") + mstrStaffOut));
    QVERIFY2(QTest::qWaitFor([this]() { return RoomScenarioShared::chatBubbles(mpWindow).contains(mstrChatOut); },
                             knStepMs),
             qPrintable(QStringLiteral("the participant's chat panel shows: ")
                        + RoomScenarioShared::chatBubbles(mpWindow).join(QStringLiteral(" | "))));
}

// 6a. The participant stops: the room screens (name and code) come back.
void RoomScenario::stopBringsRoomScreensBack()
{
    QVERIFY(mpMaster->mbPresenting);
    delete mpPattern;
    mpPattern = nullptr;
    mpWindow->mcpushbtnDisplay->click();
    QTRY_VERIFY_WITH_TIMEOUT(!mpMaster->mbPresenting, knStepMs);
    QString strSeen;
    QVERIFY(QTest::qWaitFor([&strSeen]() { return !displayShowsPattern(&strSeen); }, knStepMs));
    int nBright = 0;
    QVERIFY2(QTest::qWaitFor([&nBright]() { return (nBright = roomNamePixels()) > 1500; }, knStepMs),
             qPrintable(QStringLiteral("room name and code: only %1 bright pixels").arg(nBright)));
}

// 6b. At the room display a room user opens the whiteboard of the unit's own
// client with its whiteboard button, draws a stroke on page 1 and writes its
// notes (with "é€"), adds page 2 and does the same there, saves the board as
// PDF through its save dialog into the unit's share folder and closes it.
// The client is a program of the unit: the step has only the display's
// pointer and keyboard, and finds where to click from the windows the
// display shows and the board's own layout. The document holds both pages,
// each followed by its notes page, and the unit is left as it was: the board
// closed, the room screens back, the main window where it stood.
void RoomScenario::whiteboardOnRoomUnit()
{
    RoomDisplayUser oUser(roomDisplay());
    const QSize cScreen = oUser.displaySize();
    QVERIFY2(cScreen.isValid(), "the room display's size is unknown");
    const QString strName = mstrNick + QStringLiteral("-board");
    const QString strPdf = unitShareFolder() + QLatin1Char('/') + strName + QStringLiteral(".pdf");
    QFile::remove(strPdf);
    const QStringList lstNotes = {QStringLiteral("Agenda of %1: café at 10, 5 € each").arg(mstrNick),
                                  QStringLiteral("Actions: %1 sends the minutes").arg(mstrNick)};
    QString strWhy = oUser.addKeys({QStringLiteral("eacute"), QStringLiteral("EuroSign")});
    QVERIFY2(strWhy.isEmpty(), qPrintable(strWhy));
    auto click = [&oUser, &strWhy](const QString &strWindow, const QPoint &cAt) {
        strWhy = oUser.clickOn(strWindow, cAt);
        return strWhy.isEmpty();
    };

    // The main window at rest, its top bar (569 x 86) or the strip at the
    // screen's edge (20 x 86); it slides between the two in 700 ms, and a
    // click is only sure where it has come to rest.
    QString strMain;
    QRect cMain;
    auto mainAtRest = [&](int nWidth) {
        const QRect cBefore = oUser.window(QStringLiteral("Tessalo"), &strMain);
        cMain = oUser.window(QStringLiteral("Tessalo"), &strMain);
        return cMain.isValid() && cMain == cBefore && cMain.height() == 86
            && (nWidth ? cMain.width() == nWidth : cMain.width() == 20 || cMain.width() == 569);
    };
    auto mainSeen = [&]() {
        return QStringLiteral("the unit's main window: %1,%2 %3x%4")
            .arg(cMain.x())
            .arg(cMain.y())
            .arg(cMain.width())
            .arg(cMain.height());
    };
    QVERIFY2(QTest::qWaitFor([&]() { return mainAtRest(0); }, knStepMs), qPrintable(mainSeen()));
    const bool bInStrip = cMain.width() == 20;
    if (bInStrip) {
        QVERIFY2(click(strMain, cMain.center()), qPrintable(strWhy));
        QVERIFY2(QTest::qWaitFor([&]() { return mainAtRest(569); }, knStepMs), qPrintable(mainSeen()));
    }
    // What the client runs beside it now; the board leaves nothing more.
    const qint64 nClient =
        oUser.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), strMain}).trimmed().toLongLong();
    QVERIFY2(nClient > 0, "the unit's main window names no process");
    const QStringList lstChildrenBefore = childProcesses(nClient);
    // The whiteboard button: on the room unit's own client the top bar's
    // display button opens the board.
    QVERIFY2(click(strMain, cMain.topLeft() + QPoint(22 + 225 + 45, 40)), qPrintable(strWhy));
    QString strBoard;
    QRect cBoard;
    auto boardShown = [&]() { return (cBoard = oUser.window(QStringLiteral("WhiteBoard"), &strBoard)).isValid(); };
    QVERIFY2(QTest::qWaitFor(boardShown, knStepMs), "no whiteboard window on the room display");
    QCOMPARE(cBoard, QRect(1, 1, cScreen.width() - 1, cScreen.height() - 1));
    std::printf("room-scenario:   the board open after %.2f s\n", mcStepClock.nsecsElapsed() / 1e9);

    // The tool bar across the board's top: the full bar on a screen wider
    // than 1280 pixels, else the compact one; each button 40 x 40 at y 10.
    const bool bFullBar = cScreen.width() > 1280;
    auto barButton = [&](int nFullX, int nCompactX) {
        return cBoard.topLeft() + QPoint((bFullBar ? nFullX : nCompactX) + 20, 30);
    };
    const QPoint cPen = barButton(50, 32), cNotes = barButton(628, 270), cSave = barButton(728, 320),
                 cNewPage = barButton(995, 587);
    const QPoint cClose = cBoard.topLeft() + QPoint(cScreen.width() - 70 + 25, 30);
    // A new notes panel opens at once (no slide) over the right 300 pixels.
    const QPoint cNotesText = cBoard.topLeft() + QPoint(cScreen.width() - 150, cScreen.height() / 2);
    // The display delivers the pointer and keys to the client in order, so
    // each click lands on what the one before made (a new page, a panel).
    for (int nPage = 1; nPage <= 2; ++nPage) {
        if (nPage == 2)
            QVERIFY2(click(strBoard, cNewPage), qPrintable(strWhy));
        // The pen again: the notes of the page before chose the arrow.
        QVERIFY2(click(strBoard, cPen), qPrintable(strWhy));
        const int y = 300 + 250 * nPage;
        QVERIFY(oUser.stroke({QPoint(300, y), QPoint(400, y + 60), QPoint(500, y + 20), QPoint(600, y + 80),
                              QPoint(700, y)}));
        QVERIFY2(click(strBoard, cNotes), qPrintable(strWhy));
        QVERIFY2(click(strBoard, cNotesText), qPrintable(strWhy));
        QVERIFY(oUser.type(lstNotes.at(nPage - 1)));
    }

    // Save: the board's own save dialog, PDF preselected, into the share
    // folder; it goes when the export has been written.
    QVERIFY2(click(strBoard, cSave), qPrintable(strWhy));
    QString strDialog;
    QRect cDialog;
    QVERIFY2(QTest::qWaitFor([&]() { return (cDialog = oUser.window(QStringLiteral("SAVE"), &strDialog)).isValid(); },
                             knStepMs),
             "no save dialog on the room display");
    QVERIFY2(click(strDialog, cDialog.topLeft() + QPoint(160 + 90, 30 + 10)), qPrintable(strWhy));
    QVERIFY(oUser.type(strName));
    QVERIFY2(click(strDialog, cDialog.topLeft() + QPoint(160 + 37, 110 + 10)), qPrintable(strWhy));
    QVERIFY2(QTest::qWaitFor([&]() {
        return QFileInfo::exists(strPdf) && !oUser.window(QStringLiteral("SAVE")).isValid();
    }, knStepMs), qPrintable(strPdf + QStringLiteral(" was not written")));
    std::printf("room-scenario:   two pages drawn and saved after %.2f s\n", mcStepClock.nsecsElapsed() / 1e9);
    // Saved: Close asks nothing.
    QVERIFY2(click(strBoard, cClose), qPrintable(strWhy));
    QVERIFY2(QTest::qWaitFor([&]() { return !oUser.window(QStringLiteral("WhiteBoard")).isValid(); }, knStepMs),
             "the whiteboard stays on the room display after Close");
    QStringList lstLeft;
    QVERIFY2(QTest::qWaitFor([&]() {
        lstLeft = childProcesses(nClient);
        for (const QString &strBefore : lstChildrenBefore)
            lstLeft.removeAll(strBefore);
        return lstLeft.isEmpty();
    }, knStepMs), qPrintable(QStringLiteral("the board left running: ") + lstLeft.join(QStringLiteral(", "))));
    if (bInStrip) {
        // Back to the strip, by the logo at the bar's left end.
        QVERIFY2(QTest::qWaitFor([&]() { return mainAtRest(569); }, knStepMs), qPrintable(mainSeen()));
        QVERIFY2(click(strMain, cMain.topLeft() + QPoint(11, 43)), qPrintable(strWhy));
        QVERIFY2(QTest::qWaitFor([&]() { return mainAtRest(20); }, knStepMs), qPrintable(mainSeen()));
    }
    int nBright = 0;
    QVERIFY2(QTest::qWaitFor([&nBright]() { return (nBright = roomNamePixels()) > 1500; }, knStepMs),
             qPrintable(QStringLiteral("room name and code: only %1 bright pixels").arg(nBright)));

    std::printf("room-scenario:   closed and the unit as before after %.2f s\n", mcStepClock.nsecsElapsed() / 1e9);

    // The document: A4 landscape, page 1, its notes, page 2, its notes; a
    // stroke on each drawing page and the notes in order.
    auto output = [](const QString &strProgram, const QStringList &lstArgs) {
        QProcess oRun;
        oRun.start(strProgram, lstArgs);
        TestEnv::waitEnded(oRun, 60000);
        return QString::fromUtf8(oRun.readAllStandardOutput());
    };
    const QString strInfo = output(QStringLiteral("pdfinfo"), {strPdf});
    QVERIFY2(strInfo.contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\n"))), qPrintable(strInfo));
    QVERIFY2(strInfo.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts"))), qPrintable(strInfo));
    const QString strText = output(QStringLiteral("pdftotext"), {strPdf, QStringLiteral("-")});
    QVERIFY2(strText.contains(QRegularExpression(QRegularExpression::escape(lstNotes.at(0)) + QStringLiteral("\\s+")
                                                 + QRegularExpression::escape(lstNotes.at(1)))),
             qPrintable(strText));
    for (int nPdfPage = 1; nPdfPage <= 4; ++nPdfPage) {
        const QString strPage = QString::number(nPdfPage);
        const QString strPageText = output(QStringLiteral("pdftotext"), {QStringLiteral("-f"), strPage,
                                                                          QStringLiteral("-l"), strPage, strPdf,
                                                                          QStringLiteral("-")}).trimmed();
        const QString strPrefix = mpEnv->path(QStringLiteral("board-page"));
        QFile::remove(strPrefix + QStringLiteral(".png"));
        output(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"), strPage,
                                            QStringLiteral("-l"), strPage, QStringLiteral("-singlefile"),
                                            QStringLiteral("-png"), strPdf, strPrefix});
        const QImage oPage(strPrefix + QStringLiteral(".png"));
        int nRed = 0;
        for (int y = 0; y < oPage.height(); ++y)
            for (int x = 0; x < oPage.width(); ++x) {
                const QRgb c = oPage.pixel(x, y);
                nRed += qRed(c) > 180 && qGreen(c) < 120 && qBlue(c) < 120;
            }
        const bool bDrawing = nPdfPage % 2 == 1;
        const bool bAsLaidOut = bDrawing ? nRed > 20 && strPageText.isEmpty()
                                         : nRed == 0 && strPageText == lstNotes.at(nPdfPage / 2 - 1);
        QVERIFY2(bAsLaidOut, qPrintable(QStringLiteral("PDF page %1: %2 red pixels, text \"%3\"")
                                            .arg(strPage)
                                            .arg(nRed)
                                            .arg(strPageText)));
    }
    QFile::remove(strPdf);
}

// 6c. It logs out: no XMPP session, no UserLoggedIn row and no program of it
// is left.
void RoomScenario::logoutLeavesNothing()
{
    QVERIFY(mpMaster->mbLoggedIn);
    // The staff member leaves first, and its laptop's program ends.
    if (mpStaff) {
        tellStaff("quit");
        QVERIFY2(staffSaid(QStringLiteral("logged out"), knStepMs),
                 qPrintable(QStringLiteral("the staff laptop: ") + mstrStaffOut));
        QVERIFY(TestEnv::waitEnded(*mpStaff, knStepMs, QStringLiteral("the staff laptop")));
        mstrStaffOut += QString::fromUtf8(mpStaff->readAll());
        QVERIFY2(mpStaff->exitStatus() == QProcess::NormalExit && mpStaff->exitCode() == 0,
                 qPrintable(QStringLiteral("the staff laptop: ") + mstrStaffOut));
        delete mpStaff;
        mpStaff = nullptr;
    }
    mpMaster->SendPresenceAtlogOut(1);
    QTRY_VERIFY_WITH_TIMEOUT(!mpMaster->mbLoggedIn, knStepMs);
    const QString strJid = mstrNick + QLatin1Char('@') + kUnitAddress;
    QVERIFY(QTest::qWaitFor([&strJid]() {
        return !TestEnv::ejabberdctl({QStringLiteral("connected_users")}).contains(strJid);
    }, knStepMs));
    QTRY_COMPARE_WITH_TIMEOUT(userRows(mstrNick), qint64(0), knStepMs);
    // What this client started (the presentation server) is gone; the X
    // server of its desktop is the scenario's own.
    QString strLeft;
    QVERIFY2(QTest::qWaitFor([&strLeft]() {
        strLeft.clear();
        for (const QString &strLine : childProcesses(QCoreApplication::applicationPid()))
            if (!strLine.endsWith(QLatin1String(" Xvfb")))
                strLeft += strLine + QLatin1Char(' ');
        return strLeft.isEmpty();
    }, knStepMs), qPrintable(QStringLiteral("still running: ") + strLeft));
}

// The participant's laptop, or with ROOM_SCENARIO_ROLE=staff the staff
// member's; each on an X server and in a scratch unit of its own.
int main(int argc, char **argv)
{
    return runWithOwnXServer(argc, argv, [argc, argv](TestEnv *pEnv) {
        if (qgetenv("ROOM_SCENARIO_ROLE") == "staff")
            return RoomScenarioShared::runStaffLaptop(pEnv, argc, argv);
        RoomScenario oTest(pEnv);
        return QTest::qExec(&oTest, argc, argv);
    });
}
#include "room_scenario.moc"
