// Feeds arbitrary bytes to the scene reader: a scene that does not parse or build must
// end in a TemplateError and leave the running scene alone, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/World.h"
#include "engine/resources/SceneLoader.h"
#include "engine/resources/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::World world;
    engine::GameObject& kept = world.CreateObject("Kept");
    kept.DontDestroyOnLoad();
    try {
        engine::LoadSceneFromText(std::string(reinterpret_cast<const char*>(data), size),
                                  "fuzz-scene.json", world);
        world.Step(0.02f);
    } catch (const std::exception&) {
        // A component's own checks in Awake or Start may throw; that is not the reader's fault.
    }
    if (kept.IsDestroyed()) __builtin_trap();  // a scene load never takes persistent objects
    return 0;
}
