/*
 * Registers the ground marker, which has no behaviour of its own.
 */
#include "game/play/XGround.h"

#include "engine/core/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(XGround);
