#ifndef CNUVMASTER_STANDIN_H
#define CNUVMASTER_STANDIN_H

#include <QString>

// The three engine statics the trace log reads, and nothing else: the helper
// tests build the helpers without the engine, whose header this stands in for.
class CNUVMaster
{
public:
    static bool sbWindowGateway;
    static bool sbDisplayLog;
    static QString sstrPath;
};

#endif
