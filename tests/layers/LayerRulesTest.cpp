/*
 * Holds the layer check to two things: the real source tree must give no violations, and small
 * made-up trees must give exactly the listed ones. Both tests go through LayerRules::Check and
 * compare the result as text, so file, line, rule and wording are checked together. The made-up
 * trees are written to a temporary folder per case, which keeps one case's files out of the next.
 * The expected texts spell out parts of the tables in LayerRules.cpp, such as the floor order of
 * engine/, so a change to those tables or to a message has to be made here too.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "LayerRules.h"
#include "tests/fixtures/TempFolder.h"

using layers::LayerRules;
using layers::Violation;

namespace {

std::vector<std::string> Texts(const std::vector<Violation>& violations) {
    std::vector<std::string> texts;
    for (const Violation& v : violations) texts.push_back(v.Text());
    return texts;
}

// TAPFALL_SOURCE_DIR must be the repository's root: Check looks for engine/, game/ and the other
// top folders directly below it and skips those it does not find.
TEST(LayerRules, TheSourceTreeKeepsThem) {
    // The violations are joined into one string, so a failure prints them all, one to a line.
    std::string report;
    for (const std::string& text : Texts(LayerRules::Check(TAPFALL_SOURCE_DIR)))
        report += text + "\n";
    EXPECT_EQ(report, "");
}

// A small tree of files, written to a fresh folder, and what the check must say of it.
struct TreeCase {
    const char* name;
    std::map<std::string, std::string> files;
    // In Check's order, by file and then line, not in the order of the files above:
    // engine/core/Bad.h comes before framework/core/Bad.cpp. Empty means the tree must pass.
    std::vector<std::string> expected;
};

// An included file of our own has to be in the tree as well, since Resolve finds only files that
// were read. A name it cannot find is compared with the library names alone, so <glm/glm.hpp>,
// which matches none, passes without a word.
TEST(LayerRules, RefuseWhatBreaksThemNamingFileLineAndRule) {
    // <vector> is neither a file of the tree nor a listed library, so this text breaks no include
    // rule and suits files that only serve as targets.
    const std::string clean = "#include <vector>\n";
    const std::vector<TreeCase> cases = {
        {"the layers below and libraries at home",
         {{"engine/core/Object.h", clean},
          {"engine/physics/PhysicsWorld.cpp", "#include <btBulletDynamicsCommon.h>\n"},
          {"engine/app/Window.h", "#include <SDL2/SDL.h>\n"},
          {"engine/ui/FontRasterizer.cpp", "#include <SDL.h>\n#include <SDL_ttf.h>\n"},
          {"framework/storage/Codec.cpp", "#include <mbedtls/aes.h>\n#include <pugixml.hpp>\n"},
          {"framework/core/Facade.h", "#include \"engine/core/Object.h\"\n"},
          {"framework/core/Facade.cpp", "#include \"Facade.h\"\n"},
          {"game/play/Map.cpp",
           "#include <glm/glm.hpp>\n#include \"framework/core/Facade.h\"\n"
           "#include \"engine/core/Object.h\"\n"},
          // engine tests may use the engine's internal headers
          {"tests/engine/WindowTest.cpp",
           "#include <gtest/gtest.h>\n#include \"engine/app/Window.h\"\n"}},
         {}},
        {"an include of a higher layer",
         {{"engine/core/Object.h", clean},
          {"game/model/XGameData.h", clean},
          {"framework/core/XFacade.h", clean},
          {"framework/core/Bad.cpp",
           "#include \"engine/core/Object.h\"\n#include \"game/model/XGameData.h\"\n"},
          {"engine/core/Bad.h", "#pragma once\n#include \"framework/core/XFacade.h\"\n"}},
         {"engine/core/Bad.h:2: [layer] engine/ may include engine/ only, not "
          "framework/core/XFacade.h",
          "framework/core/Bad.cpp:2: [layer] framework/ may include framework/ and engine/ only, "
          "not game/model/XGameData.h"}},
        {"a relative path out of the layer",
         {{"game/play/XMap.h", clean},
          {"framework/core/Bad.cpp", "#include \"../../game/play/XMap.h\"\n"}},
         {"framework/core/Bad.cpp:1: [layer] framework/ may include framework/ and engine/ only, "
          "not game/play/XMap.h"}},
        {"a test suite reaching above its layer",
         {{"game/model/XGameData.h", clean},
          {"tests/framework/StorageTest.cpp", "#include \"game/model/XGameData.h\"\n"}},
         {"tests/framework/StorageTest.cpp:1: [layer] tests/framework/ may include framework/, "
          "engine/, tests/framework/ and tests/fixtures/ only, not game/model/XGameData.h"}},
        {"Bullet from the framework",
         {{"framework/core/Bad.cpp", "#include <vector>\n\n#include <btBulletDynamicsCommon.h>\n"}},
         {"framework/core/Bad.cpp:3: [library] Bullet belongs in engine/physics/ only, not here: "
          "<btBulletDynamicsCommon.h>"}},
        {"SDL_ttf outside the font rasteriser",
         {{"engine/ui/Text.cpp", "#include <SDL_ttf.h>\n"}},
         {"engine/ui/Text.cpp:1: [library] SDL_ttf belongs in "
          "engine/ui/FontRasterizer.cpp only, "
          "not here: <SDL_ttf.h>"}},
        {"a header that hands a library on, directly or through another",
         {{"engine/render/GlRenderer.h", "#include <epoxy/gl.h>\n"},
          {"engine/render/RenderSystem.h", "#include \"GlRenderer.h\"\n"},
          {"engine/render/RenderSystem.cpp", "#include \"engine/render/RenderSystem.h\"\n"},
          {"engine/ui/Canvas.cpp", "#include \"engine/render/RenderSystem.h\"\n"},
          {"game/play/XMap.cpp", "#include \"engine/render/GlRenderer.h\"\n"}},
         {"engine/ui/Canvas.cpp:1: [library] OpenGL belongs in engine/render/ only, not here: "
          "engine/render/RenderSystem.h hands on <epoxy/gl.h>",
          "game/play/XMap.cpp:1: [library] OpenGL belongs in engine/render/ only, not here: "
          "engine/render/GlRenderer.h hands on <epoxy/gl.h>"}},
        {"a room including one on its own floor or above",
         {{"engine/core/Object.h", clean},
          {"engine/ui/Canvas.h", clean},
          {"engine/tween/Tween.h", clean},
          {"engine/physics/Body.cpp",
           "#include \"engine/core/Object.h\"\n#include \"engine/tween/Tween.h\"\n"},
          {"engine/core/Bad.cpp", "#include \"engine/ui/Canvas.h\"\n"}},
         {"engine/core/Bad.cpp:1: [floor] engine/core/ may not include engine/ui/Canvas.h, which "
          "is above it (engine/: routine < core < resources, tween, physics < render, audio < "
          "app < ui < services)",
          "engine/physics/Body.cpp:2: [floor] engine/physics/ may not include "
          "engine/tween/Tween.h, which is on its own floor (engine/: routine < core < "
          "resources, tween, physics < render, audio < app < ui < services)"}},
        {"an internal header reached from another room",
         {{"engine/render/internal/GlRenderer.h", clean},
          {"engine/render/RenderSystem.cpp", "#include \"engine/render/internal/GlRenderer.h\"\n"},
          {"tests/engine/GlRendererTest.cpp", "#include \"engine/render/internal/GlRenderer.h\"\n"},
          {"engine/ui/Canvas.cpp", "#include \"engine/render/internal/GlRenderer.h\"\n"}},
         {"engine/ui/Canvas.cpp:1: [internal] engine/render/internal/GlRenderer.h is internal to "
          "engine/render/; use the headers beside internal/ instead"}},
        {"a room the inner order does not list",
         {{"engine/newroom/Thing.h", clean}},
         {"engine/newroom/Thing.h: [undeclared] engine/newroom/ has no place in the inner order "
          "of engine/ (routine < core < resources, tween, physics < render, audio < app < ui < "
          "services); give it a floor in tests/layers/LayerRules.cpp"}},
        {"a folder without a declared layer",
         {{"tests/newsuite/Test.cpp", clean}},
         {"tests/newsuite/Test.cpp: [undeclared] no layer is declared for this folder; declare "
          "the layers it sees in tests/layers/LayerRules.cpp"}},
    };
    for (const TreeCase& c : cases) {
        // The cases share one EXPECT_EQ, so the name is what tells which of them failed.
        SCOPED_TRACE(c.name);
        const tapfall_test::TempFolder root("layers");
        for (const auto& [path, text] : c.files) root.Write(path, text);
        // The whole list must match, so an unexpected violation fails too. That is why lawful
        // includes stand beside the faulty ones: RenderSystem.cpp may use its own room's internal
        // header, while Canvas.cpp may not.
        EXPECT_EQ(Texts(LayerRules::Check(root.Path())), c.expected);
    }
}

}  // namespace
