#pragma once
// Lays one continuous texture over neighbouring static blocks: u equals local x + 0.5 at
// every point, one repeat per unit.

#include "engine/core/Component.h"
#include "engine/render/Material.h"

class XItemObstacle : public engine::Component {
public:
    void Start() override;

    // Offset and scale that make u = local x + 0.5 across a one-unit-wide mesh.
    static void AlignToPosition(engine::Material& material, const engine::Transform& t);
};
