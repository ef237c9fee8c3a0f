#pragma once
// One level proved or refused in one call, as the checker's verdict has it: the template
// rules kept, a winning schedule found, and every turn of it forgiving at least the
// minimum window. For callers that make levels and keep only proven ones, in the checker's
// own process (no fork is needed: `inProcess` replays every tried tap from the first frame).
//
//   levelcheck::ProofOptions options;
//   options.minWindowMs = 120;
//   levelcheck::Proof proof = levelcheck::Prove(*level, options);
//   if (proof.proven) keep(level, proof.narrowestMs);

#include <string>
#include <vector>

#include "engine/resources/Template.h"
#include "game/levelcheck/LevelCheck.h"

namespace levelcheck {

struct ProofOptions {
    // The narrowest window every turn must leave.
    double minWindowMs = 80.0;
    // The shipped level's number, for the early levels' wider minimum; 0 for any other.
    int number = 0;
    // Forked worker processes trying one turn's taps at once; ignored in process.
    int jobs = 1;
    // Every tap tried in this process, by a replay from the first frame: the reference the
    // forked sweep agrees with, and the only way where processes cannot be forked.
    bool inProcess = false;
    std::function<void(const std::string&)> progress;  // empty: quiet
};

struct Proof {
    bool proven = false;
    // The narrowest of the turns' widest winning windows; 0 when no schedule wins.
    double narrowestMs = 0.0;
    CheckResult check;
    // Every reason the level is refused, in words for its author.
    std::vector<std::string> failures;
    // What was sampled rather than searched whole.
    std::vector<std::string> notes;
};

Proof Prove(const engine::Template& level, const ProofOptions& options = {});

}  // namespace levelcheck
