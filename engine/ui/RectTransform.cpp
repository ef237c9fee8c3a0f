/*
 * Works out where UI elements land on the screen and maps screen points back into them. Placement
 * starts from the top-most canvas's root placement and is handed down one Transform at a time,
 * each step turning the parent's matrix and rectangle into the child's. No result is kept here:
 * rectangle, corner and hit-test queries walk the ancestors again on each call, so a new anchor or
 * size shows at once, at a cost that grows with depth. Off an active canvas the rectangle has a
 * fallback, while the screen queries come back empty or false.
 */
#include "engine/ui/RectTransform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(RectTransform);

void RectTransform::Reflect(TypeBuilder<RectTransform>& type) {
    type.Field("m_anchorMin", &RectTransform::m_anchorMin)
        .Field("m_anchorMax", &RectTransform::m_anchorMax)
        .Field("m_pivot", &RectTransform::m_pivot)
        .Field("m_sizeDelta", &RectTransform::m_sizeDelta)
        .Field("m_anchoredPosition", &RectTransform::m_anchoredPosition)
        .Field("m_landscapeAnchorMin", &RectTransform::m_landscapeAnchorMin)
        .Field("m_landscapeAnchorMax", &RectTransform::m_landscapeAnchorMax)
        .Field("m_landscapeSizeDelta", &RectTransform::m_landscapeSizeDelta)
        .Field("m_landscapeAnchoredPosition", &RectTransform::m_landscapeAnchoredPosition)
        .Field("m_fillScreen", &RectTransform::m_fillScreen);
}

// The pivot has no landscape counterpart, so it is the same in both orientations.
RectTransform::Layout RectTransform::LayoutFor(bool landscape) const {
    Layout out{m_anchorMin, m_anchorMax, m_pivot, m_sizeDelta, m_anchoredPosition};
    if (!landscape) return out;
    // Testing x alone decides for the pair: a landscape value of (0, 1) replaces both components,
    // while one whose x still holds the marker is ignored together with its y.
    auto pick = [](glm::vec2 landscapeValue, glm::vec2& value) {
        if (landscapeValue.x < kSameAsPortrait) value = landscapeValue;
    };
    pick(m_landscapeAnchorMin, out.anchorMin);
    pick(m_landscapeAnchorMax, out.anchorMax);
    pick(m_landscapeSizeDelta, out.sizeDelta);
    pick(m_landscapeAnchoredPosition, out.anchoredPosition);
    return out;
}

namespace {

// The top-most Canvas on the element or its ancestors, and how far up it is.
const Canvas* TopCanvas(const Transform& element, std::vector<const Transform*>* chain) {
    // The walk goes on past the first Canvas it meets, because a nested canvas is placed by the
    // one above it. Whether the canvas is active is left to the callers.
    const Canvas* top = nullptr;
    size_t topIndex = 0;
    for (const Transform* t = &element; t; t = t->Parent()) {
        if (chain) chain->push_back(t);
        if (const Canvas* c = t->GetComponent<Canvas>()) {
            top = c;
            topIndex = chain ? chain->size() - 1 : 0;
        }
    }
    // Cuts off what lies above the canvas, so the canvas is the last entry; PlacementOf counts on
    // that.
    if (chain && top) chain->resize(topIndex + 1);
    return top;
}

// The size is the anchored share of the parent plus sizeDelta, set around the pivot as origin. A
// parent 400 wide, anchors 0 to 1, sizeDelta -20 and pivot 0.5 give a width of 380 starting at
// -190.
Rect2D ChildRect(const Rect2D& parent, const RectTransform::Layout& l) {
    glm::vec2 size = parent.size * (l.anchorMax - l.anchorMin) + l.sizeDelta;
    return {-l.pivot * size, size};
}

// The rectangle alone, without the matrices.
Rect2D RectOf(const Transform& element) {
    if (auto placement = PlacementOf(element)) return placement->rect;
    // Off any active canvas: laid out as portrait against the nearest canvas's area.
    const GameObject& go = element.GetGameObject();
    if (const Canvas* canvas = go.GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) {
        glm::vec2 size = canvas->Size();
        return {-size * 0.5f, size};
    }
    const RectTransform* rt = go.GetComponent<RectTransform>();
    if (!rt) return {};
    // The recursion ends at a root canvas, at an object without a RectTransform or at the top of
    // the hierarchy. With an empty parent rectangle the size comes out as sizeDelta alone.
    Rect2D parent = element.Parent() ? RectOf(*element.Parent()) : Rect2D{};
    return ChildRect(parent, rt->LayoutFor(false));
}

}  // namespace

Rect2D RectTransform::Rect() const {
    return RectOf(GetTransform());
}

Canvas* RectTransform::GetCanvas() const {
    const Canvas* top = TopCanvas(GetTransform(), nullptr);
    return top && top->IsActiveAndEnabled() ? const_cast<Canvas*>(top) : nullptr;
}

