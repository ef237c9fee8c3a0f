#include "game/model/XGameData.h"

XGameData& XGameData::Init() {
    LevelId = 1;
    IsOpenSound = true;
    return *this;
}

XGameData XGameData::MergedWith(const XGameData& stored, bool soundChangedHere) const {
    XGameData merged = *this;
    const int32_t storedLevel = ClampLevelId(stored.LevelId);
    if (storedLevel > merged.LevelId) merged.LevelId = storedLevel;
    if (!soundChangedHere) merged.IsOpenSound = stored.IsOpenSound;
    return merged;
}
