/*
 * Supplies the parties a player program talks to under test: a TCP client that sends it text
 * commands, FTP and RTSP servers run as child processes, and helpers that build Play records,
 * render clips and look up child processes. The client stores incoming bytes one chunk per read,
 * and its parsing and reply search work on those chunks while a polling wait keeps the event loop
 * running. Each server peer owns one process at a time: starting again ends the earlier one, and
 * so does destruction.
 */
#include "PlayerPeers.h"

#include "UnitKeyPeer.h"

#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <signal.h>

// With bFileSelected false the list is ignored and the FileSelected element is absent; with true
// and an empty list the element is present but empty. Paths are escaped so that a name holding &
// or < keeps the XML well formed.
QByteArray playRecord(int nOperation, const QStringList &lstFiles, int nUserHandle, bool bFileSelected)
{
    QByteArray ba = "<Play><Commands><OSType>Linux</OSType><Operation>" + QByteArray::number(nOperation) +
                    "</Operation><UserHandle>" + QByteArray::number(nUserHandle) +
                    "</UserHandle><UserNickName>tester</UserNickName><LocalIP>127.0.0.1</LocalIP>";
    if (bFileSelected) {
        ba += "<FileSelected>";
        for (const QString &strFile : lstFiles)
            ba += "<File>" + strFile.toHtmlEscaped().toUtf8() + "</File>";
        ba += "</FileSelected>";
    }
    ba += "</Commands></Play>";
    return ba;
}

// Blocks for up to 60 seconds while ffmpeg renders a test picture with a sine tone, overwriting
// strPath if it exists. At 25 frames a second, "-g 25" puts key frames at most one second apart.
bool makeClip(const QString &strPath, int nSeconds, const QString &strSize, const QString &strBitrate)
{
    QStringList lstArgs = {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc=duration=%1:size=%2:rate=25").arg(nSeconds).arg(strSize),
                           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=duration=%1").arg(nSeconds),
                           QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                           QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                           QStringLiteral("-g"), QStringLiteral("25")};
    // Equal minimum, target and maximum rates with a one-second buffer hold the stream near a
    // constant bitrate; an empty string leaves the rate to the encoder.
    if (!strBitrate.isEmpty())
        lstArgs << QStringLiteral("-b:v") << strBitrate << QStringLiteral("-minrate") << strBitrate
                << QStringLiteral("-maxrate") << strBitrate << QStringLiteral("-bufsize") << strBitrate;
    // The index first: libvlc can start a relayed file without seeking to its end.
    lstArgs << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-movflags")
            << QStringLiteral("+faststart") << strPath;
    QProcess oProcess;
    oProcess.setProcessChannelMode(QProcess::ForwardedChannels);
    oProcess.start(QStringLiteral("ffmpeg"), lstArgs);
    return oProcess.waitForFinished(60000) && oProcess.exitCode() == 0 && QFile::exists(strPath);
}

CommandPeer::CommandPeer()
{
    // A chunk is whatever one read returned, not necessarily one message: TCP may join or split
    // what the program wrote.
    connect(&moSocket, &QTcpSocket::readyRead, this, [this]() {
        const QByteArray ba = moSocket.readAll();
        if (ba.isEmpty())
            return;
        mbaAll += ba;
        mlstChunks.append(ba);
    });
}

bool CommandPeer::open(quint16 nPort, bool bUnitKey)
{
    moSocket.connectToHost(QStringLiteral("127.0.0.1"), nPort);
    if (!moSocket.waitForConnected(5000))
        return false;
    // The unit's client: its first bytes are the unit key, a read of its own.
    if (!bUnitKey)
        return true;
    // Waiting here hands the key to the system before a later send() can join it in Qt's write
    // buffer.
    if (!sendUnitKey(moSocket) || !moSocket.waitForBytesWritten(5000))
        return false;
    return true;
}

void CommandPeer::send(const QByteArray &baText)
{
    moSocket.write(baText);
    moSocket.flush();
}

void CommandPeer::close()
{
    moSocket.disconnectFromHost();
    // The disconnect may already be complete, and waiting on an unconnected socket would only fail
    // with a warning.
    if (moSocket.state() != QAbstractSocket::UnconnectedState)
        moSocket.waitForDisconnected(2000);
}

void CommandPeer::clear()
{
    mbaAll.clear();
    mlstChunks.clear();
}

