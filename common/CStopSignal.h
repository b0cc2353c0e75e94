#ifndef CSTOPSIGNAL_H
#define CSTOPSIGNAL_H

#include <functional>

class QObject;

// A stop signal (SIGTERM, SIGINT) handled in the event loop: the handler
// only writes a byte to a pipe, and the loop then runs fnStop, once, as a
// normal turn (it may close what the program holds and quit). A further
// signal while it is stopping changes nothing. The notifier lives as long as
// pParent. False when the pipe could not be made (the signals then keep
// their default action).
namespace CStopSignal {
bool install(QObject *pParent, const std::function<void()> &fnStop);
}

#endif
