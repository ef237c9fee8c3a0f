// One whole level played headless through the real components, routines and physics:
// Level/Map3 from the map's creation to its win, with the taps the level checker finds
// winning, at 60 frames per second. The time per frame is the figure to compare.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/levelcheck/LevelCheck.h"

namespace {

void BM_PlayMap3ToWin(benchmark::State& state) {
    static const std::shared_ptr<engine::Template> level =
        engine::Resources::Load<engine::Template>("Level/Map3");
    if (!level) {
        state.SkipWithError("Level/Map3 did not load; run from the build's bin folder");
        return;
    }
    static const levelcheck::CheckResult check = levelcheck::Check(*level);
    if (!check.winnable) {
        state.SkipWithError("the level checker found no winning taps for Level/Map3");
        return;
    }
    std::vector<int> taps;
    for (const levelcheck::TurnWindow& turn : check.turns) taps.push_back(turn.tapFrame);
    int frames = 0;
    for (auto _ : state) {
        const levelcheck::PlayResult result = levelcheck::Play(*level, taps);
        if (result.outcome != levelcheck::PlayResult::Outcome::Won) {
            state.SkipWithError("the winning taps did not win Level/Map3");
            return;
        }
        frames = result.frames;
    }
    state.counters["frames"] = frames;
    state.counters["s-per-frame"] = benchmark::Counter(
        frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlayMap3ToWin)->Unit(benchmark::kMillisecond);

}  // namespace
