#pragma once

#include <string>

#include "platform/net/Error.h"

namespace platform {

// Errors of media loading, in their own domain; transport failures keep the network's errors.
struct MediaError {
  static constexpr const char* kDomain = "platform.media";
  enum Code : long {
    kFileNotFound = -11800,
    kContentUnavailable = -11850,  // the server answered with an HTTP error; user info "status"
    kCannotDecode = -11829,        // the bytes are not media that can be played
    kNoResourceLoader = -11835,    // a private scheme without a loader that takes the request
  };

  static Error make(Code code, const std::string& description) {
    return Error(kDomain, code, description);
  }
  static Error httpStatus(int status) {
    return Error(kDomain, kContentUnavailable, "HTTP status " + std::to_string(status),
                 {{"status", status}});
  }
};

}  // namespace platform
