#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/YQLRCModel.h"

// Reads lyrics files: UTF-8 text, one "[time]words" entry a line. Takes any input: what it
// cannot read gives no lines or a time of 0, never an error.
class YQLRCLoader {
 public:
  // Real seconds a lyrics file at a network address may take to arrive.
  static constexpr double kReadTimeout = 10;

  static YQLRCLoader& sharedLoader();

  // The lines of the file at the address (a local path, "file://" or http(s)), in file order;
  // empty without an address or when the file cannot be read. Blocks until it is read.
  std::vector<std::shared_ptr<YQLRCModel>> lrcFromURL(const std::optional<std::string>& url);
  // The same read on a worker thread; `done` gets the lines on the main queue.
  void lrcFromURL(const std::optional<std::string>& url,
                  std::function<void(std::vector<std::shared_ptr<YQLRCModel>>)> done);
  // The lines of a file's text; empty when it is not UTF-8.
  std::vector<std::shared_ptr<YQLRCModel>> lrcFromText(std::string_view text) const;
  // The seconds of one time tag: "m:s" or "h:m:s"; 0 for anything else or what is not a time.
  double timeForString(std::string_view tag) const;

 private:
  YQLRCLoader() = default;
  static std::optional<std::string> readURL(const std::string& url);
};
