#pragma once
// The framework tests' own progress record, so that they need nothing of the game.
//
// It has the game's two values and the game's class name: a stored file names its root
// element after the record's simple class name, and the checked-in files (made by
// tests/fixtures/storage/make-fixtures.sh) are the game's own format. The namespace keeps
// it apart from the game's class.

#include <cstdint>
#include <tuple>

#include "framework/storage/XStorageData.h"

namespace fwtest {

class XGameData : public Corvel::XStorageData {
public:
    int32_t LevelId = 1;
    bool IsOpenSound = false;

    // What a first start stores: level 1 unlocked, sound on.
    XGameData& Init() {
        LevelId = 1;
        IsOpenSound = true;
        return *this;
    }

    static constexpr auto StorageFields() {
        return std::tuple{Corvel::XStorageField{"LevelId", &XGameData::LevelId},
                          Corvel::XStorageField{"IsOpenSound", &XGameData::IsOpenSound}};
    }
};

}  // namespace fwtest
