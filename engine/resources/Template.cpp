/*
 * Turns JSON trees into live objects, and live objects back into such trees. Parse checks nesting
 * and syntax; the instantiator then builds objects and components first, queues their field
 * values, sets the fields once everything exists, checks required ones and finally activates the
 * roots. Clone runs both directions: the writer turns the original into a Template, and the
 * instantiator builds the copy from it. References out of the copied tree and resources travel
 * beside the JSON as lists in that Template, and the JSON holds indices into them.
 */
#include "engine/resources/Template.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace {

// BuildObject checks against this list after it has sent nodes with "template" to BuildInstance,
// so that key is not in it.
constexpr const char* kObjectKeys[] = {"name",     "id",    "active",     "static",  "position",
                                       "rotation", "scale", "components", "children"};
// Any other key of a component must name one of its registered fields.
constexpr const char* kComponentKeys[] = {"type", "id", "enabled"};
// An instance of a template resource: the template's tree, with these of its root's
// settings replaced and "set" overriding fields of its components.
constexpr const char* kInstanceKeys[] = {"template", "name",     "id",    "active", "static",
                                         "position", "rotation", "scale", "set"};
// Templates that instance templates: a chain longer than this is a mistake, and each link
// recurses.
constexpr size_t kMaxInstanceDepth = 32;

// Taking the array by reference keeps its length N, so key lists of different sizes need neither a
// count nor a terminator.
template <size_t N>
bool IsOneOf(const std::string& key, const char* const (&keys)[N]) {
    return std::any_of(std::begin(keys), std::end(keys), [&](const char* k) { return key == k; });
}

