#pragma once
// The difficulty ramp over the shipped levels, in order: the first levels teach, so every
// turn of theirs forgives a quarter of a second and they never narrow and then widen
// again; from the first level past them, each level's narrowest window stays within a
// step of the level before it, unless the rests table lists it as a breather.

#include <optional>
#include <string>
#include <vector>

#include "game/levelcheck/RampRests.h"

namespace levelcheck {

class RampRule {
public:
    static constexpr int kEarlyLevels = 5;
    static constexpr double kEarlyWindowMs = 250.0;
    // A later level's narrowest window over the one before it.
    static constexpr double kNarrowest = 0.8;
    static constexpr double kWidest = 1.25;

    // One shipped level as the rule sees it: its number and its narrowest window, none
    // when it has no winning schedule.
    struct Level {
        int number = 0;
        std::optional<double> narrowestMs;
    };
    // "ok", "rest: REASON", "fails: FAULT" or "not judged: ..."; `failure` is set for a
    // failing level only, in words that say how to mend it.
    struct Verdict {
        std::string word;
        std::string failure;
        bool Fails() const { return !failure.empty(); }
    };

    // The narrowest window each turn of level `number` needs, given everyone's minimum.
    static double RequiredWindowMs(int number, double minWindowMs);
    static bool Early(int number) { return number >= 1 && number <= kEarlyLevels; }

    // A verdict per level, in the order given; a level is compared with the one before it
    // in the list when that one is its predecessor by number.
    static std::vector<Verdict> Judge(const std::vector<Level>& levels, const RampRests& rests);
};

}  // namespace levelcheck
