// What the page and its tests may ask of the running game's scene, through the platform's
// page queries: where a UI element is drawn ("element-rect"), so the browser tests tap what
// the scene puts there instead of numbers copied from it.
#if defined(__EMSCRIPTEN__)

#include <string>
#include <string_view>
#include <vector>

#include "engine/app/WebPlatform.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

namespace {

engine::GameObject* FindBelow(const engine::Transform& at, std::string_view name) {
    if (at.GetGameObject().Name() == name) return &at.GetGameObject();
    engine::GameObject* found = nullptr;
    at.ForEachChild([&](const engine::Transform& child) {
        if (!found) found = FindBelow(child, name);
    });
    return found;
}

// "StartPanel/StartButton": the first object named StartPanel, then its child StartButton.
engine::GameObject* FindPath(engine::World& world, std::string_view path) {
    std::vector<std::string_view> names;
    for (size_t start = 0;;) {
        const size_t slash = path.find('/', start);
        names.push_back(path.substr(start, slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    engine::GameObject* at = nullptr;
    for (const engine::Transform* root : world.Roots())
        if (!at) at = FindBelow(*root, names[0]);
    for (size_t i = 1; at && i < names.size(); ++i) {
        engine::GameObject* child = nullptr;
        at->GetTransform().ForEachChild([&](const engine::Transform& c) {
            if (!child && c.GetGameObject().Name() == names[i]) child = &c.GetGameObject();
        });
        at = child;
    }
    return at;
}

// "x y w h" in drawable pixels from the top left of the canvas, or "" when the scene has no
// active element by that path.
std::string ElementRect(engine::World& world, std::string_view path) {
    engine::GameObject* go = FindPath(world, path);
    const auto* rect =
        go && go->ActiveInHierarchy() ? go->GetComponent<engine::RectTransform>() : nullptr;
    const auto r = rect ? rect->ScreenRect() : std::nullopt;
    if (!r) return {};
    const float height = float(world.GetSystem<engine::Screen>().Height());
    return std::to_string(r->min.x) + " " + std::to_string(height - r->Max().y) + " " +
           std::to_string(r->size.x) + " " + std::to_string(r->size.y);
}

const bool s_registered = [] {
    engine::SetPageQuery("element-rect", ElementRect);
    return true;
}();

}  // namespace

#endif
