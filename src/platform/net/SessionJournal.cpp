/*
 * Keeps a session's task identifiers and unfinished downloads in a JSON file so that a later
 * process can go on from them. The constructor loads the file; afterwards the maps in memory lead,
 * and each change that matters rewrites the whole file. Public methods take the mutex, and save
 * relies on its caller holding it.
 */
#include "platform/net/SessionJournal.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/base/Folders.h"
#include "platform/base/JsonText.h"
#include "platform/base/Log.h"
#include "platform/base/Numbers.h"

namespace platform {

namespace {

// Identifiers come from code, yet only plain characters reach the file name.
std::string fileNameFor(const std::string& identifier) {
  std::string name;
  for (char c : identifier) {
    // The cast matters: isalnum is undefined for negative char values. "a/b" gives "a_b.json".
    bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    name += plain ? c : '_';
  }
  return name + ".json";
}

}  // namespace

SessionJournal::SessionJournal(const std::string& identifier)
    : file_(Folders::caches() / "net-sessions" / fileNameFor(identifier)) {
  load();
  // The file holds the end of the reserved block, so the first higher identifier given in this
  // process reserves a new one.
  reservedIdentifier_ = lastIdentifier_;
}

void SessionJournal::load() {
  std::ifstream in(file_);
  // No file yet leaves the identifiers at zero and no downloads.
  if (!in) return;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto data = JsonText::parse(text);
  if (!data.is_object()) {
    Log::warning("session journal unreadable: " + file_.string());
    return;
  }
  // A damaged entry is dropped on its own; the rest of the journal still counts.
  if (auto last = data.find("lastIdentifier"); last != data.end()) {
    auto number = Numbers::whole<unsigned long>(*last);
    if (!number) Numbers::ignored("the session journal's last identifier", *last);
    lastIdentifier_ = number.value_or(0);
  }
  auto downloads = data.find("downloads");
  if (downloads == data.end() || !downloads->is_object()) return;
  for (const auto& [key, value] : downloads->items()) {
    // JSON object keys are texts, so the identifiers are turned back into numbers here.
    auto identifier = Numbers::parseWhole<unsigned long>(key);
    if (!identifier || !value.is_string()) {
      Numbers::ignored("the session journal's download " + key, value);
      continue;
    }
    downloads_[*identifier] = value.get<std::string>();
  }
}

void SessionJournal::save() const {
  nlohmann::json downloads = nlohmann::json::object();
  for (const auto& [identifier, text] : downloads_) downloads[std::to_string(identifier)] = text;
  // Writes the reserved end, not the last identifier given: after a crash, identifiers used since
  // the last save are not given again.
  nlohmann::json data = {{"lastIdentifier", reservedIdentifier_}, {"downloads", downloads}};
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  // Written beside the journal and then renamed over it, so the old file stays in place until the
  // new text has been written.
  auto partial = file_;
  partial += ".new";
  {
    // The enclosing block closes the stream, and so flushes it, before the rename.
    std::ofstream out(partial, std::ios::trunc);
    out << data.dump();
    if (!out) {
      Log::warning("session journal not written: " + file_.string());
      return;
    }
  }
  std::filesystem::rename(partial, file_, ec);
}

unsigned long SessionJournal::lastIdentifier() const {
  std::lock_guard lock(mutex_);
  return lastIdentifier_;
}

void SessionJournal::setLastIdentifier(unsigned long identifier) {
  std::lock_guard lock(mutex_);
  lastIdentifier_ = identifier;
  // Identifiers are given out of a reserved block, so the file changes once a block and not
  // once a task; the next process starts above the block.
  if (identifier <= reservedIdentifier_) return;
  // With blocks of 64, identifier 1 reserves up to 64 and saves; 2 to 64 return above without
  // writing, and 65 reserves up to 128. A process that loads 64 goes on from there.
  reservedIdentifier_ = identifier + kIdentifierBlock - 1;
  save();
}

void SessionJournal::record(unsigned long identifier, const DownloadTask::ResumePoint& point) {
  std::lock_guard lock(mutex_);
  auto text = point.text();
  // Creates an empty entry for a new identifier; an unchanged resume point then costs no write.
  auto& stored = downloads_[identifier];
  if (stored == text) return;
  stored = std::move(text);
  save();
}

void SessionJournal::erase(unsigned long identifier) {
  std::lock_guard lock(mutex_);
  if (downloads_.erase(identifier) > 0) save();
}

bool SessionJournal::contains(unsigned long identifier) const {
  std::lock_guard lock(mutex_);
  return downloads_.count(identifier) > 0;
}

std::map<unsigned long, DownloadTask::ResumePoint> SessionJournal::downloads() const {
  std::map<unsigned long, DownloadTask::ResumePoint> points;
  std::lock_guard lock(mutex_);
  for (const auto& [identifier, text] : downloads_) {
    // A text that no longer parses is left out of the result but stays in the journal, so contains
    // still reports it.
    if (auto point = DownloadTask::ResumePoint::parse(text)) points.emplace(identifier, *point);
  }
  return points;
}

}  // namespace platform
