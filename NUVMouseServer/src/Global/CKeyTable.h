#ifndef CKEYTABLE_H
#define CKEYTABLE_H

#include <QtGlobal>

// Key values of the clients -> X keycodes of a US keyboard under the evdev
// keymap (keycode = Linux input code + 8). The clients send ASCII codes for
// characters, their own negative codes for special and punctuation keys, and
// a few X keysym values; the table is indexed by the value's low 16 bits, so
// -1007 and 64529 are one entry. An entry no pair names holds 255.
namespace CKeyTable {

const int snEntries = 65536;
const quint8 snNoKey = 255;

// Fills the table: first the character pairs, then the special pairs, each
// later pair overwriting an earlier one on the same entry.
void load();
// The keycode for a key value (after load()).
quint8 keycodeFor(int nKeyValue);

} // namespace CKeyTable

#endif
