/*
 * Looks for a schedule of tap frames that wins a level by playing the level in the engine. Check
 * runs CheckRules first and stops at any finding; then Solver goes depth first through the turns,
 * bringing a LivePlay to the start of a turn, sweeping tap frames from there and recursing on the
 * best windows. A play owns a Session, which resets the shared game facade when it begins and when
 * it ends. Frames are counted from the start of play, so a schedule found in one play means the
 * same in a fresh one.
 */
#include "game/levelcheck/LevelCheck.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "engine/core/Format.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "framework/log/XLog.h"
#include "game/levelcheck/ForkSweep.h"
#include "game/model/StarRule.h"
#include "game/model/XModelGame.h"
#include "game/play/XItemUp.h"
#include "game/play/XMap.h"
#include "game/startup/XGame.h"

namespace levelcheck {

namespace {

using MapState = XMap::EMapState;

// The longest slide-in or slide-out the template rules allow, in seconds.
constexpr float kMaxSlideTime = 3.0f;

// A fresh world with the framework pieces a map talks to; the framework's lines are
// closed as in the game while it lives, so only real errors reach the console, and open
// again as they were after it.
class Session {
public:
    // The world is a member and so exists before this body runs. The facade is reset before the
    // model is registered, as a later reset would drop it, and the model is in place before the
    // level's components are built.
    explicit Session(const engine::Template& level) {
        XGameFacade::ResetInstance();
        Corvel::XLog::CloseLog(Corvel::XLog::LogType::All);
        XGame::Controller().RegisterModel<XModelGame>();
        engine::GameObject& root = engine::Instantiate(level);
        m_root = engine::Ref<engine::GameObject>(&root);
        if (XMap* map = root.GetComponentInChildren<XMap>()) m_map = engine::Ref<XMap>(map);
    }
    // Runs before any member is destroyed, so the facade is let go while the world still exists.
    ~Session() { XGameFacade::ResetInstance(); }