std::optional<glm::mat4> RectTransform::LocalToScreenMatrix() const {
    auto placement = PlacementOf(GetTransform());
    if (!placement) return std::nullopt;
    return placement->toScreen;
}

std::optional<std::array<glm::vec2, 4>> RectTransform::ScreenCorners() const {
    auto placement = PlacementOf(GetTransform());
    if (!placement) return std::nullopt;
    const Rect2D& r = placement->rect;
    const glm::vec2 local[4] = {r.min, {r.min.x, r.Max().y}, r.Max(), {r.Max().x, r.min.y}};
    std::array<glm::vec2, 4> out;
    for (int i = 0; i < 4; ++i)
        out[i] = glm::vec2(placement->toScreen * glm::vec4(local[i], 0.0f, 1.0f));
    return out;
}

std::optional<Rect2D> RectTransform::ScreenRect() const {
    auto corners = ScreenCorners();
    if (!corners) return std::nullopt;
    // Both bounds start from a real corner; starting from zero would stretch the rectangle to the
    // screen's origin.
    glm::vec2 lo = (*corners)[0], hi = (*corners)[0];
    for (glm::vec2 c : *corners) lo = glm::min(lo, c), hi = glm::max(hi, c);
    return Rect2D{lo, hi - lo};
}

UIPlacement PlaceChild(const UIPlacement& parent, const Transform& child) {
    // The copy hands down the landscape flag and the screen's matrix and rectangle; only the
    // element's own matrix and rectangle are replaced below.
    UIPlacement out = parent;
    const RectTransform* rt = child.GetComponent<RectTransform>();
    if (!rt) {
        out.toScreen = parent.toScreen * child.LocalMatrix();
        out.rect = Rect2D{};
        return out;
    }
    if (rt->FillScreen()) {
        // The screen's rectangle, centred on the screen, whatever the parent's place.
        out.toScreen = parent.screenToScreen * child.LocalMatrix();
        // Anchors, pivot and sizes play no part here, but the local matrix above can still shift
        // or scale the result.
        out.rect = parent.screenRect;
        return out;
    }
    const RectTransform::Layout l = rt->LayoutFor(parent.landscape);
    const glm::vec2 span = l.anchorMax - l.anchorMin;
    // The pivot's resting point is its fraction of the way between the anchors. In a parent 400
    // wide starting at -200, anchors 0 and 0.5 with pivot 0.5 give -200 + 400 * 0.25 = -100.
    const glm::vec2 anchorPoint =
        parent.rect.min + parent.rect.size * (l.anchorMin + span * l.pivot);
    const glm::vec2 pivotAt = anchorPoint + l.anchoredPosition;
    // The translation stands left of the local matrix, so rotation and scale turn about the placed
    // pivot instead of moving it.
    out.toScreen = glm::translate(parent.toScreen, glm::vec3(pivotAt, 0.0f)) * child.LocalMatrix();
    out.rect = ChildRect(parent.rect, l);
    return out;
}

bool ScreenToPlacement(const UIPlacement& placement, glm::vec2 screenPoint, glm::vec2& local) {
    // Points of the element's plane (z = 0) go to the screen by the upper-left 2x2 block
    // and the translation; screen overlays look straight down z, so solving that block
    // finds the point under the pointer even for tilted elements.
    const glm::mat4& m = placement.toScreen;
    // glm indexes by column first, so b is y's effect on screen x. With scale 2 and translation
    // (100, 50), the point (140, 90) leaves r = (40, 40) and det = 4, giving local (20, 20).
    const float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
    const float det = a * d - b * c;
    if (std::abs(det) < 1e-12f) return false;
    const glm::vec2 r = screenPoint - glm::vec2(m[3][0], m[3][1]);
    local = {(d * r.x - b * r.y) / det, (a * r.y - c * r.x) / det};
    return true;
}

std::optional<UIPlacement> PlacementOf(const Transform& element) {
    std::vector<const Transform*> chain;
    const Canvas* canvas = TopCanvas(element, &chain);
    if (!canvas || !canvas->IsActiveAndEnabled()) return std::nullopt;
    // The canvas's own entry is skipped below, since its root placement already covers it. For the
    // canvas object itself the loop does not run.
    UIPlacement placement = canvas->RootPlacement();
    // chain runs from the element up to the canvas; lay out downwards from below it.
    for (size_t i = chain.size() - 1; i-- > 0;) placement = PlaceChild(placement, *chain[i]);
    return placement;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                        const Camera* /*camera*/, glm::vec2& local) {
    auto placement = PlacementOf(rect.GetTransform());
    if (!placement) return false;
    return ScreenToPlacement(*placement, screenPoint, local);
}

bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint,
                                  const Camera* camera) {
    // Filled only when the conversion succeeds, so the conversion has to stay on the left of the
    // && for Contains to read a real point.
    glm::vec2 local;
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) &&
           rect.Rect().Contains(local);
}

}  // namespace engine
