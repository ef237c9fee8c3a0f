/*
 * Records the world position in Start and writes it back in each Update.
 */
#include "game/camera/XObjectStatic.h"

#include "engine/core/Transform.h"

ENGINE_REGISTER_COMPONENT(XObjectStatic);

void XObjectStatic::Start() {
    m_originPosition = GetTransform().Position();
}

void XObjectStatic::Update() {
    GetTransform().SetPosition(m_originPosition);
}
