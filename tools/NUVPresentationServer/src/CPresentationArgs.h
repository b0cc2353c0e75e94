#ifndef CPRESENTATIONARGS_H
#define CPRESENTATIONARGS_H

#include <QString>

// The plain text of the server's one (scrambled) argument:
//   "NUV -ksbconnecthost <host> -ksbconnectport <port>  -ksbquad <n> -ksbuser <user>  -ksbdisablelog "
// Words are separated by any run of blanks; the order of the options does
// not matter.
struct CPresentationArgs
{
    QString strHost;
    quint16 nPort = 0;
    QString strUser;
    int nQuad = 0;
    bool bDisableLog = false;

    // False with strError set when the host or the port is missing or bad.
    bool parse(const QString &strPlain, QString &strError);
};

#endif
