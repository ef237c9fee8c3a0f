// What the page and its tests may ask of the running game's scene, through the platform's
// page queries: where a UI element is drawn ("element-rect"), so the browser tests tap what
// the scene puts there instead of numbers copied from it; where every button the player
// can see is ("buttons"); the margins the game keeps clear ("safe-area"); and the game's
// events ("trace", see PageQueries.h).
#if defined(__EMSCRIPTEN__)

#include "tools/tapfall/web/PageQueries.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "engine/app/WebPlatform.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace {

// "x y w h" in drawable pixels from the top left of the canvas, or "" when it is not laid
// out on the screen.
std::string RectText(engine::World& world, const engine::GameObject& go) {
    const auto* rect = go.GetComponent<engine::RectTransform>();
    const auto r = rect ? rect->ScreenRect() : std::nullopt;
    if (!r) return {};
    const float height = float(world.GetSystem<engine::Screen>().Height());
    return std::to_string(r->min.x) + " " + std::to_string(height - r->Max().y) + " " +
           std::to_string(r->size.x) + " " + std::to_string(r->size.y);
}

// "" when the scene has no active element by that path.
std::string ElementRect(engine::World& world, std::string_view path) {
    engine::GameObject* go = world.FindPath(path);
    return go && go->ActiveInHierarchy() ? RectText(world, *go) : std::string();
}

std::string PathOf(const engine::GameObject& go) {
    std::string path = go.Name();
    for (const engine::Transform* t = go.GetTransform().Parent(); t; t = t->Parent())
        path = t->GetGameObject().Name() + "/" + path;
    return path;
}

// One line per active button: its path from the root, then its rectangle as above.
std::string Buttons(engine::World& world, std::string_view) {
    std::string out;
    for (engine::Transform* root : world.Roots()) {
        if (!root->GetGameObject().ActiveInHierarchy()) continue;
        for (engine::Button* button :
             root->GetGameObject().GetComponentsInChildren<engine::Button>())
            if (std::string rect = RectText(world, button->GetGameObject()); !rect.empty())
                out += PathOf(button->GetGameObject()) + " " + rect + "\n";
    }
    return out;
}

// "left bottom right top" in drawable pixels, as the screen holds them.
std::string SafeArea(engine::World& world, std::string_view) {
    const glm::vec4 insets = world.GetSystem<engine::Screen>().SafeAreaInsets();
    return std::to_string(insets.x) + " " + std::to_string(insets.y) + " " +
           std::to_string(insets.z) + " " + std::to_string(insets.w);
}

// The trace's latest lines and the number of the first one kept.
struct KeptTrace {
    static constexpr size_t kLimit = 20000;
    std::deque<std::string> lines;
    uint64_t first = 0;
};

KeptTrace& Kept() {
    static KeptTrace kept;
    return kept;
}

std::string TraceFrom(engine::World&, std::string_view argument) {
    uint64_t from = 0;
    std::from_chars(argument.data(), argument.data() + argument.size(), from);
    const KeptTrace& kept = Kept();
    const uint64_t end = kept.first + kept.lines.size();
    std::string out = std::to_string(end) + "\n";
    for (uint64_t i = std::max(from, kept.first); i < end; ++i)
        out += kept.lines[i - kept.first] + "\n";
    return out;
}

const bool s_registered = [] {
    engine::SetPageQuery("element-rect", ElementRect);
    engine::SetPageQuery("buttons", Buttons);
    engine::SetPageQuery("safe-area", SafeArea);
    engine::SetPageQuery("trace", TraceFrom);
    return true;
}();

}  // namespace

engine::Trace::Sink PageTraceSink() {
    return [](const std::string& line) {
        KeptTrace& kept = Kept();
        kept.lines.push_back(line);
        if (kept.lines.size() > KeptTrace::kLimit) {
            kept.lines.pop_front();
            ++kept.first;
        }
    };
}

#endif
