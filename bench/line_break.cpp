// What finding a paragraph's break opportunities costs (the Unicode line-breaking algorithm
// and the game's tailoring), per paragraph of the lengths the labels show. A label lays out
// again only when its text, font, size or box changes.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/ui/LineBreak.h"

namespace {

const char* const kParagraphs[] = {
    "Play any of them again from the level list.",
    "すべての\u200Bステージを\u200Bクリアしました。",
    "레벨 목록에서 아무 레벨이나 다시 할 수 있어요.",
    "Любой можно сыграть снова из списка уровней.",
};

void BM_LineBreakPieces(benchmark::State& state) {
    const std::string paragraph = kParagraphs[state.range(0)];
    for (auto _ : state) benchmark::DoNotOptimize(engine::LineBreakPieces(paragraph));
    state.SetLabel(paragraph);
}
BENCHMARK(BM_LineBreakPieces)->DenseRange(0, 3);

}  // namespace
