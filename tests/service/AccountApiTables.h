#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ServiceTestSupport.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Crypto.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "service/YQAccessToken.h"

// Table-driven checks of API operations against a FakeService: each row makes one call and
// states the request it must send and what `done` must get for a 200 answer, another status
// and a failure. `done`'s values are compared as JSON, so one table serves every result type.
namespace accountapis {

using nlohmann::json;
using platform::testing::FakeAnswer;

// Hands `done`'s values, as JSON, to the test.
using Report = std::function<void(json)>;

template <class Api>
struct Row {
  std::string label;
  // Makes the call on `api`; its `done` reports its values through the Report.
  std::function<void(Api& api, Report report)> call;
  std::string method;
  std::string target;  // the path with its query, as sent
  bool token;
  json body;  // the JSON body; null: no body at all
  FakeAnswer ok;
  json onOk;
  FakeAnswer other;  // a status other than 200 that reaches the success side
  json onOther;
  json onFailure;  // after a 503 (the failure side)
  // The failure's log line, "*" standing for any text; empty: nothing is logged. A line
  // without "at:" must not name the operation either.
  std::string failureLog = "request error:*, at:*";
};

// The signed-in user whose authorization the calls carry.
inline constexpr const char* kUserId = "1001";
inline constexpr const char* kToken = "token-abc";

// Whether `text` matches `pattern`, in which each "*" stands for any text.
inline bool globMatch(const std::string& pattern, const std::string& text) {
  std::size_t p = 0, t = 0, star = std::string::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

inline std::string expectedAuthorization() {
  return "YWAPI " + platform::Crypto::base64Encode(std::string(kUserId) + ":" + kToken);
}

class ApiTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    YQGlobalConfig::setProductionMode(false);
    YQGlobalConfig::saveUserId(kUserId);
    YQAccessToken::manager().save(kToken);
    platform::Log::setSink(
        [this](platform::LogLevel, const std::string& line) { log.push_back(line); });
  }
  void TearDown() override { platform::Log::setSink(nullptr); }

  struct Outcome {
    int calls = 0;
    json values;
  };

  // Makes one call on a fresh API object and waits for its `done`.
  template <class Api>
  std::shared_ptr<Outcome> callOnce(const std::function<void(Api&, Report)>& call) {
    auto outcome = std::make_shared<Outcome>();
    Api api;
    call(api, [outcome](json values) {
      ++outcome->calls;
      outcome->values = std::move(values);
    });
    EXPECT_TRUE(servicetest::waitFor([&] { return outcome->calls > 0; }));
    return outcome;
  }

  template <class Api>
  void checkRequest(const Row<Api>& row) {
    auto request = world.service.lastRequest();
    ASSERT_TRUE(request) << row.label;
    EXPECT_EQ(request->method, row.method) << row.label;
    EXPECT_EQ(request->target, row.target) << row.label;
    EXPECT_EQ(request->header("X-YW-Client-Type"), "syw-ios") << row.label;
    if (row.token) {
      EXPECT_EQ(request->header("Authorization"), expectedAuthorization()) << row.label;
    } else {
      EXPECT_FALSE(request->header("Authorization")) << row.label;
    }
    if (row.body.is_null()) {
      EXPECT_EQ(request->body, "") << row.label;
    } else {
      EXPECT_EQ(request->json(), row.body) << row.label;
    }
  }

  // Runs every row three times: answered 200, answered another status, failed.
  template <class Api>
  void runTable(const std::vector<Row<Api>>& rows) {
    for (const auto& row : rows) {
      SCOPED_TRACE(row.label);
      struct Case {
        const char* name;
        FakeAnswer answer;
        json expected;
      };
      const std::vector<Case> cases = {{"200", row.ok, row.onOk},
                                       {"other", row.other, row.onOther},
                                       {"failure", FakeAnswer::text("down", 503), row.onFailure}};
      for (const auto& step : cases) {
        world.service.on(row.method, ".*", step.answer);
        const auto before = world.service.requestCount();
        log.clear();
        auto outcome = callOnce<Api>(row.call);
        EXPECT_EQ(world.service.requestCount(), before + 1) << step.name;
        checkRequest(row);
        EXPECT_EQ(outcome->values, step.expected) << step.name;
        if (std::string(step.name) == "failure") {
          if (row.failureLog.empty()) {
            EXPECT_TRUE(log.empty()) << (log.empty() ? "" : log.front());
          } else {
            ASSERT_EQ(log.size(), 1u) << step.name;
            EXPECT_TRUE(globMatch(row.failureLog, log.front())) << log.front();
            if (row.failureLog.find("at:") == std::string::npos) {
              EXPECT_EQ(log.front().find("at:"), std::string::npos) << log.front();
            }
          }
        }
        platform::MainQueue::shared().runUntilIdle();
        EXPECT_EQ(outcome->calls, 1) << step.name;
      }
    }
  }

  // Each call lacks a required argument: no runner is made, nothing is sent and nothing is
  // called back. A last, complete call (`sentinel`) runs to its end before the count is taken.
  template <class Api>
  void expectNothingSent(
      const std::vector<std::pair<std::string, std::function<void(Api&, Report)>>>& calls,
      const std::function<void(Api&, Report)>& sentinel) {
    world.service.on("*", ".*", FakeAnswer::json(json::object()));
    auto outcome = std::make_shared<Outcome>();
    std::vector<std::unique_ptr<Api>> apis;
    for (const auto& [label, call] : calls) {
      apis.push_back(std::make_unique<Api>());
      call(*apis.back(), [outcome, label = label](json) {
        ++outcome->calls;
        ADD_FAILURE() << label << " called back";
      });
      EXPECT_FALSE(apis.back()->apiRequest()) << label;
    }
    platform::MainQueue::shared().runUntilIdle();
    callOnce<Api>(sentinel);
    EXPECT_EQ(world.service.requestCount(), 1u);
    EXPECT_EQ(outcome->calls, 0);
  }

  servicetest::ServiceWorld world;
  std::vector<std::string> log;
};

// A record's field as JSON: the text, "(no value)" when the field is empty, null without a
// record.
template <class Record, class Field>
json fieldOf(const std::shared_ptr<Record>& record, Field Record::*field) {
  if (!record) return nullptr;
  const auto& value = (*record).*field;
  return value ? json(*value) : json("(no value)");
}

// A list of records as the JSON list of one field each; null without a list.
template <class List, class Record, class Field>
json fieldsOf(const std::optional<List>& list, Field Record::*field) {
  if (!list) return nullptr;
  json out = json::array();
  for (const auto& record : *list) out.push_back(fieldOf(record, field));
  return out;
}

inline json optionalText(const std::optional<std::string>& text) {
  return text ? json(*text) : json();
}

}  // namespace accountapis
