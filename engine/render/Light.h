#pragma once
// A directional light. It shines along its object's local -Z axis; position is ignored.
// The built-in shader uses the first enabled light and an ambient term of its own.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/internal/RenderRegistry.h"

namespace engine {

class Light : public Component {
public:
    static void Reflect(TypeBuilder<Light>& type);

    glm::vec3 Color() const { return m_color; }
    void SetColor(glm::vec3 color) { m_color = color; }
    float Intensity() const { return m_intensity; }
    void SetIntensity(float intensity) { m_intensity = intensity; }
    // Light added to every surface whatever its orientation.
    glm::vec3 Ambient() const { return m_ambient; }
    void SetAmbient(glm::vec3 ambient) { m_ambient = ambient; }
    // The world direction the light travels in (unit length).
    glm::vec3 Direction() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    uint64_t m_serial = NextRenderSerial();
    glm::vec3 m_color{1.0f};
    float m_intensity = 1.0f;
    glm::vec3 m_ambient{0.35f};
};

}  // namespace engine
