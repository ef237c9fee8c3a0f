#pragma once
// Swings one UI element's opacity back and forth for as long as the component lives:
// 1 -> 0 -> 1 ... (or 0 -> 1 -> 0 ... when m_initDirection is false), m_timeDelth seconds
// per leg; m_minAlpha raises the faintest point, so a hint stays readable throughout. Deactivating
// the object ends the swing for good; the element keeps its alpha.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"

class XTweenAlpha : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XTweenAlpha>& type);

    engine::Ref<engine::Graphic> m_eventObject;
    float m_timeDelth = 1.0f;
    // True fades out first.
    bool m_initDirection = true;
    // The opacity at the faint end of the swing (0 to 1).
    float m_minAlpha = 0.0f;

    void Start() override;

private:
    engine::Routine CrontabTween();
};
