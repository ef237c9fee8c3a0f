// Costs of the framework's hot paths: one event sending, a log call at a closed level,
// and one pooled hand-out and take-back.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/World.h"
#include "framework/cache/XCacheManager.h"
#include "framework/core/XController.h"
#include "framework/log/XLog.h"

namespace {

struct Sink {
    int sum = 0;
    // Adds the event's first argument, so each pass of the three-handler benchmark raises every
    // sink's sum by 3.
    void On(const Corvel::XEventParams& p) { sum += p.GetArgv<int>(0); }
};

void BM_SendEventThreeHandlers(benchmark::State& state) {
    Corvel::XController controller;
    controller.Init();
    Sink a, b, c;
    for (Sink* s : {&a, &b, &c})
        controller.RegisterEvent("SelectLevel", Corvel::XEventHandler(s, &Sink::On));
    for (auto _ : state) controller.SendEvent("SelectLevel", 3);
    // Reading a sum keeps the handlers' additions from being optimised away.
    benchmark::DoNotOptimize(a.sum);
}
BENCHMARK(BM_SendEventThreeHandlers);

void BM_LogAtClosedLevel(benchmark::State& state) {
    Corvel::XLog::CloseLog(Corvel::XLog::LogType::All);
    for (auto _ : state) Corvel::XLog::Warn("Push : {0}", "GamePanel");
    // The levels are static state shared by the whole process, so they are opened again for
    // benchmarks that run later.
    Corvel::XLog::OpenLog(Corvel::XLog::LogType::All);
}
BENCHMARK(BM_LogAtClosedLevel);

struct Marker : engine::Component {};

void BM_CacheHandOutAndTakeBack(benchmark::State& state) {
    engine::World world;
    auto clock = std::make_shared<engine::ManualClock>();
    // With a manual clock the world's time moves only when the loop advances it, not with real
    // delays.
    world.GetTime().SetClock(clock);
    auto& manager = world.CreateObject("GameManager").AddComponent<Corvel::XCacheManager>();
    auto cache = manager.CreateCache<Marker>(
        [&world]() -> engine::GameObject* {
            auto& go = world.CreateObject("ring");
            go.AddComponent<Marker>();
            return &go;
        },
        0.6f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache->GetItem());
        // One second is more than the 0.6 given to CreateCache, so Update can take the item back
        // before the next GetItem asks for one.
        clock->Advance(1.0);
        manager.Update();
    }
}
BENCHMARK(BM_CacheHandOutAndTakeBack);

}  // namespace
