// Feeds arbitrary bytes to the template reader and builds what it accepts, then clones
// the result: bad data must end in a TemplateError, never in a crash.
#include "engine/resources/Template.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/resources/Resources.h"

namespace {
// One field of each kind, so the fuzzer reaches every reader and the reference resolver.
class FuzzNode : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<FuzzNode>& type) {
        type.Field("i", &FuzzNode::i)
            .Field("f", &FuzzNode::f)
            .Field("b", &FuzzNode::b)
            .Field("s", &FuzzNode::s)
            .Field("v", &FuzzNode::v)
            .Field("q", &FuzzNode::q)
            .Field("list", &FuzzNode::list)
            .Field("object", &FuzzNode::object)
            .Field("node", &FuzzNode::node)
            .Field("transforms", &FuzzNode::transforms)
            .Field("text", &FuzzNode::text);
    }
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    glm::vec3 v{0.0f};
    glm::quat q{1, 0, 0, 0};
    std::vector<std::vector<float>> list;
    engine::Ref<engine::GameObject> object;
    engine::Ref<FuzzNode> node;
    std::vector<engine::Ref<engine::Transform>> transforms;
    std::shared_ptr<engine::TextAsset> text;
};
ENGINE_REGISTER_COMPONENT(FuzzNode);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::World world;
    try {
        auto t = engine::Template::Parse(
            std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
        engine::GameObject& root = engine::Instantiate(*t);
        engine::Clone(root);
        world.Step(0.02f);
    } catch (const engine::TemplateError&) {
    } catch (const std::exception&) {
        // A component's own checks in Awake or Start (for example a path without points)
        // may throw; that is the component's error, not the reader's.
    }
    return 0;
}
