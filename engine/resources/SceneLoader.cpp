#include "engine/resources/SceneLoader.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/World.h"
#include "engine/resources/Template.h"

namespace engine {

std::vector<Ref<GameObject>> LoadSceneFromText(std::string_view text, const std::string& source,
                                               World& world) {
    // Parsing first: a scene that does not even parse leaves the running one alone.
    auto parsed = Template::Parse(text, source);
    const Json& root = parsed->Root();
    for (auto& [key, value] : root.items())
        if (key != "roots")
            throw TemplateError(source + ": /" + key +
                                ": unknown key; a scene file holds \"roots\"");
    auto roots = root.find("roots");
    if (roots == root.end())
        throw TemplateError(source + ": /: a scene file needs \"roots\", an array of objects");
    world.UnloadScene();
    std::vector<Ref<GameObject>> out;
    for (GameObject* go : InstantiateRoots(*roots, source, "/roots", world)) out.emplace_back(go);
    return out;
}

std::vector<Ref<GameObject>> LoadScene(const std::filesystem::path& file, World& world) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw TemplateError(
            file.string() +
            ": the scene file cannot be opened; check the path and the content folder");
    std::ostringstream text;
    text << in.rdbuf();
    return LoadSceneFromText(text.str(), file.string(), world);
}

std::vector<Ref<GameObject>> LoadScene(const std::filesystem::path& file) {
    return LoadScene(file, World::Current());
}

}  // namespace engine
