/*
 * Changes a UI element's opacity by reading its colour, replacing alpha and writing it back.
 */
#include "game/panels/GraphicExtension.h"

namespace GraphicExtension {

void SetAlpha(engine::Graphic* graphic, float alpha) {
    if (!graphic) return;
    glm::vec4 color = graphic->Color();
    color.a = alpha;
    graphic->SetColor(color);
}

}  // namespace GraphicExtension
