#ifndef CPARTICIPANTWHITEBOARD_H
#define CPARTICIPANTWHITEBOARD_H

struct WBVariant;

// The participant build's whiteboard: JPEG pictures, the window-list capture
// on one screen, closes that run no command, "Add Image" and the second
// screen's buttons on the bars.
namespace ParticipantWhiteBoard {
const WBVariant &variant();
void install();
} // namespace ParticipantWhiteBoard

#endif