    engine::World& World() { return m_world; }
    engine::GameObject* Root() const { return m_root.Get(); }
    XMap* Map() const { return m_map.Get(); }

private:
    // The order of these members matters: destruction runs from the bottom up, so the references
    // go first, then the world, and the log levels are held until last.
    Corvel::XLog::KeepLevels m_levels;
    engine::World m_world;
    engine::Ref<engine::GameObject> m_root;
    engine::Ref<XMap> m_map;
};

// The pieces travelling now, each with the ground it must land on.
struct Travelling {
    // Held as Ref rather than plain pointers because the turn is played between collecting these
    // and judging them, and TapAndJudge must be able to see that an object has gone.
    engine::Ref<engine::GameObject> piece;
    engine::Ref<engine::GameObject> ground;
    // The group's last piece: its ground is complete once it lands, and the stars judge it.
    bool last = false;
};

// The first child of a running group is the piece in play. Landed pieces move under the ground,
// which brings the next one to index 0, so this list must be taken before the tap whose pieces it
// describes.
std::vector<Travelling> TravellingPieces(const XMap& map) {
    std::vector<Travelling> out;
    for (auto& group : map.ItemGroups()) {
        if (!group || group->ItemState != XItemGroup::EItemState::Run || !group->CanRun()) continue;
        engine::GameObject& piece = group->GetTransform().GetChild(0).GetGameObject();
        engine::GameObject* ground = group->m_ground ? &group->m_ground->GetGameObject() : nullptr;
        out.push_back({engine::Ref<engine::GameObject>(&piece),
                       engine::Ref<engine::GameObject>(ground), group->LeftCount() == 1});
    }
    return out;
}

// The frames after which every travelling piece is back where it started together: the
// least common multiple of their periods as their routines count frames, capped where it
// overflows or a piece never repeats.
int PeriodOfTravellingPieces(const XMap& map) {
    // The cap of 2^30 fits an int, and multiplying it by any int period still fits a long long, so
    // neither the lcm nor the final cast can overflow.
    constexpr long long kCap = 1LL << 30;
    long long joint = 1;
    for (const Travelling& t : TravellingPieces(map)) {
        auto* piece = t.piece->GetComponent<XItemUp>();
        if (!piece) continue;
        const int period = piece->PeriodFrames(kFrameStep);
        // Periods of 120 and 180 frames give 360. A piece that never repeats sets the cap, and
        // later pieces cannot lower it, since an lcm is at least as large as either of its inputs.
        joint = period > 0 ? std::min<long long>(std::lcm(joint, period), kCap) : kCap;
    }
    return static_cast<int>(joint);
}

struct Span {
    float min, max;
};

// The x extent of an object's box collider in the world; none without one.
std::optional<Span> SpanOf(const engine::GameObject& object) {
    auto* collider = object.GetComponent<engine::BoxCollider>();
    if (!collider) return std::nullopt;
    glm::mat4 m = collider->GetTransform().LocalToWorldMatrix();
    // Starts inside out, so the first corner sets both ends.
    Span span{INFINITY, -INFINITY};
    // The three bits of i pick the corner: 5 is +x, -y, +z. All eight are needed, because under
    // rotation any of them may be the outermost along x.
    for (int i = 0; i < 8; ++i) {
        glm::vec3 corner = collider->m_center + collider->m_size * glm::vec3(i & 1 ? 0.5f : -0.5f,
                                                                             i & 2 ? 0.5f : -0.5f,
                                                                             i & 4 ? 0.5f : -0.5f);
        float x = (m * glm::vec4(corner, 1.0f)).x;
        span.min = std::min(span.min, x);
        span.max = std::max(span.max, x);
    }
    return span;
}

// How a landed piece rests: its centre over its ground or over a piece landed on that
// ground before it, the share of its width over any of them, and (the group's last piece)
// how centred the ground holds everything landed on it.
void JudgeRest(const engine::GameObject& piece, const engine::GameObject& ground, bool last,
               TapResult& r) {
    std::optional<Span> self = SpanOf(piece);
    // Leaves r untouched for a piece without a collider or without width; the width is also the
    // divisor of the share below.
    if (!self || self->max <= self->min) return;
    std::vector<Span> supports;
    if (auto g = SpanOf(ground)) supports.push_back(*g);
    engine::Transform& g = ground.GetTransform();
    for (int i = 0; i < g.ChildCount(); ++i) {
        const engine::GameObject& other = g.GetChild(i).GetGameObject();
        // Once landed, the piece is itself a child of the ground. Counted as its own support, it
        // would always be fully covered.
        if (&other == &piece) continue;
        if (auto span = SpanOf(other)) supports.push_back(*span);
    }
    const float centre = 0.5f * (self->min + self->max);
    bool centred = false;
    // Tested against one support at a time: with supports 0 to 1 and 2 to 3, a centre at 1.5 lies
    // over the gap and is not centred.
    for (const Span& s : supports) centred |= centre >= s.min && centre <= s.max;
    // The covered length of the piece's width: the union of the supports under it.
    std::sort(supports.begin(), supports.end(),
              [](const Span& a, const Span& b) { return a.min < b.min; });
    // Needs the supports sorted by their left end. reach is the right end of what is already
    // counted, so overlaps count once: a piece from 0 to 4 on supports -1 to 2 and 1 to 3 gets 2,
    // then 1, a share of 0.75.
    float covered = 0.0f, reach = self->min;
    for (const Span& s : supports) {
        const float lo = std::max(s.min, reach), hi = std::min(s.max, self->max);
        if (hi > lo) covered += hi - lo;
        reach = std::max(reach, hi);
    }
    const float share = std::clamp(covered / (self->max - self->min), 0.0f, 1.0f);
    // r gathers the whole turn: the smallest share of any piece is kept, with a negative value
    // standing for none judged so far, and one uncentred piece makes the turn uncentred.
    r.overlap = r.overlap < 0.0f ? share : std::min(r.overlap, share);
    r.centred = r.centred && centred;
    // The stars' view, as the game judges a win: the ground against all landed on it.
    r.offCentre = std::max(r.offCentre, 0.0f);
    // The value was raised to 0 just before, so a piece that is not its group's last counts as
    // perfectly centred, and a negative offCentre is left to mean that no piece was judged. Solve
    // tests for that before it asks for stars.
    if (auto landing = last ? StarRule::Measure(ground) : std::nullopt)
        r.offCentre = std::max(r.offCentre, StarRule::OffCentre(*landing));
}

// Taps of an ascending schedule due at one frame, walked once from the start.
class TapCursor {
public:
    // Keeps a reference, so the vector must outlive the cursor and stay unchanged while it is in
    // use.
    explicit TapCursor(const std::vector<int>& taps) : m_taps(taps) {}
    // Frames must be asked for in ascending order. Taps already past are dropped, and several on
    // one frame are returned together: with 5, 5, 9, frame 5 gives 2, frame 6 gives 0 and frame 9
    // gives 1.
    int TakeAt(int frame) {
        while (m_next < m_taps.size() && m_taps[m_next] < frame) ++m_next;
        int count = 0;
        while (m_next < m_taps.size() && m_taps[m_next] == frame) ++m_next, ++count;
        return count;
    }

private:
    const std::vector<int>& m_taps;
    size_t m_next = 0;
};

}  // namespace

struct LivePlay::State {
    PlayOptions options;
    std::unique_ptr<Session> session;
    PlayResult result;
    // The number of frames stepped so far, which is also the frame the next tap would fall on.
    int frame = 0;
    // The frame of the latest accepted tap, or -1 before the first; Step measures the time a turn
    // takes to resolve from it.
    int stopFrame = -1;
    bool over = false;

    // Ends the play but keeps the turns recorded so far, so the caller still gets them along with
    // the reason.
    void Fail(const std::string& why) {
        result.error = why;
        over = true;
    }
};

LivePlay::LivePlay(const engine::Template& level, const PlayOptions& options)
    : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    s.options = options;
    try {
        // If this throws, session stays null and the play is over from the start with its error
        // set. That is why AnyPieceFailed and TapAndJudge test session before using it.
        s.session = std::make_unique<Session>(level);
        XMap* map = s.session->Map();
        if (!map) {
            s.Fail("the template has no XMap on an active object");
            return;
        }
        // The game panel slides every new map in; pieces already travel meanwhile. Taps
        // count from the first frame the map itself takes them.
        map->OnAppear();
        // Covers a map that is in view before any frame is stepped; otherwise Step records the
        // first frame after which it is.
        if (map->IsInView()) s.result.inViewFrame = 0;
    } catch (const std::exception& e) {
        s.Fail(e.what());
    }
}

// Defined here, where State is complete, because destroying the unique_ptr needs the full type.
LivePlay::~LivePlay() = default;

int LivePlay::Frame() const {
    return m_state->frame;
}

bool LivePlay::Over() const {
    return m_state->over;
}

const PlayResult& LivePlay::Result() const {
    return m_state->result;
}

