// Speed of the HTTP client against a FakeService on loopback: many small JSON calls at once,
// and one large download to a temporary file.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <filesystem>

#include "Countdown.h"
#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/net/HttpSession.h"
#include "platform/testing/FakeService.h"
#include "service/YQApiRuquest.h"

namespace {

using platform::testing::FakeAnswer;
using platform::testing::FakeService;

using sywbench::Countdown;

// A home folder of the benchmark's own for the downloads' temporary files.
class BenchHome {
 public:
  // The folder is made and set as home at construction, so an instance must stand before the first
  // request. The benchmarks declare it first, which also makes it the last local destroyed, after
  // the service.
  BenchHome() : path_(platform::Folders::makeTemporaryHome("syw-bench")) {
    platform::Folders::setHome(path_);
  }
  // The error code keeps a failed removal from throwing, which in a destructor would end the
  // program.
  ~BenchHome() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::filesystem::path path_;
};

void BM_SmallJsonCalls(benchmark::State& state) {
  BenchHome home;
  FakeService service;
  // The pattern takes any number as the baby's id, so the differing addresses built in the loop
  // all get this one answer.
  service.on("GET", "/syw/v2/babies/(\\d+)/coursemap",
             FakeAnswer::json({{"items", {{{"id", 1}, {"title", "Peppa"}}}}, {"next", "-1"}}));
  const int calls = static_cast<int>(state.range(0));
  auto session = platform::HttpSession::shared();
  int failures = 0;
  for (auto _ : state) {
    // A new count for each pass. The handlers hold it by reference, so the pass must not end
    // before wait() has seen all the calls finish.
    Countdown countdown(calls);
    for (int i = 0; i < calls; ++i) {
      platform::HttpRequest request(
          service.url("/syw/v2/babies/" + std::to_string(i) + "/coursemap"));
      request.setValue("application/json", "Content-Type");
      request.timeoutInterval = 30;
      session
          ->dataTask(request,
                     [&](const platform::HttpResponse& response, const std::string& body,
                         const std::optional<platform::Error>& error) {
                       // A failed call is counted and still reports itself done; otherwise the
                       // wait below would never end.
                       if (error || response.statusCode != 200 || body.empty()) ++failures;
                       countdown.done();
                     })
          ->resume();
    }
    countdown.wait();
  }
  // Items are single calls, so the rate can be compared between one call at a time and a hundred
  // at once.
  state.SetItemsProcessed(state.iterations() * calls);
  state.counters["failures"] = failures;
}
BENCHMARK(BM_SmallJsonCalls)->Arg(1)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_LargeDownload(benchmark::State& state) {
  BenchHome home;
  FakeService service;
  // The argument is in MiB: 64 << 20 is 67108864 bytes.
  const auto size = static_cast<std::size_t>(state.range(0)) << 20;
  service.serveFile("/media/video.f30.mp4", std::string(size, 'v'),
                    FakeService::FileOptions().withType("video/mp4"));
  auto session = platform::HttpSession::shared();
  std::int64_t received = 0;
  for (auto _ : state) {
    Countdown countdown(1);
    session
        ->downloadTask(platform::HttpRequest(service.url("/media/video.f30.mp4")),
                       [&](const std::optional<std::filesystem::path>& location,
                           const platform::HttpResponse&, const std::optional<platform::Error>&) {
                         std::error_code ec;
                         // The size is taken inside the handler, before the count releases the
                         // loop. If it cannot be read, file_size returns the largest unsigned
                         // value, which becomes -1 here and fails the comparison after the loop.
                         if (location) received = std::filesystem::file_size(*location, ec);
                         countdown.done();
                       })
        ->resume();
    countdown.wait();
  }
  // Holds the size from the last pass that delivered a file, or zero if none did.
  if (received != static_cast<std::int64_t>(size)) state.SkipWithError("short download");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_LargeDownload)->Arg(64)->UseRealTime()->Unit(benchmark::kMillisecond);

// One service call as the application makes it (runner, shared session, engine, answer decoded
// and handed to the main queue), one after another; against the raw library below.
const nlohmann::json& courseMapAnswer() {
  // The extra braces make "items" an array holding one object; the pairs inside become that
  // object's "id" and "title".
  static const nlohmann::json answer = {{"items", {{{"id", 1}, {"title", "Peppa"}}}},
                                        {"next", "-1"}};
  return answer;
}

void BM_ServiceCall(benchmark::State& state) {
  BenchHome home;
  FakeService service;
  service.on("GET", "/syw/v2/babies/4/coursemap", FakeAnswer::json(courseMapAnswer()));
  auto& main = platform::MainQueue::shared();
  // Set before the loop, since each call below is waited for by running this queue.
  main.useRealClock();
  int failures = 0;
  for (auto _ : state) {
    platform::HttpRequest request(service.url("/syw/v2/babies/4/coursemap"));
    request.setValue("application/json", "Content-Type");
    request.timeoutInterval = 30;
    auto runner = YQApiRuquest::initWithRequest(std::move(request));
    bool done = false;
    // Both callbacks must set the flag, as the wait below ends on nothing else. They capture this
    // pass's locals by reference, so the pass has to last until one of them has run.
    runner->setSuccess([&](int status, const nlohmann::json& object) {
      if (status != 200 || !object.is_object()) ++failures;
      done = true;
    });
    runner->setFailure([&](const platform::Error&) {
      ++failures;
      done = true;
    });
    // Started only once both callbacks are in place, so that no outcome can arrive without a
    // receiver.
    runner->start();
    main.runUntil([&] { return done; });
  }
  state.counters["failures"] = failures;
}
BENCHMARK(BM_ServiceCall)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Called by curl for each piece of the answer, perhaps several times in one transfer. The count
// returned must equal the bytes given; any other number makes curl abort the transfer with a write
// error.
size_t appendBody(char* data, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// The raw baseline: one curl handle kept between calls (so its connection is reused), the
// answer parsed as JSON.
void BM_RawCurlCall(benchmark::State& state) {
  BenchHome home;
  FakeService service;
  service.on("GET", "/syw/v2/babies/4/coursemap", FakeAnswer::json(courseMapAnswer()));
  CURL* curl = curl_easy_init();
  const std::string url = service.url("/syw/v2/babies/4/coursemap");
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Curl keeps a pointer to the list and does not copy it, so the list is freed only after the
  // last transfer.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  int failures = 0;
  for (auto _ : state) {
    // The write callback only appends; without this the second answer would follow the first in
    // the same string and the parse would fail.
    body.clear();
    long status = 0;
    if (curl_easy_perform(curl) != CURLE_OK) ++failures;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so counts as a failure below.
    auto object = nlohmann::json::parse(body, nullptr, false);
    if (status != 200 || !object.is_object()) ++failures;
    // Nothing else uses the parsed answer after the check; this keeps the compiler from dropping
    // work that is meant to be timed.
    benchmark::DoNotOptimize(object);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  state.counters["failures"] = failures;
}
BENCHMARK(BM_RawCurlCall)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
