// Cost of one frame of tweens: every object of a level sliding at once.

#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace {

void BM_TweenFrame(benchmark::State& state) {
    engine::World world;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine::GameObject& object = world.CreateObject("piece");
        // Long enough never to end inside the benchmark.
        engine::Tween::MoveTo(
            object, {.position = {100, 0, 0}, .time = 1e6f, .ease = engine::EaseType::EaseOutExpo});
    }
    for (auto _ : state) world.Step(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenFrame)->Arg(1)->Arg(100)->Arg(1000);

}  // namespace
