#include "game/levelcheck/LevelCheck.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "framework/log/XLog.h"
#include "game/model/XModelGame.h"
#include "game/play/XItemUp.h"
#include "game/play/XMap.h"
#include "game/startup/XGame.h"

namespace levelcheck {

namespace {

using MapState = XMap::EMapState;

// A fresh world with the framework pieces a map talks to; the framework's lines are
// closed as in the game, so only real errors reach the console.
class Session {
public:
    explicit Session(const engine::Template& level) {
        XGameFacade::ResetInstance();
        Corvel::XLog::CloseLog(Corvel::XLog::LogType::All);
        XGame::Controller().RegisterModel<XModelGame>();
        engine::GameObject& root = engine::Instantiate(level);
        if (XMap* map = root.GetComponentInChildren<XMap>()) m_map = engine::Ref<XMap>(map);
    }
    ~Session() { XGameFacade::ResetInstance(); }

    engine::World& World() { return m_world; }
    XMap* Map() const { return m_map.Get(); }

private:
    engine::World m_world;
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

struct PlayLimits {
    int stopAfterTurn = -1;
    int stopAtTurnStart = -1;
};

PlayResult PlayWith(const engine::Template& level, const std::vector<int>& taps,
                    const PlayOptions& options, PlayLimits limits) {
    PlayResult result;
    try {
        Session session(level);
        XMap* map = session.Map();
        if (!map) {
            result.error = "the template has no XMap";
            return result;
        }
        // The game panel slides every new map in; pieces already travel meanwhile.
        map->OnAppear();
        size_t nextTap = 0;
        int stopFrame = -1;
        for (int frame = 0; frame < options.maxFrames; ++frame) {
            while (nextTap < taps.size() && taps[nextTap] < frame) ++nextTap;
            if (nextTap < taps.size() && taps[nextTap] == frame) {
                ++nextTap;
                if (map->OnStop()) {
                    if (!result.turns.empty() && result.turns.back().tapFrame < 0)
                        result.turns.back().tapFrame = frame;
                    stopFrame = frame;
                } else {
                    result.refusedTaps.push_back(frame);
                }
            }
            MapState before = map->MapState();
            session.World().Step(kFrameStep);
            result.frames = frame + 1;
            MapState after = map->MapState();
            if (after == MapState::Run && before != MapState::Run) {
                if (!result.turns.empty()) result.turns.back().outcome = TurnOutcome::Landed;
                if (limits.stopAfterTurn >= 0 &&
                    static_cast<int>(result.turns.size()) > limits.stopAfterTurn)
                    break;
                result.turns.push_back(
                    {frame + 1, -1, PeriodOfTravellingPieces(*map), TurnOutcome::Unresolved});
                if (limits.stopAtTurnStart >= 0 &&
                    static_cast<int>(result.turns.size()) > limits.stopAtTurnStart)
                    break;
            } else if (after == MapState::Success || after == MapState::Fail) {
                if (!result.turns.empty())
                    result.turns.back().outcome =
                        after == MapState::Success ? TurnOutcome::Landed : TurnOutcome::Failed;
                result.outcome = after == MapState::Success ? PlayResult::Outcome::Won
                                                            : PlayResult::Outcome::Lost;
                break;
            } else if (after == MapState::Stop && stopFrame >= 0 &&
                       frame - stopFrame > options.resolveFrames) {
                break;  // a piece fell and touched nothing: the turn never resolves
            }
        }
        result.leftCount = map->LeftCount();
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    return result;
}

}  // namespace

PlayResult Play(const engine::Template& level, const std::vector<int>& taps,
                const PlayOptions& options) {
    return PlayWith(level, taps, options, {options.stopAfterTurn, -1});
}

TurnOutcome PlayTurn(const engine::Template& level, const std::vector<int>& schedule, int turn) {
    PlayResult r = PlayWith(level, schedule, {}, {turn, -1});
    return static_cast<int>(r.turns.size()) > turn ? r.turns[turn].outcome
                                                   : TurnOutcome::Unresolved;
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
        PlayResult start = PlayWith(m_level, schedule, {}, {-1, turn});
        ++m_plays;
        if (static_cast<int>(start.turns.size()) <= turn) return false;
        m_deepest = std::max(m_deepest, turn);
        const TurnRecord& record = start.turns[turn];
        Progress(engine::Format("turn {0}: trying {1} tap frames from frame {2}", turn + 1,
                                record.periodFrames, record.startFrame));

        std::vector<std::vector<int>> schedules;
        for (int f = record.startFrame; f < record.startFrame + record.periodFrames; ++f) {
            schedules.push_back(schedule);
            schedules.back().push_back(f);
        }
        std::vector<TurnOutcome> outcomes = Run(schedules, turn);
        m_plays += static_cast<int>(schedules.size());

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
            PlayResult after = PlayWith(m_level, schedule, {}, {turn, -1});
            ++m_plays;
            if (after.outcome == PlayResult::Outcome::Won || Solve(schedule, turn + 1, turns)) {
                turns.insert(turns.begin(), found);
                return true;
            }
            schedule.pop_back();
        }
        return false;
    }

