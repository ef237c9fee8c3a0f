#include "game/play/XItemMaterial.h"

ENGINE_REGISTER_COMPONENT(XItemMaterial);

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
