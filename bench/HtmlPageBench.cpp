#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "platform/ui/HtmlPageText.h"

// Goal: a page's title and text are read in time proportional to the page. A page of start
// tags never closed (`<title ` over and over, one '>' at the end) took seconds a MiB when each
// start tag scanned to the end again.

namespace {

std::string falseTitles(std::size_t bytes) {
  std::string page;
  while (page.size() < bytes) page += "<title ";
  return page + ">x<b>";
}

void BM_HtmlPageTitleOfFalseStarts(benchmark::State& state) {
  const auto page = falseTitles(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(platform::HtmlPageText::title(page));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HtmlPageTitleOfFalseStarts)
    ->RangeMultiplier(4)
    ->Range(16'384, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
