/*
 * Counts the active children on each update and, when the count differs from the last layout's,
 * spaces them evenly about y = 0 and resizes the column. The first layout also measures the
 * padding and the top edge, which later ones build on.
 */
#include "game/panels/XColumn.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER_COMPONENT(XColumn);

void XColumn::Reflect(engine::TypeBuilder<XColumn>& type) {
    type.Field("m_spacing", &XColumn::m_spacing);
}

void XColumn::Update() {
    int shown = 0;
    GetTransform().ForEachChild([&](engine::Transform& child) {
        if (child.GetGameObject().ActiveSelf()) ++shown;
    });
    if (shown != m_shown) Layout(shown);
}

void XColumn::Layout(int shown) {
    m_shown = shown;
    auto* own = GetComponent<engine::RectTransform>();
    if (own && !m_measured) {
        // The scene gives the column's full height, every child shown.
        const int all = GetTransform().ChildCount();
        // Measured once, before the height is overwritten below; a later reading would take a
        // shrunken column for the full one. Four children, spacing 100 and height 460 give padding
        // 160, so two shown make 260.
        m_padding = own->SizeDelta().y - float(all > 0 ? all - 1 : 0) * m_spacing;
        m_topPosition = own->AnchoredPosition().y + own->SizeDelta().y * (1.0f - own->Pivot().y);
        m_measured = true;
    }
    // Three shown at spacing 100 stand at 100, 0 and -100.
    float y = 0.5f * float(shown > 0 ? shown - 1 : 0) * m_spacing;
    GetTransform().ForEachChild([&](engine::Transform& child) {
        if (!child.GetGameObject().ActiveSelf()) return;
        if (auto* rect = child.GetGameObject().GetComponent<engine::RectTransform>())
            rect->SetAnchoredPosition({rect->AnchoredPosition().x, y});
        y -= m_spacing;
    });
    if (!own) return;
    const float height = m_padding + float(shown > 0 ? shown - 1 : 0) * m_spacing;
    own->SetSizeDelta({own->SizeDelta().x, height});
    own->SetAnchoredPosition(
        {own->AnchoredPosition().x, m_topPosition - height * (1.0f - own->Pivot().y)});
}
