/*
 * Runs a method of a QObject by name through Qt's meta-object, so callers need no class
 * declaration. invoke and invokeReturning first look up the exact signature, then call directly,
 * so the method has finished when they return. Failure at either step goes through refused, which
 * logs the name and gives false.
 */
#include "CPartCall.h"

#include "CNUVFunc.h"

#include <QMetaMethod>
#include <QMetaObject>

bool PartCall::offers(const QObject *pTarget, const char *pszOperation)
{
    if (!pTarget)
        return false;
    const QMetaObject *pMeta = pTarget->metaObject();
    // methodCount includes inherited methods, so a base class's slots and signals match too.
    for (int i = 0; i < pMeta->methodCount(); ++i)
        if (pMeta->method(i).name() == pszOperation)
            return true;
    return false;
}

namespace {

// The operation with exactly these argument types; looked up first so that
// a missing one is one log line, not a Qt warning.
bool offersExactly(const QObject *pTarget, const char *pszOperation,
                   std::initializer_list<const QGenericArgument *> lstArgs)
{
    if (!pTarget)
        return false;
    QByteArray baSignature = QByteArray(pszOperation) + '(';
    bool bFirst = true;
    for (const QGenericArgument *pArg : lstArgs) {
        // A defaulted argument has a null name and ends the list: one QString argument for "open"
        // gives "open(QString)".
        if (!pArg->name())
            break;
        if (!bFirst)
            baSignature += ',';
        baSignature += pArg->name();
        bFirst = false;
    }
    baSignature += ')';
    // indexOfMethod gives -1 when no signature matches.
    return pTarget->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(baSignature.constData())) >= 0;
}

bool refused(const char *pszOperation)
{
    CNUVFunc::WriteLog(QStringLiteral("CWPCNO"), QString::fromLatin1(pszOperation));
    return false;
}

} // namespace

bool PartCall::invoke(QObject *pTarget, const char *pszOperation, QGenericArgument oArg0, QGenericArgument oArg1,
                      QGenericArgument oArg2)
{
    if (!offersExactly(pTarget, pszOperation, {&oArg0, &oArg1, &oArg2})
        || !QMetaObject::invokeMethod(pTarget, pszOperation, Qt::DirectConnection, oArg0, oArg1, oArg2))
        return refused(pszOperation);
    return true;
}

bool PartCall::invokeReturning(QObject *pTarget, const char *pszOperation, QGenericReturnArgument oResult,
                               QGenericArgument oArg0, QGenericArgument oArg1)
{
    // The signature leaves out the return type, so a mismatch there surfaces only when
    // invokeMethod fails.
    if (!offersExactly(pTarget, pszOperation, {&oArg0, &oArg1})
        || !QMetaObject::invokeMethod(pTarget, pszOperation, Qt::DirectConnection, oResult, oArg0, oArg1))
        return refused(pszOperation);
    return true;
}
