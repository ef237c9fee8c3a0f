#pragma once
// The player's records beside the progress: per level the most stars earned, the tries
// (plays that came to a win or a loss) and the seconds played. They live in a file of
// their own, so the progress file keeps its format and a damaged record file costs no
// progress.
//
// The per-level values are one text value, "level:stars:tries:seconds" entries joined by
// ';' (a record holds only integers, booleans and text). Every value only grows, so
// another game's save (a second process, another tab) is merged in by taking the larger
// of each: a record is never lowered by a merge.

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "framework/storage/XStorageData.h"

struct LevelRecord {
    int32_t stars = 0;  // 0: never won
    int32_t tries = 0;
    int32_t seconds = 0;
    bool operator==(const LevelRecord&) const = default;
};

class XRecordData : public Corvel::XStorageData {
public:
    std::string Levels;

    // The entries of Levels by level id. Entries that cannot be read are left out, each
    // described in `problems` when given (the next save writes the file without them).
    std::map<int32_t, LevelRecord> ParseLevels(std::vector<std::string>* problems = nullptr) const;
    void SetLevels(const std::map<int32_t, LevelRecord>& levels);

    // The larger of each value, level by level.
    XRecordData MergedWith(const XRecordData& stored) const;

    static constexpr auto StorageFields() {
        return std::tuple{Corvel::XStorageField{"Levels", &XRecordData::Levels}};
    }
};
