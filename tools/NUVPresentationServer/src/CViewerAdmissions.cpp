/*
 * Keeps the set of admitted viewer addresses up to date from text lines read off a descriptor. The
 * notifier wakes onReadable(), which collects bytes in mbaPending and passes each complete line to
 * line(). Addresses are stored as addressText() spells them, so callers of admitted() must use the
 * same spelling.
 */
#include "CViewerAdmissions.h"

#include <QHostAddress>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

namespace {

const int knMaxLine = 1024;

} // namespace

CViewerAdmissions::CViewerAdmissions(QObject *pParent)
    : QObject(pParent)
{
}

QString CViewerAdmissions::addressText(const QHostAddress &oAddress)
{
    bool bV4 = false;
    const quint32 nIp = oAddress.toIPv4Address(&bV4);
    return bV4 ? QHostAddress(nIp).toString() : oAddress.toString();
}

void CViewerAdmissions::read(int nFd)
{
    mnFd = nFd;
    mpNotifier = new QSocketNotifier(nFd, QSocketNotifier::Read, this);
    connect(mpNotifier, &QSocketNotifier::activated, this, &CViewerAdmissions::onReadable);
}

void CViewerAdmissions::onReadable()
{
    char acBuffer[4096];
    const ssize_t nRead = ::read(mnFd, acBuffer, sizeof acBuffer);
    // A read error is treated like the end of input. The notifier is switched off because a
    // descriptor at its end stays readable and would fire again and again.
    if (nRead <= 0) {
        // The client closed its end: nobody is admitted any more.
        mpNotifier->setEnabled(false);
        // The set is emptied before the signals go out, so a slot that asks admitted() already
        // gets false.
        const QSet<QString> setGone = msetAdmitted;
        msetAdmitted.clear();
        for (const QString &strAddress : setGone)
            emit denied(strAddress);
        return;
    }
    mbaPending.append(acBuffer, int(nRead));
    int nEnd = 0;
    while ((nEnd = mbaPending.indexOf('\n')) >= 0) {
        line(mbaPending.left(nEnd).trimmed());
        mbaPending.remove(0, nEnd + 1);
    }
    // Complete lines are gone by now, so the limit applies to an unfinished one only.
    if (mbaPending.size() > knMaxLine)
        mbaPending.clear();
}

void CViewerAdmissions::line(const QByteArray &baLine)
{
    const int nBlank = baLine.indexOf(' ');
    const QByteArray baWord = baLine.left(nBlank);
    const QHostAddress oAddress(QString::fromLatin1(baLine.mid(nBlank + 1)));
    if (nBlank < 0 || oAddress.isNull() || (baWord != "allow" && baWord != "deny")) {
        std::fprintf(stderr, "NUVPresentationServer: admission line ignored: %s\n", baLine.left(80).constData());
        std::fflush(stderr);
        return;
    }
    const QString strAddress = addressText(oAddress);
    const bool bAllow = baWord == "allow";
    std::fprintf(stdout, "NUVPresentationServer: viewer %s %s\n", qPrintable(strAddress),
                 bAllow ? "admitted" : "admitted no more");
    std::fflush(stdout);
    if (bAllow) {
        msetAdmitted.insert(strAddress);
        return;
    }
    // The set does not count: after two "allow" lines for one address, a single "deny" withdraws
    // it.
    msetAdmitted.remove(strAddress);
    emit denied(strAddress);
}
