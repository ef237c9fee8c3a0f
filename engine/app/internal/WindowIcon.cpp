/*
 * Looks for the icon's file before loading it, so that an absent icon can be told from one that
 * fails to load.
 */
#include "engine/app/internal/WindowIcon.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/app/internal/Window.h"
#include "engine/core/Console.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"

namespace engine {

void ApplyWindowIcon(Window& window) {
    constexpr const char* kIcon = "ui/icon";
    bool present = false;
    std::error_code ec;
    // One root holding the file is enough. The error_code overload makes a root that cannot be
    // read count as not having it, where the other overload would throw.
    for (const std::filesystem::path& root : Resources::SearchRoots())
        present =
            present || std::filesystem::is_regular_file(root / (std::string(kIcon) + ".png"), ec);
    if (!present) return;
    std::string error;
    auto icon =
        std::static_pointer_cast<Texture>(Resources::TryLoad(kIcon, typeid(Texture), error));
    if (!icon) {
        Console::Warning(error + "; the window keeps the desktop's default icon");
        return;
    }
    window.SetIcon(*icon);
    // The window keeps its own copy; ours is decoded again if something draws it.
    icon->DropPixels();
}

}  // namespace engine
