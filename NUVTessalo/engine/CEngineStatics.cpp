/*
 * Defines the engine's shared statics, which start false and empty.
 */
#include "CEngineStatics.h"

bool CEngineStatics::sbWindowGateway = false;
bool CEngineStatics::sbDisplayLog = false;
QString CEngineStatics::sstrPath;
