#pragma once
// Makes new levels from the mechanics the shipped levels are built of, and keeps only those
// the checker proves: winnable, every winning tap in view and landing centred, the level's
// narrowest window near a target. A seed makes it repeatable: the same seed and target give
// the same level, byte for byte, on every machine where the checker gives the same verdicts
// (the choices come from the generator's own integer random numbers and every coordinate is
// a whole number of hundredths, so nothing hangs on a library's float formatting or
// distributions).

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "game/levelcheck/LevelCheck.h"

namespace levelcheck {

// The mechanics a generated level is composed of, each as the shipped levels teach it.
enum class Mechanic : int {
    OpenGround,     // a ground with nothing around it
    Pit,            // walls beside a ground leave only the room between them
    ShelfGap,       // a shelf above a ground: only its gap lets a piece through
    RowOfPits,      // dividers split one pit into a slot for each of a group's pieces
    WaitingBlock,   // a block waits still; its partner's path ends exactly against it
    TurningPath,    // a path that turns back over its target
    DippingPath,    // a path of several heights
    SeveralGroups,  // groups played together, one tap stopping them all
    TwoSpeeds,      // one group twice as quick as another
    Stairs,         // grounds of different heights
    BroadAndSlim,   // pieces of different widths
    SeveralTurns,   // a group of several pieces, placed in turn
};
constexpr int kMechanicCount = static_cast<int>(Mechanic::SeveralTurns) + 1;
// Its name in reports: "pit", "shelf gap", ...
const char* MechanicName(Mechanic m);

// The generator's random numbers: SplitMix64, the same sequence on every machine and build.
class GeneratorRandom {
public:
    explicit GeneratorRandom(uint64_t seed) : m_state(seed) {}
    uint64_t Next();
    // A whole number in [lo, hi], both included.
    int Range(int lo, int hi);
    // True with the chance percent / 100.
    bool Chance(int percent) { return Range(0, 99) < percent; }

private:
    uint64_t m_state;
};

struct GeneratorOptions {
    uint64_t seed = 1;
    // The narrowest window wanted, over the level's turns; a level is kept when its narrowest
    // window is within `tolerance` of it.
    double targetWindowMs = 250.0;
    double tolerance = 0.2;
    // The level's number in the game: its background decides the pieces' tints (pale over
    // the dark pictures, deep over the bright ones).
    int levelNumber = 1;
    // Compositions tried before the generator gives up.
    int maxCompositions = 60;
    // Worker processes the checker runs at once; or every tap tried in this process, where no
    // worker can be forked (the browser).
    int jobs = 1;
    bool inProcess = false;
};

struct GeneratedLevel {
    std::string json;  // the template, in the shipped levels' compact form
    CheckResult proof;
    std::vector<Mechanic> mechanics;  // distinct, in the order of the enumeration
    int compositions = 0;             // compositions tried, this one included
    int checks = 0;                   // proofs run, the failed ones included
    double NarrowestMs() const;
};

// The level the seed gives for the target, proven; none when no composition within
// options.maxCompositions could be proven within the target.
std::optional<GeneratedLevel> GenerateLevel(const GeneratorOptions& options);

// The seed of level `index` (0-based) of a run of generated levels from `seed`: every level
// of a run is a level of its own, and the same index always gives the same level.
uint64_t LevelSeed(uint64_t seed, int index);

// Writes `count` generated levels into `folder` as Map1.json, Map2.json, ... (level i drawn
// over the background level i has in the game), one line for each on `out`: its narrowest
// window, its turns, its mechanics, and what it took to make. Returns the exit status: 0 when
// every level was made and written, 1 otherwise (with the reason on `errors`).
int GenerateLevels(int count, uint64_t seed, double targetMs, const std::filesystem::path& folder,
                   int jobs, bool inProcess, std::ostream& out, std::ostream& errors);

}  // namespace levelcheck