// Plays one frame and returns whether the play goes on. Once it is over, further calls change
// nothing, so callers can loop on the result.
bool LivePlay::Step(int taps) {
    State& s = *m_state;
    if (s.over) return false;
    PlayResult& result = s.result;
    try {
        XMap* map = s.session->Map();
        if (!map) {
            s.Fail("the map was destroyed during play");
            return false;
        }
        // Taps go in before the world moves, so a tap at frame f acts on the state left by f
        // steps. Of several accepted in one turn the first is kept as its tapFrame, while
        // stopFrame follows the latest.
        for (int i = 0; i < taps; ++i) {
            if (map->OnStop()) {
                if (!result.turns.empty() && result.turns.back().tapFrame < 0)
                    result.turns.back().tapFrame = s.frame;
                s.stopFrame = s.frame;
            } else {
                result.refusedTaps.push_back(s.frame);
            }
        }
        // Read after the taps and before the step, so the comparison below shows just what the
        // step changed. A new turn is recognised by entering Run from another state, not by being
        // in it.
        MapState before = map->MapState();
        s.session->World().Step(kFrameStep);
        // stepped is the frame just played and s.frame the next one. A turn that opens during
        // frame 99 is recorded as starting at 100, the first frame on which it can be tapped.
        const int stepped = s.frame++;
        result.frames = s.frame;
        MapState after = map->MapState();
        if (after == MapState::Run && before != MapState::Run) {
            // The map went on to another turn instead of failing, so the previous one must have
            // landed. The list is empty when the first turn opens.
            if (!result.turns.empty()) result.turns.back().outcome = TurnOutcome::Landed;
            result.turns.push_back(
                {s.frame, -1, PeriodOfTravellingPieces(*map), TurnOutcome::Unresolved});
        } else if (after == MapState::Success || after == MapState::Fail) {
            if (!result.turns.empty())
                result.turns.back().outcome =
                    after == MapState::Success ? TurnOutcome::Landed : TurnOutcome::Failed;
            result.outcome =
                after == MapState::Success ? PlayResult::Outcome::Won : PlayResult::Outcome::Lost;
            s.over = true;
        } else if (after == MapState::Stop && s.stopFrame >= 0 &&
                   stepped - s.stopFrame > s.options.resolveFrames) {
            // With resolveFrames at 300, a tap at frame 100 ends the play after frame 401 is
            // stepped, and the turn stays Unresolved.
            s.over = true;  // a piece fell and touched nothing: the turn never resolves
        }
        // Bounds every play, including one that is never tapped; the outcome already recorded is
        // left as it is.
        if (s.frame >= s.options.maxFrames) s.over = true;
        result.leftCount = map->LeftCount();
        if (result.inViewFrame < 0 && map->IsInView()) result.inViewFrame = s.frame;
    } catch (const std::exception& e) {
        s.Fail(e.what());
    }
    return !s.over;
}

// Turns count from 0. Stops as soon as the wanted turn opens, before any tap of that turn, so the
// caller decides when to tap. The cursor starts at the first tap and drops those before the
// current frame, so it expects a play that has not gone past them.
bool LivePlay::RunToTurn(const std::vector<int>& taps, int turn) {
    TapCursor cursor(taps);
    while (!Over() && static_cast<int>(Result().turns.size()) <= turn) Step(cursor.TakeAt(Frame()));
    // Both conditions are tested again, because the step that opened the turn may also have ended
    // the play, for instance by reaching maxFrames.
    return !Over() && static_cast<int>(Result().turns.size()) > turn;
}

bool LivePlay::AnyPieceFailed() const {
    XMap* map = m_state->session ? m_state->session->Map() : nullptr;
    if (!map) return false;
    return std::any_of(map->ItemGroups().begin(), map->ItemGroups().end(), [](auto& g) {
        return g && g->ItemState == XItemGroup::EItemState::Destroy;
    });
}

TurnOutcome LivePlay::TapAndResolve() {
    if (Over() || Result().turns.empty()) return TurnOutcome::Unresolved;
    // An index and not a reference: a landing may append the next turn, and the vector may then
    // move its elements.
    const size_t turn = Result().turns.size() - 1;
    // Step does not return whether the tap was taken, so a longer list of refused taps tells it. A
    // refused tap has still cost the play one frame.
    const size_t refused = Result().refusedTaps.size();
    Step(1);
    if (Result().refusedTaps.size() != refused) return TurnOutcome::Unresolved;
    while (!Over() && Result().turns[turn].outcome == TurnOutcome::Unresolved) {
        // The map loses a turn in which any piece failed, whatever the others still do.
        if (AnyPieceFailed()) return TurnOutcome::Failed;
        Step(0);
    }
    return Result().turns[turn].outcome;
}

TapResult LivePlay::TapAndJudge() {
    TapResult r;
    XMap* map = m_state->session ? m_state->session->Map() : nullptr;
    if (!map || Over()) return r;
    // Collected before the tap, as landed pieces are no longer found as the travelling child of
    // their group.
    std::vector<Travelling> pieces = TravellingPieces(*map);
    const bool inView = Result().inViewFrame >= 0 && Frame() >= Result().inViewFrame;
    // With no piece travelling there is nothing to see, so the tap does not count as on screen.
    // Below, each piece must fit the view over its whole width, edges included.
    r.onScreen = inView && !pieces.empty();
    for (const Travelling& t : pieces) {
        std::optional<Span> span = t.piece ? SpanOf(*t.piece) : std::nullopt;
        r.onScreen =
            r.onScreen && span && span->min >= -kViewHalfWidth && span->max <= kViewHalfWidth;
    }
    r.outcome = TapAndResolve();
    // Must be set before the loop: JudgeRest can only turn it to false, piece by piece.
    r.centred = r.outcome == TurnOutcome::Landed;
    if (r.outcome != TurnOutcome::Landed) return r;
    for (const Travelling& t : pieces) {
        // A piece or ground that is gone cannot be judged as centred, but the remaining pieces are
        // still measured.
        if (!t.piece || !t.ground) {
            r.centred = false;
            continue;
        }
        JudgeRest(*t.piece, *t.ground, t.last, r);
    }
    return r;
}

