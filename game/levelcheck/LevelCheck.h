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
// The camera sees x from -7 to 7 at the map's depth, on every screen shape the game runs on.
constexpr float kViewHalfWidth = 7.0f;
// Joint periods longer than this many frames (a minute) are searched over their start only.
constexpr int kMaxSearchFrames = 60 * 60;
// A motion that repeats sooner (a piece that never moves repeats every frame) is searched
// over a second all the same, so a tap that wins at any time shows as a window a player
// can feel rather than one frame.
constexpr int kMinSearchFrames = kFramesPerSecond;

enum class TurnOutcome : char { Landed, Failed, Unresolved };

struct TurnRecord {
    int startFrame = 0;  // the first frame at which a tap is taken
    int tapFrame = -1;   // -1: no tap came
    // The joint period of the travelling pieces: the least number of frames after which
    // every one of them is where it was, as their routines count frames (the least common
    // multiple of their own periods).
    int periodFrames = 0;
    TurnOutcome outcome = TurnOutcome::Unresolved;
};

// One tried tap, judged as a player sees it.
struct TapResult {
    TurnOutcome outcome = TurnOutcome::Unresolved;
    // Every travelling piece was wholly on screen when the tap came.
    bool onScreen = false;
    // Every piece that landed rests with its centre over its ground or over a piece
    // already landed on that ground.
    bool centred = false;
    // The smallest share of a landed piece's width that rests over its support; -1 when
    // nothing landed.
    float overlap = -1.0f;
    // How far off centre the grounds this tap landed on hold their landed pieces, the
    // worst of them, as the stars judge it (StarRule); -1 when nothing landed.
    float offCentre = -1.0f;
    // The tap wins as the level's standard counts it: every piece landed, centred, and the
    // player could see what they tapped.
    bool Counts() const { return outcome == TurnOutcome::Landed && onScreen && centred; }
    bool operator==(const TapResult&) const = default;
};

struct PlayResult {
    enum class Outcome { Won, Lost, Unfinished };
    Outcome outcome = Outcome::Unfinished;
    int leftCount = 0;  // pieces not landed when play stopped
    int frames = 0;     // frames stepped
    std::vector<TurnRecord> turns;
    std::vector<int> refusedTaps;  // taps that came while no piece travelled
    std::string error;             // set when the level could not be played at all
    // The first frame whose tap the map takes for being in view (XMap::IsInView), the same
    // frame from which the game takes a player's tap; -1 while it has not come.
    int inViewFrame = -1;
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
    // TapAndResolve, and how the tap looked and how its pieces came to rest.
    TapResult TapAndJudge();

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
TapResult PlayTurn(const engine::Template& level, const std::vector<int>& schedule, int turn);

// The template rules the level breaks, each in words for the level's author. A level that
// breaks one is not searched: its play would say nothing true about the level.
std::vector<std::string> CheckRules(const engine::Template& level);

struct TurnWindow {
    int turn = 0;
    int tapFrame = 0;     // the chosen tap: the middle of the widest window
    int windowFirst = 0;  // the widest run of consecutive counted winning tap frames
    int windowLast = 0;
    int periodFrames = 0;   // the joint period of the turn's pieces
    int searchFirst = 0;    // the tap frames tried: from the first one in view...
    int searchFrames = 0;   // ...this many, the whole joint period unless it was too long
    int winningFrames = 0;  // counted winning tap frames among those tried
    // Frames at which every piece landed but the tap does not count: the map was still
    // sliding in or a piece was off screen, or a piece came to rest off its centre.
    int blindFrames = 0;
    int offCentreFrames = 0;
    float narrowestOverlap = -1.0f;  // the smallest landed share over the window's taps
    // The widest run of counted tap frames that land three-star clean; first > last when
    // none does.
    int threeStarFirst = 0;
    int threeStarLast = -1;
    int ThreeStarFrames() const { return threeStarLast - threeStarFirst + 1; }
    bool Sampled() const { return searchFrames < periodFrames; }
    int WindowFrames() const { return windowLast - windowFirst + 1; }
    double WindowMs() const { return WindowFrames() * 1000.0 / kFramesPerSecond; }
    double Share() const { return searchFrames ? double(winningFrames) / searchFrames : 0.0; }
};

struct CheckResult {
    bool winnable = false;
    int inViewFrame = -1;           // the first frame the map was fully in view
    std::vector<TurnWindow> turns;  // the winning schedule, turn by turn
    std::vector<std::string> problems;
    int playsRun = 0;
    // When not winnable: the furthest turn (0-based) the search reached, at which no tap
    // landed every piece; -1 when no turn was searched (a rule is broken, or the level
    // could not be played at all).
    int blockedTurn = -1;
    // What the search saw in that turn: its tap frames that landed every piece but do not
    // count, and why.
    TurnWindow blocked;
    std::string error;  // why the level could not be played, when it could not
};

struct CheckOptions {
    // Worker processes trying one turn's taps at once.
    int jobs = 1;
    // No worker processes: each tap is tried by a replay from the first frame, here.
    bool inProcess = false;
    std::function<void(const std::string&)> progress;  // empty: quiet
    int alternativesPerTurn = 3;  // other windows tried when a later turn cannot land
};

CheckResult Check(const engine::Template& level, const CheckOptions& options = {});

// The tint of each piece (its material's colour), in the order the groups play them, and
// the colour it is drawn in: the tint times its texture's mean colour.
struct PieceTint {
    std::string piece;
    std::string group;
    float r = 1.0f, g = 1.0f, b = 1.0f;
    float shownR = 1.0f, shownG = 1.0f, shownB = 1.0f;
};
std::vector<PieceTint> PieceTints(const engine::Template& level);

}  // namespace levelcheck
