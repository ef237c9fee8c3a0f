// The render layer as data, headless: materials and their instances, template data of
// materials, the main camera, labels.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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
    // References to objects resolve to nothing; the data read in these tests contains none.
    Object* ResolveReference(const Json&) override { return nullptr; }
    // Joins the pushed names, so "floats" then "_IsFail" gives "test.json:/floats/_IsFail: " and
    // the reason. It is declared noreturn and therefore has to throw; reading code may count on
    // not continuing past it.
    [[noreturn]] void Fail(const std::string& what) override {
        std::string path = "test.json:";
        for (auto& p : m_path) path += "/" + p;
        throw std::runtime_error(path + ": " + what);
    }
    void PushPath(const std::string& s) override { m_path.push_back(s); }
    // Each pop must match an earlier push, since pop_back on an empty vector is undefined.
    void PopPath() override { m_path.pop_back(); }

private:
    std::vector<std::string> m_path;
};

// Writes null for any object reference, which is enough for materials, whose texture goes out as a
// path.
class NoRefs : public FieldWriter {
public:
    void WriteReference(const Object*, Json& out) override { out = nullptr; }
};

// Installs a texture resolver for one scope. The setter hands back the resolver it replaces, and
// the destructor reinstates that one, so a test that ends early does not leave its lambda
// installed.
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

    // The first call copies the shared material into an instance owned by this renderer. Later
    // calls must return the same object, or values set through mine would be lost.
    Material& mine = a.GetMaterial();
    mine.SetFloat("_IsFail", 1.0f);
    mine.SetTextureOffset({1, 0});
    EXPECT_EQ(&a.GetMaterial(), &mine) << "the instance is made once";
    EXPECT_EQ(a.GetMaterial().Color(), glm::vec4(0, 1, 0, 1)) << "copied from the shared one";
    EXPECT_EQ(shared->GetFloat("_IsFail"), 0.0f);
    // GetFloat answers 0 for a name that was never set, so only HasFloat can show that the shared
    // material was left untouched.
    EXPECT_FALSE(shared->HasFloat("_IsFail"));
    // Has to come before b.GetMaterial(), which gives b its own instance in place of the shared
    // one.
    EXPECT_EQ(b.SharedMaterial(), shared);
    EXPECT_EQ(b.GetMaterial().GetFloat("_IsFail"), 0.0f);

    // A new list (the authoring command) replaces the instance; the next access copies again.
    a.SetMaterials({shared});
    // From here on mine is not used: the instance it refers to has been replaced.
    EXPECT_EQ(a.SharedMaterial(), shared);
    EXPECT_NE(&a.GetMaterial(), shared.get());
    EXPECT_EQ(a.GetMaterial().GetFloat("_IsFail"), 0.0f);

    // A renderer without any material gets a default white one.
    auto& c = world.CreateObject("c").AddComponent<MeshRenderer>();
    EXPECT_EQ(c.GetMaterial().Color(), glm::vec4(1.0f));
}

TEST(RenderMaterial, TemplateDataRoundTrips) {
    // 2 x 2 pixels at four bytes each make the 16 bytes. Holding wood here keeps the texture in
    // memory for the second read.
    auto wood = std::make_shared<Texture>("Pieces/Wood", 2, 2, std::vector<uint8_t>(16, 9));
    int loads = 0;
    // The lambda captures loads and wood by reference. Being declared after them, scope is
    // destroyed first, so the resolver never outlives what it uses.
    ResolverScope scope([&](const std::string& path) -> std::shared_ptr<Texture> {
        ++loads;
        return path == "Pieces/Wood" ? wood : nullptr;
    });
    PathReader reader;
    NoRefs writer;
    // The fractions are exact in binary (0.25, 0.5), so the float comparisons below need no
    // tolerance.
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
    // Equality covers the whole material, so a member lost in writing shows up here even without a
    // check of its own.
    EXPECT_EQ(back, m);
    EXPECT_EQ(loads, 1) << "an image already in memory is reused, not loaded again";

    // Missing members keep the defaults of a new material.
    Material plain;
    ReadField(Json::parse(R"({"floats": {"_IsFail": 0}})"), plain, reader);
    EXPECT_EQ(plain.Color(), glm::vec4(1.0f));
    EXPECT_EQ(plain.MainTexture(), nullptr);
    // The value 0 equals what GetFloat gives for an absent name, so presence is what has to be
    // tested.
    EXPECT_TRUE(plain.HasFloat("_IsFail"));
}

