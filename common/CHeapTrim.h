#ifndef CHEAPTRIM_H
#define CHEAPTRIM_H

#include <QObject>
#include <QTimer>

// Hands the heap memory a program has freed back to the system, a moment
// after the last of a burst of releases (connections closed, a
// presentation ended). The C library keeps freed memory for later
// allocations as long as anything above it on the heap is still in use, so
// a server that served many peers at once would otherwise stay at the
// size of its busiest moment. One trim walks the free lists of every
// allocation arena: cheap beside the burst it follows.
class CHeapTrim : public QObject
{
    Q_OBJECT
public:
    enum { DefaultDelayMs = 1000 };

    explicit CHeapTrim(QObject *pParent = nullptr, int nDelayMs = DefaultDelayMs);

    // Something was released: trim once nothing more has been for the delay.
    void released();

    // Trims now (nothing where the C library cannot).
    static void trimNow();

    // Call before any thread starts. Blocks of 128 KiB and more come from
    // the system and go back to it when freed, whatever was freed before:
    // the C library otherwise raises that bound to the largest block freed
    // so far (a decoded video picture), and from then on keeps such blocks
    // in its per-thread arenas, which it never trims.
    static void boundLargeBlocks();

private:
    QTimer mcTimer;
};

#endif
