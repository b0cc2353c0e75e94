/*
 * Keeps one program-wide variant pointer that is never null: install(nullptr) brings back the room
 * unit's set.
 */
#include "WBVariant.h"

namespace {
const WBVariant kRoomUnit = {"png", "PNG", "PNG File(*.png)", true, true, false, false, nullptr};
const WBVariant *g_pVariant = &kRoomUnit;
} // namespace

const WBVariant &WBVariant::current() { return *g_pVariant; }

void WBVariant::install(const WBVariant *pVariant) { g_pVariant = pVariant ? pVariant : &kRoomUnit; }
