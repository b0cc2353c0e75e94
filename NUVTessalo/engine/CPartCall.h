#ifndef CPARTCALL_H
#define CPARTCALL_H

#include <QGenericArgument>
#include <QObject>

// Calls an operation of another part of the client by its name: the panels
// (media, chat, file transfer, call, mouse pad) and the file transfer are
// slots of their own classes that the engine does not include. A target
// that is not there, or does not offer the operation with these argument
// types, refuses the call with one trace-log line (code "CWPCNO" and the
// operation's name) instead of a crash or a Qt warning. Always a direct call
// on the GUI thread.
namespace PartCall {

// True when pTarget has an operation of that name (any arguments).
bool offers(const QObject *pTarget, const char *pszOperation);

bool invoke(QObject *pTarget, const char *pszOperation,
            QGenericArgument oArg0 = QGenericArgument(nullptr),
            QGenericArgument oArg1 = QGenericArgument(nullptr),
            QGenericArgument oArg2 = QGenericArgument(nullptr));

// Same, for an operation that returns a value.
bool invokeReturning(QObject *pTarget, const char *pszOperation, QGenericReturnArgument oResult,
                     QGenericArgument oArg0 = QGenericArgument(nullptr),
                     QGenericArgument oArg1 = QGenericArgument(nullptr));

} // namespace PartCall

#endif
