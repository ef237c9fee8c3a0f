#include "game/model/XGameData.h"

XGameData& XGameData::Init() {
    LevelId = 1;
    IsOpenSound = true;
    GameComplete = false;
    return *this;
}
