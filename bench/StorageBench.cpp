// The storage client against the sample service's storage endpoint on loopback: 100 MiB in
// 1 MiB parts, and the same bytes in one plain libcurl PUT to the same endpoint in the same
// run. Goal: the multipart upload reaches at least 0.8 of the plain PUT's rate, and the
// memory it adds stays near one part ("rss_growth_MiB").
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "ProcessStatus.h"
#include "platform/base/Folders.h"
#include "platform/net/ObjectStorageClient.h"
#include "platform/net/ObjectStorageFileUpload.h"
#include "platform/net/ObjectStorageSigner.h"
#include "server/SampleService.h"
#include "server/StorageStore.h"

namespace {

// Times two ways of sending the same generated file to a service on loopback and reports a byte
// rate for each. Both benchmarks take the service, credentials and file from one shared world,
// built on first use before the timed loop, and give each iteration of a run its own object key.
// The multipart one also samples resident memory around each upload. This size sets the file's
// length, the length announced to libcurl and the bytes counted, so the three agree.
constexpr std::int64_t kSize = 100LL * 1024 * 1024;

// Samples the resident size while it lives; the highest growth over the start.
class MemoryWatch {
 public:
  // The peak begins at the starting size, so the growth can't come out below zero. The thread
  // starts in the body, once the members it uses are initialized.
  MemoryWatch() : start_(ProcessStatus::kib("VmRSS")), peak_(start_) {
    thread_ = std::thread([this] {
      while (!done_) {
        peak_ = std::max(peak_.load(), ProcessStatus::kib("VmRSS"));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }
  // Joins the sampling thread before reading the peak, so no later sample can change it. A second
  // call, as the destructor makes, skips the join and gives the same figure. A growth of 2048 KiB
  // returns 2.0.
  double growthMiB() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    return static_cast<double>(peak_ - start_) / 1024.0;
  }
  ~MemoryWatch() { growthMiB(); }

 private:
  long start_;
  std::atomic<long> peak_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// The sample service with a fresh data folder, a 100 MiB file and a credential.
struct StorageWorld {
  StorageWorld() : folder(platform::Folders::makeTemporaryHome("syw-storage-bench")) {
    platform::Folders::setHome(folder);
    sywservice::ServiceOptions options;
    options.dataDir = folder / "service";
    options.resourcesDir = sywservice::ServiceOptions::defaultResourcesDir();
    service = std::make_unique<sywservice::SampleService>(options);
    service->start();
    auto given = sywservice::StorageStore::issueCredentials(service->store(), "1001");
    credentials = {given["AccessKeyId"], given["AccessKeySecret"], given["SecurityToken"],
                   given["Expiration"]};
    file = folder / "video.mp4";
    std::ofstream out(file, std::ios::binary);
    std::string block(1024 * 1024, '\0');
    for (std::int64_t i = 0; i < kSize / static_cast<std::int64_t>(block.size()); ++i) {
      // 4096 is a multiple of 256, so the cast keeps just the low byte of i: block 5 holds the
      // value 5 at every 4096th byte and zeros between. The hundred blocks therefore all differ.
      for (std::size_t j = 0; j < block.size(); j += 4096) block[j] = static_cast<char>(i + j);
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  ~StorageWorld() {
    // The service goes before the folder that holds its data. The error code keeps a failed
    // removal from throwing out of the destructor.
    service.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string endpoint() const { return "127.0.0.1:" + std::to_string(service->port()); }

  std::filesystem::path folder;
  std::unique_ptr<sywservice::SampleService> service;
  platform::ObjectStorageCredentials credentials;
  std::filesystem::path file;
};

StorageWorld& world() {
  static StorageWorld shared;
  return shared;
}

void BM_MultipartUpload100MiB(benchmark::State& state) {
  auto& w = world();
  platform::ObjectStorageConfiguration configuration;
  configuration.plainHttpHosts = {"127.0.0.1"};
  auto client = platform::ObjectStorageClient::make(
      w.endpoint(), [credentials = w.credentials] { return credentials; }, configuration);
  double growth = 0;
  int run = 0;
  for (auto _ : state) {
    MemoryWatch memory;
    auto upload = platform::ObjectStorageFileUpload::start(
        client, sywservice::StorageStore::kBucket,
        "video/bench/parts-" + std::to_string(run++) + ".mp4", w.file, {});
    auto outcome = upload->wait();
    growth = std::max(growth, memory.growthMiB());
    if (!outcome.ok()) state.SkipWithError(outcome.error->text().c_str());
  }
  state.SetBytesProcessed(state.iterations() * kSize);
  state.counters["rss_growth_MiB"] = growth;
}

// With an item size of 1, fread returns a count of bytes, as libcurl expects; a short last read
// gives its true length, and 0 ends the body.
size_t readFile(char* buffer, size_t size, size_t count, void* file) {
  return std::fread(buffer, 1, size * count, static_cast<std::FILE*>(file));
}
// The whole chunk is claimed as handled, because a smaller count would make libcurl abort the
// transfer with a write error.
size_t dropAnswer(char*, size_t size, size_t count, void*) { return size * count; }

void BM_PlainCurlPut100MiB(benchmark::State& state) {
  auto& w = world();
  int run = 0;
  for (auto _ : state) {
    const std::string key = "video/bench/plain-" + std::to_string(run++) + ".mp4";
    platform::HttpHeaders headers{{"Date", platform::ObjectStorageSigner::httpDate()},
                                  {"Content-Type", "application/octet-stream"},
                                  {"x-oss-security-token", w.credentials.securityToken}};
    const std::string canonical = platform::ObjectStorageSigner::canonicalString(
        "PUT", headers,
        platform::ObjectStorageSigner::canonicalResource(sywservice::StorageStore::kBucket, key,
                                                         {}));
    // Added last, because the signature is computed from the canonical string built out of the
    // headers above.
    headers.set("Authorization",
                platform::ObjectStorageSigner::authorization(
                    w.credentials.accessKeyId, w.credentials.accessKeySecret, canonical));
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers.fields()) {
      list = curl_slist_append(list, (name + ": " + value).c_str());
    }
    // A name with no value removes that header. Otherwise libcurl may send "Expect: 100-continue"
    // for a body this large and wait for the reply, which would count in the measured time.
    list = curl_slist_append(list, "Expect:");
    std::FILE* in = std::fopen(w.file.c_str(), "rb");
    CURL* easy = curl_easy_init();
    const std::string url =
        "http://" + w.endpoint() + "/" + sywservice::StorageStore::kBucket + "/" + key;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &readFile);
    curl_easy_setopt(easy, CURLOPT_READDATA, in);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(kSize));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &dropAnswer);
    const CURLcode result = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // The handle still points to the header list and the file, so it is released before either of
    // them.
    curl_easy_cleanup(easy);
    curl_slist_free_all(list);
    std::fclose(in);
    // Without CURLOPT_FAILONERROR libcurl returns CURLE_OK even for an answer such as 403, so the
    // status is checked too.
    if (result != CURLE_OK || status != 200) state.SkipWithError("the plain PUT failed");
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

// Rates from the wall time: the work is on the transfer threads and at the service, so the
// benchmark thread's own CPU time would make them read many times too high.
BENCHMARK(BM_MultipartUpload100MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainCurlPut100MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
