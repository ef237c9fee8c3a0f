/*
 * Turns the checker's result for one level into a verdict with reasons in words. Prove runs Check
 * once, then reads its result for broken template rules, a play error, a turn that cannot be won
 * and windows under the minimum, and each one found adds a failure. Sampled turns add notes, which
 * do not refuse the level. The minimum comes from RampRule, so an early level's wider one applies
 * here too.
 */
#include "game/levelcheck/Proof.h"

#include <algorithm>

#include "engine/core/Format.h"
#include "game/levelcheck/RampRule.h"

namespace levelcheck {

namespace {

std::string Ms(double ms) {
    return engine::Format("{0:f0} ms", ms);
}

}  // namespace

Proof Prove(const engine::Template& level, const ProofOptions& options) {
    Proof proof;
    CheckOptions check;
    check.jobs = options.jobs;
    check.inProcess = options.inProcess;
    check.progress = options.progress;
    proof.check = Check(level, check);

    const CheckResult& r = proof.check;
    for (const std::string& p : r.problems)
        proof.failures.push_back("breaks a template rule: " + p);
    // A play error takes the place of the blocked-turn message, and broken template rules suppress
    // it as well: the turn is named only when nothing earlier explains the lost level.
    if (!r.error.empty()) {
        proof.failures.push_back("cannot be played: " + r.error);
    } else if (r.problems.empty() && !r.winnable) {
        // Turns count from 0 in the result and from 1 in messages, so blockedTurn 0 reads "turn
        // 1".
        std::string why = engine::Format("no tap in turn {0} lands every piece", r.blockedTurn + 1);
        if (r.inViewFrame < 0)
            why += " while the map is in view: it never finished sliding in";
        else if (r.blocked.blindFrames || r.blocked.offCentreFrames)
            why += engine::Format(
                " in a way that counts: {0} tap frames land them only while the map slides in "
                "(it is in view from frame {1}) or a piece is off screen, and {2} leave a piece "
                "resting off its centre over its ground; move the paths or grounds so the "
                "winning taps come in view and over the ground's middle",
                r.blocked.blindFrames, r.inViewFrame, r.blocked.offCentreFrames);
        proof.failures.push_back(why);
    }
    // The last frame named is included: searchFirst 100 with searchFrames 50 reads "100-149".
    for (const TurnWindow& t : r.turns)
        if (t.Sampled())
            proof.notes.push_back(engine::Format(
                "turn {0}: the pieces' joint period is {1} frames; searched its frames {2}-{3} "
                "only",
                t.turn + 1, t.periodFrames, t.searchFirst, t.searchFirst + t.searchFrames - 1));
    const bool early = RampRule::Early(options.number);
    const double required = RampRule::RequiredWindowMs(options.number, options.minWindowMs);
    for (const TurnWindow& t : r.turns) {
        // The tiny margin keeps a window equal to the minimum from failing by floating-point
        // rounding.
        if (t.WindowMs() + 1e-9 >= required) continue;
        proof.failures.push_back(engine::Format(
            "turn {0}'s widest winning window is {1}, under the {2} {3}: widen the landing "
            "spot or slow the pieces down",
            t.turn + 1, Ms(t.WindowMs()), Ms(required),
            early && required == RampRule::kEarlyWindowMs
                ? engine::Format("that levels 1 to {0} need", RampRule::kEarlyLevels)
                : std::string("minimum (--min-window)")));
    }
    // front() needs at least one turn. Windows of 300, 180 and 220 ms give 180; without a win the
    // field keeps its 0.
    if (r.winnable && !r.turns.empty()) {
        proof.narrowestMs = r.turns.front().WindowMs();
        for (const TurnWindow& t : r.turns)
            proof.narrowestMs = std::min(proof.narrowestMs, t.WindowMs());
    }
    proof.proven = r.winnable && proof.failures.empty();
    return proof;
}

}  // namespace levelcheck
