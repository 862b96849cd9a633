/*
 * Answers for the device through one shared object: a value that was set wins, otherwise uname,
 * the configuration or statvfs is asked at each call. The orientation has no such source and is
 * simply stored. mutex_ guards all of it, and is let go before the disk is queried or observers
 * are told of a turn.
 */
#include "platform/base/Device.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>

#include "platform/base/Config.h"
#include "platform/base/Folders.h"
#include "platform/base/NotificationCenter.h"

namespace platform {

namespace {
// The member pointer picks which utsname entry to read. A failed uname and an empty entry both
// give nothing.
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
  // The configuration is asked with mutex_ held, so nothing it runs may call back into this
  // object.
  return systemName_ ? *systemName_
                     : Config::shared().string("device.systemName", kDefaultSystemName);
}

std::optional<std::string> Device::systemVersion() const {
  std::lock_guard lock(mutex_);
  return systemVersion_ ? *systemVersion_
                        : Config::shared().string("device.systemVersion", kDefaultSystemVersion);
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

std::uint64_t Device::freeDiskSpace() const {
  {
    std::lock_guard lock(mutex_);
    if (freeDiskSpace_) return *freeDiskSpace_;
  }
  struct statvfs info {};
  if (::statvfs(Folders::home().c_str(), &info) != 0) return 0;
  // Widened before multiplying, so 2,000,000 blocks of 4096 bytes give 8,192,000,000 even where
  // the fields are 32 bits wide.
  return static_cast<std::uint64_t>(info.f_bfree) * static_cast<std::uint64_t>(info.f_frsize);
}

void Device::setFreeDiskSpace(std::optional<std::uint64_t> bytes) {
  std::lock_guard lock(mutex_);
  freeDiskSpace_ = bytes;
}

DeviceOrientation Device::orientation() const {
  std::lock_guard lock(mutex_);
  return orientation_;
}

void Device::setOrientation(DeviceOrientation orientation) {
  {
    std::lock_guard lock(mutex_);
    // Setting the orientation it already has posts nothing.
    if (orientation_ == orientation) return;
    orientation_ = orientation;
  }
  // Posted after the lock is released, so an observer can call orientation() without deadlock.
  NotificationCenter::defaultCenter().post(kOrientationDidChangeNotification);
}

void Device::reset() {
  setModelIdentifier(std::nullopt);
  setSystem(std::nullopt, std::nullopt);
  setFreeDiskSpace(std::nullopt);
  // Taken only now, because the setters above lock for themselves. The orientation is assigned
  // directly, since setOrientation() would post.
  std::lock_guard lock(mutex_);
  orientation_ = DeviceOrientation::Portrait;
}

}  // namespace platform
