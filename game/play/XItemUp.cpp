/*
 * Takes one piece from its travel along the path to a single verdict. Run stores handles to the
 * ground and the group, then starts the path routine; Stop ends that routine and hands the piece
 * to physics. The next contact is judged, reported to the group and followed by the removal of
 * this component. m_isRun and the group handle gate the verdict: contacts during travel, before a
 * run or after the report are traced but decide nothing.
 */
#include "game/play/XItemUp.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "framework/log/XLog.h"
#include "game/play/XFailFlash.h"
#include "game/play/XItemMaterial.h"

ENGINE_REGISTER_COMPONENT(XItemUp);

namespace {
// A piece's first touch of anything, and what it made of it: landed on its ground (or
// flush beside a landed piece) or failed.
const engine::TraceEvent kPieceTouch("piece.touch");
const engine::TraceEvent kPieceVerdict("piece.verdict");
}  // namespace

void XItemUp::Reflect(engine::TypeBuilder<XItemUp>& type) {
    type.Base<XItemPath>();
}

void XItemUp::Run(IItemEvent& itemEvent, engine::Transform* ground) {
    m_isRun = true;
    m_ground = engine::Ref<engine::Transform>(ground);
    // Groups are components, so the report target is held by handle like everything else.
    m_event = engine::Ref<engine::Object>(dynamic_cast<engine::Object*>(&itemEvent));
    GetGameObject().SetActive(true);
    StartRoutine(CrontabRun());
}

void XItemUp::Stop() {
    m_isRun = false;
    // The path routine writes the local position, so it has to end before gravity takes over or it
    // would pull the piece back onto its path.
    StopAllRoutines();
    auto& body = engine::Rigidbody::FindOrAdd(GetGameObject());
    body.m_mass = 1.0f;
    body.m_constraints = engine::RigidbodyConstraints::FreezeRotation;
    body.m_angularDrag = 0.0f;
    body.m_useGravity = true;
    body.AddRelativeForce({0.0f, -1.0f, 0.0f}, engine::ForceMode::Force);
}

bool XItemUp::CheckFriction(const engine::Transform& self, const engine::Transform& other) {
    float s = 0.5f * self.LocalScale().x + 0.5f * other.LocalScale().x;
    float d = std::fabs(self.LocalPosition().x - other.LocalPosition().x);
    // The tolerance scales with the sizes: scales 2 and 1 give s = 1.5 and a tolerance of
    // 0.0000015, so centres 1.5 apart fit and 1.51 do not. The tiny floor keeps it above zero when
    // s and d are both 0, where the strict comparison would otherwise fail.
    float tolerance = std::max(0.000001f * std::max(std::fabs(s), std::fabs(d)),
                               8.0f * std::numeric_limits<float>::denorm_min());
    return std::fabs(d - s) < tolerance;
}

void XItemUp::OnFirstContact(engine::Collider& touched) {
    Corvel::XLog::Debug("self : {0}, collision.name : {1}", GetGameObject().Name(),
                        touched.GetGameObject().Name());
    kPieceTouch.Emit({{"piece", GetGameObject().Name()},
                      {"other", touched.GetGameObject().Name()},
                      {"moving", m_isRun}});
    IItemEvent* event = Event();
    if (!event || m_isRun) return;

    if (auto* scrolling = GetComponent<XItemMaterial>()) GetWorld().Destroy(*scrolling);
    if (auto* body = GetComponent<engine::Rigidbody>())
        body->m_constraints = engine::RigidbodyConstraints::FreezeAll;

    engine::Transform& other = touched.GetTransform();
    bool landed = (m_ground && &other == m_ground.Get()) || CheckFriction(GetTransform(), other);
    kPieceVerdict.Emit({{"piece", GetGameObject().Name()},
                        {"verdict", landed ? "landed" : "failed"},
                        {"on", touched.GetGameObject().Name()}});
    if (!landed) {
        event->OnCollisionItem();
        if (auto* renderer = GetComponent<engine::MeshRenderer>()) {
            renderer->GetMaterial().SetFloat("_IsFail", 1.0f);
            GetGameObject().AddComponent<XFailFlash>();
        }
    } else {
        GetGameObject().SetStatic(true);
        // A piece that landed by a side fit also goes under its own ground, not under the
        // neighbour it touched.
        GetTransform().SetParent(m_ground.Get(), true);
        event->OnCollisionGround();
    }
    // With the handle empty, a further contact finds no group and returns before it could report
    // again.
    m_event.Reset();
    GetWorld().Destroy(*this);
}

void XItemUp::OnDestroy() {
    m_ground.Reset();
    m_event.Reset();
}
