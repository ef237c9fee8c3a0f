#pragma once
// A surface description for mesh renderers: a colour, a main texture with its offset and
// scale, and named float properties the shader reads (a uniform of the same name). The
// built-in lit shader knows "_IsFail": 1 draws the surface in a desaturated red so a
// failed piece stands out from every normal colour.
//
// Materials are values; sharing goes through std::shared_ptr<Material>, and a renderer's
// GetMaterial() gives it an instance of its own (see MeshRenderer).

#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/FieldCodec.h"
#include "engine/render/Texture.h"

namespace engine {

class Material {
public:
    Material() = default;

    glm::vec4 Color() const { return m_color; }
    void SetColor(glm::vec4 color) { m_color = color; }

    // The main texture ("_MainTex"); none samples as white.
    const std::shared_ptr<Texture>& MainTexture() const { return m_mainTexture; }
    void SetMainTexture(std::shared_ptr<Texture> texture) { m_mainTexture = std::move(texture); }
    // Texture coordinates are uv * scale + offset, wrapping around (repeat).
    glm::vec2 TextureOffset() const { return m_textureOffset; }
    glm::vec2 TextureScale() const { return m_textureScale; }
    void SetTextureOffset(glm::vec2 offset) { m_textureOffset = offset; }
    void SetTextureScale(glm::vec2 scale) { m_textureScale = scale; }

    void SetFloat(const std::string& name, float value) { m_floats[name] = value; }
    // The property, or 0 when it was never set (the shader's default as well).
    float GetFloat(std::string_view name) const;
    bool HasFloat(std::string_view name) const;
    const std::map<std::string, float, std::less<>>& Floats() const { return m_floats; }

    bool operator==(const Material&) const = default;

private:
    glm::vec4 m_color{1.0f};
    std::shared_ptr<Texture> m_mainTexture;
    glm::vec2 m_textureOffset{0.0f};
    glm::vec2 m_textureScale{1.0f};
    std::map<std::string, float, std::less<>> m_floats;
};

// Template data of a material, a JSON object with optional members:
//   {"color": [r, g, b, a], "texture": "Pieces/Wood", "offset": [x, y], "scale": [x, y],
//    "floats": {"_IsFail": 0}}
// "texture" is a resource path resolved through the texture resolver; a texture that is
// already in memory under that name (a cloned object's) is reused.
void ReadField(const Json& value, Material& out, FieldReader& reader);
void WriteField(Json& out, const Material& value, FieldWriter& writer);
// null reads as no material.
void ReadField(const Json& value, std::shared_ptr<Material>& out, FieldReader& reader);
void WriteField(Json& out, const std::shared_ptr<Material>& value, FieldWriter& writer);

// Turns a texture resource path into an image; throws std::runtime_error with a message
// naming the path when it cannot. The resources layer installs one at start-up.
using TextureResolver = std::function<std::shared_ptr<Texture>(const std::string& path)>;
// Returns the resolver it replaces, so a test can put it back.
TextureResolver SetTextureResolver(TextureResolver resolver);
// The image for this path: one already in memory under this name, else the resolver's.
// Throws std::runtime_error when neither has it.
std::shared_ptr<Texture> ResolveTexture(const std::string& path);

}  // namespace engine