PlayResult Play(const engine::Template& level, const std::vector<int>& taps,
                const PlayOptions& options) {
    LivePlay play(level, options);
    TapCursor cursor(taps);
    // A reference into the play's own result, so it shows each new turn without being fetched
    // again.
    const auto& turns = play.Result().turns;
    const int last = options.stopAfterTurn;
    while (play.Step(cursor.TakeAt(play.Frame()))) {
        // A negative stopAfterTurn plays to the end. Otherwise the play stops once that turn has
        // an outcome, which for a landing is when the next turn opens or the level is won.
        if (last >= 0 && static_cast<int>(turns.size()) > last &&
            turns[last].outcome != TurnOutcome::Unresolved)
            break;
    }
    return play.Result();
}

TapResult PlayTurn(const engine::Template& level, const std::vector<int>& schedule, int turn) {
    LivePlay play(level);
    if (!play.RunToTurn(schedule, turn)) return {};
    // Picks the first tap not earlier than the frame on which the turn opened: if it opens at 140,
    // the schedule 60, 150, 400 gives 150. Later taps are ignored, and an empty result is returned
    // when none is left.
    auto tap = std::lower_bound(schedule.begin(), schedule.end(), play.Frame());
    if (tap == schedule.end()) return {};
    while (play.Frame() < *tap)
        if (!play.Step()) return {};
    return play.TapAndJudge();
}

namespace {

// Both ends are included: frames 10 to 14 have a width of 5.
struct Window {
    int first, last;
    int Width() const { return last - first + 1; }
};

class Solver {
public:
    Solver(const engine::Template& level, const CheckOptions& options)
        : m_level(level), m_options(options) {}

    // Extends schedule, which must already bring the level to this turn, until the level is won.
    // On success schedule holds the winning taps and turns their records in playing order; on
    // failure schedule is as it was passed in. The recursion ends when the play does not reach the
    // asked turn because the previous tap finished the level.
    bool Solve(std::vector<int>& schedule, int turn, std::vector<TurnWindow>& turns) {
        TurnRecord record;
        TurnWindow seen;
        std::vector<TapResult> taps;
        {
            // The one play of the schedule so far: brought to this turn's start, then
            // branched at every frame of the joint period. It is gone before the next turn's.
            LivePlay play(m_level);
            ++m_plays;
            if (!play.RunToTurn(schedule, turn)) {
                // Only a failure before the first turn says something about the level itself;
                // later ones come from the taps being tried.
                if (turn == 0 && m_error.empty()) m_error = play.Result().error;
                // The tap chosen for the previous turn ended the level: won, or not.
                return turn > 0 && play.Result().outcome == PlayResult::Outcome::Won;
            }
            record = play.Result().turns[turn];
            // A tap before the map is fully in view is a tap made blind: the search starts
            // where the player can see the map.
            while (!play.Over() &&
                   (play.Result().inViewFrame < 0 || play.Frame() < play.Result().inViewFrame) &&
                   play.Frame() <
                       record.startFrame +
                           std::max(record.periodFrames,
                                    static_cast<int>(kMaxSlideTime * kFramesPerSecond) + 1))
                play.Step();
            // The wait above lasts at most one joint period or the longest allowed slide,
            // whichever is longer, so a map that never comes into view ends this branch here.
            m_inView = play.Result().inViewFrame;
            if (play.Over() || m_inView < 0 || play.Frame() < m_inView) {
                m_deepest = std::max(m_deepest, turn);
                return false;
            }
            seen.turn = turn;
            seen.periodFrames = record.periodFrames;
            seen.searchFirst = play.Frame();
            // Keeps the sweep useful at both extremes: a motionless piece with a period of 1 still
            // gets the minimum, and a period at the cap of 2^30 is cut to the maximum.
            seen.searchFrames = std::clamp(record.periodFrames, kMinSearchFrames, kMaxSearchFrames);
            Progress(engine::Format("turn {0}: trying {1} tap frames from frame {2}", turn + 1,
                                    seen.searchFrames, seen.searchFirst));
            // A window still open at the end of the period is followed past it: the period
            // ends where the search happened to start, not where the motion does.
            const int count = seen.searchFrames + std::min(seen.searchFrames, kFramesPerSecond);
            // Both sweeps return results in frame order from the current frame, so the windows
            // below do not depend on the choice. With 240 search frames and 60 frames a second,
            // count is 300.
            if (m_options.inProcess)
                taps = ReplaySweep(schedule, turn, play.Frame(), count);
            else
                taps = ForkSweep(play, count, m_options.jobs);
            m_plays += static_cast<int>(taps.size());
        }

        std::vector<Window> windows;
        for (size_t i = 0; i < taps.size(); ++i) {
            const TapResult& t = taps[i];
            const int frame = seen.searchFirst + static_cast<int>(i);
            // If the search covers 100 to 339 and a window is open at 339, frame 340 extends it.
            // The first frame that does not count ends the loop, so no new window starts out here
            // and the counters below cover one period.
            if (static_cast<int>(i) >= seen.searchFrames) {
                // Past the period only to finish the window open at its end.
                // A window is at most the whole period: beyond, the motion repeats.
                if (!t.Counts() || windows.empty() || windows.back().last != frame - 1 ||
                    windows.back().Width() >= seen.searchFrames)
                    break;
                windows.back().last = frame;
                continue;
            }
            // The turn was won but the tap is not accepted, and the reason is counted for the
            // report: a piece out of sight is blamed first, and only visible pieces can be off
            // centre.
            if (t.outcome == TurnOutcome::Landed && !t.Counts()) {
                if (!t.onScreen)
                    ++seen.blindFrames;
                else
                    ++seen.offCentreFrames;
            }
            if (!t.Counts()) continue;
            ++seen.winningFrames;
            // Neighbouring frames join into one window: 12, 13 and 15 become 12 to 13 and 15 to
            // 15.
            if (!windows.empty() && windows.back().last == frame - 1)
                windows.back().last = frame;
            else
                windows.push_back({frame, frame});
        }
        // The widest window comes first, as it forgives the most error in timing. A stable sort
        // keeps the earlier one ahead among equals, so the same level gives the same schedule.
        std::stable_sort(windows.begin(), windows.end(),
                         [](const Window& a, const Window& b) { return a.Width() > b.Width(); });
        // Stored before the test for no windows, so a turn that blocks the level leaves its counts
        // for the report. At equal depth the latest attempt replaces the earlier one.
        if (turn >= m_deepest) {
            m_deepest = turn;
            m_blocked = seen;
        }
        if (windows.empty()) return false;
        seen.windowFirst = windows[0].first;
        seen.windowLast = windows[0].last;
        for (int f = seen.searchFirst, run = 0; f < seen.searchFirst + seen.searchFrames; ++f) {
            const TapResult& t = taps[f - seen.searchFirst];
            const bool clean = t.Counts() && t.offCentre >= 0.0f &&
                               StarRule::StarsFor(t.offCentre) == StarRule::MaxStars;
            // run is the length of the unbroken stretch of three-star frames ending at f: after
            // 20, 21 and 22 it is 3 and the stretch starts at 22 - 3 + 1 = 20. Only a longer
            // stretch replaces the one kept, so the earliest wins a tie.
            run = clean ? run + 1 : 0;
            if (run > seen.ThreeStarFrames()) {
                seen.threeStarLast = f;
                seen.threeStarFirst = f - run + 1;
            }
        }
        // The window may reach past the searched period but not past the swept frames, so the
        // index stays inside taps. Negative overlaps were never measured and are skipped.
        for (int f = seen.windowFirst; f <= seen.windowLast; ++f) {
            const float overlap = taps[f - seen.searchFirst].overlap;
            if (overlap >= 0.0f &&
                (seen.narrowestOverlap < 0.0f || overlap < seen.narrowestOverlap))
                seen.narrowestOverlap = overlap;
        }

        int tries =
            std::min<int>(static_cast<int>(windows.size()), 1 + m_options.alternativesPerTurn);
        // Tries the windows from widest to narrowest. The push and the pop must stay paired, or a
        // failed branch would leave its tap in the schedule of the next.
        for (int i = 0; i < tries; ++i) {
            const Window& w = windows[i];
            TurnWindow found = seen;
            // The middle leaves about equal room on both sides: the window 12 to 17 gives 29 / 2,
            // frame 14.
            found.tapFrame = (w.first + w.last) / 2;
            schedule.push_back(found.tapFrame);
            if (Solve(schedule, turn + 1, turns)) {
                // Records are added while the recursion unwinds, the last turn first, so inserting
                // at the front puts them in playing order.
                turns.insert(turns.begin(), found);
                return true;
            }
            schedule.pop_back();
        }
        return false;
    }

