// Frames per second of the render test scene in a 720x1280 window, against a window that
// only clears and swaps, measured in the same process. Needs a display:
//   xvfb-run -a -s "-screen 0 720x1280x24" build/default/bin/tapfall_bench
//   --benchmark_filter=Render

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/app/internal/Window.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "tests/fixtures/render/TestScene.h"

using namespace engine;

namespace {

struct Session {
    std::unique_ptr<Window> window;
    std::unique_ptr<World> world;
    std::string error;

    // A level's screen with `pieces` pieces: a camera, a light, a wide ground and the pieces
    // in a grid above it, each with a material of its own (as pieces have, to be tinted
    // and marked failed) sharing one texture.
    static void Pieces(World& world, int pieces) {
        GameObject& cam = world.CreateObject("Main Camera");
        cam.GetTransform().SetPosition({0.0f, 2.0f, 14.0f});
        cam.AddComponent<Camera>();
        world.CreateObject("Light").AddComponent<Light>().SetAmbient(glm::vec3(0.3f));
        auto texture = render_fixture::HalvesTexture();
        GameObject& ground = world.CreateObject("Ground");
        ground.GetTransform().SetLocalScale({12.0f, 1.0f, 2.0f});
        ground.AddComponent<MeshRenderer>().GetMaterial().SetMainTexture(texture);
        const int columns = 40;
        for (int i = 0; i < pieces; ++i) {
            GameObject& piece = world.CreateObject("Piece");
            piece.GetTransform().SetPosition(
                {-6.0f + 0.3f * float(i % columns), 1.0f + 0.3f * float(i / columns), 0.0f});
            piece.GetTransform().SetLocalScale(glm::vec3(0.2f));
            Material& m = piece.AddComponent<MeshRenderer>().GetMaterial();
            m.SetMainTexture(texture);
            m.SetColor({1.0f, 0.6f, 0.2f, 1.0f});
            m.SetFloat("_IsFail", i % 7 == 0 ? 1.0f : 0.0f);
        }
    }

    explicit Session(bool scene, int pieces = 0) {
        try {
            window = std::make_unique<Window>(WindowSettings{720, 1280, "bench", false, false});
            window->SetSwapInterval(0);
        } catch (const WindowError& e) {
            error = e.what();
            return;
        }
        world = std::make_unique<World>();
        glm::ivec2 size = window->DrawableSize();
        world->GetSystem<Screen>().SetSize(size.x, size.y);
        world->GetSystem<RenderSystem>().AttachGraphics(window->IsEs());
        if (pieces > 0)
            Pieces(*world, pieces);
        else if (scene)
            render_fixture::Build(*world);
        else
            world->CreateObject("Main Camera").AddComponent<Camera>();
    }
    ~Session() {
        if (window) window->MakeCurrent();
        if (world) world->GetSystem<RenderSystem>().DetachGraphics();
        world.reset();
    }
    void Frame() {
        window->MakeCurrent();
        window->PumpEvents(*world);
        world->Step(1.0f / 60.0f);
        window->Swap();
    }
};

void Run(benchmark::State& state, bool scene) {
    Session s(scene);
    if (!s.window) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    for (int i = 0; i < 10; ++i) s.Frame();  // uploads and font atlases happen here
    for (auto _ : state) s.Frame();
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RenderBareWindow(benchmark::State& state) {
    Run(state, false);
}
void BM_RenderTestScene(benchmark::State& state) {
    Run(state, true);
}

// Both windows side by side, frames interleaved in blocks so drift in the machine's
// load affects both alike; reports each rate and scene / bare.
void BM_RenderSceneToBareRatio(benchmark::State& state) {
    Session bare(false), scene(true);
    if (!bare.window || !scene.window) {
        state.SkipWithError("no display; run under xvfb-run");
        return;
    }
    for (int i = 0; i < 10; ++i) bare.Frame(), scene.Frame();
    using Clock = std::chrono::steady_clock;
    double bareSeconds = 0, sceneSeconds = 0;
    int64_t frames = 0;
    const int block = 20;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < block; ++i) bare.Frame();
        auto t1 = Clock::now();
        for (int i = 0; i < block; ++i) scene.Frame();
        auto t2 = Clock::now();
        bareSeconds += std::chrono::duration<double>(t1 - t0).count();
        sceneSeconds += std::chrono::duration<double>(t2 - t1).count();
        frames += block;
    }
    state.counters["bare_fps"] = double(frames) / bareSeconds;
    state.counters["scene_fps"] = double(frames) / sceneSeconds;
    state.counters["scene_over_bare"] = bareSeconds / sceneSeconds;
}

// A level's screen with 1000 pieces against the same with one, frames interleaved in
// blocks as above; "many_over_one" is the figure (time per frame, 1000 over 1).
void BM_RenderThousandPiecesToOneRatio(benchmark::State& state) {
    Session one(true, 1), many(true, 1000);
    if (!one.window || !many.window) {
        state.SkipWithError("no display; run under xvfb-run");
        return;
    }
    for (int i = 0; i < 10; ++i) one.Frame(), many.Frame();
    using Clock = std::chrono::steady_clock;
    double oneSeconds = 0, manySeconds = 0;
    const int block = 10;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < block; ++i) one.Frame();
        auto t1 = Clock::now();
        for (int i = 0; i < block; ++i) many.Frame();
        auto t2 = Clock::now();
        oneSeconds += std::chrono::duration<double>(t1 - t0).count();
        manySeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double frames = double(state.iterations()) * block;
    state.counters["one_ms"] = 1e3 * oneSeconds / frames;
    state.counters["many_ms"] = 1e3 * manySeconds / frames;
    state.counters["many_over_one"] = manySeconds / oneSeconds;
}

BENCHMARK(BM_RenderBareWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderTestScene)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderSceneToBareRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_RenderThousandPiecesToOneRatio)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace
