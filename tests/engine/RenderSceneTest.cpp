// Draws the fixture scene in a real window (a virtual display under xvfb-run) and checks
// the pixels where each part must appear.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "engine/app/internal/Window.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/internal/GlRenderer.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/render/TestScene.h"

using namespace engine;
namespace fx = render_fixture;

// Read by LeakSanitizer in sanitizer builds: SDL's video start-up on X11 leaves one
// session-bus reply buffer inside libdbus that no caller can free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

// Read by AddressSanitizer in sanitizer builds. The leak check at exit walks each thread's
// dynamic TLS blocks, which this runtime finds by watching __tls_get_addr; for a block
// that happens to start 16 bytes into a page it reads a header the C library no longer
// writes, takes garbage as the block's bounds and crashes, so the check dies depending on
// where the GL driver's TLS lands. Without the watch those blocks are simply not scanned
// as roots, which can only report more leaks, never hide one.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

namespace {

struct Rgb {
    int r, g, b;
};

class RenderScene : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            window =
                std::make_unique<Window>(WindowSettings{720, 1280, "render test", false, false});
        } catch (const WindowError& e) {
            GTEST_SKIP() << "no display for the windowed test: " << e.what();
        }
        glm::ivec2 size = window->DrawableSize();
        world = std::make_unique<World>();
        world->GetSystem<Screen>().SetSize(size.x, size.y);
        world->GetSystem<RenderSystem>().AttachGraphics(window->IsEs());
    }
    void TearDown() override {
        if (world) world->GetSystem<RenderSystem>().DetachGraphics();
        world.reset();
        window.reset();
    }

    // Row 0 is the top of the image.
    Rgb At(const Texture& img, int x, int yFromTop) const {
        const uint8_t* p = &img.Pixels()[(size_t(yFromTop) * img.Width() + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Canvas coordinates: bottom-left origin.
    Rgb AtCanvas(const Texture& img, glm::vec2 p) const {
        return At(img, int(p.x), img.Height() - 1 - int(p.y));
    }
    glm::vec2 Project(const Camera& camera, glm::vec3 world, int w, int h) const {
        glm::vec4 clip = camera.ProjectionMatrix(float(w) / float(h)) * camera.ViewMatrix() *
                         glm::vec4(world, 1.0f);
        glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {(ndc.x * 0.5f + 0.5f) * float(w), (ndc.y * 0.5f + 0.5f) * float(h)};
    }
    int CountIn(const Texture& img, glm::vec2 min, glm::vec2 max, bool (*match)(Rgb)) const {
        int n = 0;
        for (int y = int(min.y); y < int(max.y); ++y)
            for (int x = int(min.x); x < int(max.x); ++x)
                if (match(AtCanvas(img, {float(x), float(y)}))) ++n;
        return n;
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<World> world;
};

// The faces of a box that a camera at `eye` sees, worked out the plain way: a face is seen
// when the eye is on the outer side of its plane, the outward normal being the inverse
// transpose of the model's linear part applied to the face's own. Returns, per face, the
// cosine between that normal and the direction to the eye.
std::array<float, 6> FacingCosines(const glm::mat4& model, glm::vec3 eye) {
    const glm::vec3 normals[6] = {{0, 0, 1},  {0, 0, -1}, {0, 1, 0},
                                  {0, -1, 0}, {1, 0, 0},  {-1, 0, 0}};
    const glm::mat3 toNormal = glm::transpose(glm::inverse(glm::mat3(model)));
    std::array<float, 6> cosines{};
    for (int f = 0; f < 6; ++f) {
        const glm::vec3 centre = glm::vec3(model * glm::vec4(normals[f] * 0.5f, 1.0f));
        cosines[size_t(f)] =
            glm::dot(glm::normalize(toNormal * normals[f]), glm::normalize(eye - centre));
    }
    return cosines;
}

glm::mat4 Trs(glm::vec3 position, glm::vec3 degrees, glm::vec3 scale) {
    return glm::translate(glm::mat4(1.0f), position) *
           glm::mat4_cast(glm::quat(glm::radians(degrees))) * glm::scale(glm::mat4(1.0f), scale);
}

// Boxes are drawn with only the faces turned towards the camera: every face the camera
// sees must be among them, and a face turned clearly away must not (that is the saving).
TEST(BoxFaces, AreThoseTurnedTowardsTheEye) {
    const glm::mat4 turnedParent = Trs({1, 0, 0}, {0, 0, 30}, {3, 1, 0.5f});
    struct Case {
        const char* what;
        glm::mat4 model;
        glm::vec3 eye;
    } cases[] = {
        {"straight ahead", glm::mat4(1.0f), {0, 0, 10}},
        {"from above, right and in front", glm::mat4(1.0f), {4, 5, 6}},
        {"from below, left and behind", glm::mat4(1.0f), {-4, -5, -6}},
        {"a piece left of and below the camera", Trs({-6, 1, 0}, {}, glm::vec3(0.2f)), {0, 2, 14}},
        {"turned about two axes", Trs({0, 1, 0}, {20, 45, 0}, {1, 1, 1}), {0, 0, 10}},
        {"a long thin slab", Trs({0, 0, 0}, {0, 0, 0}, {14, 1, 1}), {0, 2, 14}},
        {"mirrored along x", Trs({1, 0, 0}, {0, 30, 0}, {-2, 1, 1}), {0, 1, 8}},
        {"mirrored along two axes", Trs({0, 0, 0}, {10, 0, 0}, {-1, -2, 1}), {3, 2, 8}},
        {"sheared by a turned, unevenly scaled parent",
         turnedParent * Trs({0, 1, 0}, {0, 0, 45}, {1, 1, 1}),
         {2, 3, 9}},
        {"grazing the right face", glm::mat4(1.0f), {0.52f, 0, 10}},
        {"grazing the bottom and left faces", glm::mat4(1.0f), {-0.51f, -0.53f, 10}},
        {"the eye inside the box", glm::scale(glm::mat4(1.0f), glm::vec3(4.0f)), {0.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned faces = BoxFacesSeenFrom(c.model, c.eye);
        const std::array<float, 6> cosines = FacingCosines(c.model, c.eye);
        for (int f = 0; f < 6; ++f) {
            SCOPED_TRACE(testing::Message() << "face " << f << ", cosine " << cosines[size_t(f)]);
            const bool drawn = (faces >> f) & 1u;
            if (cosines[size_t(f)] > 1e-3f) {
                EXPECT_TRUE(drawn) << "a face the eye sees is left out";
            } else if (cosines[size_t(f)] < -0.05f) {
                EXPECT_FALSE(drawn) << "a face turned away is drawn";
            }
        }
    }
    // A box flattened to nothing along an axis has no inside to tell the faces by: all of
    // them go to the GL, which draws what faces it.
    EXPECT_EQ(BoxFacesSeenFrom(glm::scale(glm::mat4(1.0f), {2, 2, 0}), {0, 0, 5}), kAllBoxFaces);
}

TEST_F(RenderScene, EveryPartAppearsWhereItShould) {
    fx::Scene scene = fx::Build(*world);
    RenderSystem& render = world->GetSystem<RenderSystem>();
    world->Step(1.0f / 60.0f);
    world->Step(1.0f / 60.0f);
    std::shared_ptr<Texture> frame = render.CaptureFrame();
    ASSERT_TRUE(frame);
    const int w = frame->Width(), h = frame->Height();
    ASSERT_EQ(w, world->GetSystem<Screen>().Width());
    tapfall_test::TempFolder temp("render");
    const std::string png = (temp / "RenderSceneTest.png").string();
    SavePng(png, *frame);

    EXPECT_EQ(render.LastFrameStats().meshes, 3);
    // The two boxes share their shape and texture and are neighbours: one draw; the quad
    // is another.
    EXPECT_EQ(render.LastFrameStats().meshBatches, 2);
    // The UI system filled the canvas list: image | "Tapfall" | button image | "Play" |
    // the frame-rate label, each its own texture (or none), so none batch with a neighbour.
    EXPECT_EQ(render.LastFrameStats().canvasBatches, 5);

    // The background is the camera's clear colour.
    Rgb corner = AtCanvas(*frame, {float(w) - 5, float(h) / 2});
    EXPECT_NEAR(corner.r, 26, 3);
    EXPECT_NEAR(corner.b, 51, 3);

    // Same green material on both boxes: lit green on one, red on the failed one.
    Rgb lit = AtCanvas(*frame, Project(*scene.camera, fx::kLitBox, w, h));
    EXPECT_GT(lit.g, 110) << "lit box";  // ambient alone gives about 61
    EXPECT_GT(lit.g, lit.r + 60);
    EXPECT_GT(lit.g, lit.b + 60);
    Rgb failed = AtCanvas(*frame, Project(*scene.camera, fx::kFailBox, w, h));
    EXPECT_GT(failed.r, 90) << "failed box";
    EXPECT_GT(failed.r, failed.g * 3);
    EXPECT_GT(failed.r, failed.b * 3);
    // Two faces of the lit box facing different ways get different light.
    Transform& box = world->Find("Lit Box")->GetTransform();
    Rgb front = AtCanvas(*frame, Project(*scene.camera, box.TransformPoint({0, 0, 0.5f}), w, h));
    Rgb side = AtCanvas(*frame, Project(*scene.camera, box.TransformPoint({-0.5f, 0, 0}), w, h));
    EXPECT_GT(std::abs(side.g - front.g), 30) << "side " << side.g << " front " << front.g;

    // u' = 2u + 0.25 over a red|blue texture: blue at u 0.25, red at 0.5, blue at 0.75.
    auto quadAt = [&](float u) {
        glm::vec3 p = fx::kQuad + glm::vec3((u - 0.5f) * fx::kQuadSize.x, 0.0f, 0.0f);
        return AtCanvas(*frame, Project(*scene.camera, p, w, h));
    };
    for (auto [u, red] : {std::pair{0.25f, false}, {0.5f, true}, {0.75f, false}}) {
        Rgb c = quadAt(u);
        SCOPED_TRACE(testing::Message() << "quad at u " << u);
        if (red) {
            EXPECT_GT(c.r, 150);
            EXPECT_LT(c.b, 40);
        } else {
            EXPECT_GT(c.b, 150);
            EXPECT_LT(c.r, 40);
        }
    }

    // White at half alpha over the clear colour.
    Rgb image = AtCanvas(*frame, (fx::kImageMin + fx::kImageMax) * 0.5f);
    EXPECT_NEAR(image.r, (255 + 26) / 2, 6);
    EXPECT_NEAR(image.b, (255 + 51) / 2, 6);

    // Yellow caption glyphs inside the text's rectangle, and nowhere else on the screen.
    auto yellow = +[](Rgb c) { return c.r > 200 && c.g > 200 && c.b < 90; };
    const int yellowInText = CountIn(*frame, fx::kTextMin, fx::kTextMax, yellow);
    EXPECT_GT(yellowInText, 400);
    EXPECT_EQ(CountIn(*frame, {0, 0}, {float(w), float(h)}, yellow), yellowInText);
    // Aligned middle-left: the glyphs start at the rectangle's left edge, not its centre.
    EXPECT_GT(CountIn(*frame, fx::kTextMin, {fx::kTextMin.x + 40, fx::kTextMax.y}, yellow), 0);

    // The button's image, with its white caption drawn over it and nowhere else.
    Rgb panel = AtCanvas(*frame, fx::kButtonMax - glm::vec2(8, 8));
    EXPECT_NEAR(panel.r, 230, 6);
    EXPECT_NEAR(panel.g, 128, 6);
    EXPECT_NEAR(panel.b, 26, 6);
    auto white = +[](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; };
    const int whiteInButton = CountIn(*frame, fx::kButtonMin, fx::kButtonMax, white);
    EXPECT_GT(whiteInButton, 200);
    EXPECT_EQ(CountIn(*frame, {0, 0}, {float(w), float(h)}, white), whiteInButton);

    // The immediate label: red text in the top-left corner, no background behind it.
    auto red = +[](Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; };
    int labelRed = CountIn(*frame, {0, float(h) - 60}, {300, float(h)}, red);
    EXPECT_GT(labelRed, 150);
    Rgb besideGlyphs = AtCanvas(*frame, {2, float(h) - 2});
    EXPECT_NEAR(besideGlyphs.b, 51, 3);

    // The saved file holds the same picture.
    auto reread = LoadTexturePng(png);
    EXPECT_EQ(reread->Pixels(), frame->Pixels());
}

// A picture wider or taller than the GPU draws would come out black: once graphics have
// started it is refused as it loads, naming the file and its size, without being decoded.
TEST_F(RenderScene, PicturesLargerThanTheGpuDrawsAreRefusedNamingTheFile) {
    const int limit = TextureSizeLimit();
    ASSERT_GT(limit, 0) << "the renderer says what its GPU draws";
    tapfall_test::TempFolder temp("render");
    struct Case {
        const char* name;
        int width, height;
        bool fits;
    } cases[] = {
        {"a long star", std::max(20000, limit + 1), 16, false},
        {"a tall strip", 2, limit + 1, false},
        {"as large as it draws", limit, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (temp / (std::string(c.name) + ".png")).string();
        SavePng(file, Texture(c.name, c.width, c.height,
                              std::vector<uint8_t>(size_t(c.width) * size_t(c.height) * 4, 255)));
        if (c.fits) {
            EXPECT_EQ(LoadTexturePng(file)->Width(), c.width);
            continue;
        }
        try {
            LoadTexturePng(file);
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            const std::string says = e.what();
            EXPECT_NE(says.find(file), std::string::npos) << says;
            EXPECT_NE(says.find(std::to_string(c.width) + " x " + std::to_string(c.height)),
                      std::string::npos)
                << says;
        }
    }
    world->GetSystem<RenderSystem>().DetachGraphics();
    EXPECT_EQ(TextureSizeLimit(), 0) << "without graphics no limit is known";
    world->GetSystem<RenderSystem>().AttachGraphics(window->IsEs());
}

TEST_F(RenderScene, TextureChangesReachTheScreen) {
    // A texture re-uploads when its pixels change (version), not only on first use.
    world->CreateObject("Main Camera").GetTransform().SetPosition({0, 0, 2});
    world->Find("Main Camera")->AddComponent<Camera>().SetBackgroundColor({0, 0, 0, 1});
    auto image = std::make_shared<Texture>("test/one", 1, 1, std::vector<uint8_t>{255, 0, 0, 255});
    auto& canvas = world->GetSystem<CanvasDrawList>();
    canvas.Add({image, glm::vec4(1.0f), {0, 0}, {100, 100}, {0, 0, 1, 1}});
    RenderSystem& render = world->GetSystem<RenderSystem>();
    world->Step(1.0f / 60.0f);
    EXPECT_GT(AtCanvas(*render.CaptureFrame(), {50, 50}).r, 250);
    image->SetPixels(1, 1, {0, 255, 0, 255});
    world->Step(1.0f / 60.0f);
    Rgb after = AtCanvas(*render.CaptureFrame(), {50, 50});
    EXPECT_LT(after.r, 5);
    EXPECT_GT(after.g, 250);
}

// A canvas layer of negative order is drawn under the meshes and one of order 0 over them:
// a box covers the red background layer and a blue image covers the box.
TEST_F(RenderScene, LayersBehindTheWorldAreDrawnUnderTheMeshes) {
    GameObject& cam = world->CreateObject("Main Camera");
    cam.GetTransform().SetPosition({0.0f, 0.0f, 10.0f});
    Camera& camera = cam.AddComponent<Camera>();
    camera.SetFieldOfView(60.0f);
    camera.SetBackgroundColor({0, 0, 0, 1});
    GameObject& box = world->CreateObject("Box");
    box.GetTransform().SetLocalScale(glm::vec3(4.0f));
    auto material = std::make_shared<Material>();
    material->SetColor({0.0f, 1.0f, 0.0f, 1.0f});
    box.AddComponent<MeshRenderer>().SetSharedMaterial(material);

    GameObject& canvas = world->CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    // Stretched over the whole screen, as the loading panel's picture is.
    GameObject& background = fx::Element(*world, canvas, "Background", {0, 0}, {0, 0});
    background.GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    Canvas& behind = background.AddComponent<Canvas>();
    behind.SetOverrideSorting(true);
    behind.SetSortingOrder(-1);
    background.AddComponent<Image>().SetColor({1, 0, 0, 1});
    // Added after the background, so in the tree it is behind nothing.
    fx::Element(*world, canvas, "Front", {310, 590}, {410, 690})
        .AddComponent<Image>()
        .SetColor({0, 0, 1, 1});

    world->Step(1.0f / 60.0f);
    RenderSystem& render = world->GetSystem<RenderSystem>();
    std::shared_ptr<Texture> frame = render.CaptureFrame();
    ASSERT_TRUE(frame);
    const int w = frame->Width(), h = frame->Height();
    EXPECT_EQ(render.LastFrameStats().canvasQuads, 2);
    EXPECT_EQ(render.LastFrameStats().canvasBehindQuads, 1);
    EXPECT_EQ(render.LastFrameStats().canvasBatches, 2);

    Rgb corner = AtCanvas(*frame, {10, 10});
    EXPECT_GT(corner.r, 250) << "the background layer is drawn";
    EXPECT_LT(corner.g, 5);
    const glm::vec2 onBox = Project(camera, {0.0f, 1.5f, 2.0f}, w, h);
    Rgb boxed = AtCanvas(*frame, onBox);
    EXPECT_GT(boxed.g, 200) << "the box covers the background at " << onBox.x << "," << onBox.y;
    EXPECT_LT(boxed.r, 5);
    Rgb centre = AtCanvas(*frame, {float(w) / 2, float(h) / 2});
    EXPECT_GT(centre.b, 250) << "the front image covers the box";
    EXPECT_LT(centre.g, 5);
}

// Solid pictures are drawn without blending, so each case checks what lies under a quad
// over a red layer: a picture that lets anything through must still blend, including one
// that shares its texture with a solid neighbour in the same run.
TEST_F(RenderScene, OnlyWhatIsFullyOpaqueCoversTheLayerUnderIt) {
    world->CreateObject("Main Camera").AddComponent<Camera>().SetBackgroundColor({0, 0, 0, 1});
    auto solid =
        std::make_shared<Texture>("test/solid", 1, 1, std::vector<uint8_t>{0, 255, 0, 255});
    auto clear = std::make_shared<Texture>("test/clear", 1, 1, std::vector<uint8_t>{0, 255, 0, 0});
    auto half = std::make_shared<Texture>("test/half", 1, 1, std::vector<uint8_t>{0, 255, 0, 128});
    struct Case {
        const char* what;
        std::shared_ptr<Texture> texture;
        float alpha;
        Rgb low, high;  // the range each channel must fall in
    };
    const Case cases[] = {
        {"a solid picture covers", solid, 1.0f, {0, 250, 0}, {5, 255, 5}},
        {"the same picture faded blends", solid, 0.5f, {120, 120, 0}, {135, 135, 5}},
        {"and at full alpha again covers", solid, 1.0f, {0, 250, 0}, {5, 255, 5}},
        {"a transparent picture shows the layer", clear, 1.0f, {250, 0, 0}, {255, 5, 5}},
        {"a half-transparent picture blends", half, 1.0f, {120, 120, 0}, {135, 135, 5}},
        {"a flat colour faded blends", nullptr, 0.5f, {250, 120, 120}, {255, 135, 135}},
    };
    auto& canvas = world->GetSystem<CanvasDrawList>();
    canvas.Add({nullptr, glm::vec4(1, 0, 0, 1), {0, 0}, {720, 1280}, {0, 0, 1, 1}});
    canvas.EndBehind();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float y = 100.0f * float(i);
        canvas.Add({cases[i].texture,
                    glm::vec4(1, 1, 1, cases[i].alpha),
                    {0, y},
                    {100, y + 100},
                    {0, 0, 1, 1}});
    }
    RenderSystem& render = world->GetSystem<RenderSystem>();
    render.Render();
    std::shared_ptr<Texture> frame = render.CaptureFrame();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const Rgb got = AtCanvas(*frame, {50.0f, 100.0f * float(i) + 50.0f});
        const Rgb lo = cases[i].low, hi = cases[i].high;
        EXPECT_TRUE(got.r >= lo.r && got.r <= hi.r && got.g >= lo.g && got.g <= hi.g &&
                    got.b >= lo.b && got.b <= hi.b)
            << got.r << "," << got.g << "," << got.b;
    }
}

// A solid picture over the whole screen stands in for the colour clear; anything less
// (a pixel short, faded, a picture that lets light through) leaves the clear to happen, so
// nothing of the frame before shows. Each case is drawn after a frame of blue.
TEST_F(RenderScene, OnlyASolidScreenCoverStandsInForTheClear) {
    world->CreateObject("Main Camera").AddComponent<Camera>().SetBackgroundColor({0, 0, 0, 1});
    auto solid =
        std::make_shared<Texture>("test/solid", 1, 1, std::vector<uint8_t>{0, 255, 0, 255});
    auto half = std::make_shared<Texture>("test/half", 1, 1, std::vector<uint8_t>{0, 255, 0, 128});
    struct Case {
        const char* what;
        std::shared_ptr<Texture> texture;
        float alpha;
        glm::vec2 max;
        Rgb corner;  // at the top-right pixel
    };
    const Case cases[] = {
        {"a solid cover", solid, 1.0f, {720, 1280}, {0, 255, 0}},
        {"a pixel short", solid, 1.0f, {719, 1280}, {0, 0, 0}},
        {"faded", solid, 0.5f, {720, 1280}, {0, 128, 0}},
        {"letting light through", half, 1.0f, {720, 1280}, {0, 128, 0}},
    };
    auto& canvas = world->GetSystem<CanvasDrawList>();
    RenderSystem& render = world->GetSystem<RenderSystem>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canvas.Clear();
        canvas.Add({nullptr, glm::vec4(0, 0, 1, 1), {0, 0}, {720, 1280}, {0, 0, 1, 1}});
        canvas.EndBehind();
        render.Render();
        canvas.Clear();
        canvas.Add({c.texture, glm::vec4(1, 1, 1, c.alpha), {0, 0}, c.max, {0, 0, 1, 1}});
        canvas.EndBehind();
        render.Render();
        const Rgb got = At(*render.CaptureFrame(), 719, 0);
        EXPECT_EQ(got.b, 0) << "nothing of the blue frame before is left";
        EXPECT_NEAR(got.r, c.corner.r, 2);
        EXPECT_NEAR(got.g, c.corner.g, 2);
    }
}

// A picture with detail in every texel, so a copy off by a row or a column, or filtered
// otherwise than the plain draw, shows.
std::shared_ptr<Texture> Detailed(glm::ivec2 size, int seed) {
    std::vector<uint8_t> px(size_t(size.x) * size_t(size.y) * 4);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(size.x) + size_t(x)) * 4];
            p[0] = uint8_t(x * 7 + y * 3 + seed);
            p[1] = uint8_t(y * 5 + seed * 11);
            p[2] = uint8_t((x ^ y) * 13);
            p[3] = 255;
        }
    return std::make_shared<Texture>("test/cover", size.x, size.y, std::move(px));
}

