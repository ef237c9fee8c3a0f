/*
 * Turns the per-level record text into a map, writes such a map back as text, and merges two
 * records. MergedWith parses both sides, keeps the larger number field by field and writes the
 * result through SetLevels, so unreadable entries drop out of the merged text. Nothing here
 * touches a file.
 */
#include "game/model/XRecordData.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {
// The whole text must be one number from 0 up: "12" passes, while "", "-1", "3x" and a value too
// large for int32_t fail.
bool ReadInt(std::string_view text, int32_t& out) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && out >= 0;
}
}  // namespace

std::map<int32_t, LevelRecord> XRecordData::ParseLevels(std::vector<std::string>* problems) const {
    std::map<int32_t, LevelRecord> levels;
    std::string_view rest(Levels);
    while (!rest.empty()) {
        const size_t end = rest.find(';');
        const std::string_view entry = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (entry.empty()) continue;
        int32_t values[4] = {};
        size_t count = 0;
        bool ok = true;
        std::string_view fields = entry;
        for (;;) {
            const size_t colon = fields.find(':');
            // count < 4 is tested before values[count] is reached, so a fifth field fails the
            // entry instead of writing past the array. Once false, ok stays false.
            ok = ok && count < 4 && ReadInt(fields.substr(0, colon), values[count]);
            ++count;
            if (colon == std::string_view::npos) break;
            fields = fields.substr(colon + 1);
        }
        ok = ok && count == 4 && values[0] > 0 && values[1] <= 3;
        if (!ok) {
            if (problems)
                problems->push_back("\"" + std::string(entry) +
                                    "\" is not level:stars:tries:seconds (stars 0 to 3)");
            continue;
        }
        // A level listed twice keeps the larger of each value: "5:2:3:40;5:1:6:30" gives 2 stars,
        // 6 tries and 40 seconds.
        LevelRecord& record = levels[values[0]];
        record.stars = std::max(record.stars, values[1]);
        record.tries = std::max(record.tries, values[2]);
        record.seconds = std::max(record.seconds, values[3]);
    }
    return levels;
}

void XRecordData::SetLevels(const std::map<int32_t, LevelRecord>& levels) {
    Levels.clear();
    for (const auto& [id, record] : levels) {
        if (!Levels.empty()) Levels += ';';
        Levels += std::to_string(id) + ':' + std::to_string(record.stars) + ':' +
                  std::to_string(record.tries) + ':' + std::to_string(record.seconds);
    }
}

XRecordData XRecordData::MergedWith(const XRecordData& stored) const {
    std::map<int32_t, LevelRecord> levels = ParseLevels();
    for (const auto& [id, theirs] : stored.ParseLevels()) {
        // A level found only in the stored record starts here as zeros, so its values come through
        // unchanged.
        LevelRecord& mine = levels[id];
        mine.stars = std::max(mine.stars, theirs.stars);
        mine.tries = std::max(mine.tries, theirs.tries);
        mine.seconds = std::max(mine.seconds, theirs.seconds);
    }
    XRecordData merged = *this;
    merged.SetLevels(levels);
    return merged;
}
