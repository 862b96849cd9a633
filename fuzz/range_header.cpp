// A "Range" header the sample service reads itself (httplib refused it), then settled against
// files of a few sizes as the service settles a request's ranges.
#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "server/HttpChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string header(reinterpret_cast<const char*>(data), size);
  for (const std::uint64_t fileSize : {0ULL, 1ULL, 16300ULL, 1ULL << 40}) {
    httplib::Request request;
    request.set_header("Range", header);
    if (!sywservice::HttpChecks::readRanges(header, request.ranges)) continue;
    if (!sywservice::HttpChecks::settleRanges(request, fileSize)) continue;
    for (const auto& [first, last] : request.ranges) {
      if (first < 0 || last < first || static_cast<std::uint64_t>(last) >= fileSize)
        __builtin_trap();
    }
    if (request.ranges.size() > sywservice::HttpChecks::kMostRanges) __builtin_trap();
  }
  return 0;
}
