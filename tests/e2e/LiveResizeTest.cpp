// A live resize of a real window, through the real program: a panel is opened, the window
// is resized under it (`--resize`), and a few frames later every button and label of that
// panel is drawn just where a run started at the new size draws it, inside the window.
// Windowed, so it needs a display (the test suite runs under a virtual one). The runs are
// scripted, so their frames step by the target rate whatever the real time: they go
// unpaced, each frame drawn as soon as the last one is.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/ImageFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/fixtures/SceneLayout.h"
#include "tests/fixtures/TempFolder.h"

namespace {

namespace fs = std::filesystem;

fs::path Program() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "tapfall";
}

// What a run does before and after the resize: taps on named elements, at the frames given.
struct Step {
    int frame;
    const char* element;
};

struct Resize {
    const char* name;
    glm::ivec2 from, to;
    std::vector<Step> taps;
    int resizeFrame;
    const char* panel;  // the panel open at the resize, whose elements are compared
};

// The shipped scene, loaded once per test program and laid out on the size asked for.
fixtures::SceneLayout& Scene(glm::ivec2 size) {
    static fixtures::SceneLayout scene;
    scene.World().GetSystem<engine::Screen>().SetSize(size.x, size.y);
    return scene;
}

// Taps placed where the scene lays each element out on a screen of `size`.
std::string Taps(const std::vector<Step>& taps, glm::ivec2 size) {
    fixtures::SceneLayout& scene = Scene(size);
    std::string args;
    for (const Step& t : taps) {
        const glm::vec2 p = glm::round(scene.TapPoint(t.element));
        args += " --tap " + std::to_string(t.frame) + ":" + std::to_string(int(p.x)) + "," +
                std::to_string(int(p.y));
    }
    return args;
}

// A sanitizer build of the game checks for leaks at exit; a windowed run there reports the
// buffer the session-bus library keeps from SDL's X11 start-up, and the check can trip on the
// GL driver's thread-local blocks (see RenderSceneTest, which sets the same for itself). Other
// builds ignore both settings.
int RunGame(const std::string& args) {
    const std::string sanitizers = std::string("LSAN_OPTIONS='suppressions=") +
                                   TAPFALL_TEST_FIXTURES +
                                   "/windowed-leaks.supp' "
                                   "ASAN_OPTIONS=intercept_tls_get_addr=0 ";
    const int status =
        std::system((sanitizers + Program().string() + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The buttons and labels of a panel, as the scene lays them out on a screen of `size`.
std::vector<std::pair<std::string, engine::Rect2D>> Controls(const char* panel, glm::ivec2 size) {
    fixtures::SceneLayout& scene = Scene(size);
    std::vector<std::pair<std::string, engine::Rect2D>> out;
    std::function<void(engine::GameObject&, const std::string&)> walk =
        [&](engine::GameObject& go, const std::string& path) {
            // Tiles of a hidden page lie under the shown one; the first page is shown.
            if (path.find("/Page2") != std::string::npos) return;
            if (go.GetComponent<engine::Button>() || go.GetComponent<engine::Text>())
                if (auto r = go.GetComponent<engine::RectTransform>()->ScreenRect())
                    out.emplace_back(path, *r);
            go.GetTransform().ForEachChild([&](engine::Transform& child) {
                walk(child.GetGameObject(), path + "/" + child.GetGameObject().Name());
            });
        };
    walk(*scene.Find(panel), panel);
    return out;
}

// Pixels of `rect` (origin bottom-left) differing by more than a rounding between two
// pictures of the same size, as a fraction of the rectangle.
double Differing(const engine::Texture& a, const engine::Texture& b, const engine::Rect2D& rect) {
    const int w = a.Width(), h = a.Height();
    const int x0 = std::max(0, int(std::ceil(rect.min.x))), x1 = std::min(w, int(rect.Max().x));
    const int y0 = std::max(0, int(std::ceil(rect.min.y))), y1 = std::min(h, int(rect.Max().y));
    int differing = 0, all = 0;
    for (int y = y0; y < y1; ++y) {
        const int row = h - 1 - y;  // rows run top to bottom in the file
        for (int x = x0; x < x1; ++x, ++all) {
            const size_t at = (size_t(row) * w + x) * 4;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a.Pixels()[at + c]) - int(b.Pixels()[at + c])) > 24) {
                    ++differing;
                    break;
                }
        }
    }
    return all ? double(differing) / all : 1.0;
}

