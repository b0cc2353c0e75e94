#ifndef CHOSTNAME_H
#define CHOSTNAME_H

#include <QString>

// Whether a text names a host the way a program's argument may: an IP
// address, or a host name of letters, digits, "-" and "." (no blanks, no
// option dashes in front, nothing a shell or a resolver would read more into).
namespace CHostName {
bool isAddressOrName(const QString &strHost);
}

#endif
