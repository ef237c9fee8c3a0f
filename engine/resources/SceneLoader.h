#pragma once
// Scene files: the roots of a whole scene, in the template format.
//
//   {"roots": [{"name": "Main Camera", ...}, {"name": "Canvas", ...}, ...]}
//
// Ids are shared by all roots, so an object under one root may reference one under
// another. Every root is built, and its fields set, before any of them awakes.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class World;

// Reads and checks the file, unloads the current scene (World::UnloadScene: every root
// but those kept across loads), then builds the new one and returns its roots. A file
// that cannot be read or holds bad data throws TemplateError naming the file and the JSON
// path; if the file cannot be read or parsed the current scene is left as it was, and no
// object of a scene with bad data remains.
std::vector<Ref<GameObject>> LoadScene(const std::filesystem::path& file, World& world);
std::vector<Ref<GameObject>> LoadScene(const std::filesystem::path& file);

// The same from text; `source` names it in error messages.
std::vector<Ref<GameObject>> LoadSceneFromText(std::string_view text, const std::string& source,
                                               World& world);

}  // namespace engine
