// The render layer as data, headless: materials and their instances, template data of
// materials, the main camera, labels.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/ImmediateGui.h"
#include "tests/fixtures/TempFolder.h"

using namespace engine;
using tapfall_test::TempFolder;

namespace {

// Fails with the JSON path, as the template loader does.
class PathReader : public FieldReader {
public:
    Object* ResolveReference(const Json&) override { return nullptr; }
    [[noreturn]] void Fail(const std::string& what) override {
        std::string path = "test.json:";
        for (auto& p : m_path) path += "/" + p;
        throw std::runtime_error(path + ": " + what);
    }
    void PushPath(const std::string& s) override { m_path.push_back(s); }
    void PopPath() override { m_path.pop_back(); }

private:
    std::vector<std::string> m_path;
};

class NoRefs : public FieldWriter {
public:
    void WriteReference(const Object*, Json& out) override { out = nullptr; }
};

struct ResolverScope {
    explicit ResolverScope(TextureResolver r) : previous(SetTextureResolver(std::move(r))) {}
    ~ResolverScope() { SetTextureResolver(std::move(previous)); }
    TextureResolver previous;
};

TEST(RenderMaterial, GetMaterialGivesEachRendererItsOwnCopy) {
    World world;
    auto shared = std::make_shared<Material>();
    shared->SetColor({0, 1, 0, 1});
    auto& a = world.CreateObject("a").AddComponent<MeshRenderer>();
    auto& b = world.CreateObject("b").AddComponent<MeshRenderer>();
    a.SetSharedMaterial(shared);
    b.SetSharedMaterial(shared);

    Material& mine = a.GetMaterial();
    mine.SetFloat("_IsFail", 1.0f);
    mine.SetTextureOffset({1, 0});
    EXPECT_EQ(&a.GetMaterial(), &mine) << "the instance is made once";
    EXPECT_EQ(a.GetMaterial().Color(), glm::vec4(0, 1, 0, 1)) << "copied from the shared one";
    EXPECT_EQ(shared->GetFloat("_IsFail"), 0.0f);
    EXPECT_FALSE(shared->HasFloat("_IsFail"));
    EXPECT_EQ(b.SharedMaterial(), shared);
    EXPECT_EQ(b.GetMaterial().GetFloat("_IsFail"), 0.0f);

    // A new list (the authoring command) replaces the instance; the next access copies again.
    a.SetMaterials({shared});
    EXPECT_EQ(a.SharedMaterial(), shared);
    EXPECT_NE(&a.GetMaterial(), shared.get());
    EXPECT_EQ(a.GetMaterial().GetFloat("_IsFail"), 0.0f);

    // A renderer without any material gets a default white one.
    auto& c = world.CreateObject("c").AddComponent<MeshRenderer>();
    EXPECT_EQ(c.GetMaterial().Color(), glm::vec4(1.0f));
}

TEST(RenderMaterial, TemplateDataRoundTrips) {
    auto wood = std::make_shared<Texture>("Pieces/Wood", 2, 2, std::vector<uint8_t>(16, 9));
    int loads = 0;
    ResolverScope scope([&](const std::string& path) -> std::shared_ptr<Texture> {
        ++loads;
        return path == "Pieces/Wood" ? wood : nullptr;
    });
    PathReader reader;
    NoRefs writer;
    Json data = Json::parse(R"({"color": [1, 0.5, 0, 1], "texture": "Pieces/Wood",
        "offset": [0.25, 0], "scale": [2, 1], "floats": {"_IsFail": 1, "_Glow": 0.5}})");
    Material m;
    ReadField(data, m, reader);
    EXPECT_EQ(m.Color(), glm::vec4(1, 0.5f, 0, 1));
    EXPECT_EQ(m.MainTexture(), wood);
    EXPECT_EQ(m.TextureOffset(), glm::vec2(0.25f, 0));
    EXPECT_EQ(m.TextureScale(), glm::vec2(2, 1));
    EXPECT_EQ(m.GetFloat("_IsFail"), 1.0f);
    EXPECT_EQ(m.GetFloat("_Glow"), 0.5f);

