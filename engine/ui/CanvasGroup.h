#pragma once
// Settings for a whole subtree: its alpha multiplies every graphic below it (groups
// nest by multiplying), a non-interactable group turns off every pointer handler below
// it, and a group that does not block raycasts lets pointers pass through its subtree
// to what lies behind. A disabled group has no effect.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class CanvasGroup : public Component {
public:
    static void Reflect(TypeBuilder<CanvasGroup>& type);

    float Alpha() const { return m_alpha; }
    void SetAlpha(float alpha) { m_alpha = alpha; }
    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool interactable) { m_interactable = interactable; }
    bool BlocksRaycasts() const { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { m_blocksRaycasts = blocks; }

    // The product of the enabled group alphas on the element and its ancestors.
    static float AlphaOf(const Transform& element);
    // False when the element or an ancestor has an enabled non-interactable group.
    static bool AllowsInteraction(const Transform& element);

private:
    float m_alpha = 1.0f;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
};

}  // namespace engine