// The largest difference of any colour channel between two frames of one size.
int MaxDifference(const Texture& a, const Texture& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return 256;
    int most = 0;
    for (size_t i = 0; i < a.Pixels().size(); ++i)
        if (i % 4 != 3) most = std::max(most, std::abs(int(a.Pixels()[i]) - int(b.Pixels()[i])));
    return most;
}

// A solid picture over the whole screen is copied from a stand-in kept at the screen's
// size once it has been asked for twice in a row; what the copy shows must be what the
// plain draw (the first frame of it) showed, at any size, crop and tint.
TEST_F(RenderScene, AScreenCoverCopiedFromItsStandInLooksAsWhenDrawn) {
    world->CreateObject("Main Camera").AddComponent<Camera>().SetBackgroundColor({0, 0, 0, 1});
    struct Case {
        const char* what;
        glm::ivec2 picture, screen;
        glm::vec4 uv{0, 0, 1, 1};
        glm::vec4 color{1.0f};
    };
    const Case cases[] = {
        {"larger than the screen", {270, 480}, {180, 320}},
        {"the screen's size, copied from itself", {180, 320}, {180, 320}},
        {"smaller than the screen", {90, 160}, {180, 320}},
        {"cropped to a wider screen", {270, 480}, {200, 300}, {0.0f, 0.156f, 1.0f, 1.0f}},
        {"tinted", {180, 320}, {180, 320}, {0, 0, 1, 1}, {0.5f, 0.8f, 1.0f, 1.0f}},
    };
    auto& canvas = world->GetSystem<CanvasDrawList>();
    RenderSystem& render = world->GetSystem<RenderSystem>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world->GetSystem<Screen>().SetSize(c.screen.x, c.screen.y);
        const std::shared_ptr<Texture> picture = Detailed(c.picture, 1);
        const glm::vec2 screen(c.screen);
        canvas.Clear();
        canvas.Add({nullptr, glm::vec4(0, 0, 1, 1), {0, 0}, screen, {0, 0, 1, 1}});
        canvas.EndBehind();
        render.Render();
        std::shared_ptr<Texture> frames[3];
        bool copied[3] = {};
        for (int i = 0; i < 3; ++i) {
            canvas.Clear();
            canvas.Add({picture, c.color, {0, 0}, screen, c.uv});
            canvas.EndBehind();
            render.Render();
            frames[i] = render.CaptureFrame();
            copied[i] = render.LastFrameStats().coverCopied;
            EXPECT_EQ(render.LastFrameStats().canvasBatches, 1);
        }
        EXPECT_FALSE(copied[0]) << "the first frame of a cover draws it";
        EXPECT_TRUE(copied[1]);
        EXPECT_TRUE(copied[2]);
        EXPECT_LE(MaxDifference(*frames[0], *frames[1]), 1);
        EXPECT_LE(MaxDifference(*frames[0], *frames[2]), 1);
        if (c.picture == c.screen && c.color == glm::vec4(1.0f)) {
            // Texel for pixel: the picture itself is the answer.
            Texture upright("expected", c.screen.x, c.screen.y, picture->Pixels());
            EXPECT_LE(MaxDifference(upright, *frames[2]), 1);
        }
    }
}

