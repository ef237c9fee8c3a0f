#pragma once
// The layout of a UI element inside its parent's rectangle: anchors, pivot, size and
// position. It sits beside the object's Transform, which stays free for code: after the
// layout has placed the pivot, the Transform's local position is added as an offset and
// its rotation and scale apply about the pivot. Code that moves or scales an element by
// its Transform (markers, stars, the tutorial hand) therefore works in the parent
// rectangle's local units.
//
// Units are canvas units: screen pixels divided by the canvas scale factor (Canvas.h).
// Screen positions are pixels with the origin at the bottom-left corner, y up.
//
// On a landscape canvas (Canvas.h) an element may take another place: each of
// m_landscapeAnchorMin, m_landscapeAnchorMax, m_landscapeSizeDelta and
// m_landscapeAnchoredPosition that is set replaces its portrait value there; one left
// unset keeps the portrait value. An element with m_fillScreen covers the whole screen,
// its safe-area margins included, whatever its anchors: backgrounds and backdrops.

#include <array>
#include <glm/glm.hpp>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class Camera;
class Canvas;

struct Rect2D {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};

    glm::vec2 Max() const { return min + size; }
    glm::vec2 Center() const { return min + size * 0.5f; }
    // Edges included, so a point on the border of two touching elements hits both.
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

class RectTransform : public Component {
public:
    static void Reflect(TypeBuilder<RectTransform>& type);

    glm::vec2 AnchorMin() const { return m_anchorMin; }
    glm::vec2 AnchorMax() const { return m_anchorMax; }
    glm::vec2 Pivot() const { return m_pivot; }
    glm::vec2 SizeDelta() const { return m_sizeDelta; }
    glm::vec2 AnchoredPosition() const { return m_anchoredPosition; }
    void SetAnchorMin(glm::vec2 v) { m_anchorMin = v; }
    void SetAnchorMax(glm::vec2 v) { m_anchorMax = v; }
    void SetAnchors(glm::vec2 min, glm::vec2 max) { m_anchorMin = min, m_anchorMax = max; }
    void SetPivot(glm::vec2 v) { m_pivot = v; }
    void SetSizeDelta(glm::vec2 v) { m_sizeDelta = v; }
    void SetAnchoredPosition(glm::vec2 v) { m_anchoredPosition = v; }
    // The size and place the element takes on a landscape canvas (see above).
    void SetLandscapeSizeDelta(glm::vec2 v) { m_landscapeSizeDelta = v; }
    void SetLandscapeAnchoredPosition(glm::vec2 v) { m_landscapeAnchoredPosition = v; }

    bool FillScreen() const { return m_fillScreen; }
    void SetFillScreen(bool fill) { m_fillScreen = fill; }
    // The values the layout uses on a portrait or a landscape canvas.
    struct Layout {
        glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    };
    Layout LayoutFor(bool landscape) const;

    // The rectangle in this element's own space (the pivot at the origin). On the canvas
    // object itself it is the canvas area.
    Rect2D Rect() const;

    // The canvas that lays this element out: the top-most active and enabled Canvas
    // among its ancestors (itself included), or nullptr when it is not on one.
    Canvas* GetCanvas() const;
    // From this element's space to screen pixels; empty when it is not on a canvas.
    std::optional<glm::mat4> LocalToScreenMatrix() const;
    // Bottom-left, top-left, top-right, bottom-right, in screen pixels; empty when the
    // element is not on a canvas.
    std::optional<std::array<glm::vec2, 4>> ScreenCorners() const;
    // The smallest screen-aligned rectangle around the corners (the element itself
    // unless it is rotated); empty when the element is not on a canvas.
    std::optional<Rect2D> ScreenRect() const;

private:
    glm::vec2 m_anchorMin{0.5f};
    glm::vec2 m_anchorMax{0.5f};
    glm::vec2 m_pivot{0.5f};
    glm::vec2 m_sizeDelta{100.0f};
    glm::vec2 m_anchoredPosition{0.0f};
    // Unset landscape values hold kSameAsPortrait: a number no layout uses, which a copy
    // writes and reads back like any other.
    static constexpr float kSameAsPortrait = 3.0e38f;
    glm::vec2 m_landscapeAnchorMin{kSameAsPortrait};
    glm::vec2 m_landscapeAnchorMax{kSameAsPortrait};
    glm::vec2 m_landscapeSizeDelta{kSameAsPortrait};
    glm::vec2 m_landscapeAnchoredPosition{kSameAsPortrait};
    bool m_fillScreen = false;
};

// Where a child sits given its parent's placement. Children without a RectTransform are
// placed by their Transform alone and have an empty rectangle at their origin.
struct UIPlacement {
    glm::mat4 toScreen{1.0f};
    Rect2D rect;
    // Handed down from the root canvas: whether it is landscape, and its units laid over
    // the whole screen (centred on it) with the screen's rectangle in them, for elements
    // that fill the screen.
    bool landscape = false;
    glm::mat4 screenToScreen{1.0f};
    Rect2D screenRect;
};
UIPlacement PlaceChild(const UIPlacement& parent, const Transform& child);
// Screen point to a point in `placement`'s space; false when the element is collapsed
// (zero scale) so that no point maps back.
bool ScreenToPlacement(const UIPlacement& placement, glm::vec2 screenPoint, glm::vec2& local);
// The placement of an element (an object under a canvas); empty when it is not on one.
std::optional<UIPlacement> PlacementOf(const Transform& element);

// The point of `rect`'s plane under `screenPoint`, in `rect`'s own space (as Rect() is).
// `camera` is the camera that delivered the pointer; canvases here are screen overlays,
// which need none, so it is not used. False when the element is not on an active canvas
// or is collapsed to nothing; `local` is left unchanged then.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                        const Camera* camera, glm::vec2& local);
// Whether the screen point lies inside `rect` (edges included).
bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint,
                                  const Camera* camera = nullptr);

}  // namespace engine
