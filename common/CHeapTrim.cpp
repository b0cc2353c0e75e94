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
    malloc_trim(0);
#endif
}