// JSON pointer escaping (RFC 6901), so odd keys still give a path that can be followed.
std::string EscapeSegment(const std::string& segment) {
    // Each character is replaced on its own, so the "~" of an inserted "~1" is not escaped again:
    // "a/b~c" becomes "a~1b~0c".
    std::string out;
    for (char c : segment) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// Levenshtein distance ignoring case, kept in a single row: after round i, row[j] is the cost of
// turning the first i characters of a into the first j of b. "Imge" and "Image" are 1 apart,
// "image" and "Image" 0.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is the next column's diagonal, so it is saved before being
            // overwritten. The three candidates below are a deletion, an insertion, and a
            // substitution that costs nothing when the letters match.
            size_t up = row[j];
            char ca = static_cast<char>(std::tolower(static_cast<unsigned char>(a[i - 1])));
            char cb = static_cast<char>(std::tolower(static_cast<unsigned char>(b[j - 1])));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (ca == cb ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// The registered name closest to a misspelt one, when one is close enough to be meant.
std::string ClosestName(std::string_view wrong, const std::vector<std::string>& names) {
    std::string best;
    // One more than the largest distance accepted, since the test below is strict. A name of 5
    // letters allows 2 edits, one of 16 letters 4. Among equally close names the first one stays,
    // and an empty result means none was close.
    size_t bestDistance = std::max<size_t>(2, wrong.size() / 4) + 1;
    for (const std::string& name : names) {
        size_t d = EditDistance(wrong, name);
        if (d < bestDistance) bestDistance = d, best = name;
    }
    return best;
}

// With a limit of 2, the names a, b and c give "a", "b", ...
std::string JoinQuoted(const std::vector<std::string>& names, size_t limit) {
    std::string out;
    for (size_t i = 0; i < names.size() && i < limit; ++i)
        out += (i ? ", " : "") + ("\"" + names[i] + "\"");
    if (names.size() > limit) out += ", ...";
    return out;
}

// True when the component's class, or one of its registered bases, has this name.
bool ComponentIsNamed(const Component& c, std::string_view name) {
    // The object's own class is compared by its C++ type name, so this test works for an
    // unregistered class too; its bases are known through the registry alone.
    if (SimpleTypeName(typeid(c)) == name) return true;
    for (const TypeInfo* info = TypeRegistry::Instance().Find(c); info; info = info->Base())
        if (info->name == name) return true;
    return false;
}

// The segments "roots" and "0" give "/roots/0"; no segments at all give "/", the document itself.
std::string PointerText(const std::vector<std::string>& segments) {
    std::string path;
    for (const std::string& segment : segments) path += "/" + EscapeSegment(segment);
    return path.empty() ? "/" : path;
}

// A first pass over the text that builds nothing: it refuses nesting beyond the limits
// before anything recursive (copying the parsed tree, building objects from it) walks it,
// and it knows the JSON path of a number too large for any field, which the parser's own
// error does not say. The parser walks the text without recursing, so a deep file costs
// this pass no stack either.
class NestingScan final : public nlohmann::json_sax<Json> {
public:
    // Set when the scan stopped early: where, and what is wrong there. Syntax errors leave
    // it empty: the real parse describes them with line and column.
    std::string problem;

    // Scalars are not kept. They pass through Value, which moves the index of an enclosing array
    // so that Path stays right.
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool key(string_t& name) override {
        // A key arrives inside an open object, so there is a level to store it in. It stays until
        // the next key replaces it, which lets Path name the member while its value is being read.
        m_levels.back().key = name;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string& token, const Json::exception& e) override {
        // An overflowing number ends the scan with a message of its own. Other errors stop it too
        // but leave `problem` empty, which Parse takes as leave to go on to the real parse.
        if (e.id == kNumberOverflow) {
            // The element that failed has not been counted yet.
            if (!m_levels.empty() && m_levels.back().array) ++m_levels.back().index;
            problem = Path() + ": the number " + token +
                      " is too large for any field (numbers reach about 1.8e308, and a field "
                      "takes at most its type's range)";
        }
        return false;
    }

private:
    // The id nlohmann::json gives to the exception for a number that overflows a double.
    static constexpr int kNumberOverflow = 406;
    // One container that is open at this point of the text. Its `array` flag decides which of the
    // other two members counts.
    struct Level {
        bool array;
        size_t index;     // the element being read, in an array
        std::string key;  // the member being read, in an object
    };

    // Runs as an element begins, so the index names the element being read and not the one after
    // it. Members of an object are tracked by key, and a value at the top level has no container
    // to count in.
    bool Value() {
        if (!m_levels.empty() && m_levels.back().array) ++m_levels.back().index;
        return true;
    }
    bool Open(bool array) {
        // The new container is itself an element of the one around it, so it must be counted
        // before its own level is pushed.
        Value();
        size_t& depth = array ? m_arrays : m_objects;
        // Objects and arrays have separate limits, and a depth equal to the limit still passes.
        // The container that goes too far has not been pushed, so Path ends at the member or
        // element that holds it.
        if (++depth > (array ? Template::kMaxArrayDepth : Template::kMaxObjectDepth)) {
            problem = Path() + ": " + (array ? "arrays" : "objects") + " nest more than " +
                      std::to_string(array ? Template::kMaxArrayDepth : Template::kMaxObjectDepth) +
                      " deep here; a file may nest at most " +
                      std::to_string(Template::kMaxObjectDepth) + " objects and " +
                      std::to_string(Template::kMaxArrayDepth) +
                      " arrays inside one another (flatten the tree)";
            return false;
        }
        // The index starts one below zero, wrapped round in size_t, so that the first element's
        // increment brings it to 0.
        m_levels.push_back(Level{array, static_cast<size_t>(-1), {}});
        return true;
    }
    bool Close() {
        // The level says which counter to lower, so this comes before the pop.
        --(m_levels.back().array ? m_arrays : m_objects);
        m_levels.pop_back();
        return true;
    }
    std::string Path() const {
        std::vector<std::string> segments;
        for (const Level& level : m_levels)
            segments.push_back(level.array ? std::to_string(level.index) : level.key);
        return PointerText(segments);
    }

    std::vector<Level> m_levels;
    size_t m_objects = 0;
    size_t m_arrays = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Reading

class TemplateInstantiator final : public FieldReader {
public:
    // The single scope made here, index 0, is the id space of the file itself. The world and
    // `clone` are kept by reference and by pointer and must outlive Run.
    TemplateInstantiator(const std::string& source, World& world, const Template* clone)
        : m_source(source), m_world(world), m_clone(clone), m_scopes(1) {}

    // Builds each root (all sharing one id space), sets the fields, then activates the
    // roots. Anything that goes wrong before activation removes what was built.
    std::vector<GameObject*> Run(const std::vector<std::pair<const Json*, std::string>>& roots,
                                 Transform* parent) {
        std::vector<GameObject*> built;
        std::vector<bool> activeRoots;
        try {
            for (auto& [json, path] : roots) {
                // The starting path goes in as one ready-made segment such as "/roots/0", so it
                // skips the escaping in PushPath, which would turn its slashes into "~1".
                m_path = {path};
                bool active = true;
                // If BuildObject throws, nothing is pushed: it has destroyed its own root by then,
                // and the handler below removes the roots finished earlier.
                built.push_back(&BuildObject(*json, parent, &active));
                activeRoots.push_back(active);
            }
            SetFields();
            // A copy of a live object is what that object is; only data is held to its
            // declarations.
            if (!m_clone || !m_clone->m_fromObject) CheckRequiredFields();
        } catch (...) {
            for (GameObject* go : built) m_world.Destroy(*go);
            throw;
        }
        // Activation lies outside the try block, so an exception from here does not remove what
        // was built. Activating one root can run component code that destroys a later one, hence
        // the test for destroyed roots.
        for (size_t i = 0; i < built.size(); ++i)
            if (activeRoots[i] && !built[i]->IsDestroyed()) built[i]->SetActive(true);
        return built;
    }

    // Accepts null, {"ref": id}, {"ref": id, "component": type} and, for a clone, {"external":
    // index}. It relies on the ids of the whole file being known, so it is called from SetFields
    // and not while objects are still being built.
    Object* ResolveReference(const Json& value) override {
        if (value.is_null()) return nullptr;
        if (!value.is_object())
            Fail(std::string("expected a reference {\"ref\": \"<id>\"} or null, found ") +
                 JsonKind(value));
        // An object outside the copied tree has no id in it; the writer stored it in m_external
        // and wrote its index. A negative index is not an unsigned number and is refused along
        // with one past the end.
        if (value.contains("external") && m_clone) {
            const Json& index = value["external"];
            if (!index.is_number_unsigned() || index.get<size_t>() >= m_clone->m_external.size())
                Fail("the clone's outside reference " + index.dump() + " does not exist");
            return m_clone->m_external[index.get<size_t>()].Get();
        }
        for (auto& [key, v] : value.items()) {
            if (key != "ref" && key != "component")
                Fail("a reference has \"ref\" and optionally \"component\", not \"" + key + "\"");
        }
        if (!value.contains("ref"))
            Fail("a reference needs \"ref\": the id of an object or component in this file");
        const Json& ref = value["ref"];
        if (!ref.is_string())
            Fail(std::string("\"ref\" must be a string id, found ") + JsonKind(ref));
        const std::string id = ref.get<std::string>();
        // The id space of the place being read, which SetFields has restored. Two copies of one
        // template can both use the id "icon", and each finds its own.
        const auto& ids = m_scopes[m_scope];
        auto it = ids.find(id);
        if (it == ids.end()) {
            std::vector<std::string> known;
            for (auto& [k, target] : ids) known.push_back(k);
            // An unordered_map has no dependable order; sorting keeps the message the same from
            // run to run.
            std::sort(known.begin(), known.end());
            Fail("no object or component has the id \"" + id + "\"" +
                 (known.empty() ? std::string("; this file gives no ids (add \"id\" to the target)")
                                : "; ids in this file: " + JoinQuoted(known, 12)));
        }
        Object* target = it->second.target;
        if (!value.contains("component")) return target;
        const Json& component = value["component"];
        if (!component.is_string())
            Fail(std::string("\"component\" must be a type name, found ") + JsonKind(component));
        auto* go = dynamic_cast<GameObject*>(target);
        if (!go)
            Fail("\"" + id + "\" is a component's id; \"component\" only goes with an object's id");
        const std::string typeName = component.get<std::string>();
        // The first living match wins, and naming a base class finds a component of a derived one.
        for (auto& c : go->Components())
            if (!c->IsDestroyed() && ComponentIsNamed(*c, typeName)) return c.get();
        Fail("object \"" + go->Name() + "\" (id \"" + id + "\") has no " + typeName + " component");
    }

    // A path string is loaded through Resources. For a clone, {"asset": index} instead hands back
    // the very pointer the original holds, so the copy shares the resource, and one made in code
    // without any file can be copied as well.
    std::shared_ptr<void> LoadResource(const Json& value, const std::type_info& type) override {
        if (value.is_null()) return nullptr;
        if (value.is_object() && m_clone && value.contains("asset")) {
            const Json& index = value["asset"];
            if (!index.is_number_unsigned() || index.get<size_t>() >= m_clone->m_assets.size())
                Fail("the clone's resource " + index.dump() + " does not exist");
            return m_clone->m_assets[index.get<size_t>()];
        }
        if (!value.is_string())
            Fail(std::string("expected a resource path (a string) or null, found ") +
                 JsonKind(value));
        // TryLoad does not log. Its reason goes into the exception, where Fail adds the source and
        // the JSON path of the value.
        std::string error;
        auto asset = Resources::TryLoad(value.get<std::string>(), type, error);
        if (!asset) Fail(error);
        return asset;
    }

    // Places the error by m_source, m_path and m_instancedAt as they are now, so these must
    // describe the value at fault when it is called. The segments carry their slashes already and
    // are simply joined. Being noreturn, it can end functions that return a value.
    [[noreturn]] void Fail(const std::string& what) override {
        std::string path;
        for (const std::string& segment : m_path) path += segment;
        throw TemplateError(m_source + ": " + (path.empty() ? "/" : path) + ": " + what +
                            m_instancedAt);
    }
    // Segments are escaped here, once, and stored with their leading slash. Each push needs its
    // PopPath, or later messages would name the wrong place; PathScope takes care of that within
    // this class.
    void PushPath(const std::string& segment) override {
        m_path.push_back("/" + EscapeSegment(segment));
    }
    void PopPath() override { m_path.pop_back(); }

private:
    struct IdTarget {
        Object* target;
        std::string path;
    };
    // Where the builder is reading: the file, and for a template instance the id space of
    // that copy and where the instance was written (for messages).
    struct Place {
        std::string source;
        std::string instancedAt;
        size_t scope = 0;
    };
    // Field values waiting for SetFields. By then the builder has moved on, so the path and place
    // are stored as copies. `json` points into the parsed tree, which must therefore stay alive
    // and unmoved until the fields are set.
    struct PendingFields {
        Component* component;
        const TypeInfo* info;
        const Json* json;
        std::vector<std::string> path;
        Place place;
    };

    // Pops its segment when the block is left, by an exception too. Fail has put the path into its
    // message before unwinding removes the segments.
    struct PathScope {
        PathScope(TemplateInstantiator& i, const std::string& segment) : i(i) {
            i.PushPath(segment);
        }
        ~PathScope() { i.PopPath(); }
        TemplateInstantiator& i;
    };

    std::string CurrentPath() const {
        std::string path;
        for (const std::string& segment : m_path) path += segment;
        return path.empty() ? "/" : path;
    }

    void ExpectObject(const Json& value) {
        if (!value.is_object()) Fail(std::string("expected an object, found ") + JsonKind(value));
    }

    // Registers the target in the current id space. Objects and components share that space, so a
    // component cannot reuse an object's id.
    void AddId(const Json& object, Object& target) {
        auto it = object.find("id");
        if (it == object.end()) return;
        PathScope scope(*this, "id");
        if (!it->is_string() || it->get_ref<const std::string&>().empty())
            Fail(std::string("an id is a non-empty string, found ") + JsonKind(*it));
        const std::string& id = it->get_ref<const std::string&>();
        // A failed emplace leaves the first entry untouched, so `at` still holds the path of the
        // earlier use, for example "/children/0/id".
        auto [at, inserted] = m_scopes[m_scope].emplace(id, IdTarget{&target, CurrentPath()});
        if (!inserted)
            Fail("the id \"" + id + "\" is already used at " + at->second.path +
                 "; ids must be unique in a file");
    }

    glm::vec3 ReadVec3(const Json& object, const char* key, glm::vec3 fallback) {
        auto it = object.find(key);
        if (it == object.end()) return fallback;
        PathScope scope(*this, key);
        glm::vec3 v;
        ReadField(*it, v, *this);
        return v;
    }

    // A missing rotation is the identity; glm's constructor takes w first, while the file writes w
    // last. Three numbers are Euler angles in degrees: [0, 90, 0] becomes a quaternion with y and
    // w near 0.7071.
    glm::quat ReadRotation(const Json& object) {
        auto it = object.find("rotation");
        if (it == object.end()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        PathScope scope(*this, "rotation");
        if (it->is_array() && it->size() == 3) {
            glm::vec3 degrees;
            ReadField(*it, degrees, *this);
            return glm::quat(glm::radians(degrees));
        }
        if (it->is_array() && it->size() == 4) {
            glm::quat q;
            ReadField(*it, q, *this);
            // A quaternion of no length describes no rotation. Other lengths are accepted and
            // scaled to one, so [0, 0, 0, 2] reads as [0, 0, 0, 1].
            if (glm::length(q) < 1e-6f) Fail("a rotation quaternion cannot be zero");
            return glm::normalize(q);
        }
        Fail(std::string("expected 3 numbers (Euler angles in degrees) or 4 (a quaternion x, y, z, "
                         "w), found ") +
             (it->is_array() ? "an array of " + std::to_string(it->size())
                             : std::string(JsonKind(*it))));
    }

    bool ReadBool(const Json& object, const char* key, bool fallback) {
        auto it = object.find(key);
        if (it == object.end()) return fallback;
        PathScope scope(*this, key);
        bool b = fallback;
        ReadField(*it, b, *this);
        return b;
    }

    // Builds one object and, by recursion, its children. For a root, `rootActive` receives the
    // flag from the data while the object itself stays inactive until Run activates it; for a
    // child it is null. Names, flags, transform values and the kinds of the two lists are read
    // before the object is created, so an error in them leaves nothing to remove.
    GameObject& BuildObject(const Json& node, Transform* parent, bool* rootActive) {
        ExpectObject(node);
        if (node.contains("template")) return BuildInstance(node, parent, rootActive);
        for (auto& [key, value] : node.items()) {
            if (!IsOneOf(key, kObjectKeys)) {
                PathScope scope(*this, key);
                Fail(
                    "unknown key; an object takes name, id, active, static, position, rotation, "
                    "scale, components and children (or, as an instance, template and set)");
            }
        }
        auto name = node.find("name");
        if (name == node.end()) Fail("an object needs a \"name\"");
        std::string objectName;
        {
            PathScope scope(*this, "name");
            ReadField(*name, objectName, *this);
        }
        bool active = ReadBool(node, "active", true);
        bool isStatic = ReadBool(node, "static", false);
        glm::vec3 position = ReadVec3(node, "position", glm::vec3(0.0f));
        glm::quat rotation = ReadRotation(node);
        glm::vec3 scale = ReadVec3(node, "scale", glm::vec3(1.0f));
        const Json* components = nullptr;
        const Json* children = nullptr;
        // Both lists are checked for being arrays before the object exists; a list that is absent
        // leaves its pointer null.
        for (auto [key, out] :
             {std::pair{"components", &components}, std::pair{"children", &children}}) {
            auto it = node.find(key);
            if (it == node.end()) continue;
            PathScope scope(*this, key);
            if (!it->is_array()) Fail(std::string("expected an array, found ") + JsonKind(*it));
            *out = &*it;
        }

        GameObject& go = m_world.CreateObject(std::move(objectName), parent);
        // The root stays inactive while it is built: nothing awakes before its data is in.
        if (rootActive) {
            go.SetActive(false);
            *rootActive = active;
        } else {
            // A child can take its own flag at once, because the inactive root above it holds back
            // its awakening.
            go.SetActive(active);
        }
        try {
            go.SetStatic(isStatic);
            Transform& t = go.GetTransform();
            t.SetLocalPosition(position);
            t.SetLocalRotation(rotation);
            t.SetLocalScale(scale);
            AddId(node, go);
            if (components) {
                PathScope scope(*this, "components");
                for (size_t i = 0; i < components->size(); ++i) {
                    PathScope item(*this, std::to_string(i));
                    BuildComponent((*components)[i], go);
                }
            }
            if (children) {
                PathScope scope(*this, "children");
                for (size_t i = 0; i < children->size(); ++i) {
                    PathScope item(*this, std::to_string(i));
                    // The null flag marks a child. Its own "active" is applied directly, and its
                    // removal after an error is left to the root.
                    BuildObject((*children)[i], &t, nullptr);
                }
            }
        } catch (...) {
            // When a child fails, the exception passes up through each level and the destruction
            // happens once, at the root.
            if (rootActive != nullptr) m_world.Destroy(go);  // the caller removes roots it got back
            throw;
        }
        return go;
    }

    // Creates the component and registers its id but sets none of its registered fields; those are
    // queued, because they may refer to objects that come later in the file.
    void BuildComponent(const Json& node, GameObject& go) {
        ExpectObject(node);
        auto type = node.find("type");
        if (type == node.end())
            Fail("a component needs \"type\", the registered name of its class");
        const TypeInfo* info = nullptr;
        {
            PathScope scope(*this, "type");
            if (!type->is_string())
                Fail(std::string("expected a component type name, found ") + JsonKind(*type));
            const std::string& typeName = type->get_ref<const std::string&>();
            info = TypeRegistry::Instance().Find(typeName);
            if (!info) {
                std::string closest = ClosestName(typeName, TypeRegistry::Instance().Names());
                Fail("unknown component type \"" + typeName + "\"" +
                     (closest.empty()
                          ? std::string(
                                "; a component type is registered with ENGINE_REGISTER_COMPONENT "
                                "next to its class")
                          : " (did you mean \"" + closest + "\"?)"));
            }
            // A registered type without a create function serves as a base for others, so its name
            // is known but no component can be made from it.
            if (!info->create)
                Fail("\"" + typeName +
                     "\" cannot be created on its own; name one of its derived types");
        }
        std::vector<std::string> fieldNames;
        for (const FieldInfo* f : info->AllFields()) fieldNames.push_back(f->name);
        for (auto& [key, value] : node.items()) {
            // SetFields looks for fields by name and would pass over a misspelt key in silence, so
            // unknown keys are refused here, before the component is created.
            if (IsOneOf(key, kComponentKeys) || info->FindField(key)) continue;
            PathScope scope(*this, key);
            std::string closest = ClosestName(key, fieldNames);
            Fail(info->name + " has no field \"" + key + "\"" +
                 (fieldNames.empty()
                      ? std::string("; it has no fields")
                      : (closest.empty() ? "" : " (did you mean \"" + closest + "\"?)") +
                            std::string("; its fields are ") + JoinQuoted(fieldNames, 40)));
        }
        bool enabled = ReadBool(node, "enabled", true);
        Component& c = go.AddComponent(info->create());
        c.SetEnabled(enabled);
        AddId(node, c);
        // The queue keeps the order of building. ApplyInstanceKeys relies on that to have its
        // values written after these.
        m_pending.push_back(PendingFields{&c, info, &node, m_path, CurrentPlace()});
    }

    Place CurrentPlace() const { return Place{m_source, m_instancedAt, m_scope}; }
    // Switches the source, the message suffix and the id space together. The path is not part of a
    // Place, so callers set m_path themselves.
    void Enter(const Place& place) {
        m_source = place.source;
        m_instancedAt = place.instancedAt;
        m_scope = place.scope;
    }

    // {"template": "Templates/LevelItem", "name": "Level1", "id": "level1",
    //  "set": {"RectTransform": {"m_anchoredPosition": [-240, 240]}}}
    // The template's tree is built as written in its own file, with ids of its own (each
    // copy has its own, so ids inside it never clash with the instancing file's or another
    // copy's). Then the instance's own keys replace the root's, its "id" names the copy's
    // root in the instancing file, and "set" sets fields after the template's.
    GameObject& BuildInstance(const Json& node, Transform* parent, bool* rootActive) {
        for (auto& [key, value] : node.items()) {
            if (IsOneOf(key, kInstanceKeys)) continue;
            PathScope scope(*this, key);
            Fail(key == "components" || key == "children"
                     ? "an instance takes no " + key +
                           "; add them to the template, or set fields of its components "
                           "with \"set\""
                     : std::string("unknown key; an instance takes template, name, id, active, "
                                   "static, position, rotation, scale and set"));
        }
        // Held by shared_ptr beyond this function through m_templates, since the queued fields
        // point into this template's JSON even if the resource cache lets go of it.
        std::shared_ptr<Template> source;
        {
            PathScope scope(*this, "template");
            const Json& path = node["template"];
            if (!path.is_string())
                Fail(std::string("expected a template's resource path such as "
                                 "\"Templates/LevelItem\", found ") +
                     JsonKind(path));
            const std::string& name = path.get_ref<const std::string&>();
            // m_instancing holds the chain of templates now open, not those already finished, so
            // siblings may use the same template. With A containing B and B containing A, the
            // chain is A, B when A turns up again, and it is refused.
            if (std::find(m_instancing.begin(), m_instancing.end(), name) != m_instancing.end())
                Fail("the template \"" + name +
                     "\" is being built already: a template cannot contain itself");
            if (m_instancing.size() >= kMaxInstanceDepth)
                Fail("templates instance templates more than " + std::to_string(kMaxInstanceDepth) +
                     " deep here; flatten them");
            std::string error;
            source = std::static_pointer_cast<Template>(
                Resources::TryLoad(name, typeid(Template), error));
            if (!source) Fail(error);
            // Pushed last, after the checks that can fail, so those need no pop. Both ways out of
            // the build below remove it again.
            m_instancing.push_back(name);
        }
        m_templates.push_back(source);

        // Values of the instance are read, and its references resolved, in the instancing
        // file.
        const Place outer = CurrentPlace();
        const std::vector<std::string> outerPath = m_path;
        // Growing the vector may move the scopes, which is why a Place holds an index and not a
        // pointer.
        m_scopes.emplace_back();
        // The suffix needs the instance's own path, so it is put together before m_path is
        // cleared. Adding the outer suffix makes nested instances list their places from the
        // innermost outwards.
        Enter(Place{source->Source(),
                    " (in the instance of \"" + m_instancing.back() + "\" at " + outer.source +
                        ": " + CurrentPath() + ")" + outer.instancedAt,
                    m_scopes.size() - 1});
        m_path.clear();
        bool templateActive = true;
        GameObject* built = nullptr;
        try {
            // The template's root counts as a root only if the instance is one. As a child of
            // another object it gets null and takes its active flag directly.
            built = &BuildObject(source->Root(), parent, rootActive ? &templateActive : nullptr);
        } catch (...) {
            Enter(outer);
            m_path = outerPath;
            m_instancing.pop_back();
            throw;
        }
        Enter(outer);
        m_path = outerPath;
        m_instancing.pop_back();
        GameObject& go = *built;
        // The template's own flag is the default; an "active" key on the instance replaces it in
        // the next step.
        if (rootActive) *rootActive = templateActive;
        try {
            ApplyInstanceKeys(node, go, rootActive);
        } catch (...) {
            // BuildObject has returned, so its handler no longer covers this root, and Run has not
            // received it yet.
            if (rootActive != nullptr) m_world.Destroy(go);
            throw;
        }
        return go;
    }

    // Applies the keys the instance has and leaves the rest as the template set them. The presence
    // tests matter: without them the fallbacks of the Read functions would overwrite the template,
    // so that a template scaled to [2, 2, 2] would fall back to [1, 1, 1] in an instance that
    // gives no "scale".
    void ApplyInstanceKeys(const Json& node, GameObject& go, bool* rootActive) {
        if (auto name = node.find("name"); name != node.end()) {
            PathScope scope(*this, "name");
            std::string objectName;
            ReadField(*name, objectName, *this);
            go.SetName(std::move(objectName));
        }
        if (node.contains("active")) {
            const bool active = ReadBool(node, "active", true);
            if (rootActive)
                *rootActive = active;
            else
                go.SetActive(active);
        }
        if (node.contains("static")) go.SetStatic(ReadBool(node, "static", false));
        Transform& t = go.GetTransform();
        if (node.contains("position")) t.SetLocalPosition(ReadVec3(node, "position", {}));
        if (node.contains("rotation")) t.SetLocalRotation(ReadRotation(node));
        if (node.contains("scale")) t.SetLocalScale(ReadVec3(node, "scale", glm::vec3(1.0f)));
        // Goes into the instancing file's id space. An id the template gave its own root stays in
        // the copy's space, so one object can be known by a different id in each.
        AddId(node, go);
        auto set = node.find("set");
        if (set == node.end()) return;
        PathScope scope(*this, "set");
        ExpectObject(*set);
        for (auto& [key, fields] : set->items()) {
            PathScope item(*this, key);
            ExpectObject(fields);
            Component& target = FindInstanceComponent(go, key);
            // FindInstanceComponent returns components the registry knows, so info is not null
            // here.
            const TypeInfo* info = TypeRegistry::Instance().Find(target);
            std::vector<std::string> fieldNames;
            for (const FieldInfo* f : info->AllFields()) fieldNames.push_back(f->name);
            // Names are checked now for the same reason as in BuildComponent: SetFields would skip
            // an unknown one.
            for (auto& [field, value] : fields.items()) {
                if (info->FindField(field)) continue;
                PathScope at(*this, field);
                std::string closest = ClosestName(field, fieldNames);
                Fail(info->name + " has no field \"" + field + "\"" +
                     (closest.empty() ? "" : " (did you mean \"" + closest + "\"?)"));
            }
            // The template's own entry for this component was queued during BuildObject, so this
            // one is applied later and wins. A field set to [0, 0] there and to [-240, 240] here
            // ends as [-240, 240]; fields not named here keep the template's value.
            m_pending.push_back(PendingFields{&target, info, &fields, m_path, CurrentPlace()});
        }
    }

    // "Type" is the first component of that type on the instance's root; "Glow/Image" the
    // first Image on its child "Glow" (child names, then the type).
    Component& FindInstanceComponent(GameObject& root, const std::string& key) {
        GameObject* object = &root;
        size_t start = 0;
        // Each round takes one child name. For "Glow/Image" the slash is at 4, the child is "Glow"
        // and start becomes 5, which leaves "Image" as the type. A key without a slash skips the
        // loop and stays on the root.
        for (size_t slash = key.find('/'); slash != std::string::npos;
             start = slash + 1, slash = key.find('/', start)) {
            const std::string child = key.substr(start, slash - start);
            GameObject* found = nullptr;
            // Testing `found` keeps the first of several children with the same name.
            object->GetTransform().ForEachChild([&](Transform& c) {
                if (!found && !c.IsDestroyed() && c.GetGameObject().Name() == child)
                    found = &c.GetGameObject();
            });
            if (!found)
                Fail("\"" + object->Name() + "\" has no child \"" + child +
                     "\"; a key of \"set\" is a component type, after the names of the "
                     "children that lead to its object (\"Glow/Image\")");
            object = found;
        }
        const std::string type = key.substr(start);
        for (auto& c : object->Components()) {
            // The object's Transform is passed over; an instance sets its position, rotation and
            // scale with keys of their own.
            if (c->IsDestroyed() || c.get() == &object->GetTransform()) continue;
            if (ComponentIsNamed(*c, type) && TypeRegistry::Instance().Find(*c)) return *c;
        }
        Fail("\"" + object->Name() + "\" has no " + type + " component to set fields of");
    }

    // Fields go in registration order, base fields first, after every object and component
    // of the file exists, so references may point anywhere in it.
    void SetFields() {
        for (PendingFields& p : m_pending) {
            // Restores the path and place the values were written in, so that ids resolve in the
            // right file or copy and errors name the right spot.
            m_path = p.path;
            Enter(p.place);
            for (const FieldInfo* field : p.info->AllFields()) {
                // A field absent from the data keeps what it has: the value the component was
                // created with, or one set by an earlier entry.
                auto it = p.json->find(field->name);
                if (it == p.json->end()) continue;
                PathScope scope(*this, field->name);
                try {
                    // The field's reader gets this object as its FieldReader and calls back for
                    // references, resources and failures. Errors raised by Fail already carry
                    // their path and pass through; a bare JSON exception does not, so it is
                    // wrapped.
                    field->read(*p.component, *it, *this);
                } catch (const Json::exception& e) {
                    Fail(std::string("the value could not be read (") + e.what() + ")");
                }
            }
        }
    }

    // Every required reference is set once all fields are, whether the template or its
    // instance's "set" gave it; the message names where the component was written.
    void CheckRequiredFields() {
        std::unordered_set<const Component*> seen;
        for (const PendingFields& p : m_pending) {
            // A component changed through "set" is in the queue more than once. The first entry
            // comes from BuildComponent, so the error points at the component itself and not at
            // the override.
            if (!seen.insert(p.component).second) continue;
            for (const FieldInfo* field : p.info->AllFields()) {
                // Looks at the live component and not at the JSON, so it makes no difference which
                // entry set the field.
                if (!field->Required() || field->isSet(*p.component)) continue;
                m_path = p.path;
                Enter(p.place);
                Fail(p.info->name + " on \"" + p.component->GetGameObject().Name() + "\" needs \"" +
                     field->name + "\", which is missing or empty; set it to " + field->setTo);
            }
        }
    }

    // The file being read at the moment; Enter changes it when an instance begins or ends and for
    // each queued entry.
    std::string m_source;
    // For a template instance: where it was written, appended to messages.
    std::string m_instancedAt;
    World& m_world;
    // Null when a list of roots is built. Otherwise the template that holds the outside references
    // and resources its JSON refers to by index.
    const Template* m_clone;
    // Segments from the document's root to the value being read, each with its slash; Run may seed
    // the first with a longer prefix.
    std::vector<std::string> m_path;
    // One id space for the file, and one more for each template instance in it.
    std::vector<std::unordered_map<std::string, IdTarget>> m_scopes;
    // Index in m_scopes of the id space in use; 0 is the file's own.
    size_t m_scope = 0;
    std::vector<PendingFields> m_pending;
    // The templates being built, innermost last (a template containing itself is refused).
    std::vector<std::string> m_instancing;
    // Keeps the instanced templates' data alive until the fields are set.
    std::vector<std::shared_ptr<Template>> m_templates;
};

// ---------------------------------------------------------------------------------------
// Writing

class TemplateWriter final : public FieldWriter {
public:
    // The template is filled while writing: outside references and resources are appended to its
    // lists as fields mention them.
    explicit TemplateWriter(Template& out) : m_out(out) {}

    // The order matters. Ids are given to the whole tree first, because a field may refer to an
    // object written later, and unused ids can be dropped only after the last field has recorded
    // its references.
    Json Write(const GameObject& root) {
        m_root = &root;
        AssignIds(root);
        Json json = WriteObject(root);
        DropUnusedIds(json);
        return json;
    }

    void WriteReference(const Object* target, Json& out) override {
        if (!target) {
            out = nullptr;
            return;
        }
        // A target inside the tree is written by id, so the copy will refer to its own
        // counterpart. One outside is stored as it is, and the copy will refer to the same object
        // as the original.
        if (auto it = m_ids.find(target); it != m_ids.end()) {
            m_used.insert(it->second);
            out = Json{{"ref", it->second}};
            return;
        }
        auto& external = m_out.m_external;
        // Looks for an earlier mention, so several references to one outside object share an
        // index.
        auto at = std::find_if(external.begin(), external.end(),
                               [&](const Ref<Object>& r) { return r.Get() == target; });
        size_t index = static_cast<size_t>(at - external.begin());
        if (at == external.end()) external.emplace_back(const_cast<Object*>(target));
        out = Json{{"external", index}};
    }

    void WriteResource(const std::shared_ptr<void>& asset, const std::type_info&,
                       Json& out) override {
        if (!asset) {
            out = nullptr;
            return;
        }
        auto& assets = m_out.m_assets;
        // Compared by pointer, so a resource used by many fields is stored once.
        auto at = std::find(assets.begin(), assets.end(), asset);
        size_t index = static_cast<size_t>(at - assets.begin());
        if (at == assets.end()) assets.push_back(asset);
        out = Json{{"asset", index}};
    }

private:
    // The size of the map serves as the counter. For a root whose Transform comes first, the
    // object gets "#0", the Transform shares it as the second entry, and the next component gets
    // "#2". Numbers may be skipped but none is given twice.
    void AssignIds(const GameObject& go) {
        std::string id = "#" + std::to_string(m_ids.size());
        m_ids[&go] = id;
        for (auto& c : go.Components()) {
            if (c->IsDestroyed()) continue;
            // A Transform is reached through its object's id.
            m_ids[c.get()] =
                c.get() == &go.GetTransform() ? id : "#" + std::to_string(m_ids.size());
        }
        go.GetTransform().ForEachChild([this](Transform& child) {
            if (!child.IsDestroyed()) AssignIds(child.GetGameObject());
        });
    }

    // Writes the keys BuildObject reads, leaving out "active" and "static" where they have the
    // default BuildObject assumes. Destroyed components and children are skipped here just as in
    // AssignIds, so each lookup in m_ids finds an entry.
    Json WriteObject(const GameObject& go) {
        Json json = Json::object();
        json["name"] = go.Name();
        json["id"] = m_ids.at(&go);
        if (!go.ActiveSelf()) json["active"] = false;
        if (go.IsStatic()) json["static"] = true;
        const Transform& t = go.GetTransform();
        WriteField(json["position"], t.LocalPosition(), *this);
        WriteField(json["rotation"], t.LocalRotation(), *this);
        WriteField(json["scale"], t.LocalScale(), *this);
        Json components = Json::array();
        for (auto& owned : go.Components()) {
            const Component* c = owned.get();
            if (c->IsDestroyed() || c == &t) continue;
            const TypeInfo* info = TypeRegistry::Instance().Find(*c);
            // Refused with an exception, because leaving the component out would give a copy that
            // silently differs from the original.
            if (!info || !info->create) {
                throw TemplateError(
                    "cannot copy \"" + m_root->Name() + "\": its object \"" + go.Name() +
                    "\" has a " + SimpleTypeName(typeid(*c)) +
                    ", which is not registered; register it with ENGINE_REGISTER_COMPONENT");
            }
            Json entry = Json::object();
            entry["type"] = info->name;
            entry["id"] = m_ids.at(c);
            if (!c->IsEnabled()) entry["enabled"] = false;
            // Indexing with the field's name creates the member, and the field's writer fills it,
            // calling back here for references and resources.
            for (const FieldInfo* f : info->AllFields()) f->write(*c, entry[f->name], *this);
            components.push_back(std::move(entry));
        }
        if (!components.empty()) json["components"] = std::move(components);
        Json children = Json::array();
        t.ForEachChild([&](Transform& child) {
            if (!child.IsDestroyed()) children.push_back(WriteObject(child.GetGameObject()));
        });
        if (!children.empty()) json["children"] = std::move(children);
        return json;
    }

    // Needs an "id" on each object and component, as WriteObject gives them. Children are walked
    // by recursion; a component has no lists below it and just loses its id when nothing refers to
    // it.
    void DropUnusedIds(Json& object) {
        if (!m_used.count(object["id"].get<std::string>())) object.erase("id");
        for (const char* list : {"components", "children"}) {
            auto it = object.find(list);
            if (it == object.end()) continue;
            for (Json& item : *it) {
                if (std::string(list) == "children") {
                    DropUnusedIds(item);
                } else if (!m_used.count(item["id"].get<std::string>())) {
                    item.erase("id");
                }
            }
        }
    }

    // The template being filled; it belongs to the caller and must outlive the writer.
    Template& m_out;
    const GameObject* m_root = nullptr;
    // Ids by address for the tree being copied. Being absent from this map is what makes a target
    // an outside one.
    std::unordered_map<const Object*, std::string> m_ids;
    std::unordered_set<std::string> m_used;
};

// ---------------------------------------------------------------------------------------

Template::Template(std::unique_ptr<Json> root, std::string source)
    : m_source(std::move(source)), m_root(std::move(root)) {}

// Defined here, where the JSON header has made the type complete, as the unique_ptr needs to
// delete the tree.
Template::~Template() = default;

// Reads the text twice: first a scan for nesting and oversized numbers, then the parse that builds
// the tree. The tree is moved into the template, so a large file is not copied once more.
std::shared_ptr<Template> Template::Parse(std::string_view text, std::string source) {
    NestingScan scan;
    // The result is ignored on purpose. A syntax error makes the scan return false with no problem
    // recorded, and the parse below then reports it.
    Json::sax_parse(text.begin(), text.end(), &scan);
    if (!scan.problem.empty()) throw TemplateError(source + ": " + scan.problem);
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 2, column 5: ..." -> "line 2,
        // column 5: ..."
        std::string what = e.what();
        if (auto at = what.find(" at line "); at != std::string::npos)
            what = what.substr(at + 4);
        else if (auto colon = what.find("] "); colon != std::string::npos)
            what = what.substr(colon + 2);
        throw TemplateError(source + ": malformed JSON: " + what);
    }
    if (!root.is_object()) return FromJson(root, std::move(source));  // reports the root's kind
    return std::shared_ptr<Template>(
        new Template(std::make_unique<Json>(std::move(root)), std::move(source)));
}

// Copies the tree, so the template does not depend on the caller's JSON staying alive.
std::shared_ptr<Template> Template::FromJson(const Json& root, std::string source) {
    if (!root.is_object())
        throw TemplateError(source + ": /: a template is one object (with \"name\"), found " +
                            JsonKind(root));
    return std::shared_ptr<Template>(new Template(std::make_unique<Json>(root), std::move(source)));
}

std::shared_ptr<Template> Template::FromObject(const GameObject& original) {
    auto out = std::shared_ptr<Template>(
        new Template(std::make_unique<Json>(), "copy of \"" + original.Name() + "\""));
    // Frees the copy from the check for required fields in Run, so an object that lacks one can
    // still be cloned.
    out->m_fromObject = true;
    TemplateWriter writer(*out);
    *out->m_root = writer.Write(original);
    return out;
}

// Empty when the root has no "name" of its own, as an instance that keeps its template's name may
// not.
std::string Template::Name() const {
    auto it = m_root->find("name");
    return it != m_root->end() && it->is_string() ? it->get<std::string>() : std::string();
}

// For a template made from an object, "external" and "asset" appear as bare indices, which mean
// nothing without that template's lists.
std::string Template::Dump() const {
    return m_root->dump(2);
}

// Passes the source as the clone as well, so a template made by FromObject finds its outside
// references and resources. The empty path makes errors at the root read "/". One root goes in, so
// the result has a front.
GameObject& Instantiate(const Template& source, Transform* parent) {
    World& world = parent ? parent->GetWorld() : World::Current();
    TemplateInstantiator instantiator(source.Source(), world, &source);
    return *instantiator.Run({{&source.Root(), ""}}, parent).front();
}

std::vector<GameObject*> InstantiateRoots(const Json& roots, const std::string& source,
                                          const std::string& path, World& world) {
    // One instantiator for the whole list gives the roots a shared id space, and no field is set
    // before the last root is built. With no clone, "external" and "asset" values are refused.
    TemplateInstantiator instantiator(source, world, nullptr);
    if (!roots.is_array())
        throw TemplateError(source + ": " + path + ": expected an array of objects, found " +
                            JsonKind(roots));
    std::vector<std::pair<const Json*, std::string>> list;
    // The list points into `roots`, which must stay unchanged during the call. Its paths read
    // "/roots/0", "/roots/1" and so on; an empty array gives an empty result.
    for (size_t i = 0; i < roots.size(); ++i)
        list.emplace_back(&roots[i], path + "/" + std::to_string(i));
    return instantiator.Run(list, nullptr);
}

// Copies by way of a temporary template, whose root is adjusted before the copy is built. Without
// worldPositionStays the original's local position, rotation and scale are kept and so apply
// relative to the new parent.
GameObject& Clone(const GameObject& original, Transform* parent, bool worldPositionStays) {
    if (original.IsDestroyed())
        throw std::logic_error("cannot clone \"" + original.Name() + "\": it was destroyed");
    auto copy = Template::FromObject(original);
    Json& root = *copy->m_root;
    root["name"] = original.Name() + "(Clone)";
    if (worldPositionStays) {
        const Transform& t = original.GetTransform();
        // The world position is turned into the new parent's space. Undoing the parent's rotation
        // works the same way: an object at 120 degrees about y under a parent at 90 gets a local
        // 30.
        glm::vec3 position = parent ? parent->InverseTransformPoint(t.Position()) : t.Position();
        glm::quat rotation =
            parent ? glm::inverse(parent->Rotation()) * t.Rotation() : t.Rotation();
        glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
        glm::vec3 scale = t.LossyScale();
        // Scale is divided axis by axis: a world scale of 3 under a parent of 2 gives 1.5. An axis
        // on which the parent is 0 gets 0 instead of a division by zero.
        for (int i = 0; i < 3; ++i)
            scale[i] = parentScale[i] != 0.0f ? scale[i] / parentScale[i] : 0.0f;
        root["position"] = Json::array({position.x, position.y, position.z});
        // Written x, y, z, w, the order ReadRotation expects of four numbers.
        root["rotation"] = Json::array({rotation.x, rotation.y, rotation.z, rotation.w});
        root["scale"] = Json::array({scale.x, scale.y, scale.z});
    }
    // Without a parent the copy goes to the original's world, not to the current one as in
    // Instantiate.
    World& world = parent ? parent->GetWorld() : original.GetWorld();
    // `copy` must live until Run returns, because the queued fields point into its JSON and
    // indices are looked up in its lists.
    TemplateInstantiator instantiator(copy->Source(), world, copy.get());
    return *instantiator.Run({{&copy->Root(), ""}}, parent).front();
}

}  // namespace engine