// The stand-in follows what it stands for: new pixels in the picture, a new screen size
// and a cover that moves every frame are drawn as they are, never copied from a stand-in
// made before.
TEST_F(RenderScene, AScreenCoverStandInFollowsThePictureAndTheScreen) {
    world->CreateObject("Main Camera").AddComponent<Camera>().SetBackgroundColor({0, 0, 0, 1});
    auto& canvas = world->GetSystem<CanvasDrawList>();
    RenderSystem& render = world->GetSystem<RenderSystem>();
    Screen& screen = world->GetSystem<Screen>();
    const std::shared_ptr<Texture> picture = Detailed({270, 480}, 1);
    glm::vec4 uv{0, 0, 1, 1};
    glm::vec2 size{0.0f};  // of the quad; none: the screen's
    auto draw = [&] {
        canvas.Clear();
        canvas.Add({picture,
                    glm::vec4(1.0f),
                    {0, 0},
                    size.x > 0 ? size : glm::vec2(screen.Width(), screen.Height()),
                    uv});
        canvas.EndBehind();
        render.Render();
        return render.CaptureFrame();
    };
    screen.SetSize(180, 320);
    const std::shared_ptr<Texture> first = draw();
    draw();
    ASSERT_TRUE(render.LastFrameStats().coverCopied);

    picture->SetPixels(270, 480, Detailed({270, 480}, 2)->Pixels());
    const std::shared_ptr<Texture> changed = draw();
    EXPECT_FALSE(render.LastFrameStats().coverCopied) << "new pixels are drawn";
    EXPECT_GT(MaxDifference(*first, *changed), 10);
    draw();
    EXPECT_TRUE(render.LastFrameStats().coverCopied);
    EXPECT_LE(MaxDifference(*changed, *draw()), 1);

    screen.SetSize(240, 400);
    const std::shared_ptr<Texture> resized = draw();
    EXPECT_FALSE(render.LastFrameStats().coverCopied) << "a new screen size is drawn";
    draw();
    EXPECT_TRUE(render.LastFrameStats().coverCopied);
    EXPECT_LE(MaxDifference(*resized, *draw()), 1);

    // The same quad, the picture's size, over the whole screen and then hanging over a
    // smaller one.
    size = {270, 480};
    screen.SetSize(270, 480);
    draw();
    draw();
    ASSERT_TRUE(render.LastFrameStats().coverCopied);
    screen.SetSize(200, 300);
    const std::shared_ptr<Texture> smaller = draw();
    EXPECT_FALSE(render.LastFrameStats().coverCopied) << "a smaller screen is drawn";
    draw();
    EXPECT_LE(MaxDifference(*smaller, *draw()), 1);
    size = {0, 0};

    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        uv.y = 0.01f * float(i + 1);
        draw();
        EXPECT_FALSE(render.LastFrameStats().coverCopied) << "a cover that moves is drawn";
    }
}

