#pragma once
// Marks the object that carries a ground's collider; a group's m_ground points to it.

#include "engine/core/Component.h"

class XGround : public engine::Component {};
