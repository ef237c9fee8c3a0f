/*
 * Resets a progress record in place, or merges two into a new one, leaving both sources untouched.
 */
#include "game/model/XGameData.h"

XGameData& XGameData::Init() {
    LevelId = 1;
    IsOpenSound = true;
    GameComplete = false;
    return *this;
}

XGameData XGameData::MergedWith(const XGameData& stored, bool soundChangedHere) const {
    XGameData merged = *this;
    // A stored 40 counts as 28 here, so it cannot raise the result past the last level.
    const int32_t storedLevel = ClampLevelId(stored.LevelId);
    if (storedLevel > merged.LevelId) merged.LevelId = storedLevel;
    if (!soundChangedHere) merged.IsOpenSound = stored.IsOpenSound;
    // A game completed anywhere stays complete.
    merged.GameComplete = merged.GameComplete || stored.GameComplete;
    return merged;
}
