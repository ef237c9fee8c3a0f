// The small components that complete a level: scrolling piece textures, obstacle
// textures and objects moved under a ground.
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "game/play/XItemDown.h"
#include "game/play/XItemMaterial.h"
#include "game/play/XItemObstacle.h"

ENGINE_REGISTER_COMPONENT(XItemMaterial);
ENGINE_REGISTER_COMPONENT(XItemObstacle);
ENGINE_REGISTER_COMPONENT(XItemDown);

namespace {
// Offset and scale that make u = local x + 0.5 across a one-unit-wide mesh.
void AlignToPosition(engine::Material& material, const engine::Transform& t) {
    float x = t.LocalPosition().x, w = t.LocalScale().x;
    material.SetTextureOffset({x - 0.5f * w + 0.5f, 0.0f});
    material.SetTextureScale({w, 1.0f});
}
}  // namespace

void XItemMaterial::Start() {
    m_itemPath = engine::Ref<XItemPath>(GetComponent<XItemPath>());
    m_meshRender = engine::Ref<engine::MeshRenderer>(GetComponent<engine::MeshRenderer>());
}

void XItemMaterial::Update() {
    if (!m_itemPath || !m_meshRender || m_itemPath->m_paths.empty()) return;
    float length = m_itemPath->Length();
    float w = GetTransform().LocalScale().x;
    auto& material = m_meshRender->GetMaterial();
    material.SetTextureOffset({m_itemPath->Percent(), 0.0f});
    // A path of length 0 shows the whole texture rather than dividing by zero.
    material.SetTextureScale({length > 0.0f ? w / length : 1.0f, 1.0f});
}

void XItemObstacle::Start() {
    if (auto* renderer = GetComponent<engine::MeshRenderer>())
        AlignToPosition(renderer->GetMaterial(), GetTransform());
}

void XItemDown::Reflect(engine::TypeBuilder<XItemDown>& type) {
    type.Field("m_material", &XItemDown::m_material);
}

void XItemDown::Open(engine::Transform& ground) {
    auto material =
        std::make_shared<engine::Material>(m_material ? *m_material : engine::Material());
    auto* renderer = GetComponent<engine::MeshRenderer>();
    if (renderer) renderer->SetMaterials({material});
    GetTransform().SetParent(&ground, true);
    AlignToPosition(*material, GetTransform());
}
