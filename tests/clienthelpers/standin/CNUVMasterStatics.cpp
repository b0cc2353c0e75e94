/*
 * Provides the storage for the statics, which start false and empty.
 */
#include <CNUVMaster.h>

bool CNUVMaster::sbWindowGateway = false;
bool CNUVMaster::sbDisplayLog = false;
QString CNUVMaster::sstrPath;
