#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/YQGlobalConfig.h"
#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/net/CurlEngine.h"
#include "platform/testing/TestHome.h"
#include "server/SampleService.h"
#include "service/YQAccessToken.h"
#include "service/YQUserApi.h"

namespace servertest {

// The sample account of the README.
inline constexpr const char* kUserName = "sample";
inline constexpr const char* kPassword = "syw-sample";
inline constexpr const char* kUserId = "1001";
inline constexpr const char* kMobile = "13800000000";

// A fresh home with syw-service started on a free port of 127.0.0.1 over a data folder in
// that home, and the application's service hosts pointed at it. SMS codes are caught.
class SampleServiceWorld : public ::testing::Test {
 protected:
  SampleServiceWorld() { start(); }
  ~SampleServiceWorld() override { stop(); }

  void start() {
    sywservice::ServiceOptions options;
    options.dataDir = home.path() / "service";
    // Each world starts from its own copy of one freshly loaded data folder.
    if (!std::filesystem::exists(options.dataDir)) {
      std::filesystem::copy(freshData(), options.dataDir, std::filesystem::copy_options::recursive);
    }
    options.resourcesDir = sywservice::ServiceOptions::defaultResourcesDir();
    options.maxBodyBytes = 64 * 1024;
    options.patch = patch;
    options.storagePartDelay = storagePartDelay;
    if (faults) faults(options);
    service = std::make_unique<sywservice::SampleService>(options);
    service->setPartSink([this](const std::string& uploadId, int partNumber) {
      std::lock_guard lock(codesMutex);
      storedParts.emplace_back(uploadId, partNumber);
    });
    service->setPartWait([this](double seconds) {
      std::function<void()> hook;
      {
        std::lock_guard lock(codesMutex);
        partWaits.push_back(seconds);
        hook = whilePartWaits;
      }
      if (hook) hook();
    });
    service->setTextSink(
        [this](const std::string& mobile, const std::string& purpose, const std::string& code) {
          std::lock_guard lock(codesMutex);
          codes[mobile + "/" + purpose] = code;
        });
    service->start();
    platform::Config::shared().set("service.test", service->baseURL());
    platform::Config::shared().set("service.production", service->baseURL());
  }

  void stop() {
    // Kept-alive connections hold the service's threads until the client lets them go.
    platform::CurlEngine::shared().closeIdleConnections();
    service.reset();
  }

  // The sample patch script the service offers from its next start (none: no patch).
  std::optional<std::string> patch;

  // The service goes down and comes up again over the same data folder.
  void restart() {
    stop();
    start();
  }

  // A data folder with the sample data loaded, made once for the test program.
  static const std::filesystem::path& freshData() {
    struct Fresh {
      Fresh() {
        char pattern[] = "/tmp/syw-service-test-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
        folder = std::filesystem::path(pattern) / "service";
        sywservice::ServiceOptions options;
        options.dataDir = folder;
        options.resourcesDir = sywservice::ServiceOptions::defaultResourcesDir();
        sywservice::SampleService loaded(options);
      }
      ~Fresh() {
        std::error_code ignored;
        std::filesystem::remove_all(folder.parent_path(), ignored);
      }
      std::filesystem::path folder;
    };
    static const Fresh fresh;
    return fresh.folder;
  }

  std::string codeFor(const std::string& mobile, const std::string& purpose) {
    std::lock_guard lock(codesMutex);
    return codes[mobile + "/" + purpose];
  }

  // Runs one API call and waits on the main queue for its callback; gives what it got.
  template <class... Values, class Start>
  std::tuple<Values...> ask(Start&& start) {
    std::optional<std::tuple<Values...>> got;
    start(std::function<void(Values...)>(
        [&got](Values... values) { got.emplace(std::move(values)...); }));
    const bool arrived =
        platform::MainQueue::shared().runUntil([&got] { return got.has_value(); }, 20);
    EXPECT_TRUE(arrived) << "no answer";
    return arrived ? std::move(*got) : std::tuple<Values...>{};
  }

  template <class Value, class Start>
  Value ask1(Start&& start) {
    return std::get<0>(ask<Value>(std::forward<Start>(start)));
  }

  // Signs in with an account and keeps the token and user id as the sign-in screen does.
  nlohmann::json signIn(const std::string& account = kUserName,
                        const std::string& password = kPassword) {
    YQUserApi api;
    auto answer =
        ask1<nlohmann::json>([&](auto done) { api.loginWithAccount(account, password, done); });
    if (answer.contains("token")) {
      YQAccessToken::manager().save(answer["token"].get<std::string>());
      YQGlobalConfig::saveUserId(answer["user_id"].get<std::string>());
    }
    return answer;
  }

  platform::testing::TestHome home;
  std::unique_ptr<sywservice::SampleService> service;
  std::mutex codesMutex;
  std::map<std::string, std::string> codes;
  // The storage endpoint's part delay from the next start, the parts it told of and the
  // waits it asked for (none is waited out).
  double storagePartDelay = 0;
  // The faults of one call the service plays from its next start (set in its options).
  std::function<void(sywservice::ServiceOptions&)> faults;
  std::vector<std::pair<std::string, int>> storedParts;
  std::vector<double> partWaits;
  // Run in each part's wait, on the service's thread (set under codesMutex).
  std::function<void()> whilePartWaits;
};

}  // namespace servertest
