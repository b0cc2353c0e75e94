/*
 * Builds libvlc's argument list from the program's, starts libvlc with it and releases the
 * instance on destruction; a failed start leaves a null core.
 */
#include "VlcInstance.h"

#include <QGuiApplication>
#include <QVector>
#include <QtDebug>

#include <vlc/vlc.h>

VlcInstance::VlcInstance(const QStringList &lstArgs, QObject *pParent)
    : QObject(pParent)
{
    QList<QByteArray> lstKept;
    for (const QString &strArg : lstArgs) {
        if (strArg.startsWith(QLatin1String("--qt-")))
            continue;
        if (strArg.startsWith(QLatin1String("--rtsp-timeout="))) {
            bool bOk = false;
            // mid(15) skips the 15 characters of "--rtsp-timeout=", so "--rtsp-timeout=8" stores
            // 8; zero, negative or non-numeric text leaves the value as it was.
            const int n = strArg.mid(15).toInt(&bOk);
            if (bOk && n > 0)
                mnRtspTimeout = n;
        }
        lstKept.append(strArg.toUtf8());
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        lstKept.append("--vout=dummy");

    // These are bare pointers into lstKept, which must stay unchanged until libvlc_new() returns.
    QVector<const char *> vArgv;
    for (const QByteArray &ba : qAsConst(lstKept))
        vArgv.append(ba.constData());
    mpCore = libvlc_new(vArgv.size(), vArgv.constData());
    if (!mpCore)
        qWarning() << "VlcInstance: libvlc could not start with" << lstKept;
}

VlcInstance::~VlcInstance()
{
    if (mpCore)
        libvlc_release(mpCore);
}
