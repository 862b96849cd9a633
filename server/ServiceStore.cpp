/*
 * Keeps the service's state in SQLite through one connection that the methods share. The
 * constructor opens the file, notes whether it was empty and creates the tables; after that each
 * call takes the mutex, prepares a statement of its own, binds, steps and finalises it before the
 * lock is released. Failures reported by SQLite while preparing or stepping surface as
 * std::runtime_error. Password and token calls go through ServiceCrypto, so the tables hold salted
 * hashes and digests rather than the texts themselves. Several calls can be grouped with
 * inTransaction, whose work calls the ordinary methods again.
 */
#include "server/ServiceStore.h"

#include <sqlite3.h>

#include <stdexcept>

#include "server/ServiceCrypto.h"

namespace sywservice {

using nlohmann::json;

namespace {
constexpr int kMaxCodeAttempts = 5;

// One prepared statement, bound by position, finalised on scope exit.
struct Statement {
  // A failed prepare throws from the constructor, so the destructor does not run; SQLite leaves
  // the statement null in that case and there is nothing to finalise.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Positions count from 1 here, while the columns read by text() and integer() count from 0.
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which the callers need because some bind
  // temporaries such as body.dump().
  Statement& bind(int index, const std::string& text) {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind(int index, long long value) {
    sqlite3_bind_int64(stmt, index, value);
    return *this;
  }
  // True means a row is ready to read, false that the statement has finished. Anything else
  // throws, so a broken UNIQUE constraint reaches the caller as an exception even where the result
  // of step() is ignored.
  bool step() {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(sqlite3_db_handle(stmt)));
  }
  // SQL NULL reads as an empty string. The text is fetched before its length because
  // sqlite3_column_bytes then counts the bytes of that same UTF-8 form.
  std::string text(int column) const {
    const auto* bytes = sqlite3_column_text(stmt, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                 : std::string();
  }
  long long integer(int column) const { return sqlite3_column_int64(stmt, column); }

  sqlite3_stmt* stmt = nullptr;
};

// Text that is not JSON gives an empty object instead of an exception, so one unreadable row does
// not make a whole list() fail.
json parsed(const std::string& text) {
  auto value = json::parse(text, nullptr, false);
  return value.is_discarded() ? json::object() : value;
}
}  // namespace

ServiceStore::ServiceStore(const std::filesystem::path& file) {
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. The message belongs to that
    // handle, so it is copied before the close; a null handle means none could be allocated.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open " + file.string() + ": " + message);
  }
  // Another connection holding the file locked is waited for up to 2000 ms before a call fails as
  // busy.
  sqlite3_busy_timeout(db_, 2000);
  {
    // The tables have to be counted before the CREATE statements below, or the file would never
    // look fresh. The inner block finalises the query before the schema is changed.
    Statement count(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table'");
    fresh_ = count.step() && count.integer(0) == 0;
  }
  exec(
      "CREATE TABLE IF NOT EXISTS documents (seq INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT "
      "NULL, id TEXT NOT NULL, body TEXT NOT NULL, UNIQUE (kind, id));"
      "CREATE TABLE IF NOT EXISTS accounts (user_id TEXT PRIMARY KEY, user_name TEXT UNIQUE, "
      "mobile TEXT, salt TEXT NOT NULL, hash TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS tokens (digest TEXT PRIMARY KEY, user_id TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS sms_codes (mobile TEXT NOT NULL, purpose TEXT NOT NULL, code "
      "TEXT NOT NULL, attempts INTEGER NOT NULL, PRIMARY KEY (mobile, purpose));");
}

ServiceStore::~ServiceStore() { sqlite3_close(db_); }

// Takes no lock itself: inTransaction calls it with the mutex held, and the constructor before the
// object is in use. The error text is allocated by SQLite, so it is copied and then freed before
// the throw.
void ServiceStore::exec(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("sqlite: " + message);
  }
}

// The mutex is held only around BEGIN, COMMIT and ROLLBACK. The calls inside `work` lock it
// themselves, and as std::mutex is not recursive, holding it across `work` would deadlock. Calls
// cannot be nested, since SQLite refuses a BEGIN inside an open transaction.
void ServiceStore::inTransaction(const std::function<void()>& work) {
  {
    std::lock_guard lock(mutex_);
    exec("BEGIN");
  }
  try {
    work();
  } catch (...) {
    std::lock_guard lock(mutex_);
    exec("ROLLBACK");
    // The caller still gets the exception that ended the work, after its changes have been undone.
    throw;
  }
  std::lock_guard lock(mutex_);
  exec("COMMIT");
}

std::optional<json> ServiceStore::get(const std::string& kind, const std::string& id) {
  std::lock_guard lock(mutex_);
  Statement select(db_, "SELECT body FROM documents WHERE kind = ? AND id = ?");
  select.bind(1, kind).bind(2, id);
  if (!select.step()) return std::nullopt;
  return parsed(select.text(0));
}

std::vector<json> ServiceStore::list(const std::string& kind,
                                     const std::function<bool(const json&)>& keep) {
  std::lock_guard lock(mutex_);
  Statement select(db_, "SELECT body FROM documents WHERE kind = ? ORDER BY seq");
  select.bind(1, kind);
  std::vector<json> out;
  while (select.step()) {
    json body = parsed(select.text(0));
    // `keep` runs with the mutex held, so it must not call back into the store.
    if (!keep || keep(body)) out.push_back(std::move(body));
  }
  return out;
}

void ServiceStore::put(const std::string& kind, const std::string& id, const json& body) {
  std::lock_guard lock(mutex_);
  // The conflict clause updates the row in place and so keeps its seq, which list() sorts by.
  // INSERT OR REPLACE would delete the row and add it again at the end.
  Statement upsert(db_,
                   "INSERT INTO documents (kind, id, body) VALUES (?, ?, ?) ON CONFLICT (kind, id) "
                   "DO UPDATE SET body = excluded.body");
  // dump() throws on strings that are not valid UTF-8, which happens before the statement runs, so
  // the stored document stays as it was.
  upsert.bind(1, kind).bind(2, id).bind(3, body.dump());
  upsert.step();
}

bool ServiceStore::remove(const std::string& kind, const std::string& id) {
  std::lock_guard lock(mutex_);
  Statement del(db_, "DELETE FROM documents WHERE kind = ? AND id = ?");
  del.bind(1, kind).bind(2, id);
  del.step();
  // The count belongs to the connection's latest change; the lock held since the DELETE keeps
  // another call's change from being counted instead.
  return sqlite3_changes(db_) > 0;
}

// With ids "7", "12" and "abc" and `first` 1 the result is "13"; with `first` 100 it is "100". The
// number is not reserved: until a document is put under it, the next call gives the same one.
std::string ServiceStore::newId(const std::string& kind, long long first) {
  std::lock_guard lock(mutex_);
  Statement select(db_,
                   "SELECT max(CAST(id AS INTEGER)) FROM documents WHERE kind = ? AND id GLOB "
                   "'[0-9]*'");
  select.bind(1, kind);
  long long next = first;
  // max() over no rows still returns one row, holding NULL, so the column type tells an empty kind
  // from a real maximum.
  if (select.step() && sqlite3_column_type(select.stmt, 0) != SQLITE_NULL) {
    next = std::max(first, select.integer(0) + 1);
  }
  return std::to_string(next);
}

// Unlike newId, this uses the number up: with `first` 100 the calls give 100, 101, 102, whatever
// documents exist. `first` counts only while the counter has no row.
std::string ServiceStore::nextNumber(const std::string& counter, long long first) {
  std::lock_guard lock(mutex_);
  Statement upsert(db_,
                   "INSERT INTO counters (name, value) VALUES (?, ?) ON CONFLICT (name) DO UPDATE "
                   "SET value = value + 1 RETURNING value");
  upsert.bind(1, counter).bind(2, first);
  if (!upsert.step()) throw std::runtime_error("counter " + counter + " gave no number");
  const long long value = upsert.integer(0);
  // Steps on until the statement is done, so an error raised while it finishes is thrown too.
  while (upsert.step()) {
  }
  return std::to_string(value);
}

void ServiceStore::addAccount(const std::string& userId, const std::string& userName,
                              const std::string& mobile, const std::string& password) {
  // Salt and hash are worked out before the lock is taken, so other calls do not wait for the
  // hashing. A user id or user name already in the table makes the insert throw.
  const std::string salt = ServiceCrypto::newSalt();
  const std::string hash = ServiceCrypto::hash(password, salt);
  std::lock_guard lock(mutex_);
  Statement insert(db_,
                   "INSERT INTO accounts (user_id, user_name, mobile, salt, hash) VALUES (?, ?, ?, "
                   "?, ?)");
  insert.bind(1, userId).bind(2, userName).bind(3, mobile).bind(4, salt).bind(5, hash);
  insert.step();
}

std::optional<ServiceStore::Account> ServiceStore::findAccount(const std::string& login) {
  std::lock_guard lock(mutex_);
  // The comparison in ORDER BY is 1 for a user name match and 0 for a mobile match. If one user's
  // name equals another's mobile number, the owner of the name is found.
  Statement select(db_,
                   "SELECT user_id, user_name, mobile FROM accounts WHERE user_name = ? OR mobile "
                   "= ? ORDER BY user_name = ? DESC LIMIT 1");
  select.bind(1, login).bind(2, login).bind(3, login);
  if (!select.step()) return std::nullopt;
  return Account{select.text(0), select.text(1), select.text(2)};
}

std::optional<ServiceStore::Account> ServiceStore::accountOfUser(const std::string& userId) {
  std::lock_guard lock(mutex_);
  Statement select(db_, "SELECT user_id, user_name, mobile FROM accounts WHERE user_id = ?");
  select.bind(1, userId);
  if (!select.step()) return std::nullopt;
  return Account{select.text(0), select.text(1), select.text(2)};
}

bool ServiceStore::checkPassword(const std::string& userId, const std::string& password) {
  // Salt and hash are copied out under the lock and compared after it is released. An unknown user
  // gives false, like a wrong password.
  std::string salt, hash;
  {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT salt, hash FROM accounts WHERE user_id = ?");
    select.bind(1, userId);
    if (!select.step()) return false;
    salt = select.text(0);
    hash = select.text(1);
  }
  return ServiceCrypto::matches(password, salt, hash);
}

// Each change draws a new salt. Tokens already issued stay valid, and an unknown user id changes
// nothing and raises no error.
void ServiceStore::setPassword(const std::string& userId, const std::string& password) {
  const std::string salt = ServiceCrypto::newSalt();
  const std::string hash = ServiceCrypto::hash(password, salt);
  std::lock_guard lock(mutex_);
  Statement update(db_, "UPDATE accounts SET salt = ?, hash = ? WHERE user_id = ?");
  update.bind(1, salt).bind(2, hash).bind(3, userId);
  update.step();
}

void ServiceStore::setMobile(const std::string& userId, const std::string& mobile) {
  std::lock_guard lock(mutex_);
  Statement update(db_, "UPDATE accounts SET mobile = ? WHERE user_id = ?");
  update.bind(1, mobile).bind(2, userId);
  update.step();
}

// A name that another account already has breaks the UNIQUE constraint and throws.
void ServiceStore::setUserName(const std::string& userId, const std::string& userName) {
  std::lock_guard lock(mutex_);
  Statement update(db_, "UPDATE accounts SET user_name = ? WHERE user_id = ?");
  update.bind(1, userName).bind(2, userId);
  update.step();
}

// The caller gets the only copy of the token, as it cannot be read back from its digest. Earlier
// tokens of the user remain valid.
std::string ServiceStore::issueToken(const std::string& userId) {
  const std::string token = ServiceCrypto::randomHex(20);
  std::lock_guard lock(mutex_);
  Statement insert(db_, "INSERT INTO tokens (digest, user_id) VALUES (?, ?)");
  insert.bind(1, ServiceCrypto::sha256Hex(token)).bind(2, userId);
  insert.step();
  return token;
}

bool ServiceStore::tokenBelongsTo(const std::string& userId, const std::string& token) {
  if (userId.empty() || token.empty()) return false;
  std::lock_guard lock(mutex_);
  Statement select(db_, "SELECT 1 FROM tokens WHERE digest = ? AND user_id = ?");
  select.bind(1, ServiceCrypto::sha256Hex(token)).bind(2, userId);
  return select.step();
}

// A new code for the same mobile and purpose replaces the old one and sets its attempts back to 0,
// which also ends a lockout in checkCode.
void ServiceStore::saveCode(const std::string& mobile, const std::string& purpose,
                            const std::string& code) {
  std::lock_guard lock(mutex_);
  Statement upsert(
      db_,
      "INSERT INTO sms_codes (mobile, purpose, code, attempts) VALUES (?, ?, ?, 0) "
      "ON CONFLICT (mobile, purpose) DO UPDATE SET code = excluded.code, attempts = 0");
  upsert.bind(1, mobile).bind(2, purpose).bind(3, code);
  upsert.step();
}

ServiceStore::CodeCheck ServiceStore::checkCode(const std::string& mobile,
                                                const std::string& purpose, const std::string& code,
                                                bool consume) {
  std::lock_guard lock(mutex_);
  Statement select(db_, "SELECT code, attempts FROM sms_codes WHERE mobile = ? AND purpose = ?");
  select.bind(1, mobile).bind(2, purpose);
  if (!select.step()) return CodeCheck::None;
  const std::string expected = select.text(0);
  const long long attempts = select.integer(1);
  // Tested before the code is compared: five wrong tries answer Wrong and raise the count from 0
  // to 5, and from the sixth on even the right code gets TooManyAttempts until saveCode stores a
  // new one.
  if (attempts >= kMaxCodeAttempts) return CodeCheck::TooManyAttempts;
  if (expected != code) {
    Statement count(
        db_, "UPDATE sms_codes SET attempts = attempts + 1 WHERE mobile = ? AND purpose = ?");
    count.bind(1, mobile).bind(2, purpose);
    count.step();
    return CodeCheck::Wrong;
  }
  // Without `consume` a right code stays valid for a later check, and its count of wrong tries is
  // kept.
  if (consume) {
    Statement del(db_, "DELETE FROM sms_codes WHERE mobile = ? AND purpose = ?");
    del.bind(1, mobile).bind(2, purpose);
    del.step();
  }
  return CodeCheck::Pass;
}

}  // namespace sywservice
