#include "PictureCopies.h"

#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include "CNUVFunc.h"

PictureCopies::PictureCopies(QObject *pParent) : QObject(pParent) {}

PictureCopies::~PictureCopies() { settleAll(); }

int PictureCopies::reserve(const QString &strPath)
{
    // O_EXCL with O_CREAT follows no link: an existing name of any kind,
    // a dangling link too, fails with EEXIST.
    return ::open(QFile::encodeName(strPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
}

void PictureCopies::write(const QString &strSource, const QString &strCopy, int nFd, const QSize &cBound)
{
    // One file has one writer at a time.
    readable(strCopy);
    mhashFailed.remove(strCopy);
    auto pbWritten = std::make_shared<bool>(false);
    QThread *pThread = QThread::create([strSource, nFd, cBound, pbWritten] {
        QFile oCopy;
        if (!oCopy.open(nFd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(nFd);
            return;
        }
        QImageReader oSource(strSource);
        const QSize cOwn = oSource.size();
        if (cOwn.isValid() && cBound.isValid() && (cOwn.width() > cBound.width() || cOwn.height() > cBound.height()))
            oSource.setScaledSize(cOwn.scaled(cBound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        const QImage cPicture = oSource.read();
        *pbWritten = !cPicture.isNull() && cPicture.save(&oCopy, "PNG", knFastPng) && oCopy.flush()
            && oCopy.error() == QFileDevice::NoError;
    });
    mhashWrites.insert(strCopy, Write{pThread, strSource, pbWritten, nFd, false});
    // finished comes from the writer's thread: settled here, on ours.
    connect(pThread, &QThread::finished, this, [this, strCopy] { settle(strCopy); });
    // The picture is painted first: the write begins when the events queued
    // now (the page's repaint) have been handled.
    QTimer::singleShot(0, this, [this, strCopy] { start(strCopy); });
}

void PictureCopies::start(const QString &strCopy)
{
    const auto it = mhashWrites.find(strCopy);
    if (it == mhashWrites.end() || it->mbStarted)
        return;
    it->mbStarted = true;
    it->mpThread->start();
}

QString PictureCopies::readable(const QString &strFile)
{
    if (mhashWrites.contains(strFile)) {
        start(strFile);
        QEventLoop oWait;
        connect(this, &PictureCopies::settled, &oWait, [this, &oWait, strFile] {
            if (!mhashWrites.contains(strFile))
                oWait.quit();
        });
        oWait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return mhashFailed.value(strFile, strFile);
}

void PictureCopies::settle(const QString &strCopy)
{
    const auto it = mhashWrites.constFind(strCopy);
    if (it == mhashWrites.cend())
        return;
    const Write oWrite = it.value();
    mhashWrites.erase(it);
    oWrite.mpThread->wait();
    delete oWrite.mpThread;
    const bool bWritten = *oWrite.mpbWritten;
    if (!bWritten) {
        // The picture goes on being read from where it came from, as when
        // nothing was written; a part written stays no copy.
        QFile::remove(strCopy);
        mhashFailed.insert(strCopy, oWrite.mstrSource);
        CNUVFunc::WriteLog(QStringLiteral("WBCOPY"), QStringLiteral("picture copy not written: ") + strCopy);
    }
    emit settled(strCopy, bWritten);
}

void PictureCopies::settleAll()
{
    const QStringList lstCopies = mhashWrites.keys();
    for (const QString &strCopy : lstCopies) {
        start(strCopy);
        settle(strCopy);
    }
}

void PictureCopies::removeAll(const QStringList &lstCopies)
{
    for (auto it = mhashWrites.begin(); it != mhashWrites.end();) {
        if (it->mbStarted) {
            it->mpThread->wait();
        } else {
            ::close(it->mnFd);
        }
        delete it->mpThread;
        it = mhashWrites.erase(it);
    }
    mhashFailed.clear();
    for (const QString &strCopy : lstCopies)
        QFile::remove(strCopy);
}
