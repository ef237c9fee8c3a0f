// Images are resources: "1/3" names content/resources/1/3.png (or 1/3.jpg, as the browser
// build ships opaque backgrounds), as a texture or as a sprite covering the whole texture.
// Materials in templates find their textures the same way.
#include "engine/render/ImageFile.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace {
const bool s_imageLoaders = [] {
    Resources::RegisterLoader<Texture>({".png", ".jpg"}, [](const ResourceFile& file) {
        return LoadTexturePng(file.file.string(), file.path);
    });
    // A sprite shares the cached texture, so an image used both ways is loaded once.
    Resources::RegisterLoader<Sprite>({".png", ".jpg"},
                                      [](const ResourceFile& file) -> std::shared_ptr<Sprite> {
                                          auto texture = Resources::Load<Texture>(file.path);
                                          return texture ? Sprite::FromTexture(texture) : nullptr;
                                      });
    SetTextureResolver([](const std::string& path) { return Resources::Load<Texture>(path); });
    return true;
}();
}  // namespace

}  // namespace engine
