#pragma once
// Plays level templates headless through the real components, routines and physics, to
// replay a schedule of taps, to prove a level winnable and to measure how forgiving each
// turn is. Frames are counted from the map's creation at 60 frames per second; a tap at
// frame f reaches the map before frame f is stepped, as a tap on the game panel does.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/Template.h"

namespace levelcheck {

constexpr float kFrameStep = 1.0f / 60.0f;
constexpr int kFramesPerSecond = 60;

enum class TurnOutcome { Landed, Failed, Unresolved };

struct TurnRecord {
    int startFrame = 0;    // the first frame at which a tap is taken
    int tapFrame = -1;     // -1: no tap came
    int periodFrames = 0;  // one back-and-forth of the slowest travelling piece
    TurnOutcome outcome = TurnOutcome::Unresolved;
};

struct PlayResult {
    enum class Outcome { Won, Lost, Unfinished };
    Outcome outcome = Outcome::Unfinished;
    int leftCount = 0;  // pieces not landed when play stopped
    int frames = 0;     // frames stepped
    std::vector<TurnRecord> turns;
    std::vector<int> refusedTaps;  // taps that came while no piece travelled
    std::string error;             // set when the level could not be played at all
};

struct PlayOptions {
    int maxFrames = 60 * 120;
    // Stop once this turn (0-based) has resolved; -1 plays to the end.
    int stopAfterTurn = -1;
    // Frames a stopped turn may take to resolve before it counts as unresolved.
    int resolveFrames = 60 * 10;
};

// One headless play of a level with the given tap frames (ascending).
PlayResult Play(const engine::Template& level, const std::vector<int>& taps,
                const PlayOptions& options = {});

// A template rule the level breaks, in words for the level's author.
std::vector<std::string> CheckRules(const engine::Template& level);

struct TurnWindow {
    int turn = 0;
    int tapFrame = 0;     // the chosen tap: the middle of the widest window
    int windowFirst = 0;  // the widest run of consecutive winning tap frames
    int windowLast = 0;
    int periodFrames = 0;
    int winningFrames = 0;  // winning tap frames within one period
    double WindowMs() const { return (windowLast - windowFirst + 1) * 1000.0 / kFramesPerSecond; }
    double Share() const { return periodFrames ? double(winningFrames) / periodFrames : 0.0; }
};

struct CheckResult {
    bool winnable = false;
    std::vector<TurnWindow> turns;  // the winning schedule, turn by turn
    std::vector<std::string> problems;
    int playsRun = 0;
    // When not winnable: the furthest turn (0-based) the search reached, at which no tap
    // landed every piece; -1 when the level could not be played at all.
    int blockedTurn = -1;
};

// Runs the plays of one sweep: for each schedule, whether the last tap's turn landed.
// The tool hands in one that spreads the plays over every core.
using SweepRunner = std::function<std::vector<TurnOutcome>(
    const std::vector<std::vector<int>>& schedules, int turn)>;

struct CheckOptions {
    SweepRunner runner;                                // empty: one play after another
    std::function<void(const std::string&)> progress;  // empty: quiet
    int alternativesPerTurn = 3;  // other windows tried when a later turn cannot land
};

// The outcome of `turn` in a play of `schedule`, stopping once it resolved.
TurnOutcome PlayTurn(const engine::Template& level, const std::vector<int>& schedule, int turn);

CheckResult Check(const engine::Template& level, const CheckOptions& options = {});

}  // namespace levelcheck
