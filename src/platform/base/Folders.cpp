/*
 * Decides where the application's files live and makes its writable folders as they are asked for.
 * The home comes from setHome() or, at the first home() call, from the environment; documents,
 * caches and the rest are derived from it each time, so a later setHome() moves them too. The
 * resource folder is searched for once and then remembered. gMutex guards both remembered paths
 * and is not recursive, so the derived folders lock only through home() and resources().
 */
#include "platform/base/Folders.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

namespace platform {

namespace fs = std::filesystem;

namespace {
std::mutex gMutex;
fs::path gHome;
fs::path gResources;

// The path comes back even when the folder could not be made; the failure shows when it is used.
fs::path ensure(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  return p;
}

// Runs with gMutex held by resources(), so it must not call home() or resources().
fs::path findResources() {
  if (const char* env = std::getenv("SYW_RESOURCES"); env && *env) return env;
  std::error_code ec;
  // From /opt/app/bin it tries that folder, then /opt/app, then /opt, but not the root. Only a
  // "resources" folder holding config.json counts.
  for (fs::path dir = Folders::programFolder(); !dir.empty() && dir != dir.root_path();
       dir = dir.parent_path()) {
    if (fs::exists(dir / "resources" / "config.json", ec)) return dir / "resources";
  }
#ifdef SYW_SOURCE_DIR
  return fs::path(SYW_SOURCE_DIR) / "resources";
#else
  return fs::current_path() / "resources";
#endif
}
}  // namespace

fs::path Folders::programFolder() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : program.parent_path();
}

void Folders::setHome(const fs::path& home) {
  std::lock_guard lock(gMutex);
  gHome = home;
  ensure(gHome);
}

fs::path Folders::home() {
  std::lock_guard lock(gMutex);
  if (gHome.empty()) {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* userHome = std::getenv("HOME");
    // An empty XDG_DATA_HOME counts as unset.
    gHome = data && *data ? fs::path(data) / "syw"
                          : fs::path(userHome ? userHome : "/tmp") / ".local/share/syw";
    ensure(gHome);
  }
  return gHome;
}

fs::path Folders::documents() { return ensure(home() / "Documents"); }
fs::path Folders::caches() { return ensure(home() / "Library" / "Caches"); }
fs::path Folders::temporary() { return ensure(home() / "tmp"); }
fs::path Folders::preferences() { return ensure(home() / "Library" / "Preferences"); }

void Folders::setResources(const fs::path& resources) {
  std::lock_guard lock(gMutex);
  gResources = resources;
}

fs::path Folders::resources() {
  std::lock_guard lock(gMutex);
  // Empty means not yet searched, so setting an empty path brings the search back.
  if (gResources.empty()) gResources = findResources();
  return gResources;
}

fs::path Folders::resource(const std::string& name) { return resources() / name; }

fs::path Folders::makeTemporaryHome(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp writes the chosen name over the X's, so it needs the string's own buffer.
  if (char* made = mkdtemp(pattern.data())) return made;
  std::random_device rd;
  return ensure(fs::temp_directory_path() / (prefix + "-" + std::to_string(rd())));
}

namespace {
constexpr const char* kExcludedFromBackupAttribute = "user.syw.excluded-from-backup";
}

bool Folders::setExcludedFromBackup(const std::filesystem::path& path, std::string* error) {
  // Flags of 0 create or replace the attribute, so marking a path twice succeeds.
  if (::setxattr(path.c_str(), kExcludedFromBackupAttribute, "1", 1, 0) == 0) return true;
  if (error) *error = std::strerror(errno);
  return false;
}

bool Folders::isExcludedFromBackup(const std::filesystem::path& path) {
  char value = 0;
  // A missing attribute or a value longer than one byte makes getxattr fail, which reads as not
  // excluded.
  return ::getxattr(path.c_str(), kExcludedFromBackupAttribute, &value, 1) == 1 && value == '1';
}

}  // namespace platform
