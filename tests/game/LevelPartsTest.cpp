/*
 * Exercises single parts of a level without playing it: the material that XItemDown makes when it
 * opens under a ground, the shared material that a map hands to its renderers, and the lookup of
 * background pictures. The first two build their objects in the fixture's world; the last changes
 * the global resource roots and has to put them back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "GameFixture.h"
#include "LevelBuilder.h"
#include "engine/render/ImageFile.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Resources.h"
#include "game/play/XItemDown.h"

namespace {

using namespace gametest;
namespace fs = std::filesystem;

using LevelPartsTest = PlayFixture;

TEST_F(LevelPartsTest, ItemDownMovesUnderTheGroundWithItsOwnAlignedMaterial) {
    auto& ground = world.CreateObject("ground");
    ground.GetTransform().SetPosition({1, 0, 0});
    auto& down = world.CreateObject("down");
    down.GetTransform().SetPosition({3, -1, 0});
    down.GetTransform().SetLocalScale({3, 1, 1});
    auto& renderer = down.AddComponent<engine::MeshRenderer>();
    auto& item = down.AddComponent<XItemDown>();
    item.m_material = std::make_shared<engine::Material>();
    item.m_material->SetColor({0, 0, 1, 1});

    item.Open(ground.GetTransform());
    EXPECT_EQ(down.GetTransform().Parent(), &ground.GetTransform());
    // Compared exactly: the new parent is at x 1, so the local x becomes 2 while the world
    // position stays at 3.
    EXPECT_EQ(down.GetTransform().Position(), glm::vec3(3, -1, 0)) << "keeps its world position";
    ASSERT_EQ(renderer.Materials().size(), 1u);
    EXPECT_NE(renderer.Materials()[0], item.m_material)
        << "a new material copied from the authored one";
    EXPECT_EQ(renderer.Materials()[0]->Color(), glm::vec4(0, 0, 1, 1));
    // Local x 2 and width 3 in the ground's frame: offset 2 - 1.5 + 0.5 = 1.
    EXPECT_EQ(renderer.Materials()[0]->TextureOffset(), glm::vec2(1, 0));
    EXPECT_EQ(renderer.Materials()[0]->TextureScale(), glm::vec2(3, 1));
}

TEST_F(LevelPartsTest, UpdateMaterialGivesEveryRendererBelowTheMapOneMaterial) {
    auto& map =
        Build(Map({Ground("ground", 0, 4), Group("g", "ground", {Piece("p", {{{0, 3, 0}}})})}));
    map.m_material = std::make_shared<engine::Material>();
    map.UpdateMaterial();
    auto renderers = map.GetGameObject().GetComponentsInChildren<engine::MeshRenderer>(true);
    // One renderer belongs to the ground and one to the piece; map and group have none. The true
    // passed above includes inactive objects.
    ASSERT_EQ(renderers.size(), 2u) << "the hidden piece's renderer too";
    for (auto* r : renderers)
        EXPECT_EQ(r->Materials(), std::vector<std::shared_ptr<engine::Material>>{map.m_material});
}

TEST_F(LevelPartsTest, BackgroundPictureOfALevel) {
    fs::path root = dataDir / "resources";
    fs::create_directories(root / "1");
    engine::SavePng((root / "1" / "3.png").string(),
                    engine::Texture("bg", 1, 1, {10, 20, 30, 255}));
    engine::Resources::SetRoot(root);
    // The build generates every background, so look only in the test's own folder.
    const fs::path generated = engine::Resources::DefaultGeneratedRoot();
    // Left in place, this root could supply picture 2 and the null check below would fail.
    engine::Resources::RemoveSearchRoot(generated);
    EXPECT_NE(Model().LoadBgSprite(11), nullptr) << "levels 1, 11 and 21 share picture 1";
    EXPECT_EQ(Model().LoadBgSprite(2), nullptr) << "a missing picture gives none";
    // The roots are global, so later tests would inherit the change. EXPECT is used above because
    // a failed ASSERT would skip this.
    engine::Resources::AddSearchRoot(generated);
    engine::Resources::SetRoot(engine::Resources::DefaultRoot());
}

}  // namespace
