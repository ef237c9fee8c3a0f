/*
 * Times three costs of a crowded canvas: filling the draw list, finding what lies under a point,
 * and a whole frame with a tap in it. Each benchmark builds its own Scene, whose constructor also
 * steps the world once, before the timed loop starts. The first two call the UISystem directly,
 * while the last goes through Input and World::Step.
 */
#include <benchmark/benchmark.h>

#include "engine/app/Input.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/internal/UISystem.h"

using namespace engine;

namespace {
// Five full-screen panels of 40 buttons each, every button with a label: 405 objects.
struct Scene {
    World world;
    Scene() {
        auto& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        world.CreateObject("EventSystem").AddComponent<EventSystem>();
        for (int p = 0; p < 5; ++p) {
            auto& panel = world.CreateObject("Panel", &canvas.GetTransform());
            auto& prt = panel.AddComponent<RectTransform>();
            // Anchors at opposite corners with no size delta stretch the panel to its parent's
            // size, so all five panels cover one another.
            prt.SetAnchors({0, 0}, {1, 1});
            prt.SetSizeDelta({0, 0});
            panel.AddComponent<Image>();
            for (int i = 0; i < 40; ++i) {
                auto& b = world.CreateObject("Button", &panel.GetTransform());
                auto& rt = b.AddComponent<RectTransform>();
                rt.SetSizeDelta({120, 60});
                // Five columns 130 apart and eight rows 70 apart: i = 39 is column 4, row 7, at
                // (260, 210). The 120 x 60 buttons therefore keep a gap of 10 both ways.
                rt.SetAnchoredPosition({float(i % 5) * 130 - 260, float(i / 5) * 70 - 280});
                b.AddComponent<Image>();
                b.AddComponent<Button>();
                auto& l = world.CreateObject("Label", &b.GetTransform());
                l.AddComponent<RectTransform>();
                l.AddComponent<Text>().SetText(std::to_string(p * 40 + i + 1));
            }
        }
        world.Step(0.016f);
    }
};

void BM_FillDrawList(benchmark::State& state) {
    Scene s;
    auto& ui = UISystem::Of(s.world);
    auto& list = s.world.GetSystem<CanvasDrawList>();
    for (auto _ : state) {
        ui.FillDrawList(list);
        benchmark::DoNotOptimize(list.Quads().data());
    }
    state.counters["quads"] = double(list.Quads().size());
}
BENCHMARK(BM_FillDrawList);

void BM_Raycast(benchmark::State& state) {
    Scene s;
    auto& ui = UISystem::Of(s.world);
    for (auto _ : state) benchmark::DoNotOptimize(ui.Raycast({100, 100}));
}
BENCHMARK(BM_Raycast);

void BM_FrameWithTap(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        // The tap goes in before the step, so the frame being timed is the one that meets it.
        s.world.GetSystem<Input>().Tap({360, 640});
        s.world.Step(0.016f);
    }
}
BENCHMARK(BM_FrameWithTap);
}  // namespace
