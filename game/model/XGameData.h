#pragma once
// The player's stored progress: the furthest unlocked level, the sound switch, and whether
// the last level has been won (the game is complete).
//
// The constructor leaves the values a freshly read record starts from (level 1, sound off):
// a stored file without an element keeps them, so a file written before GameComplete
// existed reads as a game not yet complete. Init() gives the defaults of a first start.
// A file may hold any 32-bit LevelId; only FirstLevelId ... LastLevelId name a level, and
// ClampLevelId brings any other value back into that range.

#include <cstdint>
#include <tuple>

#include "framework/storage/XStorageData.h"

class XGameData : public Corvel::XStorageData {
public:
    static constexpr int32_t FirstLevelId = 1;
    static constexpr int32_t LastLevelId = 28;

    int32_t LevelId = FirstLevelId;
    bool IsOpenSound = false;
    bool GameComplete = false;

    static constexpr int32_t ClampLevelId(int32_t levelId) {
        return levelId < FirstLevelId ? FirstLevelId
                                      : (levelId > LastLevelId ? LastLevelId : levelId);
    }

    // Level 1 unlocked, sound on, nothing complete.
    XGameData& Init();

    // This record met with the one stored, which another game (a second process, another
    // tab of the page) may have saved since this one was read: the furthest level of the
    // two wins, and a game completed in either stays complete, so progress never goes
    // back; the sound switch is this record's when
    // soundChangedHere, else the stored one. A switch is saved the moment it is changed,
    // so the game that changed it last holds the latest choice. The format has no room
    // for a time of change, so this is how "latest" is told without one.
    XGameData MergedWith(const XGameData& stored, bool soundChangedHere) const;

    static constexpr auto StorageFields() {
        return std::tuple{Corvel::XStorageField{"LevelId", &XGameData::LevelId},
                          Corvel::XStorageField{"IsOpenSound", &XGameData::IsOpenSound},
                          Corvel::XStorageField{"GameComplete", &XGameData::GameComplete}};
    }
};