// Returns the positions in order of arrival and skips chunks that are other text. A chunk that is
// one whole number is taken directly; the rest are tried as several numbers run together.
QList<double> CommandPeer::positions() const
{
    static const QRegularExpression oNumber(QStringLiteral("^[0-9]+(\\.[0-9]+)?(e-?[0-9]+)?$"));
    QList<double> lst;
    for (const QByteArray &ba : mlstChunks) {
        if (oNumber.match(QString::fromLatin1(ba)).hasMatch()) {
            lst.append(ba.toDouble());
            continue;
        }
        // The program writes each position on its own, but a test that is
        // slow to read (a busy machine) gets several in one read
        // ("0.01234570.0246914"). A position below 1 is written "0." and
        // its digits, without trailing zeros, so each "0." after the first
        // character starts the next one.
        QList<QByteArray> lstParts;
        int nStart = 0;
        // For "0.01234570.0246914" the search from 1 finds "0." at 9, giving "0.0123457" and
        // "0.0246914". Starting past 0 keeps the chunk's own first "0." from producing an empty
        // part.
        for (int nAt = ba.indexOf("0.", 1); nAt > 0; nAt = ba.indexOf("0.", nAt + 2)) {
            lstParts << ba.mid(nStart, nAt - nStart);
            nStart = nAt;
        }
        lstParts << ba.mid(nStart);
        // A single part is the chunk itself, which has already failed the match.
        if (lstParts.size() < 2)
            continue;
        QList<double> lstMerged;
        for (const QByteArray &baPart : qAsConst(lstParts)) {
            if (!oNumber.match(QString::fromLatin1(baPart)).hasMatch())
                break;
            lstMerged << baPart.toDouble();
        }
        // All or nothing: "0.10.2x" splits into "0.1" and "0.2x", and the bad second part discards
        // the first too.
        if (lstMerged.size() == lstParts.size())
            lst << lstMerged;
    }
    return lst;
}

