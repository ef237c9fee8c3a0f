#pragma once
// Draws a built-in mesh at its object's transform with a list of materials (the first
// one is used; the list exists so authoring tools can swap it whole).
//
// Meshes are one unit across, centred on the origin: a box from -0.5 to 0.5 on each axis,
// a quad in the XY plane facing +Z. On every face u runs 0 to 1 along the face's width
// (x for the front, back, top and bottom faces) and v 0 to 1 from bottom to top.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/internal/RenderRegistry.h"

namespace engine {

enum class MeshKind : int { Box = 0, Quad = 1 };

class MeshRenderer : public Component {
public:
    static void Reflect(TypeBuilder<MeshRenderer>& type);

    MeshKind Mesh() const { return m_mesh; }
    void SetMesh(MeshKind mesh) { m_mesh = mesh; }

    // This renderer's own material: the first call copies a shared one, so changing it
    // (colour, texture offset, "_IsFail") affects this renderer only.
    Material& GetMaterial();
    // The first material as it is, shared or not; empty when there is none.
    const std::shared_ptr<Material>& SharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);

    const std::vector<std::shared_ptr<Material>>& Materials() const { return m_materials; }
    // Replaces the list; the renderer no longer owns an instance until GetMaterial runs.
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials);

    void OnEnable() override;
    void OnDisable() override;

private:
    uint64_t m_serial = NextRenderSerial();
    MeshKind m_mesh = MeshKind::Box;
    std::vector<std::shared_ptr<Material>> m_materials;
    // The material GetMaterial last handed out; a different first entry means it is shared.
    std::shared_ptr<Material> m_instance;
};

}  // namespace engine
