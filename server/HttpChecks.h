#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace sywservice {

// Checks of the HTTP layer that cpp-httplib 0.11 leaves out.
class HttpChecks {
 public:
  // More than one Content-Length header leaves the body's length in doubt (httplib reads the
  // request with an empty body).
  static bool hasRepeatedContentLength(const httplib::Request& request);
  // Makes the request's byte ranges those httplib can answer from `size` bytes, as HTTP reads
  // them: a last byte past the end is the last byte, a suffix longer than the whole is the
  // whole, and a range that selects no byte (starting at or past the end, an empty suffix) is
  // dropped. httplib answers the ranges as they come, after the handler: past the end it sent
  // fewer bytes than its Content-Length, or a length wrapped below zero. False when ranges were
  // asked and none selects a byte: the answer is refuseRange. With `oneAtMost`, more than one
  // range left are all dropped and the whole is answered (200, as HTTP allows): httplib writes
  // the parts of a streamed answer as parts of a whole of 0 bytes.
  // Overlapping and adjacent ranges are merged, and past kMostRanges the whole is answered: a
  // request may not have the same bytes sent over and over.
  static bool settleRanges(const httplib::Request& request, std::uint64_t size,
                           bool oneAtMost = false);
  static constexpr std::size_t kMostRanges = 16;
  // A "Range" header httplib refused to read (it answers 416 before any handler), read as HTTP
  // reads it: a number past what a length can hold means "to the end". False when the header
  // is malformed: HTTP has it ignored, and the whole is answered.
  static bool readRanges(const std::string& header,
                         std::vector<std::pair<ssize_t, ssize_t>>& ranges);
  // 416 with "Content-Range: bytes */SIZE" and no body. The service's error handler leaves such
  // an answer alone: a body added there would have the asked range cut out of it, with a
  // second Content-Range.
  static void refuseRange(httplib::Response& response, std::uint64_t size);
};

}  // namespace sywservice
