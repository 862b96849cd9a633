// Service calls on loopback against the raw library in the same run: a bare platform data task,
// the request runner and an API class whose records are mapped, one call at a time and N at
// once, each beside curl (one easy handle kept between calls; N easy handles on one multi
// handle, added at once or fed six at a time as the platform's engine does). Every path gets the
// same answer and parses it as JSON. Goal: each path at least 0.8 of its curl baseline (compare
// items_per_second; run with --benchmark_repetitions and
// --benchmark_enable_random_interleaving, the machine's load wanders).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Countdown.h"
#include "platform/base/Config.h"
#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/net/Error.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/HttpSession.h"
#include "platform/net/SessionConfiguration.h"
#include "platform/testing/FakeService.h"
#include "service/YQApiRuquest.h"
#include "service/YQBabyApi.h"
#include "service/YQRequest.h"

namespace {

using nlohmann::json;
using platform::testing::FakeAnswer;
using platform::testing::FakeService;

constexpr const char* kPath = "/account/v1/user/babies";

// Two children, as the service lists them.
const json& babiesAnswer() {
  static const json answer = json::array(
      {{{"baby_id", "1"}, {"name", "Tom"}, {"sex", "1"}, {"is_selected", 1}, {"stage", "2"}},
       {{"baby_id", "2"}, {"name", "Mia"}, {"sex", "2"}, {"is_selected", 0}, {"stage", "1"}}});
  return answer;
}

// A home of its own and the service's test host pointed at a FakeService that lists children.
class CallWorld {
 public:
  CallWorld() : home_(platform::Folders::makeTemporaryHome("syw-bench")) {
    platform::Folders::setHome(home_);
    service_.on("GET", kPath, FakeAnswer::json(babiesAnswer()));
    platform::Config::shared().set("service.test", service_.baseURL());
    platform::MainQueue::shared().useRealClock();
  }
  ~CallWorld() {
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }
  std::string url() const { return service_.url(kPath); }

