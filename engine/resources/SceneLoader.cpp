/*
 * Replaces the world's current scene with the one a JSON text describes. LoadScene reads the file
 * into a string and hands it to LoadSceneFromText, which parses it, checks the top-level keys,
 * unloads the old scene and has InstantiateRoots build the new roots. Failures in reading, parsing
 * or the key checks throw before the unload.
 */
#include "engine/resources/SceneLoader.h"

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/resources/RegularFile.h"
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
    // What follows can still throw, as when "roots" is not an array; the old scene is gone by
    // then.
    world.UnloadScene();
    std::vector<Ref<GameObject>> out;
    for (GameObject* go : InstantiateRoots(*roots, source, "/roots", world)) out.emplace_back(go);
    return out;
}

std::vector<Ref<GameObject>> LoadScene(const std::filesystem::path& file, World& world) {
    // The whole game in one file is a few hundred kilobytes.
    constexpr FileKind kScene{"scene", 16 << 20};
    std::string text;
    try {
        text = RegularFile::ReadAll(file, kScene);
    } catch (const RegularFileError& e) {
        // Rethrown as TemplateError, so an unreadable file and bad data reach the caller as one
        // type.
        throw TemplateError(std::string(e.what()) + "; check the path and the content folder");
    }
    return LoadSceneFromText(text, file.string(), world);
}

std::vector<Ref<GameObject>> LoadScene(const std::filesystem::path& file) {
    return LoadScene(file, World::Current());
}

}  // namespace engine
