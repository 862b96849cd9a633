#include "platform/base/LibrariesOnDemand.h"

#include <dlfcn.h>

#include <utility>

#include "platform/base/Log.h"

namespace platform {

LibrariesOnDemand::LibrariesOnDemand(std::string what, std::vector<std::string> files)
    : what_(std::move(what)), files_(std::move(files)) {}

void LibrariesOnDemand::logFailure(const std::string& failure, const char* reason) const {
  Log::error(what_ + ": " + failure + " (" + (reason ? reason : "no reason given") +
             "); the calls that need it fail");
}

void* LibrariesOnDemand::function(const char* name) {
  std::call_once(once_, [this] {
    for (const auto& file : files_) {
      void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        // Told once: every function of these libraries fails from now on.
        logFailure("cannot load " + file, dlerror());
        return;
      }
      handles_.push_back(handle);
    }
    loaded_ = true;
  });
  if (!loaded_) return nullptr;
  dlerror();
  for (void* handle : handles_) {
    if (void* found = dlsym(handle, name)) return found;
  }
  // Each function is looked up once (its row keeps what it found): told once too.
  logFailure(std::string("has no function ") + name, dlerror());
  return nullptr;
}

}  // namespace platform
