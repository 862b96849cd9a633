#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace sywservice {

// The service's state in one SQLite file: documents (JSON objects by kind and id, kept in the
// order they were first written), accounts with salted password hashes, issued tokens (kept
// only as digests) and the SMS codes sent. Every call is one transaction under one lock.
class ServiceStore {
 public:
  explicit ServiceStore(const std::filesystem::path& file);
  ~ServiceStore();
  ServiceStore(const ServiceStore&) = delete;
  ServiceStore& operator=(const ServiceStore&) = delete;

  // True when the file held no tables before (the sample data is to be loaded).
  bool isFresh() const { return fresh_; }
  // Runs `work` (calls of this store) as one transaction: all of it is kept, or none.
  void inTransaction(const std::function<void()>& work);

  std::optional<nlohmann::json> get(const std::string& kind, const std::string& id);
  // The documents of a kind in the order they were first written; `keep` filters.
  std::vector<nlohmann::json> list(const std::string& kind,
                                   const std::function<bool(const nlohmann::json&)>& keep = {});
  // Inserts or replaces; a replaced document keeps its place in the order.
  void put(const std::string& kind, const std::string& id, const nlohmann::json& body);
  bool remove(const std::string& kind, const std::string& id);
  // A new id of a kind: one above the highest numeric id given so far (starting at `first`).
  std::string newId(const std::string& kind, long long first = 1);
  // The next number of a named counter (`first` the first time), for documents whose ids are
  // not numbers but that still carry a number of their own.
  std::string nextNumber(const std::string& counter, long long first = 1);

  // Accounts. `login` is the user name or the mobile number.
  struct Account {
    std::string userId;
    std::string userName;
    std::string mobile;
  };
  void addAccount(const std::string& userId, const std::string& userName, const std::string& mobile,
                  const std::string& password);
  std::optional<Account> findAccount(const std::string& login);
  std::optional<Account> accountOfUser(const std::string& userId);
  bool checkPassword(const std::string& userId, const std::string& password);
  void setPassword(const std::string& userId, const std::string& password);
  void setMobile(const std::string& userId, const std::string& mobile);
  void setUserName(const std::string& userId, const std::string& userName);

  // Tokens: a new random token for a user; a token is checked against its user.
  std::string issueToken(const std::string& userId);
  bool tokenBelongsTo(const std::string& userId, const std::string& token);

  // SMS codes: one per mobile number and purpose; a check counts the attempts.
  void saveCode(const std::string& mobile, const std::string& purpose, const std::string& code);
  enum class CodeCheck { Pass, Wrong, TooManyAttempts, None };
  CodeCheck checkCode(const std::string& mobile, const std::string& purpose,
                      const std::string& code, bool consume);

 private:
  void exec(const std::string& sql);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  bool fresh_ = false;
};

}  // namespace sywservice
