/*
 * Keeps settings as one JSON object in memory and mirrors it to a file. The typed setters go
 * through setObject() and the typed getters through objectForKey(), which take the lock, so the
 * getters convert a copy of the value without holding it. A change rewrites the whole file through
 * write(), which expects the lock to be held. standard() hands out the store of the current home
 * folder under a mutex of its own.
 */
#include "platform/base/UserDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/base/Crypto.h"
#include "platform/base/Folders.h"
#include "platform/base/JsonText.h"
#include "platform/base/Log.h"
#include "platform/base/Numbers.h"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
std::mutex gStandardMutex;
std::unique_ptr<UserDefaults> gStandard;
fs::path gStandardHome;  // the home folder gStandard belongs to
// JSON has no type for dates or raw bytes, so they are stored as an object with one of these keys,
// such as {"$date": 0}.
constexpr const char* kDateTag = "$date";
constexpr const char* kDataTag = "$data";
}  // namespace

// The reference stays valid until resetStandard(), or until a call after the home folder has
// changed, which replaces the store.
UserDefaults& UserDefaults::standard() {
  std::lock_guard lock(gStandardMutex);
  // A store made for an earlier home folder would keep writing there.
  auto home = Folders::home();
  if (!gStandard || gStandardHome != home) {
    gStandard = std::make_unique<UserDefaults>(Folders::preferences() / "settings.json");
    gStandardHome = std::move(home);
  }
  return *gStandard;
}

void UserDefaults::resetStandard() {
  std::lock_guard lock(gStandardMutex);
  gStandard.reset();
  gStandardHome.clear();
}

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)) { load(); }

// Runs from the constructor, without the lock. A missing file is no error, and a damaged one stays
// on disk until the next successful write replaces it.
void UserDefaults::load() {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = JsonText::parse(text.str());
  if (parsed.is_discarded() || !parsed.is_object()) {
    Log::error("settings file " + file_.string() + " is damaged; starting with empty settings");
    return;
  }
  values_ = std::move(parsed);
}

void UserDefaults::setObject(const std::string& key, const json& value) {
  std::lock_guard lock(mutex_);
  if (value.is_null()) {
    if (values_.erase(key) == 0) return;
  } else {
    // An equal value costs no write. JSON numbers compare by value across types, so 1.0 over a
    // stored 1 changes nothing.
    if (auto it = values_.find(key); it != values_.end() && *it == value) return;
    values_[key] = value;
  }
  // When this fails the change stays in memory, and the next successful write saves it too, since
  // a write carries all the values.
  write(/*durable=*/false);
}

std::optional<json> UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return *it;
}

void UserDefaults::removeObjectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (values_.erase(key) > 0) write(/*durable=*/false);
}

// Makes one write for the whole batch, even when nothing differs; a null removes its key.
void UserDefaults::setObjects(const json& changes) {
  if (!changes.is_object()) return;
  std::lock_guard lock(mutex_);
  for (const auto& [key, value] : changes.items()) {
    if (value.is_null()) {
      values_.erase(key);
    } else {
      values_[key] = value;
    }
  }
  write(/*durable=*/false);
}

void UserDefaults::setString(const std::string& key, const std::string& value) {
  setObject(key, value);
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  auto value = objectForKey(key);
  if (!value) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  // Numbers read back as their text, as the platform's store does.
  if (value->is_number_unsigned()) return std::to_string(value->get<unsigned long long>());
  // Also true for unsigned values, which is why those are taken first: one above the long long
  // range would not fit here.
  if (value->is_number_integer()) return std::to_string(value->get<long long>());
  if (value->is_number()) {
    std::ostringstream out;
    out << value->get<double>();
    return out.str();
  }
  return std::nullopt;
}

void UserDefaults::setBool(const std::string& key, bool value) { setObject(key, value); }

bool UserDefaults::boolForKey(const std::string& key) const {
  auto value = objectForKey(key);
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  if (value->is_string()) {
    const auto& s = value->get_ref<const std::string&>();
    // Case matters, and otherwise the first digit decides: "5 items" is true, "0" and "TRUE" are
    // false.
    return s == "YES" || s == "yes" || s == "true" || (!s.empty() && s[0] >= '1' && s[0] <= '9');
  }
  return false;
}

