/*
 * Registers BoxCollider in the type table, with its centre and size as template fields.
 */
#include "engine/physics/BoxCollider.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(BoxCollider);

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& type) {
    type.Field("m_center", &BoxCollider::m_center).Field("m_size", &BoxCollider::m_size);
}

}  // namespace engine
