// What the page and its tests may ask of the running game's scene, through the platform's
// page queries: where a UI element is drawn ("element-rect"), so the browser tests tap what
// the scene puts there instead of numbers copied from it.
#if defined(__EMSCRIPTEN__)

#include <string>
#include <string_view>

#include "engine/app/WebPlatform.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

namespace {

// "x y w h" in drawable pixels from the top left of the canvas, or "" when the scene has no
// active element by that path.
std::string ElementRect(engine::World& world, std::string_view path) {
    engine::GameObject* go = world.FindPath(path);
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
