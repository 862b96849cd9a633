#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ServiceTestSupport.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "service/YQAccessToken.h"
#include "service/YQRequest.h"

// Table-driven checks of API operations: each row calls one operation and writes what its
// callback got as one summary line; the runner answers each row with a 200, another status
// and a server error, and checks the request the service received.
namespace courseapis {

using nlohmann::json;
using Summary = std::function<void(std::string)>;

// Summaries of callback values.
inline std::string text(const std::optional<std::string>& value) { return value.value_or("nil"); }
inline std::string text(const std::string& value) { return value; }
inline std::string text(bool value) { return value ? "YES" : "NO"; }
inline std::string text(const std::optional<double>& value) {
  return value ? platform::Text::describe(*value) : "nil";
}
inline std::string text(const json& value) { return value.dump(); }

// One field of a record, or "nil" without a record.
template <class T, class M>
std::string one(const std::shared_ptr<T>& record, M T::*field) {
  return record ? text((*record).*field) : "nil";
}

// One field of each record of a list: "[a,b]", or "nil" without a list.
template <class T, class M>
std::string many(const std::vector<std::shared_ptr<T>>& list, M T::*field) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + text((*list[i]).*field);
  return out + "]";
}
template <class T, class M>
std::string many(const std::optional<std::vector<std::shared_ptr<T>>>& list, M T::*field) {
  return list ? many(*list, field) : "nil";
}

template <class... Parts>
std::string joined(const Parts&... parts) {
  std::string out;
  ((out += (out.empty() ? "" : "|") + text(parts)), ...);
  return out;
}

template <class Api>
struct Row {
  std::string name;
  std::function<void(Api&, Summary)> call;
  std::string method;
  std::string target;  // path and query as sent
  bool token;
  json body;     // null: no body
  bool overlay;  // shows the progress overlay when asked to
  json answer;   // the 200 answer
  std::string on200;
  std::string otherwise;  // after {"code": "NotFound", ...} with 404
  std::string failure;    // after a 503
  // The failure log line, "%@" for the error and the operation's name; null: no line.
  const char* log;
};

// A signed-in user, a key window for the overlay, the test host and a log sink.
class ApiTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    YQGlobalConfig::setProductionMode(false);
    YQGlobalConfig::saveUserId("1001");
    YQAccessToken::manager().save("token-abc");
    platform::Application::shared().resetForTesting();
    window = std::make_shared<platform::Window>(platform::Display::main().bounds());
    window->setRootViewController(std::make_shared<platform::ViewController>());
    window->makeKeyAndVisible();
    platform::Log::setSink(
        [this](platform::LogLevel, const std::string& line) { log.push_back(line); });
  }
  void TearDown() override {
    platform::Log::setSink(nullptr);
    platform::Application::shared().resetForTesting();
  }

  // Calls the row's operation against `answer` and gives its summary (nothing when the callback
  // never came).
  template <class Api>
  std::optional<std::string> outcome(const Row<Api>& row,
                                     const platform::testing::FakeAnswer& answer,
                                     bool checkOverlay) {
    world.service.on("*", ".*", answer);
    const auto before = world.service.requestCount();
    auto api = std::make_shared<Api>();
    api->setShowProgressView(true);
    auto got = std::make_shared<std::optional<std::string>>();
    row.call(*api, [got](std::string summary) { *got = std::move(summary); });
    if (checkOverlay) {
      EXPECT_EQ(api->loadingHUD() != nullptr, row.overlay) << row.name;
    }
    if (!servicetest::waitFor([&] { return got->has_value(); })) return std::nullopt;
    EXPECT_FALSE(api->loadingHUD()) << row.name;
    EXPECT_EQ(world.service.requestCount(), before + 1) << row.name;
    return *got;
  }

  template <class Api>
  void checkRequest(const Row<Api>& row) {
    auto request = world.service.lastRequest();
    ASSERT_TRUE(request) << row.name;
    EXPECT_EQ(request->method, row.method) << row.name;
    EXPECT_EQ(request->target, row.target) << row.name;
    EXPECT_EQ(request->header("Authorization").has_value(), row.token) << row.name;
    if (row.token) {
      EXPECT_EQ(request->header("Authorization"), YQRequest::authorizationValue()) << row.name;
    }
    EXPECT_EQ(request->header("X-YW-Client-Type"), "syw-ios") << row.name;
    if (row.body.is_null()) {
      EXPECT_TRUE(request->body.empty()) << row.name << ": " << request->body;
    } else {
      EXPECT_EQ(request->json(), row.body) << row.name;
    }
  }

  void checkFailureLog(const std::string& name, const char* format, const std::string& operation) {
    std::vector<std::string> lines;
    for (const auto& line : log) {
      if (line.find("error") != std::string::npos && line.find("mapping") == std::string::npos) {
        lines.push_back(line);
      }
    }
    if (!format) {
      EXPECT_TRUE(lines.empty()) << name << ": " << (lines.empty() ? "" : lines.front());
      return;
    }
    ASSERT_EQ(lines.size(), 1u) << name;
    const std::string shape = format;
    const auto first = shape.find("%@");
    EXPECT_EQ(lines[0].rfind(shape.substr(0, first), 0), 0u) << name << ": " << lines[0];
    const auto second = shape.find("%@", first + 2);
    if (second == std::string::npos) {
      EXPECT_EQ(lines[0].find("at:"), std::string::npos) << name << ": " << lines[0];
    } else {
      const auto tail = shape.substr(first + 2, second - first - 2) + operation;
      EXPECT_TRUE(lines[0].size() >= tail.size() &&
                  lines[0].compare(lines[0].size() - tail.size(), tail.size(), tail) == 0)
          << name << ": " << lines[0];
    }
  }

  // Runs every row: its request, its 200, another status and a failure.
  template <class Api>
  void runRows(const std::vector<Row<Api>>& rows) {
    using platform::testing::FakeAnswer;
    const json notFound = {{"code", "NotFound"}, {"message", "没有找到"}};
    for (const auto& row : rows) {
      SCOPED_TRACE(row.name);
      EXPECT_EQ(outcome(row, FakeAnswer::json(row.answer), true), row.on200);
      checkRequest(row);
      EXPECT_EQ(outcome(row, FakeAnswer::json(notFound, 404), false), row.otherwise);
      log.clear();
      EXPECT_EQ(outcome(row, FakeAnswer::text("down", 503), false), row.failure);
      checkFailureLog(row.name, row.log, operationName(row.name));
    }
  }

  // The row names are "selector" or "selector (case)".
  static std::string operationName(const std::string& rowName) {
    return rowName.substr(0, rowName.find(' '));
  }

  servicetest::ServiceWorld world;
  std::shared_ptr<platform::Window> window;
  std::vector<std::string> log;
};

}  // namespace courseapis
