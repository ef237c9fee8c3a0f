#include "engine/render/MeshRenderer.h"

#include "engine/core/World.h"
#include "engine/render/internal/RenderRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshRenderer);

void MeshRenderer::OnEnable() {
    RenderRegistry::Of(GetWorld()).RendererList().Add(*this, m_serial);
}
void MeshRenderer::OnDisable() {
    if (auto* registry = GetWorld().FindSystem<RenderRegistry>())
        registry->RendererList().Remove(*this);
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& type) {
    type.Field("m_mesh", &MeshRenderer::m_mesh).Field("m_materials", &MeshRenderer::m_materials);
}

Material& MeshRenderer::GetMaterial() {
    if (m_materials.empty()) m_materials.push_back(nullptr);
    auto& first = m_materials.front();
    if (!first || first != m_instance) {
        // Data read from a template gives every renderer a fresh material, but a cloned or
        // authored list may share one, so the first access always copies.
        first = first ? std::make_shared<Material>(*first) : std::make_shared<Material>();
        m_instance = first;
    }
    return *first;
}

const std::shared_ptr<Material>& MeshRenderer::SharedMaterial() const {
    static const std::shared_ptr<Material> none;
    return m_materials.empty() ? none : m_materials.front();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    m_materials = {std::move(material)};
}

void MeshRenderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    m_materials = std::move(materials);
}

}  // namespace engine
