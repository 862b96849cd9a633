#include "platform/base/Device.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>

namespace platform {

namespace {
template <class Field>
std::optional<std::string> fromSystem(Field utsname::*field) {
  utsname info{};
  if (uname(&info) != 0 || (info.*field)[0] == '\0') return std::nullopt;
  return std::string(info.*field);
}
}  // namespace

Device& Device::current() {
  static Device device;
  return device;
}

std::optional<std::string> Device::modelIdentifier() const {
  std::lock_guard lock(mutex_);
  return modelIdentifier_ ? modelIdentifier_ : fromSystem(&utsname::machine);
}

std::optional<std::string> Device::systemName() const {
  std::lock_guard lock(mutex_);
  return systemName_ ? systemName_ : fromSystem(&utsname::sysname);
}

std::optional<std::string> Device::systemVersion() const {
  std::lock_guard lock(mutex_);
  return systemVersion_ ? systemVersion_ : fromSystem(&utsname::release);
}

void Device::setModelIdentifier(std::optional<std::string> identifier) {
  std::lock_guard lock(mutex_);
  modelIdentifier_ = std::move(identifier);
}

void Device::setSystem(std::optional<std::string> name, std::optional<std::string> version) {
  std::lock_guard lock(mutex_);
  systemName_ = std::move(name);
  systemVersion_ = std::move(version);
}

long long Device::freeDiskSpaceMiB() const {
  {
    std::lock_guard lock(mutex_);
    if (freeDiskSpace_) return *freeDiskSpace_;
  }
  struct statvfs info {};
  if (::statvfs("/var", &info) != 0) return 0;
  const unsigned long long bytes = static_cast<unsigned long long>(info.f_bfree) *
                                   static_cast<unsigned long long>(info.f_frsize);
  return static_cast<long long>(bytes / 1048576ULL);
}

void Device::setFreeDiskSpaceMiB(std::optional<long long> mebibytes) {
  std::lock_guard lock(mutex_);
  freeDiskSpace_ = mebibytes;
}

void Device::reset() {
  setModelIdentifier(std::nullopt);
  setSystem(std::nullopt, std::nullopt);
  setFreeDiskSpaceMiB(std::nullopt);
}

}  // namespace platform
