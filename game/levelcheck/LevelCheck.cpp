#include "game/levelcheck/LevelCheck.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "framework/log/XLog.h"
#include "game/levelcheck/ForkSweep.h"
#include "game/model/XModelGame.h"
#include "game/play/XItemUp.h"
#include "game/play/XMap.h"
#include "game/startup/XGame.h"

namespace levelcheck {

namespace {

using MapState = XMap::EMapState;

// A fresh world with the framework pieces a map talks to; the framework's lines are
// closed as in the game while it lives, so only real errors reach the console, and open
// again as they were after it.
class Session {
public:
    explicit Session(const engine::Template& level) {
        XGameFacade::ResetInstance();
        Corvel::XLog::CloseLog(Corvel::XLog::LogType::All);
        XGame::Controller().RegisterModel<XModelGame>();
        engine::GameObject& root = engine::Instantiate(level);
        m_root = engine::Ref<engine::GameObject>(&root);
        if (XMap* map = root.GetComponentInChildren<XMap>()) m_map = engine::Ref<XMap>(map);
    }
    ~Session() { XGameFacade::ResetInstance(); }

    engine::World& World() { return m_world; }
    engine::GameObject* Root() const { return m_root.Get(); }
    XMap* Map() const { return m_map.Get(); }

private:
    Corvel::XLog::KeepLevels m_levels;
    engine::World m_world;
    engine::Ref<engine::GameObject> m_root;
    engine::Ref<XMap> m_map;
};

int PeriodOfTravellingPieces(const XMap& map) {
    float longest = 0.0f;
    for (auto& group : map.ItemGroups()) {
        if (!group || group->ItemState != XItemGroup::EItemState::Run || !group->CanRun()) continue;
        if (auto* piece = group->GetTransform().GetChild(0).GetGameObject().GetComponent<XItemUp>())
            longest = std::max(longest, piece->m_totalTime);
    }
    return std::max(1, static_cast<int>(std::lround(2.0f * longest * kFramesPerSecond)));
}

// Taps of an ascending schedule due at one frame, walked once from the start.
class TapCursor {
public:
    explicit TapCursor(const std::vector<int>& taps) : m_taps(taps) {}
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
    int frame = 0;
    int stopFrame = -1;
    bool over = false;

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
        s.session = std::make_unique<Session>(level);
        XMap* map = s.session->Map();
        if (!map) {
            s.Fail("the template has no XMap on an active object");
            return;
        }
        // The game panel slides every new map in; pieces already travel meanwhile.
        map->OnAppear();
    } catch (const std::exception& e) {
        s.Fail(e.what());
    }
}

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
        for (int i = 0; i < taps; ++i) {
            if (map->OnStop()) {
                if (!result.turns.empty() && result.turns.back().tapFrame < 0)
                    result.turns.back().tapFrame = s.frame;
                s.stopFrame = s.frame;
            } else {
                result.refusedTaps.push_back(s.frame);
            }
        }
        MapState before = map->MapState();
        s.session->World().Step(kFrameStep);
        const int stepped = s.frame++;
        result.frames = s.frame;
        MapState after = map->MapState();
        if (after == MapState::Run && before != MapState::Run) {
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
            s.over = true;  // a piece fell and touched nothing: the turn never resolves
        }
        if (s.frame >= s.options.maxFrames) s.over = true;
        result.leftCount = map->LeftCount();
    } catch (const std::exception& e) {
        s.Fail(e.what());
    }
    return !s.over;
}

