/*
 * Keeps a light in its world's render list while it is enabled, and derives its direction from the
 * object's rotation.
 */
#include "engine/render/Light.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Light);

void Light::Reflect(TypeBuilder<Light>& type) {
    type.Field("m_color", &Light::m_color)
        .Field("m_intensity", &Light::m_intensity)
        .Field("m_ambient", &Light::m_ambient);
}

glm::vec3 Light::Direction() const {
    return glm::normalize(GetTransform().Rotation() * glm::vec3(0.0f, 0.0f, -1.0f));
}

void Light::OnEnable() {
    RenderRegistry::Of(GetWorld()).LightList().Add(*this, m_serial);
}
void Light::OnDisable() {
    // Looked up with a null check, since the world may have no registry at this point.
    if (auto* registry = GetWorld().FindSystem<RenderRegistry>())
        registry->LightList().Remove(*this);
}

}  // namespace engine