// The same for meshes: a faded box in front of the red layer blends with it, a solid one
// hides it.
TEST_F(RenderScene, FadedMeshesBlendAndSolidOnesHideTheLayerBehind) {
    GameObject& cam = world->CreateObject("Main Camera");
    cam.GetTransform().SetPosition({0.0f, 0.0f, 10.0f});
    cam.AddComponent<Camera>().SetBackgroundColor({0, 0, 0, 1});
    world->CreateObject("Light").AddComponent<Light>().SetAmbient(glm::vec3(1.0f));
    for (float alpha : {1.0f, 0.5f}) {
        GameObject& box = world->CreateObject("Box");
        box.GetTransform().SetPosition({alpha < 1.0f ? 2.0f : -2.0f, 0.0f, 0.0f});
        box.GetTransform().SetLocalScale(glm::vec3(2.0f));
        box.AddComponent<MeshRenderer>().GetMaterial().SetColor({0.0f, 1.0f, 0.0f, alpha});
    }
    auto& canvas = world->GetSystem<CanvasDrawList>();
    canvas.Add({nullptr, glm::vec4(1, 0, 0, 1), {0, 0}, {720, 1280}, {0, 0, 1, 1}});
    canvas.EndBehind();
    RenderSystem& render = world->GetSystem<RenderSystem>();
    render.Render();
    std::shared_ptr<Texture> frame = render.CaptureFrame();
    const Camera& camera = *Camera::Main(*world);
    const Rgb solid = AtCanvas(*frame, Project(camera, {-2.0f, 0.0f, 1.0f}, 720, 1280));
    const Rgb faded = AtCanvas(*frame, Project(camera, {2.0f, 0.0f, 1.0f}, 720, 1280));
    EXPECT_LT(solid.r, 5);
    EXPECT_GT(solid.g, 200);
    EXPECT_GT(faded.r, 100) << "the layer shows through the faded box";
    EXPECT_GT(faded.g, 100);
}