bool LivePlay::RunToTurn(const std::vector<int>& taps, int turn) {
    TapCursor cursor(taps);
    while (!Over() && static_cast<int>(Result().turns.size()) <= turn) Step(cursor.TakeAt(Frame()));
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
    const size_t turn = Result().turns.size() - 1;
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

PlayResult Play(const engine::Template& level, const std::vector<int>& taps,
                const PlayOptions& options) {
    LivePlay play(level, options);
    TapCursor cursor(taps);
    const auto& turns = play.Result().turns;
    const int last = options.stopAfterTurn;
    while (play.Step(cursor.TakeAt(play.Frame()))) {
        if (last >= 0 && static_cast<int>(turns.size()) > last &&
            turns[last].outcome != TurnOutcome::Unresolved)
            break;
    }
    return play.Result();
}

TurnOutcome PlayTurn(const engine::Template& level, const std::vector<int>& schedule, int turn) {
    LivePlay play(level);
    if (!play.RunToTurn(schedule, turn)) return TurnOutcome::Unresolved;
    auto tap = std::lower_bound(schedule.begin(), schedule.end(), play.Frame());
    if (tap == schedule.end()) return TurnOutcome::Unresolved;
    while (play.Frame() < *tap)
        if (!play.Step()) return TurnOutcome::Unresolved;
    return play.TapAndResolve();
}

namespace {

struct Window {
    int first, last;
    int Width() const { return last - first + 1; }
};

class Solver {
public:
    Solver(const engine::Template& level, const CheckOptions& options)
        : m_level(level), m_options(options) {}

    bool Solve(std::vector<int>& schedule, int turn, std::vector<TurnWindow>& turns) {
        TurnRecord record;
        std::vector<TurnOutcome> outcomes;
        {
            // The one play of the schedule so far: brought to this turn's start, then
            // branched at every frame of one period. It is gone before the next turn's.
            LivePlay play(m_level);
            ++m_plays;
            if (!play.RunToTurn(schedule, turn)) {
                if (turn == 0 && m_error.empty()) m_error = play.Result().error;
                // The tap chosen for the previous turn ended the level: won, or not.
                return turn > 0 && play.Result().outcome == PlayResult::Outcome::Won;
            }
            m_deepest = std::max(m_deepest, turn);
            record = play.Result().turns[turn];
            Progress(engine::Format("turn {0}: trying {1} tap frames from frame {2}", turn + 1,
                                    record.periodFrames, record.startFrame));
            outcomes = ForkSweep(play, record.periodFrames, m_options.jobs);
            m_plays += static_cast<int>(outcomes.size());
        }

        std::vector<Window> windows;
        int winning = 0;
        for (size_t i = 0; i < outcomes.size(); ++i) {
            if (outcomes[i] != TurnOutcome::Landed) continue;
            ++winning;
            int frame = record.startFrame + static_cast<int>(i);
            if (!windows.empty() && windows.back().last == frame - 1)
                windows.back().last = frame;
            else
                windows.push_back({frame, frame});
        }
        std::stable_sort(windows.begin(), windows.end(),
                         [](const Window& a, const Window& b) { return a.Width() > b.Width(); });
        if (windows.empty()) return false;

        int tries =
            std::min<int>(static_cast<int>(windows.size()), 1 + m_options.alternativesPerTurn);
        for (int i = 0; i < tries; ++i) {
            const Window& w = windows[i];
            TurnWindow found{turn,
                             (w.first + w.last) / 2,
                             windows[0].first,
                             windows[0].last,
                             record.periodFrames,
                             winning};
            schedule.push_back(found.tapFrame);
            if (Solve(schedule, turn + 1, turns)) {
                turns.insert(turns.begin(), found);
                return true;
            }
            schedule.pop_back();
        }
        return false;
    }

    int Plays() const { return m_plays; }
    int Deepest() const { return m_deepest; }
    const std::string& Error() const { return m_error; }

private:
    void Progress(const std::string& line) {
        if (m_options.progress) m_options.progress(line);
    }

    const engine::Template& m_level;
    const CheckOptions& m_options;
    int m_plays = 0;
    int m_deepest = -1;
    std::string m_error;
};

}  // namespace

CheckResult Check(const engine::Template& level, const CheckOptions& options) {
    CheckResult result;
    result.problems = CheckRules(level);
    if (!result.problems.empty()) return result;
    Solver solver(level, options);
    std::vector<int> schedule;
    try {
        result.winnable = solver.Solve(schedule, 0, result.turns);
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    result.playsRun = solver.Plays();
    if (result.error.empty()) result.error = solver.Error();
    if (!result.winnable) result.blockedTurn = solver.Deepest();
    return result;
}

namespace {

struct Box {
    glm::vec3 min, max;
};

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
    std::vector<XMap*> maps = root.GetComponentsInChildren<XMap>(true);
    if (maps.empty()) {
        problems.push_back("the template has no XMap: add one to the level's root object");
        return false;
    }
    if (maps.size() > 1) {
        std::vector<const engine::GameObject*> owners;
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

void CheckScales(engine::GameObject& root, std::vector<std::string>& problems) {
    EachObject(root.GetTransform(), [&problems](engine::GameObject& object) {
        glm::vec3 s = object.GetTransform().LocalScale();
        bool positive = true;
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
    constexpr int kSamples = 64;
    for (int s = 0; s <= kSamples; ++s) {
        glm::vec3 at =
            group.GetTransform().TransformPoint(piece->GetPositionByPercent(float(s) / kSamples));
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
        Session session(level);
        engine::GameObject* root = session.Root();
        if (!root || !CheckMap(*root, problems)) return problems;
        CheckScales(*root, problems);
        XMap& map = *session.Map();

        if (map.ItemGroups().empty()) {
            std::vector<const engine::GameObject*> inactive;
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
        problems.push_back(std::string("the level cannot be built: ") + e.what());
    }
    return problems;
}

}  // namespace levelcheck
