#pragma once
// A perspective camera. It looks along its object's local -Z axis with +Y up (the world
// is right-handed: x right, y up, z towards the viewer).
//
// The field of view is vertical, in degrees, kept exactly as set (animations may take it
// to 180); the projection clamps it to [1, 179] since a wider frustum has no finite
// projection.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/internal/RenderRegistry.h"

namespace engine {

class Camera : public Component {
public:
    static void Reflect(TypeBuilder<Camera>& type);

    float FieldOfView() const { return m_fieldOfView; }
    void SetFieldOfView(float degrees) { m_fieldOfView = degrees; }
    float NearClipPlane() const { return m_near; }
    float FarClipPlane() const { return m_far; }
    void SetClipPlanes(float nearPlane, float farPlane) { m_near = nearPlane, m_far = farPlane; }
    glm::vec4 BackgroundColor() const { return m_clearColor; }
    void SetBackgroundColor(glm::vec4 color) { m_clearColor = color; }
    bool IsMain() const { return m_main; }
    void SetMain(bool main) { m_main = main; }

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;

    // The first active and enabled camera marked main, else the first active and enabled
    // one, in creation order; nullptr when there is none.
    static Camera* Main();
    static Camera* Main(World& world);

    void OnEnable() override;
    void OnDisable() override;

private:
    uint64_t m_serial = NextRenderSerial();
    float m_fieldOfView = 60.0f;
    float m_near = 0.3f;
    float m_far = 1000.0f;
    glm::vec4 m_clearColor{0.19f, 0.30f, 0.47f, 1.0f};
    bool m_main = true;
};

}  // namespace engine
