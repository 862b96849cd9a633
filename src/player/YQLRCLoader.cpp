/*
 * Reads a lyrics text from a file or over HTTP and cuts it into timed lines. Both forms of
 * lrcFromURL go through readURL and lrcFromText; one blocks its caller, the other does the work on
 * the background pool and hands the lines to a callback. A missing address, a failed read and text
 * that is not UTF-8 all give an empty list, so callers cannot tell them apart. The parser works on
 * views into the text and copies only the lyric of each line.
 */
#include "player/YQLRCLoader.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/base/BackgroundPool.h"
#include "platform/base/Text.h"
#include "platform/base/TextEncoding.h"
#include "platform/net/HttpSession.h"

namespace {

// Length of the line break at `at` (0 when there is none): line feed, vertical tab, form feed,
// carriage return, next line, line and paragraph separator.
std::size_t lineBreakAt(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  // A carriage return and line feed pair counts as two breaks; the empty line between them is
  // dropped by lrcFromText.
  if (c >= 0x0A && c <= 0x0D) return 1;
  if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x85) {
    return 2;
  }
  if (c == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80) {
    const auto last = static_cast<unsigned char>(text[at + 2]);
    if (last == 0xA8 || last == 0xA9) return 3;
  }
  return 0;
}

// Bytes of the UTF-8 character that starts with `lead` (the text is valid UTF-8).
std::size_t characterLength(unsigned char lead) {
  // Continuation bytes, 0x80 to 0xBF, do not start a character in valid UTF-8, so what falls
  // through to the end is a two-byte lead.
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  return 2;
}

// A decimal number from the start of the text (after spaces); 0 when none is there or it is
// not a finite number.
double leadingNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  // std::from_chars accepts a minus sign but no plus sign, so the plus is skipped by hand.
  if (at < text.size() && text[at] == '+') ++at;
  double value = 0;
  // Reads as far as the number goes and ignores the rest, whatever the locale: "12.50abc" gives
  // 12.5.
  const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value);
  if (result.ec != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

std::vector<std::string_view> splitAt(std::string_view text, char separator) {
  // Holds at least one piece on return, an empty one for empty text, so callers may use front()
  // and back() unchecked. The pieces point into the text and must not outlive it.
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const auto end = text.find(separator, start);
    if (end == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

YQLRCLoader& YQLRCLoader::sharedLoader() {
  static YQLRCLoader loader;
  return loader;
}

std::vector<std::shared_ptr<YQLRCModel>> YQLRCLoader::lrcFromURL(
    const std::optional<std::string>& url) {
  if (!url || url->empty()) return {};
  // Blocks the calling thread, for a web address up to about kReadTimeout.
  const auto text = readURL(*url);
  if (!text) return {};
  return lrcFromText(*text);
}

void YQLRCLoader::lrcFromURL(const std::optional<std::string>& url,
                             std::function<void(std::vector<std::shared_ptr<YQLRCModel>>)> done) {
  // Shared by the two functions below: the first fills it on the pool, the second moves the lines
  // out to the callback.
  auto lines = std::make_shared<std::vector<std::shared_ptr<YQLRCModel>>>();
  platform::BackgroundPool::shared().run([this, url, lines] { *lines = lrcFromURL(url); },
                                         [lines, done = std::move(done)] {
                                           if (done) done(std::move(*lines));
                                         });
}

std::vector<std::shared_ptr<YQLRCModel>> YQLRCLoader::lrcFromText(std::string_view text) const {
  std::vector<std::shared_ptr<YQLRCModel>> lines;
  // Checked up front because characterLength relies on valid lead bytes.
  if (!platform::TextEncoding::isValidUTF8(std::string(text))) return lines;
  std::size_t start = 0;
  auto take = [&](std::string_view line) {
    if (line.empty()) return;
    // The opening bracket: one whole character, whatever it is.
    const auto rest = line.substr(std::min(line.size(), characterLength(line[0])));
    const auto pieces = splitAt(rest, ']');
    auto model = std::make_shared<YQLRCModel>();
    // "[01:02.50]Hello" splits into "01:02.50" and "Hello", so the time is 62.5. With several
    // tags, as in "[00:01][00:05]Hi", the first gives the time, the last piece is the text and
    // those between are dropped. Without a closing bracket, one piece serves as both.
    model->time = timeForString(pieces.front());
    model->lrcString = std::string(pieces.back());
    lines.push_back(std::move(model));
  };
  for (std::size_t at = 0; at < text.size();) {
    const auto length = lineBreakAt(text, at);
    if (length == 0) {
      // Stepping by single bytes is enough: in valid UTF-8 the first byte of a break cannot occur
      // inside another character.
      ++at;
      continue;
    }
    take(text.substr(start, at - start));
    at += length;
    start = at;
  }
  // The last line may have no break after it; when the text ends with one, this piece is empty and
  // take skips it.
  take(text.substr(start));
  return lines;
}

double YQLRCLoader::timeForString(std::string_view tag) const {
  const auto pieces = splitAt(tag, ':');
  double seconds = 0;
  if (pieces.size() == 3) {
    // "01:02:03.5" gives 3600 + 120 + 3.5 = 3723.5. Any other number of pieces than two or three
    // gives 0, and so does a tag of words such as "ar:Name".
    seconds =
        leadingNumber(pieces[0]) * 3600 + leadingNumber(pieces[1]) * 60 + leadingNumber(pieces[2]);
  } else if (pieces.size() == 2) {
    seconds = leadingNumber(pieces[0]) * 60 + leadingNumber(pieces[1]);
  }
  // Finite parts can still overflow once multiplied, and such a time reads as 0.
  return std::isfinite(seconds) ? seconds : 0;
}

std::optional<std::string> YQLRCLoader::readURL(const std::string& url) {
  if (!platform::Text::startsWith(url, "http://") && !platform::Text::startsWith(url, "https://")) {
    // Any address without a web scheme is taken as a file path, with or without the file prefix.
    const std::string path = platform::Text::startsWith(url, "file://")
                                 ? url.substr(std::string("file://").size())
                                 : url;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (file.bad()) return std::nullopt;
    return bytes.str();
  }

  // The caller waits on the main thread; the answer arrives on a worker queue.
  struct Outcome {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<std::string> body;
  };
  // Shared with the completion, which may still run after this function has timed out and
  // returned.
  auto outcome = std::make_shared<Outcome>();
  platform::HttpRequest request(url);
  request.timeoutInterval = kReadTimeout;
  auto task = platform::HttpSession::shared()->dataTask(
      request, [outcome](const platform::HttpResponse& response, const std::string& body,
                         const std::optional<platform::Error>& error) {
        // The result and the flag change under the lock, and the wait tests the flag, so an answer
        // that arrives before the wait begins is not lost.
        std::lock_guard lock(outcome->mutex);
        if (!error && response.statusCode >= 200 && response.statusCode < 300) {
          outcome->body = body;
        }
        outcome->finished = true;
        outcome->done.notify_all();
      });
  task->resume();
  std::unique_lock lock(outcome->mutex);
  // The completion has to run on another thread than this one, or the wait would last its full
  // time.
  if (!outcome->done.wait_for(lock, std::chrono::duration<double>(kReadTimeout),
                              [&] { return outcome->finished; })) {
    // Released before cancelling, since a completion called from within cancel would need this
    // same mutex.
    lock.unlock();
    task->cancel();
    return std::nullopt;
  }
  // Still empty after an error or a status outside 200 to 299, which the caller sees as a failed
  // read.
  return outcome->body;
}
