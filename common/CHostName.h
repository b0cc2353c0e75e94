#ifndef CHOSTNAME_H
#define CHOSTNAME_H

#include <QHostAddress>
#include <QString>

// Whether a text names a host the way a program's argument may: an IP
// address, or a host name of letters, digits, "-" and "." (no blanks, no
// option dashes in front, nothing a shell or a resolver would read more into).
namespace CHostName {
bool isAddressOrName(const QString &strHost);

// The address of a host: strHost itself when it is an address, else the
// first address the system's resolver gives for the name within nTimeoutMs
// (IPv4 first); a null address when there is none by then. The caller's
// thread waits, without running its event loop; a lookup that takes longer
// goes on by itself and its answer is dropped. (A socket's own wait for a
// connection looks a name up without any bound.)
QHostAddress addressWithin(const QString &strHost, int nTimeoutMs);
}

#endif
