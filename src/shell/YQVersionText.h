#pragma once

#include <string>

// The running application's short version as the update checks compare it.
class YQVersionText {
 public:
  // Letters at either end are dropped ("2.3b" → "2.3"); letters inside stay ("2.b3").
  static std::string stripLetters(const std::string& version);
  static std::string appLocalVersion();
};
