// Received headers, resume data and the background session's journal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzHome.h"
#include "platform/net/DownloadTask.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/SessionJournal.h"

// Hands the same bytes to three readers in turn; only a resume point's result is checked, the
// other calls just have to return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& home = fuzz::home();
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  platform::HttpResponse response;
  response.headers.set("Content-Range", bytes);
  response.headers.set("Content-Type", bytes);
  (void)response.contentRangeStart();
  (void)response.contentRangeTotal();
  (void)response.mimeType();

  // Rejected input passes; accepted input must come through text() and a second parse with its
  // bytes value unchanged.
  if (auto point = platform::DownloadTask::ResumePoint::parse(bytes)) {
    auto again = platform::DownloadTask::ResumePoint::parse(point->text());
    if (!again || again->bytes != point->bytes) __builtin_trap();
  }

  (void)home;
  // Written before the journal is made, and truncated on each run, so nothing of an earlier input
  // is left in the file.
  fuzz::writeFile(platform::Folders::caches() / "net-sessions" / "fuzz.json", bytes);
  platform::SessionJournal journal("fuzz");
  (void)journal.lastIdentifier();
  (void)journal.downloads();
  return 0;
}
