/*
 * Sets a floor for a level's windows and limits the step between neighbouring levels. Prove
 * applies the floor through RequiredWindowMs; Judge compares each level with the one just before
 * it. A failing or resting level still serves as the base for the next.
 */
#include "game/levelcheck/RampRule.h"

#include <algorithm>

#include "engine/core/Format.h"

namespace levelcheck {

namespace {

std::string Ms(double ms) {
    return engine::Format("{0:f0} ms", ms);
}

}  // namespace

double RampRule::RequiredWindowMs(int number, double minWindowMs) {
    // The caller's minimum can raise the early floor but not lower it: level 2 needs 250 ms with a
    // minimum of 80, and 300 with one of 300.
    return Early(number) ? std::max(minWindowMs, kEarlyWindowMs) : minWindowMs;
}

std::vector<RampRule::Verdict> RampRule::Judge(const std::vector<Level>& levels,
                                               const RampRests& rests) {
    std::vector<Verdict> out(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        const Level& level = levels[i];
        Verdict& v = out[i];
        if (!level.narrowestMs) {
            v.word = "not judged: no winning schedule";
            continue;
        }
        const Level* before = i > 0 ? &levels[i - 1] : nullptr;
        // With no measured predecessor there is no step to judge: the first level, one after an
        // unwinnable level, or level 7 listed right after level 5 passes.
        if (!before || !before->narrowestMs || before->number != level.number - 1) {
            v.word = "ok";
            continue;
        }
        const double now = *level.narrowestMs, was = *before->narrowestMs;
        std::string fault;
        // Early levels may narrow by any amount but not widen: 400 then 260 passes, 260 then 270
        // fails. Later ones are held both ways: after 200 ms, 160 to 250 passes. Level 6 is
        // already judged by the later rule, against level 5.
        if (Early(level.number)) {
            if (now > was + 1e-9)
                fault = engine::Format(
                    "its narrowest window {0} is wider than level {1}'s {2}: levels 1 to {3} "
                    "never narrow and then widen again",
                    Ms(now), before->number, Ms(was), kEarlyLevels);
        } else if (now > kWidest * was + 1e-9 || now < kNarrowest * was - 1e-9) {
            fault = engine::Format(
                "its narrowest window {0} is {1:f2} times level {2}'s {3}, outside {4} to {5}",
                Ms(now), now / was, before->number, Ms(was), kNarrowest, kWidest);
        }
        // A rest matters only where there is a fault: a listed level within its step reads "ok",
        // and an early level fails even when listed.
        const std::string* rest = rests.Reason(level.number);
        if (fault.empty()) {
            v.word = "ok";
        } else if (rest && !Early(level.number)) {
            v.word = "rest: " + *rest;
        } else {
            v.word = "fails: " + fault;
            v.failure = "the ramp: " + fault +
                        "; retune the level, or list it as a rest with its reason in "
                        "content/ramp-rests.json";
        }
    }
    return out;
}

}  // namespace levelcheck
