#pragma once
// Templates: object trees written in JSON, and the copies made from them.
//
// A template is one object with its components and children (the format is described
// in content/README.md):
//
//   {"name": "Map3", "position": [0, 0, 0], "rotation": [0, 90, 0],
//    "components": [{"type": "XMap", "m_appearTime": 0.5, "m_ground": {"ref": "ground1"}}],
//    "children": [{"name": "Ground", "id": "ground1", "components": [{"type": "BoxCollider"}]}]}
//
// An object may instead be an instance of a template resource, a copy of that file's tree
// with its own ids, its root's name and place replaced and fields of its components set:
//
//   {"template": "Templates/LevelItem", "name": "Level5",
//    "set": {"RectTransform": {"m_anchoredPosition": [-240, 80]}, "Id/Text": {"m_fontSize": 40}}}
//
// Instantiate builds the whole tree inactive, sets every field, and only then activates
// the root, so a component's Awake sees its own fields, its siblings and its children
// complete. Clone copies a live object the same way, by writing it to this form first:
// references inside the copied subtree point at the copies, references outside it keep
// their targets.
//
// Bad data throws TemplateError naming the file and the JSON path:
//   Level/Map3.json: /children/0/components/1/m_passTime: expected a number, found a string
// and leaves nothing behind in the world.

#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

using Json = nlohmann::json;
class GameObject;
class Transform;
class World;

class TemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Template {
public:
    // How deeply a file may nest objects, and arrays, inside one another. Building and
    // copying a tree recurse once per level, so deeper data is refused before it is built
    // (content/README.md, "Templates and scenes").
    static constexpr size_t kMaxObjectDepth = 256;
    static constexpr size_t kMaxArrayDepth = 256;

    // Parses JSON text; `source` names it in messages ("Level/Map3.json"). Malformed JSON,
    // nesting beyond the limits, a number beyond any field's range or a root that is not an
    // object throws TemplateError.
    static std::shared_ptr<Template> Parse(std::string_view text, std::string source);
    // The tree must keep within the nesting limits (Parse checks them for outside text).
    static std::shared_ptr<Template> FromJson(const Json& root, std::string source);
    // Writes a live object and its subtree (registered components and fields only; an
    // unregistered component is a TemplateError, never silently dropped).
    static std::shared_ptr<Template> FromObject(const GameObject& original);

    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;
    ~Template();

    const std::string& Source() const { return m_source; }
    const Json& Root() const { return *m_root; }
    // The root's name, or "" when it has none.
    std::string Name() const;
    // The JSON text (indented), for tools and debugging.
    std::string Dump() const;

private:
    friend class TemplateInstantiator;
    friend class TemplateWriter;
    friend GameObject& Clone(const GameObject& original, Transform* parent,
                             bool worldPositionStays);
    Template(std::unique_ptr<Json> root, std::string source);

    std::string m_source;
    std::unique_ptr<Json> m_root;
    // Written by Clone only: targets outside the copied subtree and the resources its
    // fields hold, which have no name a file could use.
    std::vector<Ref<Object>> m_external;
    std::vector<std::shared_ptr<void>> m_assets;
    // Written from a live object (FromObject): it holds what that object holds, required
    // fields left empty by code included.
    bool m_fromObject = false;
};

// Builds a copy of the template under `parent` (nullptr: a root of the current world, or
// of the parent's world), placed at the template's own local position, rotation and
// scale, and returns its root. A root marked inactive stays inactive.
GameObject& Instantiate(const Template& source, Transform* parent = nullptr);
// Builds several roots that share one set of ids (a scene). Roots are placed at the
// world's root, in order, and activated in order once all are built.
std::vector<GameObject*> InstantiateRoots(const Json& roots, const std::string& source,
                                          const std::string& path, World& world);

// Copies a live object and its subtree under `parent` (nullptr: a root of its world). The
// copy is named after the original with "(Clone)" appended. With worldPositionStays the
// copy takes the original's world position, rotation and scale; otherwise its local ones.
GameObject& Clone(const GameObject& original, Transform* parent = nullptr,
                  bool worldPositionStays = false);

}  // namespace engine