// Whether `rect` shows a single colour: nothing drawn there, or a flat fill.
bool Flat(const engine::Texture& t, const engine::Rect2D& rect) {
    const engine::Texture first("first", t.Width(), t.Height(), [&] {
        // The picture filled with the colour of the rectangle's middle.
        const glm::ivec2 c(rect.Center());
        const size_t at = (size_t(t.Height() - 1 - c.y) * t.Width() + c.x) * 4;
        std::vector<uint8_t> fill(t.Pixels().size());
        for (size_t i = 0; i < fill.size(); ++i) fill[i] = t.Pixels()[at + i % 4];
        return fill;
    }());
    return Differing(t, first, rect) == 0.0;
}

// Test listings show the case's name, not its bytes.
void PrintTo(const Resize& r, std::ostream* os) {
    *os << r.name;
}

class LiveResize : public ::testing::TestWithParam<Resize> {};

TEST_P(LiveResize, EveryControlIsWhereAFreshStartPutsItInsideTheWindow) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display for a real window";
    const Resize& r = GetParam();
    tapfall_test::TempFolder temp("resize");
    const int shot = r.resizeFrame + 20;
    const std::string common = " --unpaced --seed 7 --frames " + std::to_string(shot + 1);
    const fs::path resized = temp / "resized.png", fresh = temp / "fresh.png";
    fs::create_directories(temp / "a");
    fs::create_directories(temp / "b");
    ASSERT_EQ(RunGame(common + " --data-dir " + (temp / "a").string() + " --size " +
                      std::to_string(r.from.x) + "x" + std::to_string(r.from.y) +
                      Taps(r.taps, r.from) + " --resize " + std::to_string(r.resizeFrame) + ":" +
                      std::to_string(r.to.x) + "x" + std::to_string(r.to.y) + " --screenshot " +
                      std::to_string(shot) + ":" + resized.string()),
              0);
    ASSERT_EQ(RunGame(common + " --data-dir " + (temp / "b").string() + " --size " +
                      std::to_string(r.to.x) + "x" + std::to_string(r.to.y) + Taps(r.taps, r.to) +
                      " --screenshot " + std::to_string(shot) + ":" + fresh.string()),
              0);
    const auto after = engine::LoadTexturePng(resized.string());
    const auto reference = engine::LoadTexturePng(fresh.string());
    ASSERT_EQ(glm::ivec2(after->Width(), after->Height()), r.to) << "the window took the size";
    ASSERT_EQ(glm::ivec2(reference->Width(), reference->Height()), r.to);

    const auto controls = Controls(r.panel, r.to);
    ASSERT_FALSE(controls.empty());
    int drawn = 0;
    for (const auto& [path, rect] : controls) {
        if (!Flat(*after, rect)) ++drawn;
        EXPECT_TRUE(rect.min.x >= 0 && rect.min.y >= 0 && rect.Max().x <= r.to.x &&
                    rect.Max().y <= r.to.y)
            << path << " leaves the window";
        // A rounding of the scaled pictures is allowed; a control drawn elsewhere differs
        // over most of its rectangle.
        EXPECT_LE(Differing(*after, *reference, rect), 0.02) << path;
    }
    EXPECT_GE(drawn * 2, int(controls.size())) << "the panel is on the picture";
}

INSTANTIATE_TEST_SUITE_P(
    Tapfall, LiveResize,
    ::testing::Values(Resize{"TheLevelListTurnsToLandscape",
                             {720, 1280},
                             {720, 405},
                             {{10, "StartPanel/LevelsButton"}},
                             40,
                             "SelectLevelPanel"},
                      Resize{"TheLevelListTurnsToPortrait",
                             {720, 405},
                             {720, 1280},
                             {{10, "StartPanel/LevelsButton"}},
                             40,
                             "SelectLevelPanel"},
                      Resize{"TheGameOverCardOnATallerPhone",
                             {720, 1280},
                             {576, 1280},
                             {{10, "StartPanel/StartButton"}, {132, "GamePanel"}},
                             280,
                             "GameOverPanel"}),
    [](const ::testing::TestParamInfo<Resize>& info) { return std::string(info.param.name); });

}  // namespace