// Each face a box turns towards the camera is drawn, and lit by its own normal: with the
// light shining from the camera into the scene, a face gets the ambient part plus the
// cosine between its normal and the light. A face culled by mistake shows the inside of
// the face behind it, lit by the ambient part alone.
TEST_F(RenderScene, EveryFaceTurnedTowardsTheCameraIsDrawnLitByItsNormal) {
    GameObject& cam = world->CreateObject("Main Camera");
    cam.GetTransform().SetPosition({0.0f, 0.0f, 10.0f});
    Camera& camera = cam.AddComponent<Camera>();
    camera.SetBackgroundColor({0, 0, 0, 1});
    world->CreateObject("Light").AddComponent<Light>().SetAmbient(glm::vec3(0.2f));
    GameObject& parent = world->CreateObject("Parent");
    GameObject& box = world->CreateObject("Box", &parent.GetTransform());
    box.AddComponent<MeshRenderer>().GetMaterial().SetColor({0.0f, 1.0f, 0.0f, 1.0f});
    struct Case {
        const char* what;
        glm::vec3 parentScale, parentDegrees;
        glm::vec3 position, degrees, scale;
    } cases[] = {
        {"turned 40 degrees: front and side", {1, 1, 1}, {}, {0, 0, 0}, {0, 40, 0}, {3, 3, 3}},
        {"up and to the right: front, left and bottom", {1, 1, 1}, {}, {2.5f, 3, 0}, {}, {2, 2, 2}},
        {"tipped towards the camera: front and top",
         {1, 1, 1},
         {},
         {0, -1, 0},
         {35, 0, 0},
         {4, 2, 2}},
        {"mirrored along x", {1, 1, 1}, {}, {0, 0, 0}, {0, 30, 0}, {-3, 3, 3}},
        {"mirrored along y and z", {1, 1, 1}, {}, {0, 0, 0}, {-30, 20, 0}, {3, -3, -3}},
        {"sheared by its parent", {2, 1, 1}, {0, 0, 20}, {0, 0, 0}, {25, 40, 0}, {1.5f, 3, 3}},
    };
    RenderSystem& render = world->GetSystem<RenderSystem>();
    const glm::vec3 normals[6] = {{0, 0, 1},  {0, 0, -1}, {0, 1, 0},
                                  {0, -1, 0}, {1, 0, 0},  {-1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parent.GetTransform().SetLocalScale(c.parentScale);
        parent.GetTransform().SetLocalRotation(glm::quat(glm::radians(c.parentDegrees)));
        box.GetTransform().SetLocalPosition(c.position);
        box.GetTransform().SetLocalRotation(glm::quat(glm::radians(c.degrees)));
        box.GetTransform().SetLocalScale(c.scale);
        world->Step(1.0f / 60.0f);
        std::shared_ptr<Texture> frame = render.CaptureFrame();
        const glm::mat4 model = box.GetTransform().LocalToWorldMatrix();
        const glm::mat3 toNormal = glm::transpose(glm::inverse(glm::mat3(model)));
        int seen = 0;
        for (int f = 0; f < 6; ++f) {
            const glm::vec3 centre = glm::vec3(model * glm::vec4(normals[f] * 0.5f, 1.0f));
            const glm::vec3 normal = glm::normalize(toNormal * normals[f]);
            // Only faces well turned towards the camera cover their centre's pixel for sure.
            if (glm::dot(normal, glm::normalize(glm::vec3(0, 0, 10) - centre)) < 0.1f) continue;
            ++seen;
            SCOPED_TRACE(testing::Message() << "face " << f);
            const Rgb got = AtCanvas(*frame, Project(camera, centre, 720, 1280));
            const float lit = 0.2f + std::max(normal.z, 0.0f);
            EXPECT_NEAR(got.g, std::min(lit, 1.0f) * 255.0f, 4);
            EXPECT_LT(got.r, 5);
        }
        EXPECT_GE(seen, 2) << "the case shows the box from more than one side";
    }
}

// Solid meshes may draw in any order, the depth test deciding what hides what; blended
// ones keep theirs, since each blends over what is already there. Two faded boxes, the
// far one listed first: the near one blends over it. Listed the other way round, the far
// one is drawn last and fails the depth test where the near one lies over it. A faded box
// in front of a solid one shows it through, whichever comes first.
TEST_F(RenderScene, BlendedMeshesKeepTheirOrderAndSolidOnesShowThroughThem) {
    GameObject& cam = world->CreateObject("Main Camera");
    cam.GetTransform().SetPosition({0.0f, 0.0f, 10.0f});
    cam.AddComponent<Camera>().SetBackgroundColor({0, 0, 0, 1});
    world->CreateObject("Light").AddComponent<Light>().SetAmbient(glm::vec3(1.0f));
    struct Box {
        glm::vec4 color;
        float z;
    };
    struct Case {
        const char* what;
        Box first, second;
        Rgb expected;  // in the middle, where both lie
    } cases[] = {
        {"faded red far, then faded blue near",
         {{1, 0, 0, 0.5f}, -2.0f},
         {{0, 0, 1, 0.5f}, 2.0f},
         {64, 0, 128}},
        {"faded blue near, then faded red far",
         {{0, 0, 1, 0.5f}, 2.0f},
         {{1, 0, 0, 0.5f}, -2.0f},
         {0, 0, 128}},
        {"faded blue near, then solid red far",
         {{0, 0, 1, 0.5f}, 2.0f},
         {{1, 0, 0, 1.0f}, -2.0f},
         {128, 0, 128}},
        {"solid red far, then faded blue near",
         {{1, 0, 0, 1.0f}, -2.0f},
         {{0, 0, 1, 0.5f}, 2.0f},
         {128, 0, 128}},
    };
    RenderSystem& render = world->GetSystem<RenderSystem>();
    const Camera& camera = *Camera::Main(*world);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GameObject*> made;
        for (const Box& b : {c.first, c.second}) {
            GameObject& go = world->CreateObject("Box");
            go.GetTransform().SetPosition({0.0f, 0.0f, b.z});
            go.GetTransform().SetLocalScale(glm::vec3(2.0f));
            go.AddComponent<MeshRenderer>().GetMaterial().SetColor(b.color);
            made.push_back(&go);
        }
        render.Render();
        const Rgb got = AtCanvas(*render.CaptureFrame(), Project(camera, {0, 0, 3}, 720, 1280));
        EXPECT_NEAR(got.r, c.expected.r, 3);
        EXPECT_NEAR(got.g, c.expected.g, 3);
        EXPECT_NEAR(got.b, c.expected.b, 3);
        for (GameObject* go : made) world->Destroy(*go);
        world->Step(1.0f / 60.0f);
    }
}