TEST(RenderMaterial, BadTemplateDataNamesThePath) {
    // The resolver throws a plain error that knows nothing of the JSON. The Missing/Thing case
    // expects the path in front of that text, so reading a material must pass the failure on
    // through the reader.
    ResolverScope scope([](const std::string& path) -> std::shared_ptr<Texture> {
        throw std::runtime_error("cannot read the image '" + path + ".png'");
    });
    // mentions need only occur somewhere in the message. Most cases include the JSON path, so a
    // right reason reported at the wrong place still fails.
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
        // A new reader for each case: a failure thrown midway may leave names on the path, which
        // would spoil the next message.
        PathReader reader;
        Material m;
        try {
            ReadField(Json::parse(c.json), m, reader);
            // Reached only if the bad data was read without an exception.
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
    // Enum fields are read from their number; 1 must give MeshKind::Quad, as checked below.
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
    // side is created first but not marked main, so it must lose to a and b, which keep the
    // default mark.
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
    // Only side is left active now: a is destroyed and b is disabled. This is the one step that
    // reaches the fallback to unmarked cameras.
    b.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &side) << "with no main camera, the first active one";
}

TEST(RenderCamera, FieldOfViewIsKeptAsSetAndProjectedFinitely) {
    World world;
    auto& cam = world.CreateObject("cam").AddComponent<Camera>();
    EXPECT_EQ(cam.FieldOfView(), 60.0f);
    cam.SetFieldOfView(180.0f);
    EXPECT_EQ(cam.FieldOfView(), 180.0f);
    // Half of 180 degrees is 90, where the tangent has no finite value. The getter must still
    // report 180, so any limiting belongs in the projection and not in the setter.
    glm::mat4 p = cam.ProjectionMatrix(720.0f / 1280.0f);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(p[c][r]));
    // Vertical: at 90 degrees a point at 45 degrees up lands on the top edge.
    cam.SetFieldOfView(90.0f);
    // Half of 90 degrees has tangent 1, so y = 1 at depth 1 gives clip.y / clip.w = 1. The aspect
    // of 0.5 would change this result if the angle were taken as horizontal.
    glm::vec4 clip = cam.ProjectionMatrix(0.5f) * glm::vec4(0, 1, -1, 1);
    EXPECT_NEAR(clip.y / clip.w, 1.0f, 1e-5f);
}

TEST(RenderHeadless, DrawsNothingAndKeepsTheFramesData) {
    World world;
    RenderSystem& render = world.GetSystem<RenderSystem>();
    world.CreateObject("cam").AddComponent<Camera>();
    world.CreateObject("box").AddComponent<MeshRenderer>();
    // Draws one label in each Update while enabled, which makes the label count show how long
    // labels are kept.
    struct Fps : Component {
        void Update() override {
            ImmediateGui::Current().Label("FPS : 60.00", {false, {1, 0, 0, 1}, 40});
        }
    };
    auto& fps = world.CreateObject("fps").AddComponent<Fps>();
    world.Step(1.0f / 60.0f);
    EXPECT_FALSE(render.HasGraphics());
    EXPECT_EQ(render.CaptureFrame(), nullptr);
    // Zero although the world holds an active camera and a mesh renderer, so the count reflects
    // drawing and not the scene's contents.
    EXPECT_EQ(render.LastFrameStats().meshes, 0);
    auto& gui = world.GetSystem<ImmediateGui>();
    ASSERT_EQ(gui.Labels().size(), 1u);
    EXPECT_EQ(gui.Labels()[0].text, "FPS : 60.00");
    EXPECT_EQ(gui.Labels()[0].style.fontSize, 40);
    EXPECT_FALSE(gui.Labels()[0].style.background);
    // A label lives for the frame it was drawn in.
    world.Step(1.0f / 60.0f);
    // One and not two: the step cleared the earlier label before Update added its own. The labels
    // stay readable after Step returns.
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
    // The PNG signature takes 8 bytes and the IHDR chunk 25, so the cut at 33 falls between
    // chunks. The tRNS chunk has to stand before the image data, hence the insertion here and not
    // at the end.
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
    // The first case is fully opaque yet not known to be, because its format could hold alpha and
    // the flag comes from the format, not the pixels. The keyed case shows the danger of judging
    // by colour type alone: its single pixel decodes to alpha 0.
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
        // Four bytes even for the RGB files: loading expands them to RGBA, so index 1 is green and
        // index 3 alpha.
        ASSERT_EQ(picture->Pixels().size(), 4u);
        EXPECT_EQ(picture->Pixels()[1], 255);
        EXPECT_EQ(picture->Pixels()[3], c.alpha);
        picture->SetPixels(1, 1, {0, 0, 0, 0});
        EXPECT_FALSE(picture->KnownOpaque()) << "new pixels say nothing of the file";
    }
}

