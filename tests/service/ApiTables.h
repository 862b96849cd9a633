#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ServiceTestSupport.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Crypto.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Text.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "service/YQAccessToken.h"
#include "service/YQApiReplies.h"

// Table-driven checks of API operations against a FakeService: each row makes one call and
// states the request it must send and what `done` must get for a 200 answer, another status
// and a failure. `done`'s values reach the test as JSON (a summary line is a JSON text), so one
// table serves every result type.
namespace apitables {

using nlohmann::json;
using platform::testing::FakeAnswer;

// Hands `done`'s values, as JSON, to the test.
using Report = std::function<void(json)>;

// The signed-in user whose authorization the calls carry.
inline constexpr const char* kUserId = "1001";
inline constexpr const char* kToken = "token-abc";

inline const json& notFound() {
  static const json answer = {{"code", "NotFound"}, {"message", "没有找到"}};
  return answer;
}
// The usual "another status" answer: a 404 with the service's error.
inline FakeAnswer notFoundAnswer() { return FakeAnswer::json(notFound(), 404); }

template <class Api>
struct Row {
  std::string name;
  // Makes the call on `api`; its `done` reports its values through the Report.
  std::function<void(Api& api, Report report)> call;
  std::string method;
  std::string target;  // the path with its query, as sent
  bool token = true;
  json body;  // the JSON body; null: no body at all
  FakeAnswer ok;
  json on200;
  FakeAnswer other;  // a status other than 200
  json onOther;
  json onFailure;  // after a server error (the failure side)
  // The failure's log line, "*" standing for any text; empty: nothing is logged. A line
  // without "at:" must not name the operation either.
  std::string failureLog = "request error:*, at:*";
  // Set: the operation is asked to show the progress overlay and shows it or not.
  std::optional<bool> overlay = std::nullopt;
};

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

// --- Summary lines: callback values as one text, "|" between the parts.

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

// --- Callback values as JSON.

// An optional text as JSON: null when empty.
inline json field(const std::optional<std::string>& value) { return value ? json(*value) : json(); }

// A record's field as JSON: the text, "(no value)" when the field is empty, null without a
// record.
template <class Record, class Field>
json fieldOf(const std::shared_ptr<Record>& record, Field Record::*member) {
  if (!record) return nullptr;
  const auto& value = (*record).*member;
  return value ? json(*value) : json("(no value)");
}

// A list of records as the JSON list of one field each; null without a list.
template <class List, class Record, class Field>
json fieldsOf(const std::optional<List>& list, Field Record::*member) {
  if (!list) return nullptr;
  json out = json::array();
  for (const auto& record : *list) out.push_back(fieldOf(record, member));
  return out;
}

// A list of records as the list of one field of each.
template <class T>
json listOf(const YQApiReplies::List<T>& items, std::optional<std::string> T::*idField) {
  json ids = json::array();
  for (const auto& item : items) ids.push_back(field((*item).*idField));
  return ids;
}

// `done` callbacks that report their values.
inline std::function<void(bool)> flag(Report report) {
  return [report](bool value) { report(value); };
}
inline std::function<void(json)> raw(Report report) {
  return [report](json value) { report(std::move(value)); };
}
// A page as {"items": [ids], "next": cursor}.
template <class T>
std::function<void(YQApiReplies::List<T>, std::string)> page(
    Report report, std::optional<std::string> T::*idField) {
  return [report, idField](YQApiReplies::List<T> items, std::string next) {
    report({{"items", listOf(items, idField)}, {"next", next}});
  };
}
// One record as its id field, null for none.
template <class T>
std::function<void(std::shared_ptr<T>)> idOf(Report report,
                                             std::optional<std::string> T::*idField) {
  return [report, idField](std::shared_ptr<T> record) {
    report(record ? field((*record).*idField) : json());
  };
}

// A signed-in user, a key window for the overlay, the test host and the log captured.
class ApiTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    YQGlobalConfig::setProductionMode(false);
    YQGlobalConfig::saveUserId(kUserId);
    YQAccessToken::manager().save(kToken);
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

  // Makes one call on a fresh API object and gives what `done` got; "(no callback)" when it
  // never came.
  template <class Api>
  json run(const std::function<void(Api&, Report)>& call) {
    Api api;
    auto got = std::make_shared<std::optional<json>>();
    call(api, [got](json values) { *got = std::move(values); });
    EXPECT_TRUE(servicetest::waitFor([&] { return got->has_value(); }));
    return got->value_or("(no callback)");
  }
  // The same for a plain lambda `(Api&, Report)`.
  template <class Call>
  json run(const Call& call) {
    return run(std::function(call));
  }