// A mesh wholly outside the view is not sent to the GPU at all; one that reaches into the
// view by a little is drawn, and one that left comes back when it returns.
TEST_F(RenderScene, MeshesOutsideTheViewAreLeftOutAndComeBack) {
    GameObject& cam = world->CreateObject("Main Camera");
    cam.GetTransform().SetPosition({0.0f, 0.0f, 10.0f});
    Camera& camera = cam.AddComponent<Camera>();
    camera.SetBackgroundColor({0, 0, 0, 1});
    camera.SetClipPlanes(0.3f, 50.0f);
    world->CreateObject("Light").AddComponent<Light>().SetAmbient(glm::vec3(1.0f));
    GameObject& box = world->CreateObject("Box");
    box.AddComponent<MeshRenderer>().GetMaterial().SetColor({0.0f, 1.0f, 0.0f, 1.0f});
    // At z = 0 the view reaches about 3.25 to each side and 5.77 up and down.
    struct Case {
        const char* what;
        glm::vec3 position, scale;
        bool drawn;
    } cases[] = {
        {"in the middle", {0, 0, 0}, {1, 1, 1}, true},
        {"far to the left", {-9, 0, 0}, {1, 1, 1}, false},
        {"far to the right", {9, 0, 0}, {1, 1, 1}, false},
        {"above", {0, 9, 0}, {1, 1, 1}, false},
        {"below", {0, -9, 0}, {1, 1, 1}, false},
        {"behind the camera", {0, 0, 12}, {1, 1, 1}, false},
        {"beyond the far plane", {0, 0, -60}, {1, 1, 1}, false},
        {"its corner just over the left edge", {-3.4f, 0, 0}, {1, 1, 1}, true},
        {"a long slab reaching in from the right", {8.5f, 0, 0}, {12, 1, 1}, true},
        {"back in the middle", {0, 0, 0}, {1, 1, 1}, true},
    };
    RenderSystem& render = world->GetSystem<RenderSystem>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.GetTransform().SetPosition(c.position);
        box.GetTransform().SetLocalScale(c.scale);
        world->Step(1.0f / 60.0f);
        EXPECT_EQ(render.LastFrameStats().meshes, 1);
        EXPECT_EQ(render.LastFrameStats().meshesOffScreen, c.drawn ? 0 : 1);
        std::shared_ptr<Texture> frame = render.CaptureFrame();
        auto green = +[](Rgb p) { return p.g > 200 && p.r < 5; };
        const int shown = CountIn(*frame, {0, 0}, {720, 1280}, green);
        if (c.drawn)
            EXPECT_GT(shown, 0);
        else
            EXPECT_EQ(shown, 0);
    }
}

