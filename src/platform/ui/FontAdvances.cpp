#include "platform/ui/FontAdvances.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace platform {

namespace fontadvances {

// Characters first to last (inclusive) advance `units`.
struct AdvanceRun {
  char32_t first;
  char32_t last;
  int units;
};

#include "platform/ui/FontAdvancesData.inc"

template <std::size_t N>
double advanceIn(const AdvanceRun (&runs)[N], int unitsPerEm, char32_t c) {
  // Runs are sorted and apart; a character in none of them is one em wide.
  const auto* run = std::upper_bound(std::begin(runs), std::end(runs), c,
                                     [](char32_t v, const AdvanceRun& r) { return v < r.first; });
  if (run == std::begin(runs)) return 1.0;
  --run;
  return c <= run->last ? static_cast<double>(run->units) / unitsPerEm : 1.0;
}

}  // namespace fontadvances

double FontAdvances::advance(char32_t codePoint, bool bold) {
  using namespace fontadvances;
  return bold ? advanceIn(kBoldRuns, kBoldUnitsPerEm, codePoint)
              : advanceIn(kRegularRuns, kRegularUnitsPerEm, codePoint);
}

std::int32_t FontAdvances::revision(bool bold) {
  return bold ? fontadvances::kBoldRevision : fontadvances::kRegularRevision;
}

}  // namespace platform
