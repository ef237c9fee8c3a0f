// The level checker in the browser: the page hands it a level, by its path in the content
// package or as the template's text, and reads back the verdict as JSON. Every tap is tried
// in this one process (a page cannot fork), by the same replays the desktop checker's
// in-process sweep makes, so the verdicts are the desktop's to the frame.

#include <chrono>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/render/ImageFile.h"
#include "engine/resources/RegularFile.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/levelcheck/Proof.h"

namespace {

// A level is a few kilobytes; the limit leaves room for any a person would write.
constexpr engine::FileKind kLevel{"level", 1 << 20};

std::string Verdict(const std::string& text, const std::string& name, double minWindowMs,
                    int number) {
    using nlohmann::json;
    json out = {{"name", name}};
    try {
        const auto started = std::chrono::steady_clock::now();
        auto level = engine::Template::Parse(text, name);
        levelcheck::ProofOptions options;
        options.inProcess = true;
        options.minWindowMs = minWindowMs;
        options.number = number;
        const levelcheck::Proof proof = levelcheck::Prove(*level, options);
        json turns = json::array();
        for (const levelcheck::TurnWindow& t : proof.check.turns)
            turns.push_back({{"turn", t.turn + 1},
                             {"tapFrame", t.tapFrame},
                             {"windowFirst", t.windowFirst},
                             {"windowLast", t.windowLast},
                             {"windowMs", t.WindowMs()},
                             {"periodFrames", t.periodFrames},
                             {"searchFrames", t.searchFrames},
                             {"winningFrames", t.winningFrames}});
        out["proven"] = proof.proven;
        out["winnable"] = proof.check.winnable;
        out["narrowestWindowMs"] = proof.narrowestMs;
        out["plays"] = proof.check.playsRun;
        out["turns"] = turns;
        out["failures"] = proof.failures;
        out["seconds"] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    } catch (const std::exception& e) {
        out["proven"] = false;
        out["failures"] = json::array({std::string(e.what())});
    }
    return out.dump();
}

std::string s_answer;

}  // namespace

extern "C" {
// The verdict on the template text `text`, named `name` in messages; `number` is the shipped
// level's (0 for any other), for the early levels' wider minimum. The answer lives until
// the next call.
__attribute__((used, visibility("default"))) const char* tapfall_check_level(const char* text,
                                                                             const char* name,
                                                                             double minWindowMs,
                                                                             int number) {
    s_answer = Verdict(text, name, minWindowMs, number);
    return s_answer.c_str();
}

// The verdict on a level of the content package, by its resource path ("Level/Map1.json").
__attribute__((used, visibility("default"))) const char* tapfall_check_resource(const char* path,
                                                                                double minWindowMs,
                                                                                int number) {
    std::string text;
    try {
        text = engine::RegularFile::ReadAll(engine::Resources::Root() / path, kLevel);
    } catch (const std::exception& e) {
        s_answer = nlohmann::json({{"name", path},
                                   {"proven", false},
                                   {"failures", nlohmann::json::array({std::string(e.what())})}})
                       .dump();
        return s_answer.c_str();
    }
    s_answer = Verdict(text, path, minWindowMs, number);
    return s_answer.c_str();
}
}

int main() {
    // The checker draws nothing: only the pictures it measures are decoded.
    engine::SetPictureDecoding(engine::PictureDecoding::AtFirstUse);
    return 0;
}
