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
#include "platform/base/MainQueue.h"
#include "platform/testing/FakeService.h"
#include "service/YQAccessToken.h"
#include "service/YQApiReplies.h"

// Table-driven checks of API operations against a FakeService: each row says what request
// an operation sends and what its callback gets for a 200, for another status (404 with an
// error answer) and for a failure (500). Callbacks are recorded as JSON so that rows of every
// result kind compare alike.
namespace communityapis {

using Sink = std::function<void(nlohmann::json)>;

// One operation as a row of its table.
template <class Api>
struct Row {
  std::string name;
  std::function<void(Api&, Sink)> call;
  std::string method;
  std::string target;  // path and query as sent
  bool token = true;
  nlohmann::json body;  // null: no body
  platform::testing::FakeAnswer ok;
  nlohmann::json on200;
  nlohmann::json otherwise;  // after a 404 {"code": "NotFound", …}
  nlohmann::json failure;    // after a 500
  std::string failureLog;    // the log line, "%@" standing for the error
};

// A record's field as JSON (null when empty), so that lists compare by one field.
inline nlohmann::json field(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json();
}

// The callback shapes, recorded as JSON.
inline std::function<void(bool)> flag(Sink sink) {
  return [sink](bool value) { sink(value); };
}
inline std::function<void(nlohmann::json)> raw(Sink sink) {
  return [sink](nlohmann::json value) { sink(std::move(value)); };
}
// A list of records as the list of one field of each.
template <class T>
nlohmann::json listOf(const YQApiReplies::List<T>& items, std::optional<std::string> T::*idField) {
  nlohmann::json ids = nlohmann::json::array();
  for (const auto& item : items) ids.push_back(field((*item).*idField));
  return ids;
}
// A page as {"items": [ids], "next": cursor}.
template <class T>
std::function<void(YQApiReplies::List<T>, std::string)> page(
    Sink sink, std::optional<std::string> T::*idField) {
  return [sink, idField](YQApiReplies::List<T> items, std::string next) {
    sink({{"items", listOf(items, idField)}, {"next", next}});
  };
}
// One record as its id field, null for none.
template <class T>
std::function<void(std::shared_ptr<T>)> one(Sink sink, std::optional<std::string> T::*idField) {
  return [sink, idField](std::shared_ptr<T> record) {
    sink(record ? field((*record).*idField) : nlohmann::json());
  };
}

inline const nlohmann::json& notFound() {
  static const nlohmann::json answer = {{"code", "NotFound"}, {"message", "没有找到"}};
  return answer;
}

// A signed-in world with a FakeService and the log captured.
class ApiTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    YQGlobalConfig::setProductionMode(false);
    YQGlobalConfig::saveUserId("1001");
    YQAccessToken::manager().save("token-abc");
    platform::Log::setSink(
        [this](platform::LogLevel, const std::string& line) { log.push_back(line); });
  }
  void TearDown() override { platform::Log::setSink(nullptr); }

  // Calls an operation and waits for its callback; nothing when it never came.
  template <class Api>
  std::optional<nlohmann::json> callAndWait(Api& api, const std::function<void(Api&, Sink)>& call) {
    auto result = std::make_shared<std::optional<nlohmann::json>>();
    call(api, [result](nlohmann::json value) { *result = std::move(value); });
    if (!servicetest::waitFor([&] { return result->has_value(); })) return std::nullopt;
    return *result;
  }

  template <class Api>
  void checkRows(const std::vector<Row<Api>>& rows) {
    for (const auto& row : rows) {
      SCOPED_TRACE(row.name);
      world.service.on("*", ".*",
                       std::vector<platform::testing::FakeAnswer>{
                           row.ok, platform::testing::FakeAnswer::json(notFound(), 404),
                           platform::testing::FakeAnswer::text("down", 500)});
      const std::size_t before = world.service.requestCount();
      Api api;

      auto on200 = callAndWait(api, row.call);
      ASSERT_TRUE(on200) << "no callback after the 200";
      EXPECT_EQ(*on200, row.on200);
      ASSERT_EQ(world.service.requestCount(), before + 1);
      auto request = *world.service.lastRequest();
      EXPECT_EQ(request.method, row.method);
      EXPECT_EQ(request.target, row.target);
      EXPECT_EQ(request.header("Authorization").has_value(), row.token);
      if (row.body.is_null()) {
        EXPECT_EQ(request.body, "");
      } else {
        EXPECT_EQ(request.json(), row.body);
      }

      auto otherwise = callAndWait(api, row.call);
      ASSERT_TRUE(otherwise) << "no callback after the 404";
      EXPECT_EQ(*otherwise, row.otherwise);

      log.clear();
      auto failure = callAndWait(api, row.call);
      ASSERT_TRUE(failure) << "no callback after the 500";
      EXPECT_EQ(*failure, row.failure);
      EXPECT_TRUE(logged(row.failureLog)) << row.failureLog;
    }
  }

  // Each call is missing a required argument: nothing is sent and nothing calls back.
  template <class Api>
  void checkGuards(
      const std::vector<std::pair<std::string, std::function<void(Api&, Sink)>>>& calls) {
    Api api;
    const std::size_t before = world.service.requestCount();
    for (const auto& [name, call] : calls) {
      bool called = false;
      call(api, [&called](nlohmann::json) { called = true; });
      platform::MainQueue::shared().runUntilIdle();
      EXPECT_FALSE(called) << name;
    }
    EXPECT_EQ(world.service.requestCount(), before);
  }

  // True when a log line matches `pattern`, whose "%@" stands for any text.
  bool logged(const std::string& pattern) const {
    const auto at = pattern.find("%@");
    const std::string head = pattern.substr(0, at);
    const std::string tail = at == std::string::npos ? "" : pattern.substr(at + 2);
    for (const auto& line : log) {
      if (line.size() >= head.size() + tail.size() && line.rfind(head, 0) == 0 &&
          line.compare(line.size() - tail.size(), tail.size(), tail) == 0) {
        return true;
      }
    }
    return false;
  }

  servicetest::ServiceWorld world;
  std::vector<std::string> log;
};

}  // namespace communityapis
