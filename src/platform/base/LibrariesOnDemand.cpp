#include "platform/base/LibrariesOnDemand.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform {

LibrariesOnDemand::LibrariesOnDemand(std::string what, std::vector<std::string> files)
    : what_(std::move(what)), files_(std::move(files)) {}

void LibrariesOnDemand::fail(const char* failure, const std::string& name) const {
  const char* reason = dlerror();
  std::fprintf(stderr, "%s: %s %s (%s)\n", what_.c_str(), failure, name.c_str(),
               reason ? reason : "no reason given");
  std::abort();
}

void* LibrariesOnDemand::function(const char* name) {
  std::call_once(once_, [this] {
    for (const auto& file : files_) {
      void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) fail("cannot load", file);
      handles_.push_back(handle);
    }
  });
  for (void* handle : handles_) {
    if (void* found = dlsym(handle, name)) return found;
  }
  fail("has no function", name);
}

}  // namespace platform
