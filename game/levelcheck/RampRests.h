#pragma once
// The levels allowed to break the ramp's step to give the player a breather, each with its
// reason, read from the content's data file (content/ramp-rests.json):
//
//   {"rests": [{"level": 12, "reason": "a breather after the first four-piece level"}]}
//
// No file means no rests. A file that cannot be read or is malformed throws std::runtime_error
// naming the file, the JSON path and what is wrong, so a typo never silently turns a rest into a
// ramp failure.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace levelcheck {

class RampRests {
public:
    RampRests() = default;
    // `source` names the text in messages (its file name).
    static RampRests Parse(std::string_view text, const std::string& source);
    static RampRests Load(const std::filesystem::path& file);
    // Where the shipped content keeps the table, beside its resources folder.
    static std::filesystem::path FileIn(const std::filesystem::path& contentDir);

    // The reason level `number` is a rest; null when it is none.
    const std::string* Reason(int number) const;
    bool Empty() const { return m_reasons.empty(); }

private:
    std::map<int, std::string> m_reasons;
};

}  // namespace levelcheck
