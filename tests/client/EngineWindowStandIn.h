#ifndef ENGINEWINDOWSTANDIN_H
#define ENGINEWINDOWSTANDIN_H

#include <QStringList>

// A stand-in for the engine's window seam (CEngineWindow.h): a test that
// links EngineWindowStandIn.cpp runs the engine without a main window. The
// folders and the name come from the installed build traits, as the real
// window takes them; every other operation is recorded as one line,
// "name" or "name:arg1|arg2", in the order the engine asked for it.
namespace EngineWindowStandIn {

QStringList &calls();
// Answers the engine's questions.
extern bool sbLoggedInView;
extern bool sbPauseOffered;
extern bool sbWhiteBoardOpen;
extern bool sbPasswordMode;

} // namespace EngineWindowStandIn

#endif