    // Each tap of `count` frames from `first` tried by a replay of the schedule from the
    // first frame. The play that led here stays alive meanwhile: replays nest inside it.
    std::vector<TapResult> ReplaySweep(std::vector<int>& schedule, int turn, int first, int count) {
        std::vector<TapResult> out(static_cast<size_t>(std::max(0, count)));
        for (int i = 0; i < count; ++i) {
            // The tried frame goes at the end of the ascending schedule. The earlier taps fall
            // before this turn opens, so PlayTurn's search settles on this one.
            schedule.push_back(first + i);
            out[static_cast<size_t>(i)] = PlayTurn(m_level, schedule, turn);
            schedule.pop_back();
        }
        return out;
    }

    int Plays() const { return m_plays; }
    int Deepest() const { return m_deepest; }
    const std::string& Error() const { return m_error; }
    int InViewFrame() const { return m_inView; }
    const TurnWindow& Blocked() const { return m_blocked; }

private:
    void Progress(const std::string& line) {
        if (m_options.progress) m_options.progress(line);
    }

    const engine::Template& m_level;
    const CheckOptions& m_options;
    int m_plays = 0;
    // -1 until a turn has been examined. Check hands it out as the blocked turn when the level is
    // not won.
    int m_deepest = -1;
    int m_inView = -1;
    TurnWindow m_blocked;
    std::string m_error;
};

}  // namespace

CheckResult Check(const engine::Template& level, const CheckOptions& options) {
    CheckResult result;
    // A level that breaks a rule is never played, so the solver can count on one active map and on
    // pieces and grounds that passed the checks.
    result.problems = CheckRules(level);
    if (!result.problems.empty()) return result;
    Solver solver(level, options);
    std::vector<int> schedule;
    try {
        result.winnable = solver.Solve(schedule, 0, result.turns);
    } catch (const std::exception& e) {
        // Reached, for one, when ForkSweep cannot start a worker. This message takes precedence
        // over the solver's own, and the counts gathered so far are still copied below.
        result.error = e.what();
    }
    result.playsRun = solver.Plays();
    if (result.error.empty()) result.error = solver.Error();
    if (!result.winnable) {
        result.blockedTurn = solver.Deepest();
        result.blocked = solver.Blocked();
    }
    result.inViewFrame = solver.InViewFrame();
    return result;
}