// Sets how pictures decode for one test and puts it back.
class DecodingFor {
public:
    explicit DecodingFor(PictureDecoding when) { SetPictureDecoding(when); }
    ~DecodingFor() { SetPictureDecoding(m_before); }

private:
    // A default member initializer runs before the constructor body, so this records the old mode
    // before SetPictureDecoding changes it. Moving the read into the body after that call would
    // restore the wrong mode.
    PictureDecoding m_before = GetPictureDecoding();
};

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A picture left to its first use says what it is from its header alone, and its pixels,
// when asked for, are the ones decoding at once gives.
TEST(RenderPictureFile, DecodedOnFirstUseIsTheSamePictureDecodedAtLoad) {
    const TempFolder temp("picture");
    std::vector<uint8_t> rgba;
    // Six distinct pixels for a 3 x 2 picture; the last, i = 5, is 200, 105, 7, 250. No value
    // wraps, and swapped pixels, rows or channels would show in the comparison.
    for (int i = 0; i < 6; ++i)
        rgba.insert(rgba.end(), {uint8_t(40 * i), uint8_t(255 - 30 * i), 7, uint8_t(255 - i)});
    const std::string path = (temp.Path() / "strip.png").string();
    SavePng(path, Texture("strip", 3, 2, rgba));
    std::shared_ptr<Texture> atLoad, later;
    {
        const DecodingFor decoding(PictureDecoding::AtLoad);
        atLoad = LoadTexturePng(path);
    }
    {
        // The mode is put back at the end of this block, before any pixels are requested, so the
        // texture itself must remember that it still has to decode.
        const DecodingFor decoding(PictureDecoding::AtFirstUse);
        later = LoadTexturePng(path, "strip");
    }
    EXPECT_FALSE(atLoad->PixelsDropped());
    // PixelsDropped also covers pixels that were never decoded. This check and those on size and
    // opacity must precede later->Pixels(), which decodes and turns the flag off.
    EXPECT_TRUE(later->PixelsDropped()) << "nothing was decoded yet";
    EXPECT_EQ(later->Name(), "strip");
    EXPECT_EQ(later->Width(), 3);
    EXPECT_EQ(later->Height(), 2);
    EXPECT_EQ(later->KnownOpaque(), atLoad->KnownOpaque());
    EXPECT_EQ(atLoad->Pixels(), rgba);
    EXPECT_EQ(later->Pixels(), rgba);
    EXPECT_FALSE(later->PixelsDropped());
}