TEST_F(RenderScene, ShadersCompileForOpenGlEs) {
    // The same sources must build as ES 3.0; an ES context is what a phone gives.
    world->GetSystem<RenderSystem>().DetachGraphics();
    world.reset();
    window.reset();
    std::unique_ptr<Window> es;
    try {
        es = std::make_unique<Window>(WindowSettings{64, 64, "es test", true, false});
    } catch (const WindowError& e) {
        GTEST_SKIP() << "no OpenGL ES context on this display: " << e.what();
    }
    World w;
    w.GetSystem<Screen>().SetSize(64, 64);
    RenderSystem& render = w.GetSystem<RenderSystem>();
    ASSERT_NO_THROW(render.AttachGraphics(true));
    w.CreateObject("Main Camera").AddComponent<Camera>().SetBackgroundColor({0, 1, 0, 1});
    w.Step(1.0f / 60.0f);
    EXPECT_GT(At(*render.CaptureFrame(), 32, 32).g, 250);
    render.DetachGraphics();
}

}  // namespace

namespace {
class RenderScenePixels : public RenderScene {};
}  // namespace

// A picture read from a file is kept only by the GPU once drawn; reading its pixels gets
// them from the file again, and a new renderer (a context made again) still draws it.
TEST_F(RenderScenePixels, PicturesFromFilesAreHeldOnlyByTheGpuOnceDrawn) {
    tapfall_test::TempFolder temp("render");
    const std::string png = (temp / "green.png").string();
    std::vector<uint8_t> green;
    for (int i = 0; i < 4; ++i) green.insert(green.end(), {0, 255, 0, 255});
    SavePng(png, Texture("green", 2, 2, green));
    std::shared_ptr<Texture> image = LoadTexturePng(png);
    const std::vector<uint8_t> decoded = image->Pixels();
    world->CreateObject("Main Camera").AddComponent<Camera>().SetBackgroundColor({0, 0, 0, 1});
    auto& canvas = world->GetSystem<CanvasDrawList>();
    RenderSystem& render = world->GetSystem<RenderSystem>();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first renderer" : "a renderer made again");
        canvas.Add({image, glm::vec4(1.0f), {0, 0}, {100, 100}, {0, 0, 1, 1}});
        render.Render();
        EXPECT_TRUE(image->PixelsDropped());
        Rgb drawn = AtCanvas(*render.CaptureFrame(), {50, 50});
        EXPECT_GT(drawn.g, 250);
        EXPECT_LT(drawn.r, 5);
        // Drawn again: nothing to read from the file.
        render.Render();
        EXPECT_TRUE(image->PixelsDropped());
        EXPECT_EQ(image->Pixels(), decoded);
        EXPECT_FALSE(image->PixelsDropped());
        canvas.Clear();
        render.DetachGraphics();
        render.AttachGraphics(window->IsEs());
        image->DropPixels();
    }
    // Pixels set by code are the texture's own and stay.
    image->SetPixels(1, 1, {255, 0, 0, 255});
    canvas.Add({image, glm::vec4(1.0f), {0, 0}, {100, 100}, {0, 0, 1, 1}});
    render.Render();
    EXPECT_FALSE(image->PixelsDropped());
    EXPECT_GT(AtCanvas(*render.CaptureFrame(), {50, 50}).r, 250);
}

