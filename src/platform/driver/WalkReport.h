#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// A walk through the screens kept as pictures: after each step (the start, then every command)
// the screen goes to DIR/NNN.png and its dump to DIR/NNN.txt, and DIR/index.html lists every
// step in order with its command, its picture and its dump folded under it — one page that
// shows a whole walk, each step added to its end (the page is left open: no closing tags). A folder
// that cannot be written (a full disk) stops the report with one message; the walk itself goes on.
class WalkReport {
 public:
  explicit WalkReport(std::filesystem::path folder);

  // Records a step: the screen as it is now and the dump given. Nothing while the report
  // works; the message once when it stops (it records nothing after).
  std::optional<std::string> record(const std::string& command, const std::string& dump);

  bool stopped() const { return stopped_; }
  int steps() const { return steps_; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::optional<std::string> stop(const std::string& reason);
  bool appendToPage(const std::string& html, std::string& error);

  std::filesystem::path folder_;
  int steps_ = 0;
  bool stopped_ = false;
};

}  // namespace platform
