#pragma once
// The player's stored progress: the furthest unlocked level and the sound switch.
//
// The constructor leaves the values a freshly read record starts from (0, false): a stored
// file without an element keeps them. Init() gives the defaults of a first start.

#include <cstdint>
#include <tuple>

#include "framework/storage/XStorageData.h"

class XGameData : public Corvel::XStorageData {
public:
    int32_t LevelId = 0;
    bool IsOpenSound = false;

    // Level 1 unlocked, sound on.
    XGameData& Init();

    static constexpr auto StorageFields() {
        return std::tuple{Corvel::XStorageField{"LevelId", &XGameData::LevelId},
                          Corvel::XStorageField{"IsOpenSound", &XGameData::IsOpenSound}};
    }
};
