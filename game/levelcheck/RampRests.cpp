/*
 * Loads and checks the table of levels excused from the ramp's step. Load fetches the text and
 * hands it to Parse, which checks each row before storing its reason in a map keyed by level
 * number. The first bad row throws, so a partly read table is not returned. RampRule::Judge then
 * asks Reason level by level.
 */
#include "game/levelcheck/RampRests.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Format.h"
#include "engine/resources/RegularFile.h"

namespace levelcheck {

namespace {

// A table of a few dozen rows; the limit leaves room for any a person would write.
constexpr engine::FileKind kRestsFile{"ramp rests table", 1 << 20};

// Being noreturn, it lets the checks in Parse stand as plain ifs: the code after one may rely on
// what it tested.
[[noreturn]] void Fail(const std::string& source, const std::string& path,
                       const std::string& what) {
    throw std::runtime_error(source + ": " + path + ": " + what);
}

}  // namespace

RampRests RampRests::Parse(std::string_view text, const std::string& source) {
    using nlohmann::json;
    // The false turns off the library's exceptions; malformed text comes back as a discarded value
    // and gets the message below.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded())
        Fail(source, "/", "malformed JSON: write {\"rests\": []} with one object per rest");
    if (!doc.is_object() || !doc.contains("rests"))
        Fail(source, "/", "expected an object with \"rests\": a list of {\"level\", \"reason\"}");
    const json& rows = doc["rests"];
    if (!rows.is_array()) Fail(source, "/rests", "expected an array of {\"level\", \"reason\"}");
    RampRests rests;
    for (size_t i = 0; i < rows.size(); ++i) {
        const json& row = rows[i];
        const std::string at = engine::Format("/rests/{0}", i);
        if (!row.is_object()) Fail(source, at, "expected an object {\"level\", \"reason\"}");
        // The order matters: on a const json, [] needs the key to exist, and get needs a number.
        // Reading as long long keeps a value such as 3000000000 from being narrowed before the
        // range test; the cap of 1048576 makes the later read as int fit.
        if (!row.contains("level") || !row["level"].is_number_integer() ||
            row["level"].get<long long>() < 1 || row["level"].get<long long>() > 1 << 20)
            Fail(source, at + "/level", "expected the level's number (1 or more)");
        if (!row.contains("reason") || !row["reason"].is_string() ||
            row["reason"].get<std::string>().find_first_not_of(" \t") == std::string::npos)
            Fail(source, at + "/reason",
                 "expected the reason the level rests, in words for the next designer");
        const int level = row["level"].get<int>();
        // emplace leaves an existing entry alone and returns false, which is how a repeated level
        // is noticed.
        if (!rests.m_reasons.emplace(level, row["reason"].get<std::string>()).second)
            Fail(
                source, at + "/level",
                engine::Format("level {0} is listed twice: keep one row with both reasons", level));
    }
    return rests;
}

RampRests RampRests::Load(const std::filesystem::path& file) {
    // A content folder without the table (a designer's scratch folder) has no rests.
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present and goes on to the read, rather than passing for a folder without a table.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return {};
    std::string text;
    try {
        text = engine::RegularFile::ReadAll(file, kRestsFile);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(e.what()) +
                                 "; the content keeps the table of ramp rests there (an empty "
                                 "one is {\"rests\": []})");
    }
    // Outside the try, so Parse's errors, which already name the file and path, do not get the
    // hint above.
    return Parse(text, file.string());
}

std::filesystem::path RampRests::FileIn(const std::filesystem::path& contentDir) {
    return contentDir / "ramp-rests.json";
}

const std::string* RampRests::Reason(int number) const {
    // The pointer leads into the map, so it is good only while this table lives.
    auto it = m_reasons.find(number);
    return it == m_reasons.end() ? nullptr : &it->second;
}

}  // namespace levelcheck
