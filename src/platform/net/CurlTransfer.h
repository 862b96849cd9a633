#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/Error.h"

namespace platform {

// What the curl engine drives: one transfer at a time per object. Every call comes on the
// engine's worker thread, in order: configure, header lines and body chunks as they arrive,
// then exactly one transferEnded.
class CurlTransfer {
 public:
  virtual ~CurlTransfer() = default;

  virtual std::string transferURL() const = 0;
  // Seconds without any byte moving before the engine gives up with kTimedOut.
  virtual double idleTimeout() const = 0;
  // Sets the request's options on a fresh handle (the engine owns the callbacks).
  virtual void configure(CURL* easy) = 0;
  // One header line without its line end; an empty line ends a header block.
  virtual void receiveHeaderLine(CURL* easy, std::string_view line) = 0;
  // False stops the transfer with kCannotWriteToFile.
  virtual bool receiveBody(CURL* easy, std::string_view data) = 0;
  virtual void sendProgress(std::int64_t totalSent, std::int64_t expected) = 0;
  // The transfer left the engine: done (no error), failed, stopped by stop() or timed out.
  virtual void transferEnded(CURL* easy, const std::optional<Error>& error) = 0;
};

}  // namespace platform