    int Plays() const { return m_plays; }
    int Deepest() const { return m_deepest; }

private:
    std::vector<TurnOutcome> Run(const std::vector<std::vector<int>>& schedules, int turn) {
        if (m_options.runner) return m_options.runner(schedules, turn);
        std::vector<TurnOutcome> out;
        for (auto& s : schedules) out.push_back(PlayTurn(m_level, s, turn));
        return out;
    }
    void Progress(const std::string& line) {
        if (m_options.progress) m_options.progress(line);
    }

    const engine::Template& m_level;
    const CheckOptions& m_options;
    int m_plays = 0;
    int m_deepest = -1;
};

}  // namespace

CheckResult Check(const engine::Template& level, const CheckOptions& options) {
    CheckResult result;
    result.problems = CheckRules(level);
    Solver solver(level, options);
    std::vector<int> schedule;
    result.winnable = solver.Solve(schedule, 0, result.turns);
    result.playsRun = solver.Plays();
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

}  // namespace

std::vector<std::string> CheckRules(const engine::Template& level) {
    std::vector<std::string> problems;
    try {
        Session session(level);
        XMap* map = session.Map();
        if (!map) {
            problems.push_back("the template has no XMap: add one to the level's root object");
            return problems;
        }
        // Colliders that stay put: everything but the pieces themselves.
        std::vector<Box> solids;
        for (engine::Transform* root : session.World().Roots())
            for (auto* collider :
                 root->GetGameObject().GetComponentsInChildren<engine::BoxCollider>(true))
                if (!collider->GetComponent<XItemUp>()) solids.push_back(WorldBox(*collider));

        for (auto& group : map->ItemGroups()) {
            const std::string name = group->GetGameObject().Name();
            if (group->GetTransform().ChildCount() == 0)
                problems.push_back("group \"" + name +
                                   "\" has no pieces: give it at least one child with an XItemUp");
            if (!group->m_ground) {
                problems.push_back("group \"" + name +
                                   "\" has no m_ground: point it at an XGround");
            } else if (!SameAlongX(&group->GetTransform(),
                                   group->m_ground->GetTransform().Parent())) {
                problems.push_back(engine::Format(
                    "group \"{0}\" and its ground \"{1}\" sit in frames that differ along x, so "
                    "side-by-side fits "
                    "cannot be judged: place the ground under an object placed like the group",
                    name, group->m_ground->GetGameObject().Name()));
            }
            for (int i = 0; i < group->GetTransform().ChildCount(); ++i) {
                engine::GameObject& pieceObject = group->GetTransform().GetChild(i).GetGameObject();
                auto* piece = pieceObject.GetComponent<XItemUp>();
                if (!piece) {
                    problems.push_back("piece \"" + pieceObject.Name() + "\" of group \"" + name +
                                       "\" has no XItemUp");
                    continue;
                }
                if (piece->m_paths.empty()) {
                    problems.push_back("piece \"" + pieceObject.Name() +
                                       "\" has no path points: give it at least one");
                    continue;
                }
                float halfWidth = 0.5f * std::fabs(pieceObject.GetTransform().LossyScale().x);
                float halfHeight = 0.5f * std::fabs(pieceObject.GetTransform().LossyScale().y);
                bool supported = false;
                constexpr int kSamples = 64;
                for (int s = 0; s <= kSamples && !supported; ++s) {
                    glm::vec3 at = group->GetTransform().TransformPoint(
                        piece->GetPositionByPercent(float(s) / kSamples));
                    for (const Box& solid : solids) {
                        if (solid.max.y <= at.y - halfHeight + 1e-4f &&
                            solid.max.x > at.x - halfWidth && solid.min.x < at.x + halfWidth) {
                            supported = true;
                            break;
                        }
                    }
                }
                if (!supported)
                    problems.push_back(
                        "piece \"" + pieceObject.Name() +
                        "\" has nothing beneath its whole path: it can only fall into the void");
            }
        }
    } catch (const std::exception& e) {
        problems.push_back(std::string("the level cannot be built: ") + e.what());
    }
    return problems;
}

}  // namespace levelcheck
