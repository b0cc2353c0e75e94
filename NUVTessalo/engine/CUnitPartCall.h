#ifndef CUNITPARTCALL_H
#define CUNITPARTCALL_H

#include <QGenericArgument>
#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>

#include "CNUVFunc.h"

// The engine's unit commands, control grant, pairing and files hand their
// results to windows and panels (the whiteboard, the pairing dialog, the chat
// panel, the prompts) that are slots of their own classes. They are called by
// name, so a window that does not offer the operation (or is not there)
// refuses the call with one trace-log line, code "CWUPCNO" and the
// operation's name, instead of crashing. Always a direct call on the GUI
// thread.
namespace UnitPartCall {

inline bool offers(const QObject *pTarget, const char *pszOperation)
{
    if (!pTarget)
        return false;
    const QMetaObject *pMeta = pTarget->metaObject();
    for (int i = 0; i < pMeta->methodCount(); ++i)
        if (pMeta->method(i).name() == pszOperation)
            return true;
    return false;
}

inline bool invoke(QObject *pTarget, const char *pszOperation, QGenericArgument oArg0 = QGenericArgument(nullptr),
                   QGenericArgument oArg1 = QGenericArgument(nullptr),
                   QGenericArgument oArg2 = QGenericArgument(nullptr))
{
    if (!offers(pTarget, pszOperation)
        || !QMetaObject::invokeMethod(pTarget, pszOperation, Qt::DirectConnection, oArg0, oArg1, oArg2)) {
        CNUVFunc::WriteLog(QStringLiteral("CWUPCNO"), QString::fromLatin1(pszOperation));
        return false;
    }
    return true;
}

inline bool invokeReturning(QObject *pTarget, const char *pszOperation, QGenericReturnArgument oResult,
                            QGenericArgument oArg0 = QGenericArgument(nullptr))
{
    if (!offers(pTarget, pszOperation)
        || !QMetaObject::invokeMethod(pTarget, pszOperation, Qt::DirectConnection, oResult, oArg0)) {
        CNUVFunc::WriteLog(QStringLiteral("CWUPCNO"), QString::fromLatin1(pszOperation));
        return false;
    }
    return true;
}

} // namespace UnitPartCall

#endif