// Once a screen is up, every picture read from a file gives its decoded copy back, drawn
// or not, and reads it again when next asked; pixels set by code are not the file's and stay.
TEST(RenderPictureFile, DroppingDecodedPicturesKeepsWhatCannotBeReadAgain) {
    const TempFolder temp("picture");
    const std::string path = (temp.Path() / "dot.png").string();
    SavePng(path, Texture("dot", 1, 1, {9, 8, 7, 255}));
    // Decoding at load ensures there are pixels in memory to drop; with AtFirstUse the flag would
    // be set already and prove nothing.
    const DecodingFor decoding(PictureDecoding::AtLoad);
    std::shared_ptr<Texture> picture = LoadTexturePng(path);
    // A second load of the same path gives a separate texture, so repainting this one leaves
    // picture unchanged.
    std::shared_ptr<Texture> repainted = LoadTexturePng(path);
    repainted->SetPixels(1, 1, {1, 2, 3, 4});
    Texture made("made", 1, 1, {5, 6, 7, 8});
    // The returned pointer dies with this statement, so the drop that follows must cope with a
    // loaded texture that no longer exists.
    LoadTexturePng(path);  // held by no one: nothing to drop
    DropDecodedPictures();
    EXPECT_TRUE(picture->PixelsDropped());
    EXPECT_FALSE(repainted->PixelsDropped());
    // Asking for the pixels reads the file again, so the temporary folder has to live until here.
    EXPECT_EQ(picture->Pixels(), (std::vector<uint8_t>{9, 8, 7, 255}));
    EXPECT_EQ(repainted->Pixels(), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(made.Pixels(), (std::vector<uint8_t>{5, 6, 7, 8}));
}

// A damaged or missing picture is refused as it loads, naming the file and what is wrong,
// whether it would be decoded then or at its first use.
TEST(RenderPictureFile, ADamagedPictureIsRefusedAsItLoadsDecodedThenOrNot) {
    const TempFolder temp("picture");
    const std::string good = (temp.Path() / "good.png").string();
    std::vector<uint8_t> pixels;
    // 64 x 64 varied pixels rather than one flat colour, so the compressed data is long enough for
    // the offsets used below. The first channel wraps every 256 pixels; the second is the row, 0
    // to 63.
    for (int i = 0; i < 64 * 64; ++i)
        pixels.insert(pixels.end(), {uint8_t(i), uint8_t(i / 64), 90, 255});
    SavePng(good, Texture("good", 64, 64, pixels));
    const std::string bytes = ReadBytes(good);
    const size_t idat = bytes.find("IDAT");
    // The offsets below are added to idat, so a failed search has to stop the test here.
    ASSERT_NE(idat, std::string::npos);
    std::string flipped = bytes;
    // The chunk's name takes four bytes, so this flips one bit 16 bytes into its data. Lengths and
    // layout stay valid, which leaves the checksum to notice it.
    flipped[idat + 20] = char(flipped[idat + 20] ^ 0x10);
    // Stepping back 4 also removes the length field in front of the IEND name. The file then ends
    // cleanly after complete image data, and must still be refused.
    std::string noEnd = bytes.substr(0, bytes.find("IEND") - 4);
    struct Case {
        const char* name;
        std::string bytes;  // empty: no file at all
        const char* says;
    } cases[] = {
        {"missing.png", "", "missing.png"},
        {"text.png", "a picture, honestly", "check that the file exists and is a PNG"},
        {"cut.png", bytes.substr(0, idat + 40), "cut short"},
        {"flipped.png", flipped, "checksum"},
        {"no-end.png", noEnd, "cut short"},
    };
    for (PictureDecoding when : {PictureDecoding::AtLoad, PictureDecoding::AtFirstUse}) {
        // Declared inside the loop, so each pass restores the former mode before the next one sets
        // its own.
        const DecodingFor decoding(when);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (when == PictureDecoding::AtLoad ? " decoded at load" : " decoded later"));
            const std::string path = (temp.Path() / c.name).string();
            // The missing case skips the write, so its path never exists. The other files are
            // written again with the same bytes in the second pass.
            if (!c.bytes.empty()) WriteBytes(path, c.bytes);
            try {
                // No pixels are requested, so with AtFirstUse the load itself has to check the
                // whole file, not just the header.
                LoadTexturePng(path);
                ADD_FAILURE() << "loaded";
            } catch (const std::runtime_error& e) {
                const std::string message = e.what();
                // The full path is required in both modes; for the missing file the second check
                // adds nothing, since its text is part of the path.
                EXPECT_NE(message.find(path), std::string::npos) << message;
                EXPECT_NE(message.find(c.says), std::string::npos) << message;
            }
        }
    }
}

}  // namespace