// A picture whose pixels are left to its first use, or given back once decoded, draws as
// the one decoded as it loaded.
TEST_F(RenderScenePixels, PicturesDecodedLateDrawAsThoseDecodedAtLoad) {
    tapfall_test::TempFolder temp("render");
    const std::string png = (temp / "quarters.png").string();
    std::vector<uint8_t> quarters = {250, 0, 0,   255, 0,   250, 0, 255,
                                     0,   0, 250, 255, 250, 250, 0, 255};
    SavePng(png, Texture("quarters", 2, 2, quarters));
    world->CreateObject("Main Camera").AddComponent<Camera>().SetBackgroundColor({0, 0, 0, 1});
    auto& canvas = world->GetSystem<CanvasDrawList>();
    RenderSystem& render = world->GetSystem<RenderSystem>();
    auto draw = [&](const std::shared_ptr<Texture>& image) {
        canvas.Clear();
        canvas.Add({image, glm::vec4(1.0f), {0, 0}, {200, 200}, {0, 0, 1, 1}});
        render.Render();
        return render.CaptureFrame()->Pixels();
    };
    const PictureDecoding before = GetPictureDecoding();
    SetPictureDecoding(PictureDecoding::AtLoad);
    const std::vector<uint8_t> expected = draw(LoadTexturePng(png));
    std::shared_ptr<Texture> given = LoadTexturePng(png);
    DropDecodedPictures();
    EXPECT_TRUE(given->PixelsDropped());
    SetPictureDecoding(PictureDecoding::AtFirstUse);
    std::shared_ptr<Texture> later = LoadTexturePng(png);
    SetPictureDecoding(before);
    EXPECT_EQ(draw(given), expected) << "given back before its first draw";
    EXPECT_EQ(draw(later), expected) << "decoded at its first draw";
    EXPECT_TRUE(later->PixelsDropped()) << "and held by the GPU alone once drawn";
    canvas.Clear();
}
