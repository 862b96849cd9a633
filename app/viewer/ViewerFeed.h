#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// What the browser viewer shows, handed from the main queue to the server's threads: the newest
// picture of the screen (PNG) with its dump, and the console's last lines. Each kind has a
// version that grows with every change, so a page is told only of what changed. Thread-safe.
class ViewerFeed {
 public:
  struct Versions {
    std::uint64_t picture = 0;
    std::uint64_t console = 0;
    bool ended = false;
    bool operator==(const Versions&) const = default;
  };
  struct Picture {
    std::shared_ptr<const std::string> png;  // empty before the first picture
    std::string dump;
    int width = 0;  // in pixels
    int height = 0;
    std::uint64_t version = 0;
  };

  // The console keeps this many lines.
  static constexpr std::size_t kConsoleLines = 200;

  void publishPicture(std::string png, int width, int height, std::string dump);
  void appendConsole(const std::string& line);
  // The program ends: every waiting page is told, and nothing changes after.
  void end();

  Versions versions() const;
  Picture picture() const;
  std::vector<std::string> console() const;
  // Called after every change, on the thread that made it, outside the feed's lock (empty: none).
  void setListener(std::function<void()> listener);

 private:
  void changed();

  mutable std::mutex mutex_;
  Versions versions_;
  Picture picture_;
  std::deque<std::string> console_;
  std::mutex listenerMutex_;
  std::shared_ptr<const std::function<void()>> listener_;
};
