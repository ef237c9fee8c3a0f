#pragma once
// Keeps its object at the world position it had before its first frame, whatever moves
// its parent.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class XObjectStatic : public engine::Component {
public:
    glm::vec3 OriginPosition() const { return m_originPosition; }

    void Start() override;
    void Update() override;

private:
    glm::vec3 m_originPosition{0.0f};
};