  // Each call is made on a fresh API object and must send one request to its path, which is
  // answered with `answer`.
  template <class Api>
  void expectPaths(const std::vector<std::pair<std::function<void(Api&)>, std::string>>& cases,
                   const FakeAnswer& answer = FakeAnswer::json(json::object())) {
    world.service.on("*", ".*", answer);
    for (const auto& [call, path] : cases) {
      Api api;
      const auto before = world.service.requestCount();
      call(api);
      ASSERT_TRUE(servicetest::waitFor([&] { return world.service.requestCount() == before + 1; }))
          << path;
      EXPECT_EQ(world.service.lastRequest()->path, path);
      // The answer is handled before the next call, so no call outlives the test.
      ASSERT_TRUE(platform::testing::ServiceAnswers::wait()) << path;
    }
  }

  template <class Api>
  void checkRequest(const Row<Api>& row) {
    auto request = world.service.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, row.method);
    EXPECT_EQ(request->target, row.target);
    EXPECT_EQ(request->header("X-YW-Client-Type"), "syw-ios");
    if (row.token) {
      EXPECT_EQ(request->header("Authorization"), expectedAuthorization());
    } else {
      EXPECT_FALSE(request->header("Authorization"));
    }
    if (row.body.is_null()) {
      EXPECT_EQ(request->body, "");
    } else {
      EXPECT_EQ(request->json(), row.body);
    }
  }

  // The log after a failure holds the row's line alone, or nothing.
  void checkFailureLog(const std::string& pattern) {
    if (pattern.empty()) {
      EXPECT_TRUE(log.empty()) << (log.empty() ? "" : log.front());
      return;
    }
    ASSERT_EQ(log.size(), 1u) << pattern;
    EXPECT_TRUE(globMatch(pattern, log.front())) << log.front();
    if (pattern.find("at:") == std::string::npos) {
      EXPECT_EQ(log.front().find("at:"), std::string::npos) << log.front();
    }
  }

  // Runs every row three times on one API object: answered 200, answered another status,
  // failed with `failureStatus`. Each time the request is checked, `done` comes exactly once
  // and the overlay is gone.
  template <class Api>
  void runTable(const std::vector<Row<Api>>& rows, int failureStatus = 503) {
    for (const auto& row : rows) {
      SCOPED_TRACE(row.name);
      struct Step {
        const char* name;
        FakeAnswer answer;
        json expected;
      };
      const std::vector<Step> steps = {
          {"200", row.ok, row.on200},
          {"other", row.other, row.onOther},
          {"failure", FakeAnswer::text("down", failureStatus), row.onFailure}};
      auto api = std::make_shared<Api>();
      for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        world.service.on("*", ".*", step.answer);
        const auto before = world.service.requestCount();
        log.clear();
        int calls = 0;
        json got;
        if (row.overlay) api->setShowProgressView(true);
        row.call(*api, [&calls, &got](json values) {
          ++calls;
          got = std::move(values);
        });
        if (row.overlay && &step == &steps.front()) {
          EXPECT_EQ(api->loadingHUD() != nullptr, *row.overlay);
        }
        EXPECT_TRUE(servicetest::waitFor([&] { return calls > 0; })) << "no callback";
        EXPECT_FALSE(api->loadingHUD());
        EXPECT_EQ(world.service.requestCount(), before + 1);
        checkRequest(row);
        EXPECT_EQ(got, step.expected);
        if (&step == &steps.back()) checkFailureLog(row.failureLog);
        platform::MainQueue::shared().runUntilIdle();
        EXPECT_EQ(calls, 1);
      }
    }
  }

  // Each call lacks a required argument: no runner is made, nothing is sent and nothing is
  // called back. A last, complete call (`sentinel`, when given) runs to its end before the
  // requests are counted.
  template <class Api>
  void expectNothingSent(
      const std::vector<std::pair<std::string, std::function<void(Api&, Report)>>>& calls,
      const std::function<void(Api&, Report)>& sentinel = nullptr) {
    world.service.on("*", ".*", FakeAnswer::json(json::object()));
    const auto before = world.service.requestCount();
    auto called = std::make_shared<int>(0);
    std::vector<std::unique_ptr<Api>> apis;
    for (const auto& [label, call] : calls) {
      apis.push_back(std::make_unique<Api>());
      call(*apis.back(), [called, label = label](json) {
        ++*called;
        ADD_FAILURE() << label << " called back";
      });
      EXPECT_FALSE(apis.back()->apiRequest()) << label;
    }
    platform::MainQueue::shared().runUntilIdle();
    if (sentinel) {
      run<Api>(sentinel);
      EXPECT_EQ(world.service.requestCount(), before + 1);
    } else {
      EXPECT_EQ(world.service.requestCount(), before);
    }
    EXPECT_EQ(*called, 0);
  }

  // True when a log line matches `pattern`, "*" standing for any text.
  bool logged(const std::string& pattern) const {
    for (const auto& line : log) {
      if (globMatch(pattern, line)) return true;
    }
    return false;
  }

  servicetest::ServiceWorld world;
  std::shared_ptr<platform::Window> window;
  std::vector<std::string> log;
};

}  // namespace apitables