    Json written;
    WriteField(written, m, writer);
    Material back;
    ReadField(written, back, reader);
    EXPECT_EQ(back, m);
    EXPECT_EQ(loads, 1) << "an image already in memory is reused, not loaded again";

    // Missing members keep the defaults of a new material.
    Material plain;
    ReadField(Json::parse(R"({"floats": {"_IsFail": 0}})"), plain, reader);
    EXPECT_EQ(plain.Color(), glm::vec4(1.0f));
    EXPECT_EQ(plain.MainTexture(), nullptr);
    EXPECT_TRUE(plain.HasFloat("_IsFail"));
}

TEST(RenderMaterial, BadTemplateDataNamesThePath) {
    ResolverScope scope([](const std::string& path) -> std::shared_ptr<Texture> {
        throw std::runtime_error("cannot read the image '" + path + ".png'");
    });
    struct Case {
        const char* json;
        const char* mentions;
    } cases[] = {
        {R"([1, 2])", "expected a material object"},
        {R"({"colour": [1, 1, 1, 1]})", "test.json:/colour: unknown material member 'colour'"},
        {R"({"color": [1, 1]})", "test.json:/color"},
        {R"({"texture": 3})", "test.json:/texture: expected a texture resource path"},
        {R"({"texture": "Missing/Thing"})",
         "test.json:/texture: cannot read the image 'Missing/Thing.png'"},
        {R"({"floats": {"_IsFail": "yes"}})", "test.json:/floats/_IsFail"},
        {R"({"floats": [1]})", "test.json:/floats: expected an object of named numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        PathReader reader;
        Material m;
        try {
            ReadField(Json::parse(c.json), m, reader);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

TEST(RenderMaterial, RendererFieldsAreInTheTypeTable) {
    // Templates set the mesh and the material list by name.
    const TypeInfo* info = TypeRegistry::Instance().Find("MeshRenderer");
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->FindField("m_mesh"), nullptr);
    ASSERT_NE(info->FindField("m_materials"), nullptr);
    World world;
    auto& r = world.CreateObject("piece").AddComponent<MeshRenderer>();
    PathReader reader;
    info->FindField("m_mesh")->read(r, Json(1), reader);
    info->FindField("m_materials")->read(r, Json::parse(R"([{"floats": {"_IsFail": 0}}])"), reader);
    EXPECT_EQ(r.Mesh(), MeshKind::Quad);
    ASSERT_EQ(r.Materials().size(), 1u);
    EXPECT_TRUE(r.GetMaterial().HasFloat("_IsFail"));
    for (const char* type : {"Camera", "Light"})
        EXPECT_NE(TypeRegistry::Instance().Find(type), nullptr);
}

TEST(RenderCamera, MainIsTheFirstMarkedMainThenTheFirstActive) {
    World world;
    EXPECT_EQ(Camera::Main(), nullptr);
    auto& side = world.CreateObject("side").AddComponent<Camera>();
    side.SetMain(false);
    auto& a = world.CreateObject("a").AddComponent<Camera>();
    auto& b = world.CreateObject("b").AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), &a);
    a.GetGameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), &b);
    // Re-enabling keeps creation order, not the order of enabling.
    a.GetGameObject().SetActive(true);
    EXPECT_EQ(Camera::Main(), &a);
    Destroy(a.GetGameObject());
    EXPECT_EQ(Camera::Main(), &b) << "a destroyed camera is gone at once";
    b.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &side) << "with no main camera, the first active one";
}

TEST(RenderCamera, FieldOfViewIsKeptAsSetAndProjectedFinitely) {
    World world;
    auto& cam = world.CreateObject("cam").AddComponent<Camera>();
    EXPECT_EQ(cam.FieldOfView(), 60.0f);
    cam.SetFieldOfView(180.0f);
    EXPECT_EQ(cam.FieldOfView(), 180.0f);
    glm::mat4 p = cam.ProjectionMatrix(720.0f / 1280.0f);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(p[c][r]));
    // Vertical: at 90 degrees a point at 45 degrees up lands on the top edge.
    cam.SetFieldOfView(90.0f);
    glm::vec4 clip = cam.ProjectionMatrix(0.5f) * glm::vec4(0, 1, -1, 1);
    EXPECT_NEAR(clip.y / clip.w, 1.0f, 1e-5f);
}

