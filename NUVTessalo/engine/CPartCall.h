#ifndef CPARTCALL_H
#define CPARTCALL_H

#include <QGenericArgument>
#include <QObject>

// Calls an operation of another part of the client by its name. The links
// (control server, notifications) hand requests to the whiteboard, the
// launcher, the application list and the display buttons, which are slots of
// their own classes; a target that does not offer the operation refuses the
// request in the trace log (code "CWPCNO" with the operation's name) instead
// of crashing. Always a direct call on the GUI thread.
namespace PartCall {

bool invoke(QObject *pTarget, const char *pszOperation,
            QGenericArgument oArg0 = QGenericArgument(nullptr),
            QGenericArgument oArg1 = QGenericArgument(nullptr));

// Same, for an operation that returns a value.
bool invokeReturning(QObject *pTarget, const char *pszOperation, QGenericReturnArgument oResult,
                     QGenericArgument oArg0 = QGenericArgument(nullptr));

} // namespace PartCall

#endif
