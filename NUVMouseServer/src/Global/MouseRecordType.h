#ifndef MOUSERECORDTYPE_H
#define MOUSERECORDTYPE_H

#include <QString>

// The record types of the pointer protocol (the T element), in the order in
// which the server tests them. Only append.
namespace MouseRecordType {

enum Type {
    Unknown = -1,
    Move,          // "M": X, Y
    Tap,           // "T": left click
    RightClick,    // "MR"
    Release,       // "MRR": button release, ends a drag or the right-click mode
    DoubleClick,   // "DD"
    LeftDown,      // "MD": start of a drag
    Wheel,         // "W": K is the amount
    Handshake,     // "R": N is the user's name
    KeyDown,       // "KD": K is the key value
    KeyUp,         // "KU"
    Hide,          // "MH": hide the overlay
    Show           // "MS": show it
};

// Exact and case-sensitive.
inline Type fromWord(const QString &strWord)
{
    static const char *const sapWords[] = {"M", "T", "MR", "MRR", "DD", "MD",
                                           "W", "R", "KD", "KU", "MH", "MS"};
    for (int n = 0; n < int(sizeof sapWords / sizeof sapWords[0]); ++n) {
        if (strWord == QLatin1String(sapWords[n]))
            return Type(n);
    }
    return Unknown;
}

} // namespace MouseRecordType

#endif