namespace {

struct Box {
    glm::vec3 min, max;
};

// The box is aligned to the world axes, so a turned collider gets a larger one: a unit square
// turned by 45 degrees about z is about 1.41 wide here.
Box WorldBox(const engine::BoxCollider& collider) {
    glm::mat4 m = collider.GetTransform().LocalToWorldMatrix();
    Box box{glm::vec3(INFINITY), glm::vec3(-INFINITY)};
    for (int i = 0; i < 8; ++i) {
        glm::vec3 corner = collider.m_center + collider.m_size * glm::vec3(i & 1 ? 0.5f : -0.5f,
                                                                           i & 2 ? 0.5f : -0.5f,
                                                                           i & 4 ? 0.5f : -0.5f);
        glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1.0f));
        box.min = glm::min(box.min, w);
        box.max = glm::max(box.max, w);
    }
    return box;
}

// A null transform stands for the world frame: x 0, scale 1, no rotation. The absolute value of
// the dot product is compared because a quaternion and its negative are the same rotation.
bool SameAlongX(const engine::Transform* a, const engine::Transform* b) {
    auto x = [](const engine::Transform* t) { return t ? t->Position().x : 0.0f; };
    auto sx = [](const engine::Transform* t) { return t ? t->LossyScale().x : 1.0f; };
    auto rot = [](const engine::Transform* t) { return t ? t->Rotation() : glm::quat(1, 0, 0, 0); };
    return std::fabs(x(a) - x(b)) < 1e-5f && std::fabs(sx(a) - sx(b)) < 1e-5f &&
           std::fabs(std::fabs(glm::dot(rot(a), rot(b))) - 1.0f) < 1e-5f;
}

std::string Quoted(const engine::GameObject& object) {
    return "\"" + object.Name() + "\"";
}

std::string QuotedList(const std::vector<const engine::GameObject*>& objects) {
    std::string out;
    for (size_t i = 0; i < objects.size(); ++i) out += (i ? ", " : "") + Quoted(*objects[i]);
    return out;
}

// Visits a parent before its children, down the whole transform tree and without asking whether an
// object is active. The visitor must not add or remove children, as the loop walks them by index.
void EachObject(engine::Transform& t, const std::function<void(engine::GameObject&)>& visit) {
    visit(t.GetGameObject());
    for (int i = 0; i < t.ChildCount(); ++i) EachObject(t.GetChild(i), visit);
}

// Rules that make the whole map unplayable; nothing else is worth checking past them.
bool CheckMap(engine::GameObject& root, std::vector<std::string>& problems) {
    if (!root.ActiveSelf()) {
        problems.push_back("the root object " + Quoted(root) +
                           " is inactive (\"active\": false), so nothing in the level ever "
                           "runs: make it active");
        return false;
    }
    // Inactive objects are searched too, so a switched-off XMap gets its own message further down
    // instead of being reported as missing.
    std::vector<XMap*> maps = root.GetComponentsInChildren<XMap>(true);
    if (maps.empty()) {
        problems.push_back("the template has no XMap: add one to the level's root object");
        return false;
    }
    if (maps.size() > 1) {
        std::vector<const engine::GameObject*> owners;
        owners.reserve(maps.size());
        for (XMap* m : maps) owners.push_back(&m->GetGameObject());
        problems.push_back(engine::Format(
            "the template has {0} XMaps (on {1}): a level is played by exactly one; keep the "
            "one on the root object",
            maps.size(), QuotedList(owners)));
        return false;
    }
    XMap& map = *maps.front();
    if (!map.GetGameObject().ActiveInHierarchy()) {
        problems.push_back("the XMap's object " + Quoted(map.GetGameObject()) +
                           " is inactive, so no turn ever starts: make it active");
        return false;
    }
    if (!map.IsEnabled()) {
        problems.push_back("the XMap on " + Quoted(map.GetGameObject()) +
                           " is disabled (\"enabled\": false), so no turn ever starts: enable it");
        return false;
    }
    return true;
}

// The slide-in and slide-out a player waits through (kMaxSlideTime): a map that never
// arrives, or one whose time runs backwards, is no level.

void CheckSlideTimes(const XMap& map, std::vector<std::string>& problems) {
    const std::pair<const char*, float> times[] = {{"m_appearTime", map.m_appearTime},
                                                   {"m_disappearTime", map.m_disappearTime}};
    for (const auto& [field, seconds] : times) {
        // Exactly 0 and exactly kMaxSlideTime are accepted. NaN and positive infinity are not
        // below 0, so they get the message about sliding too long.
        if (std::isfinite(seconds) && seconds >= 0.0f && seconds <= kMaxSlideTime) continue;
        problems.push_back(engine::Format(
            "the XMap on {0} has {1} {2}: the map {3}; give it 0 to {4} seconds (the shipped "
            "levels take 0.7 to slide in and 0.3 to slide out)",
            Quoted(map.GetGameObject()), field, seconds,
            seconds < 0.0f ? "cannot slide for a negative time"
                           : "slides so long that the player never sees it whole",
            kMaxSlideTime));
    }
}

// Pieces a player can see and tap: at least a tenth of a unit (about 5 pixels on the
// smallest screen) and no wider than the view.
constexpr float kMinPieceSize = 0.1f;

// The size rule: bounds on what one level holds, so a level plays in the time a player
// (and the checker) has, whatever its author wrote.
constexpr int kMaxPieces = 32;
constexpr int kMaxObjects = 400;

