// Cost of searching one turn of a level: every tap frame of one period tried by replaying
// the schedule from the first frame, against one play branched at every frame.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/levelcheck/ForkSweep.h"
#include "game/levelcheck/LevelCheck.h"

namespace {

namespace fs = std::filesystem;

// A shipped level, read from the content folder beside the benchmark.
std::shared_ptr<engine::Template> Shipped(int n) {
    fs::path file = fs::read_symlink("/proc/self/exe").parent_path() / "content" / "resources" /
                    "Level" / ("Map" + std::to_string(n) + ".json");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return engine::Template::Parse(text.str(), file.string());
}

// The level's winning taps before `turn`, as the checker finds them.
std::vector<int> TapsBefore(const engine::Template& level, int turn) {
    levelcheck::CheckOptions options;
    options.jobs = 2;
    levelcheck::CheckResult r = levelcheck::Check(level, options);
    std::vector<int> taps;
    for (int i = 0; i < turn && i < static_cast<int>(r.turns.size()); ++i)
        taps.push_back(r.turns[i].tapFrame);
    return taps;
}

// Level 11's third turn: two turns of schedule to play before it, 192 tap frames.
constexpr int kLevel = 11;
constexpr int kTurn = 2;

void BM_TurnByReplays(benchmark::State& state) {
    auto level = Shipped(kLevel);
    std::vector<int> taps = TapsBefore(*level, kTurn);
    levelcheck::LivePlay probe(*level);
    probe.RunToTurn(taps, kTurn);
    const levelcheck::TurnRecord turn = probe.Result().turns.at(kTurn);
    for (auto _ : state) {
        int landed = 0;
        for (int f = turn.startFrame; f < turn.startFrame + turn.periodFrames; ++f) {
            std::vector<int> schedule = taps;
            schedule.push_back(f);
            landed += levelcheck::PlayTurn(*level, schedule, kTurn).outcome ==
                      levelcheck::TurnOutcome::Landed;
        }
        benchmark::DoNotOptimize(landed);
    }
    state.counters["frames"] = turn.periodFrames;
}
BENCHMARK(BM_TurnByReplays)->Unit(benchmark::kMillisecond)->Iterations(3);

// Arg: worker processes.
void BM_TurnByBranching(benchmark::State& state) {
    auto level = Shipped(kLevel);
    std::vector<int> taps = TapsBefore(*level, kTurn);
    int frames = 0;
    for (auto _ : state) {
        levelcheck::LivePlay play(*level);
        play.RunToTurn(taps, kTurn);
        frames = play.Result().turns.at(kTurn).periodFrames;
        auto outcomes = levelcheck::ForkSweep(play, frames, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(outcomes.data());
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_TurnByBranching)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// The whole standard, as `taskset -c 0,1 tapfall-levelcheck --all` runs it: every shipped
// level searched with two workers. Run it pinned to two cores for the figure to compare
// (taskset -c 0,1 tapfall_levelcheck_bench --benchmark_filter=BM_CheckAllShippedLevels).
// The counters split the processor time of this process and of its reaped workers into
// user and system (kernel) time: the kernel's share is what branching by processes costs.
void BM_CheckAllShippedLevels(benchmark::State& state) {
    std::vector<std::shared_ptr<engine::Template>> levels;
    for (int n = 1; n <= 28; ++n) levels.push_back(Shipped(n));
    int plays = 0;
    rusage selfBefore{}, childrenBefore{}, selfAfter{}, childrenAfter{};
    getrusage(RUSAGE_SELF, &selfBefore);
    getrusage(RUSAGE_CHILDREN, &childrenBefore);
    for (auto _ : state) {
        plays = 0;
        for (const auto& level : levels) {
            levelcheck::CheckOptions options;
            options.jobs = 2;
            plays += levelcheck::Check(*level, options).playsRun;
        }
    }
    getrusage(RUSAGE_SELF, &selfAfter);
    getrusage(RUSAGE_CHILDREN, &childrenAfter);
    const double user = Seconds(selfAfter.ru_utime) - Seconds(selfBefore.ru_utime) +
                        Seconds(childrenAfter.ru_utime) - Seconds(childrenBefore.ru_utime);
    const double system = Seconds(selfAfter.ru_stime) - Seconds(selfBefore.ru_stime) +
                          Seconds(childrenAfter.ru_stime) - Seconds(childrenBefore.ru_stime);
    state.counters["plays"] = plays;
    state.counters["user_s"] = user / static_cast<double>(state.iterations());
    state.counters["system_s"] = system / static_cast<double>(state.iterations());
    state.counters["system_share"] = user + system > 0.0 ? system / (user + system) : 0.0;
}
BENCHMARK(BM_CheckAllShippedLevels)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
