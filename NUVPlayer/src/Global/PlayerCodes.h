#ifndef PLAYERCODES_H
#define PLAYERCODES_H

// Wire words and codes of the display command protocol on TCP 9984.
// Values are only ever appended: clients of every version rely on them.

namespace PlayerCommandWord {
// Plain command words; arguments follow as "|"-separated fields.
constexpr const char *ScreenLock = "scrlock";
constexpr const char *PlayRecord = "<Play>";
constexpr const char *RegisterRecord = "<Register>";
constexpr const char *HideAll = "<HideAll>";
constexpr const char *ShowAll = "<ShowAll>";
constexpr const char *StartMouse = "startM";
constexpr const char *StopMouse = "stopM";
constexpr const char *SetVolume = "setVol";
constexpr const char *GetVolume = "getVol";
constexpr const char *GetPlayState = "getPlS";
constexpr const char *ShowRoomCode = "showRcode";
}

namespace MediaStatusCode {
// Texts the display program writes to its clients of its own accord.
constexpr const char *Stopped = "-1";
constexpr const char *MediaPrefix = "-3|";       // followed by the media name, or alone
constexpr const char *PlayRefused = "-4|";       // a file play is already active
}

// The first field of a Register reply.
namespace RegisterResult {
constexpr const char *Accepted = "1";
constexpr const char *Refused = "0";
constexpr const char *NameInUse = "-2";
}

// The user groups of the unit's accounts.
enum UserGroupId {
    eGroupNone = 0,
    eGroupStaff = 4,
    eGroupParticipant = 9
};

// Operation codes of a Play record.
enum PlayOperation {
    eOPPlay = 0,
    eOPGrant = 1,
    eOPRevoke = 2,
    eOPResume = 3,
    eOPRandG = 4,
    eOPWsPause = 5,
    eOPFplay = 6,
    eOPStopMe = 7,
    eOPFpPause = 8,
    eOPFpPausePlay = 9,
    eOPNext = 10,
    eOPPrev = 11,
    eOPFStop = 12,
    eOPMacMPlay = 13,
    eOPMacSPlay = 14,
    eOPMacStreamPlay = 15,
    eOPMp3 = 16,
    eOPTV = 17,
    eOPTVStop = 18,
    eOPTVPause = 19,
    eOPForward = 20,
    eOPRewind = 21,
    eOPSetPosition = 22
};

// States of the media player, numbered as libVLC numbers them.
enum MediaPlayerState {
    eStateIdle = 0,
    eStateOpening = 1,
    eStateBuffering = 2,
    eStatePlaying = 3,
    eStatePaused = 4,
    eStateStopped = 5,
    eStateEnded = 6,
    eStateError = 7
};

#endif
