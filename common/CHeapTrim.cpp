/*
 * Delays the trim with a single-shot timer that each release restarts; without glibc both heap
 * calls compile to nothing.
 */
#include "CHeapTrim.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

CHeapTrim::CHeapTrim(QObject *pParent, int nDelayMs)
    : QObject(pParent)
{
    mcTimer.setSingleShot(true);
    mcTimer.setInterval(nDelayMs);
    connect(&mcTimer, &QTimer::timeout, this, [] { trimNow(); });
}

void CHeapTrim::released()
{
    mcTimer.start();
}

void CHeapTrim::trimNow()
{
#ifdef __GLIBC__
    // Zero asks for no spare room to be kept at the top of the heap.
    malloc_trim(0);
#endif
}

void CHeapTrim::boundLargeBlocks()
{
#ifdef __GLIBC__
    // Setting either turns the library's own raising of both off.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
}
