#ifndef CENGINESTATICS_H
#define CENGINESTATICS_H

#include <QString>

// The engine's statics that the trace log and the static helpers read. They
// belong to the engine (CNUVMaster inherits them, so CNUVMaster::sbDisplayLog
// names the same flag), but live apart from it so that the helpers, the
// local store and the record readers build and link without the engine.
struct CEngineStatics
{
    // This client is the room unit's own (its log goes to the unit's log folder).
    static bool sbWindowGateway;
    // The trace log is written (the unit's Register reply switches it).
    static bool sbDisplayLog;
    // The client's data folder (its log folder on a participant's machine).
    static QString sstrPath;
};

#endif
