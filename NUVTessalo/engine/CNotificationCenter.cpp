/*
 * Keeps the one factory the build may install; create returns null until setFactory has been
 * called.
 */
#include "CNotificationCenter.h"

static CNotificationCenter::Factory s_fnFactory = nullptr;

void CNotificationCenter::setFactory(Factory fnFactory)
{
    s_fnFactory = fnFactory;
}

CNotificationCenter *CNotificationCenter::create(const QString &strDataFolder, QObject *pParent)
{
    return s_fnFactory ? s_fnFactory(strDataFolder, pParent) : nullptr;
}
