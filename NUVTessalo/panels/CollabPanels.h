#ifndef COLLABPANELS_H
#define COLLABPANELS_H

// Registers how the main window builds the collaboration side panels
// (feature panel, participant list, chat, outside applications). Called by
// the main window while it is built; a factory registered earlier under the
// same name is kept.
namespace CollabPanels {
void registerAll();
}

#endif
