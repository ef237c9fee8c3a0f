/*
 * Rates a win by how far landed pieces rest from their grounds' middles. Measure reads the spans
 * of a ground and its children from their box colliders, OffCentre turns them into a share of the
 * half width, and Stars maps the worst share to stars through StarsFor.
 */
#include "game/model/StarRule.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"

namespace {
// The x extent of an object's box collider in the world.
bool BoxSpan(const engine::GameObject& object, float& low, float& high) {
    auto* box = object.GetComponent<engine::BoxCollider>();
    if (!box) return false;
    const glm::mat4 m = box->GetTransform().LocalToWorldMatrix();
    low = INFINITY;
    high = -INFINITY;
    // The bits of i pick the corner: 5 takes +x, -y, +z. All eight are transformed because a
    // rotated box can have its x extremes at any of them.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner =
            box->m_center + box->m_size * glm::vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f,
                                                    i & 4 ? 0.5f : -0.5f);
        const float x = (m * glm::vec4(corner, 1.0f)).x;
        low = std::min(low, x);
        high = std::max(high, x);
    }
    return low < high;
}
}  // namespace

float StarRule::OffCentre(const GroundLanding& landing) {
    const float half = 0.5f * (landing.groundRight - landing.groundLeft);
    if (!(half > 0.0f)) return 1.0f;
    // Ground 0 to 4 with pieces 1.5 to 3.5 has middles 2 and 2.5 and half width 2: a share of
    // 0.25, two stars. Pieces at 0 to 1 and 3 to 4 count as dead centre, since only their joint
    // span is judged.
    const float ground = 0.5f * (landing.groundLeft + landing.groundRight);
    const float pieces = 0.5f * (landing.piecesLeft + landing.piecesRight);
    return std::fabs(pieces - ground) / half;
}

int StarRule::StarsFor(float offCentre) {
    if (!(offCentre <= TwoStarShare)) return 1;  // NaN too
    return offCentre <= ThreeStarShare ? 3 : 2;
}

int StarRule::Stars(const std::vector<GroundLanding>& landings) {
    if (landings.empty()) return 1;
    float worst = 0.0f;
    for (const GroundLanding& landing : landings) worst = std::max(worst, OffCentre(landing));
    return StarsFor(worst);
}

std::optional<GroundLanding> StarRule::Measure(const engine::GameObject& ground) {
    GroundLanding landing;
    if (!BoxSpan(ground, landing.groundLeft, landing.groundRight)) return std::nullopt;
    // Starting inverted, the first piece sets both ends; with no piece the span stays inverted and
    // the last test returns nothing.
    landing.piecesLeft = INFINITY;
    landing.piecesRight = -INFINITY;
    ground.GetTransform().ForEachChild([&](engine::Transform& child) {
        float low = 0.0f, high = 0.0f;
        // A child without a usable box is passed over, and the other pieces still count.
        if (!BoxSpan(child.GetGameObject(), low, high)) return;
        landing.piecesLeft = std::min(landing.piecesLeft, low);
        landing.piecesRight = std::max(landing.piecesRight, high);
    });
    if (!(landing.piecesLeft < landing.piecesRight)) return std::nullopt;
    return landing;
}
