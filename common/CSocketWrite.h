#ifndef CSOCKETWRITE_H
#define CSOCKETWRITE_H

#include <QByteArray>

class QAbstractSocket;

// Writes a short reply on a connected TCP socket now. While nothing waits in
// the socket's own buffer the bytes go straight to the kernel: write() and
// flush() through QAbstractSocket turn its write notifier on and off for
// every reply, and each turn wakes the event loop once more for nothing.
// Same bytes in the same order; what the kernel does not take at once
// queues behind in the socket and goes out from the event loop. A failed
// write never closes the socket inside the call: the socket reports the
// error (and disconnected()) from the event loop.
namespace CSocketWrite {
void writeNow(QAbstractSocket *pSocket, const QByteArray &baData);
}

#endif
