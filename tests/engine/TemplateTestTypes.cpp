/*
 * Registers five test components under the engine's type registry and tells it, through each
 * Reflect, which members can be reached by a string key. The members that Awake fills in, such as
 * speedAtAwake, are not listed, so tests read them directly as plain C++ state.
 */
#include "TemplateTestTypes.h"

ENGINE_REGISTER_COMPONENT(TplMover);
ENGINE_REGISTER_COMPONENT(TplGroup);
ENGINE_REGISTER_COMPONENT(TplShape);
ENGINE_REGISTER_COMPONENT(TplNeeds);
ENGINE_REGISTER_COMPONENT(TplBox);

void TplMover::Reflect(engine::TypeBuilder<TplMover>& type) {
    type.Field("m_speed", &TplMover::m_speed)
        .Field("m_count", &TplMover::m_count)
        .Field("m_loop", &TplMover::m_loop)
        .Field("m_label", &TplMover::m_label)
        .Field("m_offset", &TplMover::m_offset)
        .Field("m_steps", &TplMover::m_steps)
        .Field("m_target", &TplMover::m_target)
        .Field("m_other", &TplMover::m_other)
        .Field("m_anchor", &TplMover::m_anchor)
        .Field("m_text", &TplMover::m_text);
}

void TplGroup::Reflect(engine::TypeBuilder<TplGroup>& type) {
    type.Field("m_hideChildren", &TplGroup::m_hideChildren).Field("m_movers", &TplGroup::m_movers);
}

void TplShape::Reflect(engine::TypeBuilder<TplShape>& type) {
    type.Field("m_size", &TplShape::m_size);
}

void TplBox::Reflect(engine::TypeBuilder<TplBox>& type) {
    // Base<TplShape>() links to the parent's reflected m_size, so only the field TplBox adds is
    // named here.
    type.Base<TplShape>().Field("m_extent", &TplBox::m_extent);
}

// Required also takes a phrase that says in words what the reference is for.
void TplNeeds::Reflect(engine::TypeBuilder<TplNeeds>& type) {
    type.Required("m_target", &TplNeeds::m_target, "the object it follows")
        .Required("m_list", &TplNeeds::m_list, "the objects it lines up")
        .Field("m_optional", &TplNeeds::m_optional);
}
