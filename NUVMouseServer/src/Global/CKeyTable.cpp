/*
 * Translates key values into X keycodes through one flat table of bytes. load() has to run before
 * the first keycodeFor(): until then the table is all zeros, so a lookup gives 0 rather than
 * snNoKey. Both sides reduce the key value to 16 bits in the same way, so negative and large
 * values find the entry they were stored under.
 */
#include "CKeyTable.h"

#include <cstring>

namespace {

// The value is signed and 32 bits wide because it holds negative client codes as well as numbers
// above 65535.
struct KeyPair
{
    qint32 nValue;
    qint32 nKeycode;
};

// Characters, by ASCII code, and the clients' codes of the punctuation keys;
// a shifted character goes to the key that carries it.
const KeyPair USKeyCodes[] = {
    {'A', 38}, {'B', 56}, {'C', 54}, {'D', 40}, {'E', 26}, {'F', 41}, {'G', 42}, {'H', 43},
    {'I', 31}, {'J', 44}, {'K', 45}, {'L', 46}, {'M', 58}, {'N', 57}, {'O', 32}, {'P', 33},
    {'Q', 24}, {'R', 27}, {'S', 39}, {'T', 28}, {'U', 30}, {'V', 55}, {'W', 25}, {'X', 53},
    {'Y', 29}, {'Z', 52},
    {'a', 38}, {'b', 56}, {'c', 54}, {'d', 40}, {'e', 26}, {'f', 41}, {'g', 42}, {'h', 43},
    {'i', 31}, {'j', 44}, {'k', 45}, {'l', 46}, {'m', 58}, {'n', 57}, {'o', 32}, {'p', 33},
    {'q', 24}, {'r', 27}, {'s', 39}, {'t', 28}, {'u', 30}, {'v', 55}, {'w', 25}, {'x', 53},
    {'y', 29}, {'z', 52},
    {'0', 19}, {'1', 10}, {'2', 11}, {'3', 12}, {'4', 13}, {'5', 14}, {'6', 15}, {'7', 16},
    {'8', 17}, {'9', 18},
    {'!', 10}, {'@', 11}, {'#', 12}, {'$', 13}, {'%', 14}, {'^', 15}, {'&', 16}, {'*', 17},
    {'(', 18}, {')', 19},
    {-1019, 20}, {'_', 20}, {-1023, 21}, {'+', 21}, {-1028, 49}, {-1028, 49},
    {-1024, 34}, {'{', 34}, {-1026, 35}, {'}', 35}, {-1022, 47}, {':', 47},
    {-1027, 48}, {'"', 48}, {-1018, 59}, {'<', 94}, {-1020, 60}, {'>', 60},
    {-1021, 61}, {'?', 61}, {-1025, 51}, {'|', 51},
    {25, 23}, {' ', 65},
};

// The clients' codes of special keys, a few X keysyms and the numeric keypad.
// Loaded second: the keypad codes 96 to 111 take the entries of "`" and of
// most lower-case letters.
const KeyPair SpecialKeyCodes[] = {
    {-1007, 36},  {-1008, 119}, {-1000, 23},  {-1013, 9},   {-1003, 66},  {-1009, 22},
    {-1043, 118}, {-1014, 111}, {-1015, 116}, {-1016, 113}, {-1017, 114}, {-1044, 112},
    {-1045, 117}, {-1041, 110}, {-1042, 115}, {-1006, 108}, {-1006, 108}, {-1001, 50},
    {-1002, 62},  {-1011, 108}, {-1012, 108}, {-1046, 133}, {-1046, 134}, {-1005, 37},
    {-1004, 105},
    {65407, 77},  {65300, 78},  {65299, 127}, {65421, 104},
    {65470, 67},  {65471, 68},  {65472, 69},  {65473, 70},  {65474, 71},  {65475, 72},
    {65476, 73},  {65477, 74},  {65478, 75},  {65479, 76},  {65480, 95},  {65481, 96},
    {16777219, 51},
    {96, 90},  {97, 87},  {98, 88},  {99, 89},  {100, 83}, {101, 84}, {102, 85}, {103, 79},
    {104, 80}, {105, 81}, {110, 129}, {107, 86}, {109, 82}, {106, 63}, {111, 106},
};

// Adding or removing a pair stops the build until the count here is changed too, which catches a
// pair lost by accident.
static_assert(sizeof USKeyCodes / sizeof USKeyCodes[0] == 96, "character table: 96 pairs");
static_assert(sizeof SpecialKeyCodes / sizeof SpecialKeyCodes[0] == 57, "special table: 57 pairs");

quint8 keyTable[CKeyTable::snEntries];

void loadPairs(const KeyPair *pPairs, int nCount)
{
    // The cast keeps the low 16 bits: -1000 lands on entry 64536, and 16777219 on entry 3.
    for (int n = 0; n < nCount; ++n)
        keyTable[quint16(pPairs[n].nValue)] = quint8(pPairs[n].nKeycode);
}

} // namespace

void CKeyTable::load()
{
    // memset fills byte by byte, which works because an entry is a single byte.
    std::memset(keyTable, snNoKey, sizeof keyTable);
    loadPairs(USKeyCodes, int(sizeof USKeyCodes / sizeof USKeyCodes[0]));
    // The order matters: 97 is 'a' in the first table and a keypad code here, so its entry ends as
    // 87 instead of 38. 'l' (108) has no pair here and keeps 46.
    loadPairs(SpecialKeyCodes, int(sizeof SpecialKeyCodes / sizeof SpecialKeyCodes[0]));
}

quint8 CKeyTable::keycodeFor(int nKeyValue)
{
    // A 16-bit index can't exceed 65535, the last entry, so no range check is needed.
    return keyTable[quint16(nKeyValue)];
}