void CheckSize(engine::GameObject& root, const XMap& map, std::vector<std::string>& problems) {
    int objects = 0, pieces = 0;
    // The root counts as well, so a level at the limit of 400 has 399 objects beneath it.
    EachObject(root.GetTransform(), [&objects](engine::GameObject&) { ++objects; });
    for (auto& group : map.ItemGroups())
        if (group) pieces += group->GetTransform().ChildCount();
    if (pieces > kMaxPieces)
        problems.push_back(engine::Format(
            "the level has {0} pieces, over the size rule's {1}: a level is played a piece a "
            "turn, and no player taps through more; split it into several levels",
            pieces, kMaxPieces));
    if (objects > kMaxObjects)
        problems.push_back(engine::Format(
            "the level has {0} objects, over the size rule's {1}: merge obstacles into wider "
            "boxes or split the level",
            objects, kMaxObjects));
}

void CheckScales(engine::GameObject& root, std::vector<std::string>& problems) {
    EachObject(root.GetTransform(), [&problems](engine::GameObject& object) {
        glm::vec3 s = object.GetTransform().LocalScale();
        bool positive = true;
        // Checks the object's own scale and not the world scale, so a bad parent is reported once
        // and not again for each child. NaN fails as well, and several bad axes give one message.
        for (int i = 0; i < 3; ++i) positive &= std::isfinite(s[i]) && s[i] > 0.0f;
        if (!positive)
            problems.push_back(engine::Format(
                "object {0} has scale [{1}, {2}, {3}]: every scale must be positive (a flat "
                "box has no width to land with, a mirrored one cannot be judged side by "
                "side); turn it with \"rotation\" instead",
                Quoted(object), s.x, s.y, s.z));
    });
}

void CheckGround(XItemGroup& group, std::vector<std::string>& problems) {
    const std::string name = Quoted(group.GetGameObject());
    if (!group.m_ground) {
        problems.push_back("group " + name + " has no m_ground: point it at an XGround");
        return;
    }
    engine::Transform& ground = group.m_ground->GetTransform();
    const std::string groundName = Quoted(ground.GetGameObject());
    // The later checks compare the ground with the group, which means nothing when one lies inside
    // the other, so this ends the checks of the ground. The two below do not return, and both may
    // be reported.
    if (&ground == &group.GetTransform() || ground.IsChildOf(group.GetTransform())) {
        problems.push_back("group " + name + " has " + groundName +
                           ", itself or one of its own pieces, as its ground: a piece cannot "
                           "land on itself; point m_ground at a ground outside the group");
        return;
    }
    if (!ground.GetGameObject().GetComponent<engine::BoxCollider>())
        problems.push_back("the ground " + groundName + " of group " + name +
                           " has no BoxCollider, so nothing can land on it: add one");
    if (!ground.GetGameObject().ActiveInHierarchy())
        problems.push_back("the ground " + groundName + " of group " + name +
                           " is inactive, so nothing can land on it: make it active");
    // A landed piece moves under its ground, and an exact side-by-side fit compares local x
    // positions and scales: the falling piece's in its group, the landed one's in the
    // ground. They agree only when the group and the ground itself share a frame along x.
    const int pieces = group.GetTransform().ChildCount();
    // With a single piece nothing has landed on the ground before it, so no side-by-side
    // comparison takes place and the frames may differ.
    if (pieces > 1 && !SameAlongX(&group.GetTransform(), &ground))
        problems.push_back(engine::Format(
            "group {0} and its ground {1} sit in frames that differ along x (x {2} and {3}, x "
            "scale {4} and {5}), so its {6} pieces cannot be judged side by side once one has "
            "landed: give the ground the group's x and an x scale of 1, size it with its "
            "BoxCollider's m_size and m_center, and draw it with a child mesh",
            name, groundName, group.GetTransform().Position().x, ground.Position().x,
            group.GetTransform().LossyScale().x, ground.LossyScale().x, pieces));
}

void CheckPiece(XItemGroup& group, engine::GameObject& pieceObject, const std::vector<Box>& solids,
                std::vector<std::string>& problems) {
    const std::string name = Quoted(pieceObject);
    const std::string groupName = Quoted(group.GetGameObject());
    auto* piece = pieceObject.GetComponent<XItemUp>();
    if (!piece) {
        problems.push_back("piece " + name + " of group " + groupName + " has no XItemUp");
        return;
    }
    if (!pieceObject.GetComponent<engine::BoxCollider>())
        problems.push_back("piece " + name + " of group " + groupName +
                           " has no BoxCollider, so it would fall through everything: add one");
    // A pass shorter than kFrameStep would be over within a single step.
    if (!std::isfinite(piece->m_totalTime) || piece->m_totalTime < kFrameStep)
        problems.push_back(engine::Format(
            "piece {0} has m_totalTime {1}: one pass must last at least one frame (1/60 s) "
            "or the piece jumps between the ends of its path; give it a time in seconds such "
            "as 2",
            name, piece->m_totalTime));
    if (piece->m_paths.empty()) {
        problems.push_back("piece " + name + " has no path points: give it at least one");
        return;
    }
    float halfWidth = 0.5f * std::fabs(pieceObject.GetTransform().LossyScale().x);
    float halfHeight = 0.5f * std::fabs(pieceObject.GetTransform().LossyScale().y);
    // Written as the negation of what is wanted, so a NaN size, which fails every comparison, is
    // reported instead of slipping through.
    if (!(2.0f * halfWidth >= kMinPieceSize && 2.0f * halfHeight >= kMinPieceSize &&
          2.0f * halfWidth <= 2.0f * kViewHalfWidth)) {
        problems.push_back(engine::Format(
            "piece {0} is {1} by {2} units in the world (its own scale times its parents'): a "
            "player sees a piece only from {3} to {4} units wide and {3} high; check the scale "
            "of the piece and of every object above it, the root's included",
            name, 2.0f * halfWidth, 2.0f * halfHeight, kMinPieceSize, 2.0f * kViewHalfWidth));
        return;
    }
    constexpr int kSamples = 64;
    // Takes 65 points along the path, both ends included, and is content with the first that has a
    // solid beneath. The points go through the group's transform, since the path is given in the
    // group's space.
    for (int s = 0; s <= kSamples; ++s) {
        glm::vec3 at =
            group.GetTransform().TransformPoint(piece->GetPositionByPercent(float(s) / kSamples));
        // A solid is beneath when its top is no higher than the piece's underside, give or take
        // 1e-4, and the two overlap along x; depth is not compared. For a piece at y 3 with a half
        // height of 0.5, tops up to 2.5001 qualify.
        for (const Box& solid : solids)
            if (solid.max.y <= at.y - halfHeight + 1e-4f && solid.max.x > at.x - halfWidth &&
                solid.min.x < at.x + halfWidth)
                return;
    }
    problems.push_back("piece " + name +
                       " has nothing beneath its whole path: it can only fall into the void");
}

}  // namespace

