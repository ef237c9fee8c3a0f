/*
 * Turns a camera's settings and its object's pose into view and projection matrices, and picks a
 * world's main camera. Enabling lists the camera in its world's registry, which Main searches.
 * Matrices are computed afresh on each call.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/internal/RenderRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Camera);

void Camera::OnEnable() {
    RenderRegistry::Of(GetWorld()).CameraList().Add(*this, m_serial);
}
void Camera::OnDisable() {
    if (auto* registry = GetWorld().FindSystem<RenderRegistry>())
        registry->CameraList().Remove(*this);
}

void Camera::Reflect(TypeBuilder<Camera>& type) {
    type.Field("m_fieldOfView", &Camera::m_fieldOfView)
        .Field("m_near", &Camera::m_near)
        .Field("m_far", &Camera::m_far)
        .Field("m_clearColor", &Camera::m_clearColor)
        .Field("m_main", &Camera::m_main);
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Scale is left out, so a scaled object does not stretch the view.
    glm::mat4 world = glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    float fov = std::clamp(m_fieldOfView, 1.0f, 179.0f);
    float nearPlane = std::max(m_near, 1e-4f);
    // Keeps the depth range above zero, which the projection divides by: near 0.3 with far 0.3
    // gives far 0.3003.
    float farPlane = std::max(m_far, nearPlane * 1.001f);
    return glm::perspective(glm::radians(fov), aspect > 0.0f ? aspect : 1.0f, nearPlane, farPlane);
}

Camera* Camera::Main() {
    return World::HasCurrent() ? Main(World::Current()) : nullptr;
}

Camera* Camera::Main(World& world) {
    Camera* first = nullptr;
    for (Camera* camera : RenderRegistry::Of(world).Cameras()) {
        if (!camera->IsActiveAndEnabled()) continue;
        if (camera->IsMain()) return camera;
        // Only a fallback: the search goes on, since a later camera may be marked main.
        if (!first) first = camera;
    }
    return first;
}

}  // namespace engine
