#pragma once
// The root of a UI tree, drawn in screen space: its descendants draw in hierarchy order (a
// parent before its children, children in sibling order), so later siblings and deeper
// children are in front.
//
// Layout happens in canvas units: the screen scaled so that the reference resolution
// (720 x 1280, portrait) fits. By default (CanvasScaleMode::FitReference, Screen.h) the
// whole reference rectangle fits inside the screen's safe area, turned to 1280 x 720 on
// a landscape area: a taller or wider screen only adds room around it (stretched elements
// stretch, anchored ones keep to their anchors), so an element placed inside the
// reference rectangle is on screen at every shape. The canvas's rectangle is the safe
// area; an element marked to fill the screen (RectTransform.h) reaches under its margins.
// The other mode matches the screen's width, its height, or a blend of the two in log
// space (0 = width, 1 = height). The canvas ignores its own Transform.
//
// Layers. The UI is drawn as layers, each a subtree: every root canvas (no Canvas above
// it) is one, and so is a canvas nested below another with m_overrideSorting set. A
// nested canvas without the flag has no role of its own: its root's layer lays it out and
// draws it with the rest of the tree. One with the flag is still laid out as a part of
// its parent (its RectTransform places it in the parent's rectangle, and the root's
// reference resolution and scale apply), but its subtree leaves the parent's layer and
// draws as a layer of its own, at its own m_sortingOrder; its own reference resolution and
// match are not used. CanvasGroup alpha, interactable and blocksRaycasts above it still
// apply to it. A nested layer needs its root canvas enabled; a disabled nested canvas is
// part of its parent's layer, as one without the flag.
//
// Layers draw in increasing m_sortingOrder, equal ones in the order they were enabled.
// Layers of a negative order are drawn behind the 3D world (after the screen is cleared,
// before the meshes, which draw over them); the others are drawn in front of it. Pointers
// meet the layers the other way round, front-most first, so a behind-the-world layer is
// hit only where no layer in front has a raycast target. A layer whose object is inactive
// or whose canvas is disabled draws nothing and takes no pointer.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas : public Component {
public:
    static void Reflect(TypeBuilder<Canvas>& type);

    glm::vec2 ReferenceResolution() const { return m_referenceResolution; }
    void SetReferenceResolution(glm::vec2 r) { m_referenceResolution = r; }
    float MatchWidthOrHeight() const { return m_matchWidthOrHeight; }
    void SetMatchWidthOrHeight(float match) { m_matchWidthOrHeight = match; }
    CanvasScaleMode ScaleMode() const { return m_scaleMode; }
    void SetScaleMode(CanvasScaleMode mode) { m_scaleMode = mode; }
    // The scale, the reference as turned, and the safe area, for the current screen.
    CanvasFit Fit() const;
    // Layers draw in increasing order; equal ones in the order they were enabled; negative
    // ones behind the 3D world. A nested canvas's order counts only with OverrideSorting.
    int SortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }
    // A nested canvas that draws its subtree as a layer of its own (see above).
    bool OverrideSorting() const { return m_overrideSorting; }
    void SetOverrideSorting(bool override) { m_overrideSorting = override; }

    // Screen pixels per canvas unit, for the current screen size.
    float ScaleFactor() const;
    // The canvas area (the screen's safe area) in canvas units.
    glm::vec2 Size() const;
    // The canvas area and its mapping to screen pixels (its centre at the screen's).
    UIPlacement RootPlacement() const;
    // No Canvas among its ancestors.
    bool IsRootCanvas() const;
    // The top-most canvas of its tree; itself for a root canvas.
    const Canvas& RootCanvas() const;
    // Whether it is a layer now: active and enabled, and a root canvas or a nested one
    // with OverrideSorting whose root canvas is enabled.
    bool IsLayer() const;
    // Whether the subtree of this object leaves its parent's layer: it has an enabled
    // nested canvas with OverrideSorting.
    static bool StartsOwnLayer(const Transform& element);

    void OnEnable() override;
    void OnDisable() override;

private:
    glm::vec2 m_referenceResolution = kCanvasReferenceResolution;
    float m_matchWidthOrHeight = kCanvasMatchWidthOrHeight;
    CanvasScaleMode m_scaleMode = kCanvasScaleMode;
    int m_sortingOrder = 0;
    bool m_overrideSorting = false;
};

}  // namespace engine
