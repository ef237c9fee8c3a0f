#pragma once
// Moves an object under a ground and gives it its own position-aligned texture.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Material.h"

class XItemDown : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XItemDown>& type);

    std::shared_ptr<engine::Material> m_material;

    void Open(engine::Transform& ground);
};
