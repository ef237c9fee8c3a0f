#include "game/play/XItemDown.h"

#include "engine/render/MeshRenderer.h"
#include "game/play/XItemObstacle.h"

ENGINE_REGISTER_COMPONENT(XItemDown);

void XItemDown::Reflect(engine::TypeBuilder<XItemDown>& type) {
    type.Field("m_material", &XItemDown::m_material);
}

void XItemDown::Open(engine::Transform& ground) {
    auto material =
        std::make_shared<engine::Material>(m_material ? *m_material : engine::Material());
    auto* renderer = GetComponent<engine::MeshRenderer>();
    if (renderer) renderer->SetMaterials({material});
    GetTransform().SetParent(&ground, true);
    // Aligned like the obstacles, so a piece moved under a ground continues their texture.
    XItemObstacle::AlignToPosition(*material, GetTransform());
}