 private:
  std::filesystem::path home_;
  FakeService service_;
};

using sywbench::Countdown;

void finishCalls(benchmark::State& state, int calls, int failures) {
  state.SetItemsProcessed(state.iterations() * calls);
  state.counters["failures"] = failures;
}

// The bare data task of the shared session: its completion on the session's callback thread.
void BM_DataTaskSmallCalls(benchmark::State& state) {
  CallWorld world;
  const int calls = static_cast<int>(state.range(0));
  auto session = platform::HttpSession::shared();
  const std::string url = world.url();
  int failures = 0;
  for (auto _ : state) {
    Countdown countdown(calls);
    for (int i = 0; i < calls; ++i) {
      platform::HttpRequest request(url);
      request.setValue("application/json", "Content-Type");
      session
          ->dataTask(request,
                     [&](const platform::HttpResponse& response, const std::string& body,
                         const std::optional<platform::Error>& error) {
                       auto object = json::parse(body, nullptr, false);
                       if (error || response.statusCode != 200 || !object.is_array()) ++failures;
                       countdown.done();
                     })
          ->resume();
    }
    countdown.wait();
  }
  finishCalls(state, calls, failures);
}

// The request builder and runner: answers decoded and handed to the main queue.
void BM_ApiRuquestSmallCalls(benchmark::State& state) {
  CallWorld world;
  const int calls = static_cast<int>(state.range(0));
  auto& main = platform::MainQueue::shared();
  int failures = 0;
  for (auto _ : state) {
    int left = calls;
    std::vector<std::shared_ptr<YQApiRuquest>> runners;
    for (int i = 0; i < calls; ++i) {
      auto runner = YQApiRuquest::initWithRequest(YQRequest().get(YQServicePath(kPath + 1), true));
      runner->setSuccess([&](int status, const json& object) {
        if (status != 200 || !object.is_array()) ++failures;
        --left;
      });
      runner->setFailure([&](const platform::Error&) {
        ++failures;
        --left;
      });
      runner->start();
      runners.push_back(std::move(runner));
    }
    main.runUntil([&] { return left == 0; });
  }
  finishCalls(state, calls, failures);
}

// An API class: the children mapped to records on the main queue.
void BM_BabyApiSmallCalls(benchmark::State& state) {
  CallWorld world;
  const int calls = static_cast<int>(state.range(0));
  auto& main = platform::MainQueue::shared();
  int failures = 0;
  for (auto _ : state) {
    int left = calls;
    std::vector<std::shared_ptr<YQBabyApi>> apis;
    for (int i = 0; i < calls; ++i) {
      auto api = std::make_shared<YQBabyApi>();
      api->getAllBabies([&](std::optional<YQBabyApi::Babies> babies) {
        if (!babies || babies->size() != 2) ++failures;
        --left;
      });
      apis.push_back(std::move(api));
    }
    main.runUntil([&] { return left == 0; });
  }
  finishCalls(state, calls, failures);
}

size_t appendBody(char* data, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// One easy handle of the raw library, set up once and kept, so its connection is reused.
struct CurlCall {
  explicit CurlCall(const std::string& url) : easy(curl_easy_init()) {
    headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 30L);
  }
  ~CurlCall() {
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
  // The answer parsed as the platform parses it; false when it is not the list.
  bool parsed() {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    auto object = json::parse(body, nullptr, false);
    body.clear();
    return status == 200 && object.is_array();
  }

  CURL* easy;
  curl_slist* headers = nullptr;
  std::string body;
};

void BM_CurlEasySmallCalls(benchmark::State& state) {
  CallWorld world;
  CurlCall call(world.url());
  int failures = 0;
  for (auto _ : state) {
    if (curl_easy_perform(call.easy) != CURLE_OK || !call.parsed()) ++failures;
  }
  finishCalls(state, 1, failures);
}

// N easy handles on one multi handle, all kept between rounds.
void BM_CurlMultiSmallCalls(benchmark::State& state) {
  CallWorld world;
  const int calls = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<CurlCall>> handles;
  for (int i = 0; i < calls; ++i) handles.push_back(std::make_unique<CurlCall>(world.url()));
  CURLM* multi = curl_multi_init();
  // As many connections to the host as a platform session opens (its per-host limit); more than
  // the test server's eight threads would leave the rest waiting out its keep-alive.
  curl_multi_setopt(
      multi, CURLMOPT_MAX_HOST_CONNECTIONS,
      static_cast<long>(platform::SessionConfiguration{}.httpMaximumConnectionsPerHost));
  int failures = 0;
  for (auto _ : state) {
    for (auto& call : handles) curl_multi_add_handle(multi, call->easy);
    int running = calls;
    while (running > 0) {
      curl_multi_perform(multi, &running);
      if (running > 0) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg == CURLMSG_DONE && message->data.result != CURLE_OK) ++failures;
    }
    for (auto& call : handles) {
      curl_multi_remove_handle(multi, call->easy);
      if (!call->parsed()) ++failures;
    }
  }
  curl_multi_cleanup(multi);
  finishCalls(state, calls, failures);
}

// N easy handles fed to one multi handle as the platform's engine feeds its transfers: at most
// as many added at once as a session opens connections to a host (six), the next added as one
// ends. Adding all N at once makes curl queue and poll them all, which is slower than this for
// a hundred calls.
void BM_CurlMultiFedSmallCalls(benchmark::State& state) {
  CallWorld world;
  const int calls = static_cast<int>(state.range(0));
  const auto window =
      static_cast<int>(platform::SessionConfiguration{}.httpMaximumConnectionsPerHost);
  std::vector<std::unique_ptr<CurlCall>> handles;
  for (int i = 0; i < calls; ++i) handles.push_back(std::make_unique<CurlCall>(world.url()));
  CURLM* multi = curl_multi_init();
  int failures = 0;
  for (auto _ : state) {
    int next = 0, ended = 0, running = 0;
    for (; next < std::min(window, calls); ++next)
      curl_multi_add_handle(multi, handles[next]->easy);
    while (ended < calls) {
      curl_multi_perform(multi, &running);
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        if (message->data.result != CURLE_OK) ++failures;
        CURL* easy = message->easy_handle;
        curl_multi_remove_handle(multi, easy);
        ++ended;
        if (next < calls) curl_multi_add_handle(multi, handles[next++]->easy);
      }
      if (ended < calls) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& call : handles) {
      if (!call->parsed()) ++failures;
    }
  }
  curl_multi_cleanup(multi);
  finishCalls(state, calls, failures);
}

BENCHMARK(BM_DataTaskSmallCalls)->Arg(1)->Arg(10)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApiRuquestSmallCalls)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BabyApiSmallCalls)->Arg(1)->Arg(10)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurlEasySmallCalls)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurlMultiSmallCalls)->Arg(10)->Arg(100)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurlMultiFedSmallCalls)
    ->Arg(10)
    ->Arg(100)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
