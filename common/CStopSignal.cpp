/*
 * Passes SIGTERM and SIGINT through a pipe into the event loop, where a notifier drains it and
 * calls fnStop. The pipe and notifier are made before the handlers are set, so the handler has a
 * valid descriptor to write to.
 */
#include "CStopSignal.h"

#include <QObject>
#include <QSocketNotifier>

#include <memory>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int gaStopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char c = 1;
    const ssize_t n = ::write(gaStopPipe[1], &c, 1);
    (void)n;
}

} // namespace

bool CStopSignal::install(QObject *pParent, const std::function<void()> &fnStop)
{
    // Non-blocking, so the handler cannot hang on a full pipe and the drain loop ends once it is
    // empty.
    if (gaStopPipe[0] < 0 && ::pipe2(gaStopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto *pNotifier = new QSocketNotifier(gaStopPipe[0], QSocketNotifier::Read, pParent);
    auto pStopping = std::make_shared<bool>(false);
    QObject::connect(pNotifier, &QSocketNotifier::activated, pParent, [fnStop, pStopping]() {
        char c;
        while (::read(gaStopPipe[0], &c, 1) > 0) {
        }
        if (*pStopping)
            return;
        *pStopping = true;
        fnStop();
    });
    struct sigaction oAction {};
    oAction.sa_handler = onStopSignal;
    sigemptyset(&oAction.sa_mask);
    oAction.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &oAction, nullptr);
    ::sigaction(SIGINT, &oAction, nullptr);
    return true;
}
