#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/net/Error.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/TestHome.h"

namespace servicetest {

// A fresh home with the service's test host pointed at a FakeService.
struct ServiceWorld {
  ServiceWorld() { platform::Config::shared().set("service.test", service.baseURL()); }
  platform::testing::TestHome home;
  platform::testing::FakeService service;
};

inline bool waitFor(const std::function<bool()>& condition) {
  return platform::MainQueue::shared().runUntil(condition, 10);
}

}  // namespace servicetest