void UserDefaults::setInteger(const std::string& key, long long value) { setObject(key, value); }

long long UserDefaults::integerForKey(const std::string& key) const {
  auto value = objectForKey(key);
  if (!value) return 0;
  std::optional<long long> number;
  if (value->is_number()) {
    number = Numbers::whole<long long>(*value);
  } else if (value->is_boolean()) {
    number = value->get<bool>() ? 1 : 0;
  } else if (value->is_string()) {
    // A text reads as the whole number it starts with, as the platform's store reads it.
    const auto& text = value->get_ref<const std::string&>();
    // from_chars takes neither leading blanks nor a plus sign, so they are skipped by hand: "
    // +42px" gives 42.
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t' || *begin == '\n') ++begin;
    if (*begin == '+') ++begin;
    long long leading = 0;
    const auto [end, error] = std::from_chars(begin, text.c_str() + text.size(), leading);
    // A text that starts with no number reads as 0 quietly. One out of range leaves number empty,
    // so it goes to Numbers::ignored() below and then reads as 0.
    if (error == std::errc()) number = leading;
    if (error == std::errc::invalid_argument) number = 0;
  } else {
    number = 0;
  }
  if (!number) Numbers::ignored("the setting " + key, *value);
  return number.value_or(0);
}

void UserDefaults::setDouble(const std::string& key, double value) { setObject(key, value); }

double UserDefaults::doubleForKey(const std::string& key) const {
  auto value = objectForKey(key);
  if (!value) return 0;
  if (value->is_number()) return value->get<double>();
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  // Takes the number the text starts with, or 0 when there is none.
  if (value->is_string()) return std::atof(value->get<std::string>().c_str());
  return 0;
}

void UserDefaults::setDate(const std::string& key, double secondsSince1970) {
  setObject(key, json{{kDateTag, secondsSince1970}});
}

std::optional<double> UserDefaults::dateForKey(const std::string& key) const {
  auto value = objectForKey(key);
  if (!value || !value->is_object() || !value->contains(kDateTag)) return std::nullopt;
  const auto& seconds = (*value)[kDateTag];
  if (!seconds.is_number()) return std::nullopt;
  return seconds.get<double>();
}

void UserDefaults::setData(const std::string& key, const std::string& bytes) {
  setObject(key, json{{kDataTag, Crypto::base64Encode(bytes)}});
}

std::optional<std::string> UserDefaults::dataForKey(const std::string& key) const {
  auto value = objectForKey(key);
  if (!value || !value->is_object() || !value->contains(kDataTag)) return std::nullopt;
  const auto& text = (*value)[kDataTag];
  if (!text.is_string()) return std::nullopt;
  return Crypto::base64Decode(text.get<std::string>());
}

bool UserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  // Writes even when nothing has changed, since the writes made by the setters do not wait for the
  // disk.
  return write(/*durable=*/true);
}

bool UserDefaults::write(bool durable) {
  // Callers hold the lock: one writer at a time, the temporary file is shared.
  const std::string text = values_.dump(1);
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  // Beside the real file, so that the rename stays within one file system and replaces the old
  // file in a single step.
  const fs::path temp = file_.string() + ".tmp";
  // The mode counts only when the file is created; a leftover one gets its mode from the fchmod
  // below.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    Log::error("settings: cannot write " + temp.string());
    return false;
  }
  ::fchmod(fd, 0600);
  const char* data = text.data();
  size_t left = text.size();
  bool ok = true;
  while (left > 0) {
    // May take only part of the data, so the loop goes on from where it stopped.
    ssize_t n = ::write(fd, data, left);
    if (n <= 0) {
      ok = false;
      break;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  // Comes before the rename, so that the settings file's name is not given to data still on its
  // way to the disk.
  if (durable) ok = ::fsync(fd) == 0 && ok;
  ::close(fd);
  // Until the rename succeeds, the old settings file is untouched.
  if (!ok || std::rename(temp.c_str(), file_.c_str()) != 0) {
    Log::error("settings: cannot save " + file_.string());
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace platform
