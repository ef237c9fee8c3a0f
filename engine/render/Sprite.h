#pragma once
// A rectangle of a texture, drawn by UI images. Sprites are resources: shared, never
// destroyed while something holds them.

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace engine {

struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    glm::vec4 rect{0.0f};         // x, y, width, height in pixels of the texture (y down)
    glm::vec2 pivot{0.5f, 0.5f};  // in the rectangle, 0..1
    glm::vec4 border{0.0f};       // nine-slice borders in pixels: left, bottom, right, top

    glm::vec2 Size() const { return {rect.z, rect.w}; }
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture) {
        auto s = std::make_shared<Sprite>();
        s->name = texture->Name();
        s->rect = {0.0f, 0.0f, float(texture->Width()), float(texture->Height())};
        s->texture = std::move(texture);
        return s;
    }
};

}  // namespace engine
