#include <benchmark/benchmark.h>

#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"

// Goal: text lays out in time proportional to its length; a label of 262,144 characters is
// measured in well under 100 ms, and measuring it again for the same width costs nothing. Text
// cut after a few lines costs those lines, however long the text.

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

// A long post in a label of three lines: only what the lines show is read.
void BM_TextLayoutThreeLines(benchmark::State& state) {
  const auto text = longText(static_cast<std::size_t>(state.range(0)));
  const auto font = platform::Font::system(15);
  for (auto _ : state) {
    auto layout = platform::TextMetrics::layout(text, font, 335, 3);
    benchmark::DoNotOptimize(layout.size);
  }
}
BENCHMARK(BM_TextLayoutThreeLines)->Arg(4'096)->Arg(8'388'608)->Unit(benchmark::kMicrosecond);

void BM_LabelMeasure(benchmark::State& state) {
  platform::Label label(longText(262'144));
  label.setNumberOfLines(0);
  // A width never measured before each time (also across repetitions): each is measured anew,
  // none comes from the remembered sizes.
  static double width = 300;
  for (auto _ : state) {
    width += 1.0 / 1024;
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
