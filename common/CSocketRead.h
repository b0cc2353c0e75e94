#ifndef CSOCKETREAD_H
#define CSOCKETREAD_H

#include <QByteArray>

#include <functional>

class QTcpSocket;

// Reading a command connection with one system call per readiness.
//
// When a QTcpSocket's descriptor becomes readable, the socket asks the
// kernel how much is waiting (an ioctl), reads exactly that into its own
// buffer, and the handler then copies it out again: two system calls and a
// copy per command, where a command is a few hundred bytes answering one
// request and the system calls are most of what a command costs. route()
// hands the readiness to the owner instead, before the socket sees it (the
// socket's read notifier, a child of the socket, gets an event filter):
// the owner reads with readNow(), one read straight into its own buffer
// (more only while the buffer comes back full). The bytes and their order
// are the same the socket's own reading gives; a read still takes
// everything that was waiting.
//
// The readiness itself comes, for the connections of the main thread, from
// one epoll set that the event loop watches as a single descriptor; the
// socket's own read notifier is off meanwhile. Qt's loop hands every enabled
// notifier to poll() on every turn, and the kernel walks them all each
// time: a server holding many mostly idle connections would pay for all of
// them on every command. (Elsewhere, or without epoll, the notifier stays
// and its readiness reaches the owner the same way.)
//
// The socket stays in charge of everything else. Where the owner's handler
// returns false the socket reads as it always does and emits readyRead()
// (its notifier is on again for that, until the owner's handler next reads):
// the owner does so while it holds a connection's input back (the socket's
// buffer then fills up to its limit and stops reading, as before), and
// when readNow() found the end of the stream or an error, so the socket
// closes and emits disconnected() as it always did. Writes are not touched
// (CSocketWrite).
namespace CSocketRead {

// What one read asks for; a buffer that reserve()d it and is resize(0)d
// before each read is used again without an allocation.
enum { ChunkBytes = 64 * 1024 };

// fnReady runs when the socket is readable; true when it has read (with
// readNow), false to let the socket read this time. Returns false when the
// socket has no read notification to take over (then only readyRead()
// comes, as for any socket). The route ends with the socket. fnReady must
// return true when the socket was closed while it ran (its notifier is
// gone then).
bool route(QTcpSocket *pSocket, const std::function<bool()> &fnReady);

// Appends what the socket's own buffer and then the kernel hold to baOut,
// at most about nMaxBytes (the rest stays in the kernel, and the socket is
// ready again at once); false when the stream ended or failed (what came
// before it is in baOut; the handler then returns false).
bool readNow(QTcpSocket *pSocket, QByteArray &baOut, int nMaxBytes);

} // namespace CSocketRead

#endif
