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

enum class TurnOutcome : char { Landed, Failed, Unresolved };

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

// A play of one level that goes on a frame at a time, so a caller can bring it to the
// start of a turn once and then try taps from there (see ForkSweep.h) instead of
// replaying the schedule from the first frame for every candidate. Each play owns the
// current engine world while it lives; plays nest only last-made-first-destroyed.
class LivePlay {
public:
    explicit LivePlay(const engine::Template& level, const PlayOptions& options = {});
    ~LivePlay();
    LivePlay(const LivePlay&) = delete;
    LivePlay& operator=(const LivePlay&) = delete;

    // The next frame to be stepped.
    int Frame() const;
    // Won, lost, out of frames, stuck in an unresolved turn, or never playable.
    bool Over() const;
    // What happened so far; leftCount is kept current.
    const PlayResult& Result() const;

    // Steps one frame after `taps` taps (of two taps in one frame the second is refused,
    // as in the game). False once the play is over.
    bool Step(int taps = 0);
    // Plays the taps due (ascending frame numbers) until turn `turn` (0-based) starts;
    // true when it did, with Frame() its first frame.
    bool RunToTurn(const std::vector<int>& taps, int turn);
    // Taps at the current frame and plays on until that turn has resolved, or until one
    // of its pieces failed: the map loses such a turn whatever the other pieces do.
    TurnOutcome TapAndResolve();

private:
    bool AnyPieceFailed() const;

    struct State;
    std::unique_ptr<State> m_state;
};

// One headless play of a level with the given tap frames (ascending).
PlayResult Play(const engine::Template& level, const std::vector<int>& taps,
                const PlayOptions& options = {});

// The outcome of `turn` in a play of `schedule`, whose first tap at or after the turn's
// start is the turn's; judged as TapAndResolve does. A replay from the first frame: the
// reference that branched sweeps agree with.
TurnOutcome PlayTurn(const engine::Template& level, const std::vector<int>& schedule, int turn);

// The template rules the level breaks, each in words for the level's author. A level that
// breaks one is not searched: its play would say nothing true about the level.
std::vector<std::string> CheckRules(const engine::Template& level);

struct TurnWindow {
    int turn = 0;
    int tapFrame = 0;     // the chosen tap: the middle of the widest window
    int windowFirst = 0;  // the widest run of consecutive winning tap frames
    int windowLast = 0;
    int periodFrames = 0;
    int winningFrames = 0;  // winning tap frames within one period
    int WindowFrames() const { return windowLast - windowFirst + 1; }
    double WindowMs() const { return WindowFrames() * 1000.0 / kFramesPerSecond; }
    double Share() const { return periodFrames ? double(winningFrames) / periodFrames : 0.0; }
};

struct CheckResult {
    bool winnable = false;
    std::vector<TurnWindow> turns;  // the winning schedule, turn by turn
    std::vector<std::string> problems;
    int playsRun = 0;
    // When not winnable: the furthest turn (0-based) the search reached, at which no tap
    // landed every piece; -1 when no turn was searched (a rule is broken, or the level
    // could not be played at all).
    int blockedTurn = -1;
    std::string error;  // why the level could not be played, when it could not
};

struct CheckOptions {
    // Worker processes trying one turn's taps at once.
    int jobs = 1;
    std::function<void(const std::string&)> progress;  // empty: quiet
    int alternativesPerTurn = 3;  // other windows tried when a later turn cannot land
};

CheckResult Check(const engine::Template& level, const CheckOptions& options = {});

}  // namespace levelcheck
