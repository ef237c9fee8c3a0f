#pragma once
// Scrolls a travelling piece's texture with its progress, so the piece shows the window of
// a texture stretched over its whole path that matches where it is.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "game/play/XItemPath.h"

class XItemMaterial : public engine::Component {
public:
    void Start() override;
    void Update() override;

private:
    engine::Ref<XItemPath> m_itemPath;
    engine::Ref<engine::MeshRenderer> m_meshRender;
};
