#pragma once
// The root of a UI tree, drawn as a screen overlay over the 3D scene: its descendants
// draw in hierarchy order (a parent before its children, children in sibling order), so
// later siblings and deeper children are in front.
//
// Layout happens in canvas units: the screen scaled so that the reference resolution
// (720 x 1280, portrait) fits. The scale matches the screen's width, its height, or a
// blend of the two in log space (0 = width, 1 = height). The default matches the height,
// so a portrait layout always fits top to bottom: a wider window widens the canvas
// (stretched elements stretch, anchored ones keep to their anchors), a narrower one
// narrows it the same way.
//
// The canvas ignores its own Transform. A Canvas below another Canvas has no role of its
// own: the top-most one lays out and draws the whole tree.

#include <glm/glm.hpp>

#include "engine/app/Screen.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas : public Component {
public:
    static void Reflect(TypeBuilder<Canvas>& type);

    glm::vec2 ReferenceResolution() const { return m_referenceResolution; }
    void SetReferenceResolution(glm::vec2 r) { m_referenceResolution = r; }
    float MatchWidthOrHeight() const { return m_matchWidthOrHeight; }
    void SetMatchWidthOrHeight(float match) { m_matchWidthOrHeight = match; }
    // Canvases draw in increasing order; equal ones in the order they were enabled.
    int SortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }

    // Screen pixels per canvas unit, for the current screen size.
    float ScaleFactor() const;
    // The canvas area in canvas units.
    glm::vec2 Size() const;
    // The canvas area and its mapping to screen pixels (its centre at the screen's).
    UIPlacement RootPlacement() const;
    // No Canvas among its ancestors.
    bool IsRootCanvas() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    glm::vec2 m_referenceResolution = kCanvasReferenceResolution;
    float m_matchWidthOrHeight = kCanvasMatchWidthOrHeight;
    int m_sortingOrder = 0;
};

}  // namespace engine