std::vector<std::string> CheckRules(const engine::Template& level) {
    std::vector<std::string> problems;
    try {
        // The level is built but never slid in or stepped, so the positions read below are those
        // it starts with.
        Session session(level);
        engine::GameObject* root = session.Root();
        if (!root || !CheckMap(*root, problems)) return problems;
        CheckScales(*root, problems);
        // CheckMap has just established that there is exactly one map and that its object is
        // active, so the session has found it.
        XMap& map = *session.Map();
        CheckSlideTimes(map, problems);
        CheckSize(*root, map, problems);
        // Past this point each piece is tested against the solids at up to 65 points, so a level
        // of broken scale or excessive size is turned away before that work.
        if (!problems.empty()) return problems;

        if (map.ItemGroups().empty()) {
            std::vector<const engine::GameObject*> inactive;
            // The map lists no groups, so the template is searched again with inactive objects
            // included, to tell a level without groups from one whose groups are all switched off.
            for (XItemGroup* g : root->GetComponentsInChildren<XItemGroup>(true))
                inactive.push_back(&g->GetGameObject());
            problems.push_back(
                inactive.empty()
                    ? "nothing to play: the level has no XItemGroup; add a group of pieces and "
                      "the ground they land on"
                    : "nothing to play: every item group (" + QuotedList(inactive) +
                          ") is inactive; make at least one active");
            return problems;
        }

        // Colliders that stay put: everything but the pieces themselves.
        std::vector<Box> solids;
        // Goes through all top-level objects of the world and not just the level's root, so a
        // collider that stands outside it can also be what a piece lands on.
        for (engine::Transform* top : session.World().Roots())
            for (auto* collider :
                 top->GetGameObject().GetComponentsInChildren<engine::BoxCollider>(true))
                if (!collider->GetComponent<XItemUp>()) solids.push_back(WorldBox(*collider));

        for (auto& group : map.ItemGroups()) {
            if (group->GetTransform().ChildCount() == 0)
                problems.push_back("group " + Quoted(group->GetGameObject()) +
                                   " has no pieces: give it at least one child with an XItemUp");
            CheckGround(*group, problems);
            for (int i = 0; i < group->GetTransform().ChildCount(); ++i)
                CheckPiece(*group, group->GetTransform().GetChild(i).GetGameObject(), solids,
                           problems);
        }
    } catch (const std::exception& e) {
        // Added after the problems already found, which are kept.
        problems.push_back(std::string("the level cannot be built: ") + e.what());
    }
    return problems;
}

std::vector<PieceTint> PieceTints(const engine::Template& level) {
    std::vector<PieceTint> tints;
    try {
        Session session(level);
        if (!session.Map()) return tints;
        for (auto& group : session.Map()->ItemGroups()) {
            if (!group) continue;
            engine::Transform& t = group->GetTransform();
            for (int i = 0; i < t.ChildCount(); ++i) {
                engine::GameObject& piece = t.GetChild(i).GetGameObject();
                auto* renderer = piece.GetComponent<engine::MeshRenderer>();
                // Looks on the piece itself and not on its children, so a piece drawn by a child
                // mesh gets no entry.
                if (!renderer) continue;
                const engine::Material& material = renderer->GetMaterial();
                glm::vec4 c = material.Color();
                glm::vec3 mean(1.0f);
                if (const auto& texture = material.MainTexture();
                    texture && !texture->Pixels().empty()) {
                    const auto& px = texture->Pixels();
                    glm::dvec3 sum(0.0);
                    for (size_t p = 0; p + 3 < px.size(); p += 4)
                        sum += glm::dvec3(px[p], px[p + 1], px[p + 2]) / 255.0;
                    mean = glm::vec3(sum / (double(px.size()) / 4.0));  // pixels: four bytes each
                }
                // Gives the bare tint and then the tint as drawn: a tint of (1, 0.5, 0) on a
                // texture whose mean is 0.5 in each channel is drawn as (0.5, 0.25, 0).
                tints.push_back({piece.Name(), group->GetGameObject().Name(), c.r, c.g, c.b,
                                 c.r * mean.r, c.g * mean.g, c.b * mean.b});
            }
        }
    } catch (const std::exception&) {
        // A level that cannot be built has its rules broken, and says so there.
    }
    return tints;
}

}  // namespace levelcheck