// The predicate runs before the clock is checked, so even a zero timeout tests it once. qWait
// processes events, which is what lets readyRead add chunks between tests.
bool CommandPeer::waitFor(const std::function<bool()> &pred, int nTimeoutMs)
{
    QElapsedTimer oTimer;
    oTimer.start();
    while (!pred()) {
        if (oTimer.elapsed() > nTimeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// Looks only at chunks added after the call began, so an earlier stored reply is not taken for
// this one. The result runs from the prefix to the end of its chunk, dropping text before it; it
// is empty on timeout. A prefix split over two chunks is not found.
QByteArray CommandPeer::ask(const QByteArray &baText, const QByteArray &baPrefix, int nTimeoutMs)
{
    const int nFrom = mlstChunks.size();
    send(baText);
    QByteArray baFound;
    waitFor([&]() {
        for (int n = nFrom; n < mlstChunks.size(); ++n) {
            const int nAt = mlstChunks.at(n).indexOf(baPrefix);
            if (nAt >= 0) {
                baFound = mlstChunks.at(n).mid(nAt);
                return true;
            }
        }
        return false;
    }, nTimeoutMs);
    return baFound;
}

// Asks over a new connection each round until the reply equals baReply exactly; another state just
// leads to the next round.
bool waitPlayState(const QByteArray &baReply, int nTimeoutMs, quint16 nPort)
{
    QElapsedTimer oTimer;
    oTimer.start();
    for (;;) {
        CommandPeer oAsker;
        // Each question gets at least a second: with 10000 allowed and 9700 gone, the 300 left
        // becomes 1000. The call can therefore overrun nTimeoutMs.
        const int nLeft = int(qMax<qint64>(1000, nTimeoutMs - oTimer.elapsed()));
        if (oAsker.open(nPort) && oAsker.ask("getPlS", "getPlS|", nLeft) == baReply)
            return true;
        if (oTimer.elapsed() > nTimeoutMs)
            return false;
        QTest::qWait(50);
    }
}

FtpPeer::~FtpPeer()
{
    stop();
}

bool FtpPeer::start(const QString &strFolder, quint16 nPort, int nBytesPerSecond)
{
    stop();
    // Under "python3 -c" the arguments begin at argv[1]: port, folder, then bytes per second,
    // where 0 or less leaves transfers unthrottled.
    static const char *const kServer =
        "import sys\n"
        "from pyftpdlib.authorizers import DummyAuthorizer\n"
        "from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler\n"
        "from pyftpdlib.servers import FTPServer\n"
        "a = DummyAuthorizer(); a.add_anonymous(sys.argv[2])\n"
        "h = FTPHandler; h.authorizer = a\n"
        "if int(sys.argv[3]) > 0:\n"
        "    ThrottledDTPHandler.write_limit = int(sys.argv[3]); h.dtp_handler = ThrottledDTPHandler\n"
        "FTPServer(('127.0.0.1', int(sys.argv[1])), h).serve_forever()\n";
    mpProcess = new QProcess;
    mpProcess->setProcessChannelMode(QProcess::MergedChannels);
    mpProcess->setStandardOutputFile(QProcess::nullDevice());
    mpProcess->start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromLatin1(kServer), QString::number(nPort), strFolder,
                      QString::number(nBytesPerSecond)});
    // A started interpreter is not yet a listening server, hence the second wait. After a failure
    // the process stays owned until stop().
    return mpProcess->waitForStarted(5000) && TestEnv::waitForPort(nPort, 10000);
}

void FtpPeer::stop()
{
    if (!mpProcess)
        return;
    thaw();
    mpProcess->kill();
    mpProcess->waitForFinished(3000);
    delete mpProcess;
    mpProcess = nullptr;
}

qint64 FtpPeer::pid() const
{
    return mpProcess ? mpProcess->processId() : 0;
}

// The stopped server keeps its sockets open, so clients see a stall rather than a disconnect. The
// pid check matters because kill() with pid 0 would signal the test's own process group.
bool FtpPeer::freeze()
{
    return pid() > 0 && ::kill(pid_t(pid()), SIGSTOP) == 0;
}

bool FtpPeer::thaw()
{
    return pid() > 0 && ::kill(pid_t(pid()), SIGCONT) == 0;
}

RtspPeer::~RtspPeer()
{
    stop();
}

// The caller must be allowed to switch users with runuser, and the clip must be readable by
// nobody.
bool RtspPeer::start(const QString &strClip, const QString &strName, quint16 nPort)
{
    stop();
    mpProcess = new QProcess;
    mpProcess->setProcessChannelMode(QProcess::MergedChannels);
    mpProcess->setStandardOutputFile(QProcess::nullDevice());
    // cvlc refuses to run as root.
    mpProcess->start(QStringLiteral("runuser"),
                     {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                      QStringLiteral("cvlc"), QStringLiteral("-q"), strClip, QStringLiteral("--loop"),
                      QStringLiteral("--sout"),
                      QStringLiteral("#rtp{sdp=rtsp://127.0.0.1:%1/%2}").arg(nPort).arg(strName),
                      QStringLiteral("--sout-keep")});
    return mpProcess->waitForStarted(5000) && TestEnv::waitForPort(nPort, 15000);
}

void RtspPeer::stop()
{
    if (!mpProcess)
        return;
    // The process held here is runuser, with cvlc beneath it. SIGTERM can be caught and passed on,
    // while SIGKILL would end runuser alone, so it is kept for a process still alive after 5
    // seconds.
    mpProcess->terminate();
    if (!mpProcess->waitForFinished(5000)) {
        mpProcess->kill();
        mpProcess->waitForFinished(3000);
    }
    delete mpProcess;
    mpProcess = nullptr;
}

// Finds direct children only, not grandchildren. The kernel cuts the name in stat to 15
// characters, so a longer strName does not match.
QList<qint64> childProcesses(qint64 nParent, const QString &strName)
{
    QList<qint64> lst;
    const QStringList lstPids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &strPid : lstPids) {
        bool bOk = false;
        const qint64 nPid = strPid.toLongLong(&bOk);
        if (!bOk)
            continue;
        QFile oStat(QStringLiteral("/proc/%1/stat").arg(nPid));
        // A process can end between the listing and this open, so a failure just skips it.
        if (!oStat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...
        const QByteArray ba = oStat.readAll();
        // The name may itself contain spaces or brackets, so it spans the first "(" to the last
        // ")". From "812 (a) b) S 700" the name is "a) b" and the rest splits into "S" and "700",
        // the parent at index 1.
        const int nOpen = ba.indexOf('('), nClose = ba.lastIndexOf(')');
        if (nOpen < 0 || nClose < 0)
            continue;
        const QString strComm = QString::fromLocal8Bit(ba.mid(nOpen + 1, nClose - nOpen - 1));
        const QList<QByteArray> lstRest = ba.mid(nClose + 2).split(' ');
        if (lstRest.size() > 1 && lstRest.at(1).toLongLong() == nParent && strComm == strName)
            lst.append(nPid);
    }
    return lst;
}
