/*
 * Runs a level as a state machine over its piece groups. Awake gathers the groups, Start opens the
 * first turn, a tap accepted by OnStop moves Run to Stop, and Update waits there until the groups
 * settle, then loses, wins or opens another turn. SetMapState carries each change and sends the
 * final result. The slides move the whole map by tween, so Extent corrects its measurement back to
 * the resting place recorded in Awake.
 */
#include "game/play/XMap.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <string>

#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "game/model/XModelGame.h"
#include "game/play/XItemPath.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XMap);

namespace {
// A tap the map acted on, one it refused and why, and how the level ended.
const engine::TraceEvent kTapTaken("tap.taken");
const engine::TraceEvent kTapRefused("tap.refused");
const engine::TraceEvent kOutcome("outcome");

const char* StateName(XMap::EMapState state) {
    switch (state) {
        case XMap::EMapState::None:
            return "None";
        case XMap::EMapState::Start:
            return "Start";
        case XMap::EMapState::Run:
            return "Run";
        case XMap::EMapState::Stop:
            return "Stop";
        case XMap::EMapState::Success:
            return "Success";
        case XMap::EMapState::Fail:
            return "Fail";
    }
    // Reached only by a value outside the enumerators; without a default case, a compiler can warn
    // when a new state is not handled above.
    return "?";
}
}  // namespace

void XMap::Reflect(engine::TypeBuilder<XMap>& type) {
    // OnDisappear gives its tween the name OnMoveEnd as a string, so a rename has to change both
    // places.
    type.Field("m_appearTime", &XMap::m_appearTime)
        .Field("m_disappearTime", &XMap::m_disappearTime)
        .Field("m_material", &XMap::m_material)
        .Method("OnMoveEnd", &XMap::OnMoveEnd)
        .Method("UpdateMaterial", &XMap::UpdateMaterial);
}

void XMap::Awake() {
    // Has to be read before a slide displaces the map, because Extent measures every offset
    // against it.
    m_restPosition = GetTransform().Position();
    for (XItemGroup* group : GetGameObject().GetComponentsInChildren<XItemGroup>())
        m_itemGroups.emplace_back(group);
}

void XMap::Start() {
    SetMapState(EMapState::Start);
}

int XMap::LeftCount() const {
    int count = 0;
    for (auto& group : m_itemGroups)
        if (group) count += group->LeftCount();
    return count;
}

void XMap::SetMapState(EMapState state) {
    // Stored before anything else: OnRun returns unless it already reads Start, and a listener to
    // "GameOver" sees the final state. Entering Start therefore nests a second call and ends in
    // Run.
    m_mapState = state;
    // A turn that starts runs at once: OnRun moves the map on to Run, and nothing is told.
    if (state == EMapState::Start) {
        OnRun();
        return;
    }
    if (state == EMapState::Success || state == EMapState::Fail) {
        kOutcome.Emit({{"won", state == EMapState::Success},
                       {"level", XGame::GetModel<XModelGame>().CurrentLevelID},
                       {"left", LeftCount()}});
        XGame::Controller().SendEvent("GameOver", state == EMapState::Success);
    }
}

void XMap::OnRun() {
    if (m_mapState != EMapState::Start) return;
    // Groups that cannot run are passed over, yet the map still enters Run, so the turn waits for
    // a tap in either case.
    for (auto& group : m_itemGroups)
        if (group && group->CanRun()) group->Run();
    SetMapState(EMapState::Run);
}

bool XMap::IsInView() const {
    // The slide-in's last frame puts the map exactly where it plays; from then on nothing
    // moves it until it is sent away.
    return !m_leaving && !engine::Tween::IsMoving(GetGameObject());
}

bool XMap::OnStop() {
    if (m_mapState != EMapState::Run) {
        kTapRefused.Emit({{"why", "no turn is running"}, {"state", StateName(m_mapState)}});
        return false;
    }
    // A tap on pieces still sliding in stops them where the player could not see them.
    if (!IsInView()) {
        kTapRefused.Emit({{"why", "the map is not in view"}, {"state", StateName(m_mapState)}});
        return false;
    }
    kTapTaken.Emit({{"left", LeftCount()}});
    // The clip name travels as a std::string because the sound controller reads its first argument
    // as that type.
    if (XGame::GetModel<XModelGame>().IsOpenSound())
        XGame::Controller().SendEvent("PlayEffect", std::string("Tap"));
    // Stop reaches every live group, not just those started this turn. A second tap in the same
    // turn is refused, since the state is no longer Run.
    for (auto& group : m_itemGroups)
        if (group) group->Stop();
    SetMapState(EMapState::Stop);
    return true;
}

void XMap::Update() {
    // One group still in Stop holds back the verdict for all. If none of the three tests below
    // holds, the map stays in Stop and asks again next frame.
    if (m_mapState != EMapState::Stop || !IsAllNotStop()) return;
    // The order decides ties: a failed last piece loses; a finished level wins before the
    // all-landed test could start another turn.
    if (IsFail())
        SetMapState(EMapState::Fail);
    else if (IsOver())
        SetMapState(EMapState::Success);
    else if (IsGround())
        SetMapState(EMapState::Start);
}

bool XMap::IsAllNotStop() const {
    return std::none_of(m_itemGroups.begin(), m_itemGroups.end(),
                        [](auto& g) { return g && g->ItemState == XItemGroup::EItemState::Stop; });
}

