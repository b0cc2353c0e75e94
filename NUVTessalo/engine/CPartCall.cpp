#include "CPartCall.h"

#include "CNUVFunc.h"

#include <QMetaMethod>
#include <QMetaObject>

static bool offers(QObject *pTarget, const char *pszOperation)
{
    if (!pTarget)
        return false;
    const QMetaObject *pMeta = pTarget->metaObject();
    for (int i = 0; i < pMeta->methodCount(); ++i)
        if (pMeta->method(i).name() == pszOperation)
            return true;
    return false;
}

bool PartCall::invoke(QObject *pTarget, const char *pszOperation, QGenericArgument oArg0,
                      QGenericArgument oArg1)
{
    // Checked first so that a missing operation is one log line, not a Qt warning.
    if (!offers(pTarget, pszOperation)
        || !QMetaObject::invokeMethod(pTarget, pszOperation, Qt::DirectConnection, oArg0, oArg1)) {
        CNUVFunc::WriteLog(QStringLiteral("CWPCNO"), QString::fromLatin1(pszOperation));
        return false;
    }
    return true;
}

bool PartCall::invokeReturning(QObject *pTarget, const char *pszOperation, QGenericReturnArgument oResult,
                               QGenericArgument oArg0)
{
    if (!offers(pTarget, pszOperation)
        || !QMetaObject::invokeMethod(pTarget, pszOperation, Qt::DirectConnection, oResult, oArg0)) {
        CNUVFunc::WriteLog(QStringLiteral("CWPCNO"), QString::fromLatin1(pszOperation));
        return false;
    }
    return true;
}
