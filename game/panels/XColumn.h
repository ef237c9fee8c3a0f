#pragma once
// A column of controls (the settings group): its active children stand top to bottom,
// m_spacing apart, and the column's own height follows their number, its top edge kept
// where it is. A control that hides itself (a store button without a store) leaves no
// gap, and the column's background shrinks with it.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class XColumn : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XColumn>& type);

    // Canvas units from one child's centre to the next.
    float m_spacing = 100.0f;

    // Lays the column out again when the number of its active children changed.
    void Update() override;
    // How many children the last layout placed.
    int Shown() const { return m_shown; }

private:
    void Layout(int shown);

    int m_shown = -1;
    bool m_measured = false;
    float m_padding = 0.0f;  // the height beyond the children's spacing
    float m_topPosition = 0.0f;
};