TEST(RenderHeadless, DrawsNothingAndKeepsTheFramesData) {
    World world;
    RenderSystem& render = world.GetSystem<RenderSystem>();
    world.CreateObject("cam").AddComponent<Camera>();
    world.CreateObject("box").AddComponent<MeshRenderer>();
    struct Fps : Component {
        void Update() override {
            ImmediateGui::Current().Label("FPS : 60.00", {false, {1, 0, 0, 1}, 40});
        }
    };
    auto& fps = world.CreateObject("fps").AddComponent<Fps>();
    world.Step(1.0f / 60.0f);
    EXPECT_FALSE(render.HasGraphics());
    EXPECT_EQ(render.CaptureFrame(), nullptr);
    EXPECT_EQ(render.LastFrameStats().meshes, 0);
    auto& gui = world.GetSystem<ImmediateGui>();
    ASSERT_EQ(gui.Labels().size(), 1u);
    EXPECT_EQ(gui.Labels()[0].text, "FPS : 60.00");
    EXPECT_EQ(gui.Labels()[0].style.fontSize, 40);
    EXPECT_FALSE(gui.Labels()[0].style.background);
    // A label lives for the frame it was drawn in.
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(gui.Labels().size(), 1u);
    fps.SetEnabled(false);
    world.Step(1.0f / 60.0f);
    EXPECT_TRUE(gui.Labels().empty());
}

// A picture file tells whether it can hold transparent pixels, so the renderer can skip
// looking: colour without alpha can, unless a tRNS chunk keys a colour out.
TEST(RenderPictureFile, IsKnownOpaqueOnlyWhenNoPixelCanBeTransparent) {
    const TempFolder temp("picture");
    // 1 x 1 green, 8-bit RGB; the keyed one adds tRNS naming that green.
    const std::vector<uint8_t> rgb = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
        0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9c, 0x63, 0x60, 0xf8, 0xcf, 0x00, 0x00, 0x02, 0x02, 0x01, 0x00, 0x7b, 0x09, 0x81,
        0x78, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    std::vector<uint8_t> keyed(rgb.begin(), rgb.begin() + 33);
    const std::vector<uint8_t> trns = {0x00, 0x00, 0x00, 0x06, 0x74, 0x52, 0x4e, 0x53, 0x00,
                                       0x00, 0x00, 0xff, 0x00, 0x00, 0xd0, 0x3e, 0x33, 0x7c};
    keyed.insert(keyed.end(), trns.begin(), trns.end());
    keyed.insert(keyed.end(), rgb.begin() + 33, rgb.end());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;  // empty: written by SavePng (RGBA)
        bool knownOpaque;
        uint8_t alpha;
    };
    const Case cases[] = {
        {"rgba.png", {}, false, 255},
        {"rgb.png", rgb, true, 255},
        {"keyed.png", keyed, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (temp.Path() / c.name).string();
        if (c.bytes.empty())
            SavePng(path, Texture("rgba", 1, 1, {0, 255, 0, 255}));
        else
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(c.bytes.data()),
                       std::streamsize(c.bytes.size()));
        const std::shared_ptr<Texture> picture = LoadTexturePng(path);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->KnownOpaque(), c.knownOpaque);
        ASSERT_EQ(picture->Pixels().size(), 4u);
        EXPECT_EQ(picture->Pixels()[1], 255);
        EXPECT_EQ(picture->Pixels()[3], c.alpha);
        picture->SetPixels(1, 1, {0, 0, 0, 0});
        EXPECT_FALSE(picture->KnownOpaque()) << "new pixels say nothing of the file";
    }
}

}  // namespace
