#pragma once
// Small helpers for UI elements that panel code shares.

#include "engine/ui/Graphic.h"

namespace GraphicExtension {

// Keeps red, green and blue; a missing element is left alone.
void SetAlpha(engine::Graphic* graphic, float alpha);

}  // namespace GraphicExtension
