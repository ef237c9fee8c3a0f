/*
 * Fits a canvas to the screen and decides which canvases form layers of their own. Scale, size and
 * placement all come from Fit, which reads the screen and the canvas settings on each call, so
 * they follow a resize with nothing to invalidate. The layer queries likewise walk the Transform
 * parents each time and so follow reparenting.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/ComponentCast.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/internal/UISystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Canvas);

void Canvas::Reflect(TypeBuilder<Canvas>& type) {
    type.Field("m_referenceResolution", &Canvas::m_referenceResolution)
        .Field("m_matchWidthOrHeight", &Canvas::m_matchWidthOrHeight)
        .Field("m_scaleMode", &Canvas::m_scaleMode)
        .Field("m_sortingOrder", &Canvas::m_sortingOrder)
        .Field("m_overrideSorting", &Canvas::m_overrideSorting);
}

CanvasFit Canvas::Fit() const {
    const Screen& screen = GetWorld().GetSystem<Screen>();
    return FitCanvas({float(screen.Width()), float(screen.Height())}, screen.SafeAreaInsets(),
                     m_referenceResolution, m_matchWidthOrHeight, m_scaleMode);
}

float Canvas::ScaleFactor() const {
    return Fit().scale;
}

// Dividing pixels by the scale gives canvas units: an area of 1920 x 1080 at scale 2 is 960 x 540.
glm::vec2 Canvas::Size() const {
    const CanvasFit fit = Fit();
    return fit.area / fit.scale;
}

// Builds two frames in canvas units, each with its origin in the middle: one for the fitted area,
// one for the whole screen. A size of 960 x 540 gives a rect starting at (-480, -270).
UIPlacement Canvas::RootPlacement() const {
    const Screen& screen = GetWorld().GetSystem<Screen>();
    const glm::vec2 screenSize(float(screen.Width()), float(screen.Height()));
    const CanvasFit fit = Fit();
    const glm::mat4 units = glm::scale(glm::mat4(1.0f), glm::vec3(fit.scale, fit.scale, 1.0f));
    UIPlacement out;
    // The scale applies first and the translation second, so the centre stays in pixels and is not
    // scaled.
    out.toScreen = glm::translate(glm::mat4(1.0f), glm::vec3(fit.centre, 0.0f)) * units;
    const glm::vec2 size = fit.area / fit.scale;
    out.rect = {-size * 0.5f, size};
    out.landscape = fit.landscape;
    out.screenToScreen =
        glm::translate(glm::mat4(1.0f), glm::vec3(screenSize * 0.5f, 0.0f)) * units;
    const glm::vec2 full = screenSize / fit.scale;
    out.screenRect = {-full * 0.5f, full};
    return out;
}

// A disabled canvas above still counts, as only its presence is tested.
bool Canvas::IsRootCanvas() const {
    for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (t->GetComponent<Canvas>()) return false;
    return true;
}

// The walk goes on to the top, so the last canvas found is the outermost.
const Canvas& Canvas::RootCanvas() const {
    const Canvas* top = this;
    for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (const Canvas* c = t->GetComponent<Canvas>()) top = c;
    return *top;
}

// A nested canvas needs its own sorting override and also an enabled, live root.
bool Canvas::IsLayer() const {
    if (!IsActiveAndEnabled()) return false;
    const Canvas& root = RootCanvas();
    return &root == this || (m_overrideSorting && root.IsEnabled() && !root.IsDestroyed());
}

// An element without a parent is ruled out first, since a canvas there is a root and not a nested
// layer. Unlike IsLayer, this does not look at the root's state.
bool Canvas::StartsOwnLayer(const Transform& element) {
    if (!element.Parent()) return false;
    // Asked of every element each frame, so it reads the list rather than gathering one.
    for (auto& component : element.GetGameObject().Components())
        if (auto* c = ComponentCast<const Canvas>(component.get());
            c && c->m_overrideSorting && c->IsEnabled() && !c->IsDestroyed())
            return true;
    return false;
}

void Canvas::OnEnable() {
    UISystem::Of(GetWorld()).Add(*this);
}
void Canvas::OnDisable() {
    UISystem::Of(GetWorld()).Remove(*this);
}

}  // namespace engine
