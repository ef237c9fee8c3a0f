// The level checker in the browser: the page hands it a level, by its path in the content
// package or as the template's text, and reads back the verdict as JSON. Every tap is tried
// in this one process (a page cannot fork), by the same replays the desktop checker's
// in-process sweep makes, so the verdicts are the desktop's to the frame.

#include <chrono>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/render/ImageFile.h"
#include "engine/resources/RegularFile.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/levelcheck/LevelGenerator.h"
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

extern "C" {
// A level made from `seed` for a narrowest window of `targetMs`, as level `number` of a run of
// `tapfall-levelcheck --generate` from that seed writes it, with every tap tried in this
// process: {"made", "level" (the template's text), "narrowestWindowMs", "mechanics",
// "compositions", "proofs", "seconds"}. The answer lives until the next call.
__attribute__((used, visibility("default"))) const char* tapfall_generate_level(double seed,
                                                                                double targetMs,
                                                                                int number) {
    const auto started = std::chrono::steady_clock::now();
    levelcheck::GeneratorOptions options;
    options.seed = levelcheck::LevelSeed(static_cast<uint64_t>(seed), number - 1);
    options.targetWindowMs = targetMs;
    options.levelNumber = number;
    options.inProcess = true;
    nlohmann::json out;
    try {
        const std::optional<levelcheck::GeneratedLevel> level = levelcheck::GenerateLevel(options);
        out["made"] = level.has_value();
        if (level) {
            nlohmann::json mechanics = nlohmann::json::array();
            for (levelcheck::Mechanic m : level->mechanics)
                mechanics.push_back(levelcheck::MechanicName(m));
            out["level"] = level->json;
            out["narrowestWindowMs"] = level->NarrowestMs();
            out["mechanics"] = mechanics;
            out["compositions"] = level->compositions;
            out["proofs"] = level->checks;
        }
    } catch (const std::exception& e) {
        out["made"] = false;
        out["error"] = e.what();
    }
    out["seconds"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    s_answer = out.dump();
    return s_answer.c_str();
}
}

int main() {
    // The checker draws nothing: only the pictures it measures are decoded.
    engine::SetPictureDecoding(engine::PictureDecoding::AtFirstUse);
    return 0;
}
