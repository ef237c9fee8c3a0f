/*
 * Both queries climb from an element through its parents to the root and read the enabled groups
 * on each object, so the cost grows with depth and nothing is cached.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CanvasGroup);

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& type) {
    type.Field("m_alpha", &CanvasGroup::m_alpha)
        .Field("m_interactable", &CanvasGroup::m_interactable)
        .Field("m_blocksRaycasts", &CanvasGroup::m_blocksRaycasts);
}

// Starts at 1, so no groups means unchanged; nested alphas 0.5 and 0.4 give 0.2.
float CanvasGroup::AlphaOf(const Transform& element) {
    float alpha = 1.0f;
    for (const Transform* t = &element; t; t = t->Parent())
        for (CanvasGroup* g : t->GetGameObject().GetComponents<CanvasGroup>())
            if (g->IsEnabled()) alpha *= g->m_alpha;
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const Transform& element) {
    for (const Transform* t = &element; t; t = t->Parent())
        for (CanvasGroup* g : t->GetGameObject().GetComponents<CanvasGroup>())
            if (g->IsEnabled() && !g->m_interactable) return false;
    return true;
}

}  // namespace engine
