#include <benchmark/benchmark.h>

#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"

// Goal: text lays out in time proportional to its length; a label of 262,144 characters is
// measured in well under 100 ms, and measuring it again for the same width costs nothing.

namespace {

// Words of several lengths, a Chinese phrase now and then, like a long post.
std::string longText(std::size_t characters) {
  const std::string words[] = {"Brown ", "bear, ", "what ", "do ", "you ", "see? ", "读绘本 "};
  std::string text;
  std::size_t count = 0;
  for (std::size_t i = 0; count < characters; ++i) {
    const auto& word = words[i % 7];
    text += word;
    count += i % 7 == 6 ? 4 : word.size();
  }
  return text;
}

void BM_TextLayout(benchmark::State& state) {
  const auto text = longText(static_cast<std::size_t>(state.range(0)));
  const auto font = platform::Font::system(15);
  for (auto _ : state) {
    auto layout = platform::TextMetrics::layout(text, font, 335, 0);
    benchmark::DoNotOptimize(layout.size);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TextLayout)
    ->RangeMultiplier(4)
    ->Range(4'096, 262'144)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One word with no place to break, wrapped inside it.
void BM_TextLayoutOneLongWord(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
  const auto font = platform::Font::system(15);
  for (auto _ : state) {
    auto layout = platform::TextMetrics::layout(text, font, 335, 0);
    benchmark::DoNotOptimize(layout.size);
  }
}
BENCHMARK(BM_TextLayoutOneLongWord)->Arg(262'144)->Unit(benchmark::kMillisecond);

void BM_LabelMeasure(benchmark::State& state) {
  platform::Label label(longText(262'144));
  label.setNumberOfLines(0);
  // More widths than are remembered: each is measured anew.
  double width = 300;
  for (auto _ : state) {
    width = width >= 400 ? 300 : width + 1;
    benchmark::DoNotOptimize(label.intrinsicContentSizeForWidth(width));
  }
}
BENCHMARK(BM_LabelMeasure)->Unit(benchmark::kMillisecond);

void BM_LabelMeasureAgain(benchmark::State& state) {
  platform::Label label(longText(262'144));
  label.setNumberOfLines(0);
  label.intrinsicContentSizeForWidth(335);
  for (auto _ : state) {
    benchmark::DoNotOptimize(label.intrinsicContentSizeForWidth(335));
    benchmark::DoNotOptimize(label.sizeThatFits({335, 0}));
  }
}
BENCHMARK(BM_LabelMeasureAgain);

}  // namespace
