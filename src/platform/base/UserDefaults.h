#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace platform {

// The settings store: small values under string keys, kept in memory and written through to
// one file (mode 0600, replaced atomically) on every change, as the phone's store keeps every
// write without being asked; synchronize() also waits until the disk holds it. Thread-safe. Objects
// are JSON values; dates and archived data are tagged objects made by the helpers below.
class UserDefaults {
 public:
  // The store of the current home folder (Folders::home()).
  static UserDefaults& standard();
  // Tests and restarts: forget the shared instance; the next standard() reads the file again.
  static void resetStandard();

  explicit UserDefaults(std::filesystem::path file);

  void setObject(const std::string& key, const nlohmann::json& value);
  std::optional<nlohmann::json> objectForKey(const std::string& key) const;
  void removeObjectForKey(const std::string& key);
  // Several keys changed in one write of the file (a null value removes its key), so that a
  // reader of the file sees all of them or none.
  void setObjects(const nlohmann::json& changes);

  void setString(const std::string& key, const std::string& value);
  // Absent, or not a text, reads nothing.
  std::optional<std::string> stringForKey(const std::string& key) const;
  void setBool(const std::string& key, bool value);
  bool boolForKey(const std::string& key) const;  // absent reads false
  void setInteger(const std::string& key, long long value);
  long long integerForKey(const std::string& key) const;  // absent reads 0
  void setDouble(const std::string& key, double value);
  double doubleForKey(const std::string& key) const;  // absent reads 0
  void setDate(const std::string& key, double secondsSince1970);
  std::optional<double> dateForKey(const std::string& key) const;
  void setData(const std::string& key, const std::string& bytes);
  std::optional<std::string> dataForKey(const std::string& key) const;

  // Writes the file and waits for the disk; false (and a log line) when it cannot.
  bool synchronize();
  const std::filesystem::path& file() const { return file_; }

 private:
  void load();
  bool write(bool durable);

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace platform
