/*
 * Reads and writes materials as JSON and resolves the textures they name. Writing stores a
 * texture's name and notes the live image in a table of weak references; reading goes through
 * ResolveTexture, which tries that table before the installed resolver. The table and the resolver
 * are shared by the whole process.
 */
#include "engine/render/Material.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>

namespace engine {

float Material::GetFloat(std::string_view name) const {
    // The map's transparent comparison lets a string_view be looked up without building a string.
    auto it = m_floats.find(name);
    return it == m_floats.end() ? 0.0f : it->second;
}

bool Material::HasFloat(std::string_view name) const {
    return m_floats.find(name) != m_floats.end();
}

namespace {
TextureResolver& Resolver() {
    // Created on first use, so a static initialiser in another source file can install a resolver
    // before this file's own statics are set up.
    static TextureResolver resolver;
    return resolver;
}
// Textures seen by name, so data written from a live material reads back to the very same
// image (cloning) without a second load.
std::unordered_map<std::string, std::weak_ptr<Texture>>& Known() {
    // Weak references let a texture be freed once nothing else uses it.
    static std::unordered_map<std::string, std::weak_ptr<Texture>> known;
    return known;
}
void Remember(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->Name().empty()) return;
    auto& known = Known();
    // Dead entries are swept only once the table has passed 256, so small tables skip the scan;
    // live ones stay however many there are.
    if (known.size() > 256)
        std::erase_if(known, [](const auto& entry) { return entry.second.expired(); });
    // The latest texture seen under a name replaces an earlier one.
    known[texture->Name()] = texture;
}

void ReadVec(const Json& value, const char* member, glm::vec2& out, FieldReader& reader) {
    reader.PushPath(member);
    ReadField(value, out, reader);
    reader.PopPath();
}
}  // namespace

TextureResolver SetTextureResolver(TextureResolver resolver) {
    return std::exchange(Resolver(), std::move(resolver));
}

std::shared_ptr<Texture> ResolveTexture(const std::string& path) {
    auto it = Known().find(path);
    if (it != Known().end())
        if (auto texture = it->second.lock()) return texture;
    if (!Resolver())
        throw std::runtime_error("no texture loader is installed to load '" + path +
                                 "'; install one with SetTextureResolver at start-up");
    auto texture = Resolver()(path);
    if (!texture) throw std::runtime_error("the texture '" + path + "' was not found");
    // Filed under the texture's own name, so a later lookup by path hits only if the two are
    // equal.
    Remember(texture);
    return texture;
}

void ReadField(const Json& value, Material& out, FieldReader& reader) {
    if (!value.is_object()) reader.Fail("expected a material object, found " + value.dump());
    // Filled from scratch and moved into out at the end, so members absent from the JSON get their
    // defaults, not what out held before.
    Material m;
    for (auto& [key, member] : value.items()) {
        if (key == "color") {
            reader.PushPath(key);
            glm::vec4 c;
            ReadField(member, c, reader);
            m.SetColor(c);
            reader.PopPath();
        } else if (key == "texture") {
            reader.PushPath(key);
            if (member.is_null()) {
                m.SetMainTexture(nullptr);
            } else {
                if (!member.is_string()) reader.Fail("expected a texture resource path");
                try {
                    m.SetMainTexture(ResolveTexture(member.get<std::string>()));
                } catch (const std::exception& e) {
                    // Passes the loader's message to the reader while "texture" is still on its
                    // path, so the failure is tied to this member.
                    reader.Fail(e.what());
                }
            }
            reader.PopPath();
        } else if (key == "offset") {
            glm::vec2 v;
            ReadVec(member, "offset", v, reader);
            m.SetTextureOffset(v);
        } else if (key == "scale") {
            glm::vec2 v;
            ReadVec(member, "scale", v, reader);
            m.SetTextureScale(v);
        } else if (key == "floats") {
            reader.PushPath(key);
            if (!member.is_object()) reader.Fail("expected an object of named numbers");
            for (auto& [name, number] : member.items()) {
                // The property's name joins the path, so a bad number is reported under "floats"
                // and that name.
                reader.PushPath(name);
                float f = 0.0f;
                ReadField(number, f, reader);
                m.SetFloat(name, f);
                reader.PopPath();
            }
            reader.PopPath();
        } else {
            reader.PushPath(key);
            reader.Fail("unknown material member '" + key +
                        "' (known: color, texture, offset, scale, floats)");
        }
    }
    out = std::move(m);
}

void WriteField(Json& out, const Material& value, FieldWriter& writer) {
    out = Json::object();
    WriteField(out["color"], value.Color(), writer);
    if (value.MainTexture()) {
        // Lets a texture made in code, which no resolver could load, be found again by name when
        // this data is read back while it is alive.
        Remember(value.MainTexture());
        out["texture"] = value.MainTexture()->Name();
    }
    WriteField(out["offset"], value.TextureOffset(), writer);
    WriteField(out["scale"], value.TextureScale(), writer);
    Json floats = Json::object();
    for (auto& [name, f] : value.Floats()) floats[name] = f;
    out["floats"] = std::move(floats);
}

// Each read makes a new Material, so two owners that shared one get separate, equal copies after a
// round trip, though their texture can still be shared.
void ReadField(const Json& value, std::shared_ptr<Material>& out, FieldReader& reader) {
    if (value.is_null()) {
        out.reset();
        return;
    }
    auto m = std::make_shared<Material>();
    ReadField(value, *m, reader);
    out = std::move(m);
}

void WriteField(Json& out, const std::shared_ptr<Material>& value, FieldWriter& writer) {
    if (!value) {
        // Written as an explicit null, which the matching ReadField turns back into an empty
        // pointer.
        out = nullptr;
        return;
    }
    WriteField(out, *value, writer);
}

}  // namespace engine
