/*
 * Sets each block's texture offset and scale from its own position and width when it starts.
 */
#include "game/play/XItemObstacle.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"

ENGINE_REGISTER_COMPONENT(XItemObstacle);

void XItemObstacle::AlignToPosition(engine::Material& material, const engine::Transform& t) {
    float x = t.LocalPosition().x, w = t.LocalScale().x;
    // A block at x 2 with width 3 gets offset 1 and scale 3, so u runs from 1 to 4 between x 0.5
    // and 3.5.
    material.SetTextureOffset({x - 0.5f * w + 0.5f, 0.0f});
    material.SetTextureScale({w, 1.0f});
}

void XItemObstacle::Start() {
    if (auto* renderer = GetComponent<engine::MeshRenderer>())
        AlignToPosition(renderer->GetMaterial(), GetTransform());
}
