#include "PictureCopies.h"

#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QThread>

#include "CNUVFunc.h"

PictureCopies::PictureCopies(QObject *pParent) : QObject(pParent) {}

PictureCopies::~PictureCopies() { settleAll(); }

void PictureCopies::write(const QString &strSource, const QString &strCopy, const QImage &cPicture)
{
    // One file has one writer at a time.
    readable(strCopy);
    mhashFailed.remove(strCopy);
    auto pbWritten = std::make_shared<bool>(false);
    QThread *pThread = QThread::create([strSource, strCopy, cPicture, pbWritten] {
        if (cPicture.isNull())
            return;
        QImageReader oSource(strSource);
        if (oSource.format() == "png" && oSource.size() == cPicture.size())
            *pbWritten = QFile::copy(strSource, strCopy);
        if (!*pbWritten)
            *pbWritten = cPicture.save(strCopy, "PNG", knFastPng);
    });
    mhashWrites.insert(strCopy, Write{pThread, strSource, pbWritten});
    // finished comes from the writer's thread: settled here, on ours.
    connect(pThread, &QThread::finished, this, [this, strCopy] { settle(strCopy); });
    pThread->start();
}

QString PictureCopies::readable(const QString &strFile)
{
    if (mhashWrites.contains(strFile)) {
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
    for (const QString &strCopy : lstCopies)
        settle(strCopy);
}