bool XMap::IsFail() const {
    return std::any_of(m_itemGroups.begin(), m_itemGroups.end(), [](auto& g) {
        return g && g->ItemState == XItemGroup::EItemState::Destroy;
    });
}

bool XMap::IsOver() const {
    // Also true when there are no live groups, so such a map is won on the first update after an
    // accepted tap.
    return std::none_of(m_itemGroups.begin(), m_itemGroups.end(),
                        [](auto& g) { return g && g->CanRun(); });
}

bool XMap::IsGround() const {
    // A group that no longer exists makes this false, while the other three tests pass over it.
    return std::all_of(m_itemGroups.begin(), m_itemGroups.end(),
                       [](auto& g) { return g && g->ItemState == XItemGroup::EItemState::Ground; });
}

namespace {
// The unit box a mesh is drawn from, through `matrix`, added to [low, high].
void AddBox(const glm::mat4& matrix, glm::vec3& low, glm::vec3& high) {
    // Each bit of the counter picks a side on one axis: corner 5, binary 101, is (0.5, -0.5, 0.5).
    // All eight are needed because a rotation can make any of them the outermost.
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec4 p((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                          (corner & 4) ? 0.5f : -0.5f, 1.0f);
        const glm::vec3 world(matrix * p);
        low = glm::min(low, world);
        high = glm::max(high, world);
    }
}
}  // namespace

MapExtent XMap::Extent() const {
    constexpr float kHuge = std::numeric_limits<float>::max();
    // Both boxes start inside out, so the first corner added sets low and high at once, and a box
    // still inverted at the end received nothing.
    glm::vec3 low(kHuge), high(-kHuge);
    glm::vec3 floorLow(kHuge), floorHigh(-kHuge);
    for (auto* renderer : GetGameObject().GetComponentsInChildren<engine::MeshRenderer>(true)) {
        engine::GameObject& object = renderer->GetGameObject();
        const engine::Transform& t = object.GetTransform();
        // The floor gets its own box so that its width and depth stay out of the result.
        if (object.Name() == "Floor") {
            AddBox(t.LocalToWorldMatrix(), floorLow, floorHigh);
            continue;
        }
        AddBox(t.LocalToWorldMatrix(), low, high);
        auto* path = object.GetComponent<XItemPath>();
        if (!path) continue;
        const glm::mat4 parent = t.Parent() ? t.Parent()->LocalToWorldMatrix() : glm::mat4(1.0f);
        // The piece's rotation and scale without its position, since each path point takes the
        // position's place. With an unrotated parent at x = 10, a point at x = 2 and scale 1, the
        // box spans x from 11.5 to 12.5.
        const glm::mat4 shape =
            glm::mat4_cast(t.LocalRotation()) * glm::scale(glm::mat4(1.0f), t.LocalScale());
        for (const glm::vec3& point : path->m_paths)
            AddBox(parent * glm::translate(glm::mat4(1.0f), point) * shape, low, high);
    }
    // With nothing drawn except perhaps the floor, the result is a box whose max lies below its
    // min, which a caller can tell from a real one.
    if (high.x < low.x) return {glm::vec3(0.0f), glm::vec3(-1.0f)};
    if (floorHigh.y >= floorLow.y) {
        low.y = std::min(low.y, floorLow.y);
        high.y = std::max(high.y, floorHigh.y);
    }
    // The map may be on its way in or out: measure it where it rests.
    const glm::vec3 shift = m_restPosition - GetTransform().Position();
    // A map at x = -40 that rests at 0 gets a shift of 40, so a measured low of -42 becomes -2.
    return {low + shift, high + shift};
}

void XMap::OnAppear() {
    const MapExtent extent = Extent();
    // The box goes out as six floats, min corner first. A map with nothing to frame sends its
    // inverted box too.
    XGame::Controller().SendEvent("FrameMap", extent.min.x, extent.min.y, extent.min.z,
                                  extent.max.x, extent.max.y, extent.max.z);
    glm::vec3 from = GetTransform().Position() + glm::vec3(-100.0f, 0.0f, 0.0f);
    engine::Tween::MoveFrom(
        GetGameObject(),
        {.position = from, .time = m_appearTime, .ease = engine::EaseType::EaseOutExpo});
    if (XGame::GetModel<XModelGame>().IsOpenSound())
        XGame::Controller().SendEvent("PlayEffect", std::string("Appear"));
}

void XMap::OnDisappear() {
    // Set before the tween and not cleared again, so taps are refused from this call until the map
    // is destroyed, whatever the tween reports.
    m_leaving = true;
    glm::vec3 to = GetTransform().Position() + glm::vec3(100.0f, 0.0f, 0.0f);
    engine::Tween::MoveTo(GetGameObject(), {.position = to,
                                            .time = m_disappearTime,
                                            .ease = engine::EaseType::EaseInExpo,
                                            .onComplete = "OnMoveEnd"});
}

void XMap::OnMoveEnd() {
    GetWorld().Destroy(GetGameObject());
}

void XMap::UpdateMaterial() {
    for (auto* renderer : GetGameObject().GetComponentsInChildren<engine::MeshRenderer>(true))
        renderer->SetMaterials({m_material});
}
