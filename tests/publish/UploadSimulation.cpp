#include "UploadSimulation.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include "FailingDisk.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Config.h"
#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/media/ExportSession.h"
#include "platform/media/PhotoAsset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/net/CurlEngine.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "publish/YQRecordPublisher.h"
#include "publish/YQUploadManager.h"
#include "publish/YQUploadTask.h"
#include "records/YQContentDetailModel.h"
#include "service/YQAccountOutbox.h"
#include "service/YQContentApi.h"
#include "service/YQOutbox.h"

using nlohmann::json;
using platform::testing::FakeAnswer;
using platform::testing::RecordedRequest;

// Inside a namespace of its own: test folders compile several files as one.
namespace simulated {
namespace {

// The ways a call may go. Each fault is drawn per call while the network is faulty.
enum class Fault {
  Answer,       // as asked
  Refuse,       // refused for what it is (a 4xx, a storage code naming the request)
  ActAndLose,   // acted, and the connection is cut before any of the answer
  LoseRequest,  // not acted, the connection cut
  CutMidBody,   // acted, the answer cut after some of its body
  Redirect,     // 302, not acted
  ServerError,  // 503, not acted
  Timeout408,
  TooMany429,
  WrongShape,   // acted, a 2xx whose body is not what the call answers (a cover without a path)
  ActAndClose,  // acted, and the connection closed before the status line
  ActAndOdd,    // acted, then a gateway's 502, a 302 or a status that cannot be read
  // Held on its way: the client gives up before the service has it, and the service stores the
  // record later, within the call's life (publishes only).
  HeldAndLate,
  // Held longer: stored only after the call's life, when the client may have sent it again (a
  // text, photo or audio record: the outbox deletes the later copy).
  HeldPastLife,
};
constexpr int kFaults = 14;

// Where the schedules keep their files: in memory where the system offers a folder there, so
// that the database's syncs cost nothing over thousands of schedules.
const std::filesystem::path& filesFolder() {
  static const std::filesystem::path folder = [] {
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    return std::filesystem::is_directory(memory, error) ? memory
                                                        : std::filesystem::temp_directory_path();
  }();
  return folder;
}

// The media the schedules send, made once per process.
const std::filesystem::path& mediaFolder() {
  static const std::filesystem::path folder = [] {
    auto path = filesFolder() / ("syw-upload-simulation-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

// The movies the posts upload, short (an export encodes the movie again): each post has its
// own, so that a saved recording tells whose it is.
const std::filesystem::path& movieOf(int post) {
  static std::map<int, std::filesystem::path> made;
  auto& movie = made[post];
  if (movie.empty()) {
    movie = mediaFolder() / ("post" + std::to_string(post) + ".mp4");
    platform::testing::MediaFixtures::writeMp4(movie, 0.25, 96 + 16 * post, 64 + 16 * post);
  }
  return movie;
}

// The photos of the composer's photo records: small pictures kept out of the photo library's
// folder, where every file is taken for a refused post's saved recording.
const std::filesystem::path& photoFile(int photo) {
  static std::map<int, std::filesystem::path> made;
  auto& file = made[photo];
  if (file.empty()) {
    file = mediaFolder() / ("photo" + std::to_string(photo) + ".png");
    const int width = 8 + 4 * photo;
    const int height = 6 + 2 * photo;
    platform::testing::MediaFixtures::writePng(
        file, width, height,
        std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 3),
                                  static_cast<std::uint8_t>(60 + 40 * photo)));
  }
  return file;
}

// The recording of the composer's audio records.
const std::filesystem::path& audioFile() {
  static const std::filesystem::path file = [] {
    auto path = mediaFolder() / "take.mp3";
    platform::testing::MediaFixtures::writeMp3(path, 0.5);
    return path;
  }();
  return file;
}

std::string fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The export of a movie already exported once in this process is the bytes it gave then: the
// same few movies are exported over and over, and re-encoding each was a fifth of a schedule.
// The first export of each still runs FFmpeg.
bool exportAgain(const std::filesystem::path& movie, const std::filesystem::path& output,
                 const std::function<bool()>& reencode) {
  static std::mutex mutex;
  static std::map<std::string, std::string> exported;
  const std::string source = fileBytes(movie);
  {
    std::lock_guard lock(mutex);
    if (auto it = exported.find(source); it != exported.end()) {
      std::ofstream out(output, std::ios::binary);
      out << it->second;
      out.close();
      return static_cast<bool>(out);
    }
  }
  if (!reencode()) return false;
  std::lock_guard lock(mutex);
  exported.emplace(source, fileBytes(output));
  return true;
}

std::string queryValue(const std::string& target, const std::string& name) {
  std::smatch match;
  const std::regex pattern("[?&]" + name + "=([^&]*)");
  return std::regex_search(target, match, pattern) ? match[1].str() : std::string();
}

FakeAnswer storageXml(const std::string& body, int status = 200) {
  return FakeAnswer::text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body, status,
                          "application/xml");
}

FakeAnswer storageError(const std::string& code, int status) {
  return storageXml("<Error><Code>" + code + "</Code><Message>simulated</Message></Error>", status);
}

// The service and the storage, with their faults. Every responder runs on the service's threads.
// One world serves every schedule of the process (a server started per schedule cost more than
// the schedule's calls): each schedule begins it anew.
class World {
 public:
  static World& shared() {
    // Lives for the whole process, as its server's threads do.
    static auto* world = new World();
    return *world;
  }

  platform::testing::FakeService& service() { return service_; }

  // Nothing stored, no call made, the network faulty with the faults of `seed`.
  void begin(std::uint64_t seed) {
    service_.forgetRequests();
    std::lock_guard lock(mutex_);
    seed_ = seed;
    faulty_ = true;
    calls_ = 0;
    std::fill(std::begin(drawn_), std::end(drawn_), 0);
    nextRecord_ = 0;
    nextUpload_ = 0;
    nextCover_ = 0;
    nextImage_ = 0;
    oddAnswers_ = 0;
    pageSize_ = 0;
    held_.clear();
    images_.clear();
    records_.clear();
    uploads_.clear();
    objects_.clear();
  }

 private:
  World() { install(service_); }

  void install(platform::testing::FakeService& service) {
    service.on("GET", "/account/v1/aliyunstss/ossv", [this](const RecordedRequest&) {
      const Fault fault = draw(false);
      if (auto other = notActed(fault)) return *other;
      const json answer = {{"bucket", "b"},
                           {"endpoint", "127.0.0.1:" + std::to_string(service_.port())},
                           {"domain", "http://media.test/b"},
                           {"Credentials",
                            {{"AccessKeyId", "STS.sim"},
                             {"AccessKeySecret", "secret-sim"},
                             {"SecurityToken", "token-sim"},
                             {"Expiration", "2030-01-01T00:00:00Z"}}}};
      return acted(fault, FakeAnswer::json(answer), FakeAnswer::json(json::array()));
    });
    service.on("POST", "/syw/v2/contents", [this](const RecordedRequest& call) {
      const bool video = call.json().value("content_type", "") == "2";
      const Fault fault = draw(true, true, true, !video);
      if (fault == Fault::Refuse) return FakeAnswer::json({{"message", "内容含有不当信息"}}, 400);
      if (fault == Fault::HeldAndLate || fault == Fault::HeldPastLife) {
        // Stored some time after the client gave up, mostly after a composer's first look for it
        // (YQUnsettledCall::kFirstLookDelay), before the call's life is over; or after it.
        std::lock_guard lock(mutex_);
        const double heldFor = fault == Fault::HeldPastLife ? 61 + static_cast<double>(calls_ % 40)
                                                            : 7 + static_cast<double>(calls_ % 52);
        held_.push_back({platform::MainQueue::shared().now() + heldFor, call.json()});
        return FakeAnswer::droppedMidBody("{}", 0);
      }
      if (auto other = notActed(fault)) return *other;
      std::string id;
      {
        std::lock_guard lock(mutex_);
        id = storeRecord(call.json());
      }
      return acted(fault, FakeAnswer::json({{"content_id", id}}), FakeAnswer::json(json::object()));
    });
    service.on("POST", "/syw/v2/contents/cover", [this](const RecordedRequest&) {
      const Fault fault = draw(false);
      if (auto other = notActed(fault)) return *other;
      std::lock_guard lock(mutex_);
      const std::string cover = "http://media.test/covers/" + std::to_string(++nextCover_) + ".png";
      // Not a cover: empty, or an address without a path.
      const json notACover =
          nextCover_ % 2 ? json{{"cover", ""}} : json{{"cover", "http://media.test"}};
      return acted(fault, FakeAnswer::json({{"cover", cover}}), FakeAnswer::json(notACover));
    });
    service.on("POST", "/syw/v2/contents/images", [this](const RecordedRequest& request) {
      const Fault fault = draw(true);
      if (auto other = notActed(fault)) return *other;
      json ids = json::array();
      {
        std::lock_guard lock(mutex_);
        for (std::size_t part = 0; part < request.parts.size(); ++part) {
          const std::string id = "i" + std::to_string(++nextImage_);
          images_.insert(id);
          ids.push_back(id);
        }
      }
      return acted(fault, FakeAnswer::json({{"image_ids", ids}}),
                   FakeAnswer::json({{"image_ids", "none"}}));
    });
    service.on("GET", "/syw/v2/user/contents", [this](const RecordedRequest& request) {
      const auto offset = static_cast<std::size_t>(
          std::max(0L, std::strtol(queryValue(request.target, "offset").c_str(), nullptr, 10)));
      // A look's later pages are answered as asked: a fault drawn at each of its pages would end
      // nearly every look long before the page cap.
      const Fault fault = draw(true, false, offset == 0);
      if (fault == Fault::Refuse) return FakeAnswer::json({{"message", "no"}}, 400);
      if (auto other = notActed(fault)) return *other;
      std::lock_guard lock(mutex_);
      // Pages of `pageSize_` entries from the offset asked for (all of them in one without it).
      const std::size_t end =
          pageSize_ ? std::min(records_.size(), offset + pageSize_) : records_.size();
      json items = json::array();
      for (std::size_t at = std::min(offset, end); at < end; ++at) {
        json entry = records_[at];
        for (const char* kept :
             {"content", "video_url", "radio_url", "image_ids", "baby_id", "isbn_id"}) {
          entry.erase(kept);
        }
        entry.erase("others");
        items.push_back(std::move(entry));
      }
      const std::string next = end < records_.size() ? std::to_string(end) : "-1";
      return acted(fault, FakeAnswer::json({{"items", items}, {"next", next}}),
                   FakeAnswer::json(json::array()));
    });
    // A record's detail: what tells it from the user's other posts of the same text.
    service.on("GET", "/syw/v2/contents/[^/]+", [this](const RecordedRequest& request) {
      const Fault fault = draw(false);
      if (auto other = notActed(fault)) return *other;
      const std::string id = request.path.substr(request.path.rfind('/') + 1);
      std::lock_guard lock(mutex_);
      const auto record = std::find_if(records_.begin(), records_.end(), [&](const json& stored) {
        return stored.value("content_id", "") == id;
      });
      if (record == records_.end()) return FakeAnswer::json({{"code", "NotFound"}}, 404);
      return acted(fault, FakeAnswer::json(detailOf(*record)), FakeAnswer::json(json::array()));
    });
    service.on("HEAD", "/b/.*", [this](const RecordedRequest& request) {
      const Fault fault = draw(false);
      if (auto other = notActed(fault)) return *other;
      std::lock_guard lock(mutex_);
      const auto found = objects_.find(request.path.substr(3));
      if (found == objects_.end()) return FakeAnswer::empty(404);
      return FakeAnswer::text(std::string(static_cast<std::size_t>(found->second), 'v'), 200,
                              "video/mp4");
    });
    service.on("POST", "/b/.*", [this](const RecordedRequest& request) {
      return request.target.find("?uploads") != std::string::npos ? initiate(request)
                                                                  : complete(request);
    });
    service.on("PUT", "/b/.*", [this](const RecordedRequest& request) {
      return request.target.find("uploadId=") != std::string::npos ? part(request) : put(request);
    });
    service.on("DELETE", "/b/.*",
               [this](const RecordedRequest& request) { return abort(request); });
    // The user's own delete of a record (a twin).
    service.on("DELETE", "/syw/v2/contents/.*", [this](const RecordedRequest& request) {
      const Fault fault = draw(false);
      if (auto other = notActed(fault)) return *other;
      {
        std::lock_guard lock(mutex_);
        const std::string id = request.path.substr(request.path.rfind('/') + 1);
        std::erase_if(records_,
                      [&](const json& record) { return record.value("content_id", "") == id; });
      }
      return acted(fault, FakeAnswer::json(json::object()), FakeAnswer::json(json::array()));
    });
  }

 public:
  void heal() {
    std::lock_guard lock(mutex_);
    faulty_ = false;
    pageSize_ = 0;
  }

  // The time line is read a record a page while the network is faulty: the posts another
  // device adds (`listOtherPost(..., true)`) take it past the pages a look reads.
  void pageOneByOne() {
    std::lock_guard lock(mutex_);
    pageSize_ = 1;
  }

  // The user's own post of this content type ("2" a video, "5" a text, "1" photos, "3" an
  // audio) and text, with a cover of its own or none, listed before every other (`newest`: just
  // posted from another device) or after them: no publish of ours is it, and none may delete it.
  void listOtherPost(const std::string& type, const std::string& text, bool withCover,
                     bool newest = false) {
    std::lock_guard lock(mutex_);
    const std::string id = "o" + std::to_string(records_.size());
    const std::string cover = withCover ? "http://media.test/covers/other-" + id + ".png" : "";
    records_.insert(newest ? records_.begin() : records_.end(), json{{"content_id", id},
                                                                     {"content", text},
                                                                     {"others", true},
                                                                     {"content_type", type},
                                                                     {"title", text},
                                                                     {"summary", text},
                                                                     {"cover_middle", cover},
                                                                     {"cover_thumb", cover}});
    // Its media are its own.
    json& post = newest ? records_.front() : records_.back();
    if (type == "1") post["image_ids"] = json::array({"o-image-" + id});
    if (type == "3") post["radio_url"] = "audio/diary/other-" + id + ".mp3";
  }

  // Whether a publish is held on its way now.
  bool holdsAPublish() const {
    std::lock_guard lock(mutex_);
    return !held_.empty();
  }

  // What the service and the storage hold, once every held call has come.
  std::vector<json> records() {
    std::lock_guard lock(mutex_);
    landHeld(true);
    return records_;
  }
  std::map<std::string, std::int64_t> objects() const {
    std::lock_guard lock(mutex_);
    return objects_;
  }
  bool tookImage(const std::string& id) const {
    std::lock_guard lock(mutex_);
    return images_.count(id) > 0;
  }
  // How many calls met each fault, for a summary.
  std::string faultSummary() const {
    std::lock_guard lock(mutex_);
    std::string text;
    for (int fault = 0; fault < kFaults; ++fault) {
      text += (text.empty() ? "" : "/") + std::to_string(drawn_[fault]);
    }
    return "faults " + text;
  }
  std::size_t uploadsWithParts() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(uploads_.begin(), uploads_.end(),
                      [](const auto& upload) { return !upload.second.empty(); }));
  }

 private:
  // Each call's fault follows from the seed and the call's number: one seed, one schedule. Only
  // a call that `canBeHeld` (a publish) is held on its way; one that cannot fail is answered.
  Fault draw(bool canRefuse, bool canBeHeld = false, bool canFail = true,
             bool canBeHeldPastLife = false) {
    std::lock_guard lock(mutex_);
    // A held call comes before any call that follows its time.
    landHeld(false);
    if (!faulty_ || !canFail) return Fault::Answer;
    std::seed_seq sequence{static_cast<std::uint32_t>(seed_),
                           static_cast<std::uint32_t>(seed_ >> 32),
                           static_cast<std::uint32_t>(++calls_)};
    std::mt19937 random(sequence);
    // Mostly answered, so that schedules get far; a refusal is rarer than the passing faults.
    const int roll = static_cast<int>(random() % 100);
    Fault fault = Fault::Answer;
    if (canBeHeldPastLife && roll >= 95) {
      fault = Fault::HeldPastLife;
    } else if (canBeHeld && roll >= 88) {
      fault = Fault::HeldAndLate;
    } else if (roll >= 58) {
      // The passing faults but the held call.
      fault = static_cast<Fault>(
          2 + static_cast<int>(random() % (static_cast<int>(Fault::HeldAndLate) - 2)));
    } else if (roll >= 55) {
      fault = canRefuse ? Fault::Refuse : Fault::ServerError;
    }
    ++drawn_[static_cast<int>(fault)];
    return fault;
  }

  // A publish, stored with its content and media for the invariants (the time line leaves them
  // out): its id. Under the lock.
  std::string storeRecord(const json& body) {
    const std::string id = "c" + std::to_string(++nextRecord_);
    const std::string text = body.value("content", "");
    records_.insert(records_.begin(), json{{"content_id", id},
                                           {"content", text},
                                           {"video_url", body.value("video_url", "")},
                                           {"radio_url", body.value("radio_url", "")},
                                           {"image_ids", body.value("image_ids", json())},
                                           {"is_open", body.value("is_open", "1")},
                                           {"content_type", body.value("content_type", "")},
                                           {"title", text.substr(0, 30)},
                                           {"summary", text.substr(0, 120)},
                                           {"cover_middle", body.value("cover", "")},
                                           {"cover_thumb", body.value("cover", "")}});
    for (const char* chosen : {"baby_id", "isbn_id"}) {
      if (body.contains(chosen)) records_.front()[chosen] = body[chosen];
    }
    return id;
  }

  // A stored record as its detail shows it: its pictures by their ids, its audio by its
  // address, its book, child and reader setting.
  static json detailOf(const json& record) {
    json detail = {{"content_id", record["content_id"]},
                   {"content_type", record.value("content_type", "")},
                   {"content", record.value("content", "")},
                   {"is_open", record.value("is_open", "1")},
                   {"images", json::array()}};
    for (const auto& id : record.value("image_ids", json::array())) {
      detail["images"].push_back({{"image_id", id}});
    }
    if (const std::string key = record.value("radio_url", ""); !key.empty()) {
      detail["radio_url"] = "http://media.test/b/" + key;
    }
    for (const char* chosen : {"baby_id", "isbn_id"}) {
      if (record.contains(chosen)) detail[chosen] = record[chosen];
    }
    return detail;
  }

  // Stores the held publishes whose time has come (`all`: every one). Under the lock.
  void landHeld(bool all) {
    const double now = platform::MainQueue::shared().now();
    std::stable_sort(held_.begin(), held_.end(),
                     [](const Held& a, const Held& b) { return a.at < b.at; });
    while (!held_.empty() && (all || held_.front().at <= now)) {
      storeRecord(held_.front().body);
      held_.erase(held_.begin());
    }
  }

  // The answer of a fault that does not act; nothing for one that does.
  static std::optional<FakeAnswer> notActed(Fault fault) {
    switch (fault) {
      case Fault::LoseRequest:
        return FakeAnswer::droppedMidBody("{}", 0);
      case Fault::Redirect:
        return FakeAnswer::json({{"message", "moved"}}, 302).withHeader("Location", "/moved");
      case Fault::ServerError:
        return FakeAnswer::json({{"message", "busy"}}, 503);
      case Fault::Timeout408:
        return FakeAnswer::json({{"message", "slow"}}, 408);
      case Fault::TooMany429:
        return FakeAnswer::json({{"message", "too many"}}, 429);
      case Fault::Refuse:
        return FakeAnswer::json({{"message", "refused"}}, 400);
      default:
        return std::nullopt;
    }
  }

  // The answer of a call that acted, as its fault delivers it.
  FakeAnswer acted(Fault fault, FakeAnswer answer, FakeAnswer wrongShape) {
    switch (fault) {
      case Fault::ActAndLose:
        return FakeAnswer::droppedMidBody(answer.body, 0);
      case Fault::ActAndClose:
        return FakeAnswer::closedBeforeStatus();
      case Fault::ActAndOdd: {
        switch (++oddAnswers_ % 3) {
          case 0:
            return FakeAnswer::text("<html>bad gateway</html>", 502, "text/html");
          case 1:
            return FakeAnswer::json(json::object(), 302);
          default:
            return FakeAnswer::json(json::object(), 1000);
        }
      }
      case Fault::CutMidBody:
        return FakeAnswer::droppedMidBody(answer.body, answer.body.size() / 2);
      case Fault::WrongShape:
        return wrongShape;
      default:
        return answer;
    }
  }

  std::optional<FakeAnswer> storageNotActed(Fault fault) {
    switch (fault) {
      case Fault::Refuse:
        return storageError("InvalidArgument", 400);
      case Fault::ServerError:
        return storageError("InternalError", 503);
      case Fault::LoseRequest:
      case Fault::Redirect:
      case Fault::Timeout408:
      case Fault::TooMany429:
        return notActed(fault);
      default:
        return std::nullopt;
    }
  }

  FakeAnswer initiate(const RecordedRequest&) {
    const Fault fault = draw(true);
    if (auto other = storageNotActed(fault)) return *other;
    std::string id;
    {
      std::lock_guard lock(mutex_);
      id = "U" + std::to_string(++nextUpload_);
      uploads_[id];
    }
    return acted(fault,
                 storageXml("<InitiateMultipartUploadResult><UploadId>" + id +
                            "</UploadId></InitiateMultipartUploadResult>"),
                 storageXml("<Nothing/>"));
  }

  FakeAnswer part(const RecordedRequest& request) {
    const Fault fault = draw(true);
    if (auto other = storageNotActed(fault)) return *other;
    const std::string id = queryValue(request.target, "uploadId");
    const int number = std::atoi(queryValue(request.target, "partNumber").c_str());
    {
      std::lock_guard lock(mutex_);
      auto upload = uploads_.find(id);
      if (upload == uploads_.end()) return storageError("NoSuchUpload", 404);
      upload->second[number] = static_cast<std::int64_t>(request.body.size());
    }
    const std::string tag = "\"E" + std::to_string(number) + "\"";
    return acted(fault, FakeAnswer::empty(200).withHeader("ETag", tag), FakeAnswer::empty(200));
  }

  // An object put whole (an audio record's recording).
  FakeAnswer put(const RecordedRequest& request) {
    const Fault fault = draw(true);
    if (auto other = storageNotActed(fault)) return *other;
    {
      std::lock_guard lock(mutex_);
      objects_[request.path.substr(3)] = static_cast<std::int64_t>(request.body.size());
    }
    return acted(fault, FakeAnswer::empty(200).withHeader("ETag", "\"P\""), FakeAnswer::empty(200));
  }

  FakeAnswer complete(const RecordedRequest& request) {
    const Fault fault = draw(true);
    if (auto other = storageNotActed(fault)) return *other;
    const std::string id = queryValue(request.target, "uploadId");
    std::vector<int> listed;
    const std::regex number("<PartNumber>(\\d+)</PartNumber>");
    for (std::sregex_iterator it(request.body.begin(), request.body.end(), number), end; it != end;
         ++it) {
      listed.push_back(std::stoi((*it)[1].str()));
    }
    {
      std::lock_guard lock(mutex_);
      auto upload = uploads_.find(id);
      if (upload == uploads_.end()) return storageError("NoSuchUpload", 404);
      std::int64_t size = 0;
      for (int part : listed) {
        auto stored = upload->second.find(part);
        if (stored == upload->second.end()) return storageError("InvalidPart", 400);
        size += stored->second;
      }
      objects_[request.path.substr(3)] = size;
      uploads_.erase(upload);
    }
    return acted(fault,
                 storageXml("<CompleteMultipartUploadResult><Location>L</Location>"
                            "<ETag>\"C\"</ETag></CompleteMultipartUploadResult>"),
                 storageXml("<Nothing/>"));
  }

  FakeAnswer abort(const RecordedRequest& request) {
    Fault fault = draw(false);
    if (auto other = storageNotActed(fault)) return *other;
    {
      std::lock_guard lock(mutex_);
      auto upload = uploads_.find(queryValue(request.target, "uploadId"));
      if (upload == uploads_.end()) return storageError("NoSuchUpload", 404);
      uploads_.erase(upload);
    }
    return acted(fault, FakeAnswer::empty(204), FakeAnswer::text("?", 200));
  }

  platform::testing::FakeService service_;
  mutable std::mutex mutex_;
  std::uint64_t seed_ = 0;
  bool faulty_ = true;
  std::uint64_t calls_ = 0;
  int drawn_[kFaults] = {};
  int nextRecord_ = 0;
  int nextUpload_ = 0;
  int nextCover_ = 0;
  int nextImage_ = 0;
  // Called under the lock too.
  std::atomic<int> oddAnswers_{0};
  std::vector<json> records_;
  // Publishes held on their way, each with the time (on the main queue's clock) it is stored.
  struct Held {
    double at;
    json body;
  };
  std::vector<Held> held_;
  // Entries a time line page holds (0: all).
  std::size_t pageSize_ = 0;
  std::map<std::string, std::map<int, std::int64_t>> uploads_;
  std::map<std::string, std::int64_t> objects_;
  // The ids of the pictures the service took.
  std::set<std::string> images_;
};

// Whether a thread of this process other than the caller runs, waits for a processor or for the
// disk: work off the main queue that no call on its way shows. Asked about a thousand times a
// second while work is on its way: it reads the threads' states with plain system calls into
// a buffer on the stack, allocating nothing.
bool anotherThreadWorks() {
  const long caller = static_cast<long>(::gettid());
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return false;
  bool works = false;
  while (const dirent* entry = ::readdir(tasks)) {
    const long thread = std::strtol(entry->d_name, nullptr, 10);
    if (thread <= 0 || thread == caller) continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/stat", thread);
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) continue;
    char line[512];
    const ssize_t size = ::read(file, line, sizeof line - 1);
    ::close(file);
    if (size <= 0) continue;
    // The state follows the name, which is in parentheses and may hold any character.
    const auto* nameEnd =
        static_cast<const char*>(::memrchr(line, ')', static_cast<std::size_t>(size)));
    if (!nameEnd || nameEnd + 2 >= line + size) continue;
    const char state = nameEnd[2];
    if (state == 'R' || state == 'D') {
      works = true;
      break;
    }
  }
  ::closedir(tasks);
  return works;
}

// Another program holds the database's lock (a backup tool): while it lasts, every read and write
// of the application's store fails (`exclusive`), or every write while reads pass.
class DatabaseLock {
 public:
  explicit DatabaseLock(const std::filesystem::path& file, bool exclusive = true) {
    const char* begin = exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE";
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK ||
        sqlite3_exec(db_, begin, nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~DatabaseLock() {
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

 private:
  sqlite3* db_ = nullptr;
};

// The records the composer sends beside the queue's videos: the composer's record type, the
// content type the service lists it with, and how often it is drawn in 64. Photos are drawn
// rarely: each press that sends them reads them at the screen's side (over a million pixels)
// and compresses them, which costs more than all the rest of a schedule.
struct NoteKind {
  long recordType;
  const char* contentType;
  unsigned in64;
};
constexpr NoteKind kNoteKinds[] = {{0, "5", 43}, {3, "3", 20}, {1, "1", 1}};

const NoteKind& drawNoteKind(std::uint64_t roll) {
  roll %= 64;
  for (const auto& kind : kNoteKinds) {
    if (roll < kind.in64) return kind;
    roll -= kind.in64;
  }
  return kNoteKinds[0];
}

// A record of the composer, pressed until it is told published.
struct Note {
  const NoteKind* kind = nullptr;
  int photos = 0;
  std::string text;
  std::shared_ptr<YQRecordPublisher> publisher;
  bool pressing = false;
  int told = 0;            // presses told "published"
  bool abandoned = false;  // the program ended before it was told published
};

// The application's side: a signed-in user on Wi-Fi with a key window (for messages) and a
// photo library.
class Simulation {
 public:
  explicit Simulation(std::uint64_t seed) : seed_(seed), random_(seed) {
    world_.begin(seed);
    platform::Config::shared().set("service.production", service_.baseURL());
    platform::Config::shared().set("service.test", service_.baseURL());
    platform::Config::shared().set("objectStorage.plainHttpHosts", json::array({"127.0.0.1"}));
    YQGlobalConfig::setProductionMode(false);
    YQGlobalConfig::saveUserId("1001");
    window_ = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 667});
    window_->makeKeyAndVisible();
    platform::Permissions::shared().setPhotoLibrary(platform::AuthorizationStatus::Authorized);
    std::filesystem::create_directories(photos());
    platform::PhotoLibrary::shared().setFolder(photos());
    platform::ReachabilityMonitor::shared().startMonitoring();
    platform::ReachabilityMonitor::shared().setSimulatedStatus(
        platform::ReachabilityMonitor::Status::ReachableViaWiFi);
    YQUploadManager::resetForTesting();
    platform::ExportSession::setTranscoderForTesting(exportAgain);
    FailingDisk::install();
    // Another program's hold on the database fails the store's calls at once.
    YQDBManager::manager().setBusyWaitForTesting(1);
  }
  ~Simulation() {
    YQAccountOutbox::resetForTesting();
    YQUploadManager::resetForTesting();
    platform::ExportSession::setTranscoderForTesting(nullptr);
    YQDBManager::manager().setBusyWaitForTesting(YQDBManager::kBusyWaitMilliseconds);
    for (const auto& shown : platform::Application::shared().windows()) shown->setHidden(true);
    // No call of this schedule may reach the next one's world.
    platform::MainQueue::shared().runUntil(
        [] { return platform::CurlEngine::shared().transferCount() == 0; }, 5);
    platform::PhotoLibrary::shared().setFolder(std::nullopt);
    platform::Permissions::shared().reset();
    platform::ReachabilityMonitor::shared().resetForTesting();
  }

  std::string run() {
    const int posts = 1 + static_cast<int>(random_() % 3);
    atPress_ = random_() % 4 == 0;
    // Now and then the time line is read a record a page while the network is faulty, and
    // another device posts more than a look reads: a look cannot tell until it heals.
    const bool deepTimeLine = random_() % 2 == 0;
    if (deepTimeLine) world_.pageOneByOne();
    bool postedElsewhere = false;
    for (int post = 0; post < posts; ++post) {
      // Now and then the user posted the same text before, with a cover or without.
      if (random_() % 3 == 0) {
        world_.listOtherPost("2", textOf(post), random_() % 2 == 0);
        ++others_;
      }
    }
    // Beside the queue, the composer sends records of its own (a text, photos or an audio),
    // now and then of a text the user posted before.
    notes_.resize(random_() % 3);
    for (std::size_t index = 0; index < notes_.size(); ++index) {
      auto& note = notes_[index];
      note.text = "note " + std::to_string(index);
      note.kind = &drawNoteKind(random_());
      if (note.kind->recordType == 1) note.photos = 1;
      if (random_() % 3 == 0) {
        world_.listOtherPost(note.kind->contentType, note.text, false);
        ++others_;
      }
    }
    for (int post = 0; post < posts; ++post) addPost(post, atPress_ && post == 0);
    // The press that kept its post ended with the program.
    if (atPress_) restart();
    pressNotes();
    // The faulty network, with the program ending now and then; now and then it starts while
    // another program holds the database (every read and write of the store fails meanwhile) or
    // while the database answers "locked".
    for (int step = 0; step < 20 && !quiet(); ++step) {
      // Now and then another program holds the database while the queue and the composer run,
      // its disk fails, or it answers "locked" to reads and writes or to writes alone.
      const auto databaseFault = random_() % 100;
      std::optional<DatabaseLock> held;
      if (databaseFault < 16) held.emplace(databasePath(), databaseFault < 8);
      if (databaseFault >= 16 && databaseFault < 32) {
        FailingDisk::setFault(databaseFault < 24   ? FailingDisk::Fault::IoErrors
                              : databaseFault < 28 ? FailingDisk::Fault::Locked
                                                   : FailingDisk::Fault::LockedWrites);
      }
      settle();
      FailingDisk::setFault(FailingDisk::Fault::None);
      held.reset();
      if (deepTimeLine && !postedElsewhere) {
        postedElsewhere = true;
        for (int post = 0; post <= YQContentApi::kMostPages; ++post) {
          world_.listOtherPost("5", "from another device", false, true);
          ++others_;
        }
      }
      // Now and then the user leaves a composer whose press waits on its record and presses the
      // same text again from a new one (the outbox holds the call, not the screen).
      if (random_() % 100 < 10) {
        for (auto& note : notes_) {
          if (!note.pressing || note.abandoned) continue;
          note.publisher.reset();
          note.pressing = false;
        }
      }
      pressNotes();
      // The program ends now and then, more often while a publish is held on its way.
      if (random_() % 100 < (world_.holdsAPublish() ? 40 : 15)) {
        const auto startFault = random_() % 6;
        std::optional<DatabaseLock> lock;
        if (startFault < 2) lock.emplace(databasePath());
        if (startFault == 2) FailingDisk::setFault(FailingDisk::Fault::Locked);
        restart();
        settle();
        FailingDisk::setFault(FailingDisk::Fault::None);
      }
      passTime(1 + static_cast<double>(random_() % 40));
      checkKeptRecordings();
    }
    // Healed: the next start, then time, until nothing is left to do.
    world_.heal();
    restart();
    for (int step = 0; step < 60 && !quiet(); ++step) {
      passTime(step < 20 ? 60 : 30 * 60);
      settle();
      pressNotes();
    }
    // The last look waits longer for answers still being handed over.
    settle(0.02);
    return check(posts);
  }

 private:
  std::filesystem::path photos() const { return home_.path() / "photos"; }
  static std::string textOf(int post) { return "post " + std::to_string(post); }

  // A post handed to the queue exported with its cover up, or (`atPress`) stored at the press
  // and left there, as when the program ended right after "发表": the queue asks for the
  // credentials, exports it and makes and sends its cover itself.
  void addPost(int post, bool atPress) {
    auto task = std::make_shared<YQUploadTask>();
    const auto file = platform::Folders::temporary() / ("post" + std::to_string(post) + ".mp4");
    std::filesystem::create_directories(file.parent_path());
    task->setFileURL(file);
    task->objectType = "1";
    auto record = std::make_shared<YQContentDetailModel>();
    record->content_type = "2";
    record->is_open = "1";
    record->is_html = "0";
    record->content = textOf(post);
    record->cover = "http://media.test/cover-" + std::to_string(post) + ".png";
    record->video_width = "96";
    record->video_height = "64";
    record->durationFormat = "00:01";
    task->detailModel = record;
    if (atPress) {
      YQUploadManager::manager().keepTaskAtPress(task, movieOf(post));
      return;
    }
    std::filesystem::copy_file(movieOf(post), file,
                               std::filesystem::copy_options::overwrite_existing);
    YQUploadManager::manager().addUploadTask(task);
  }

  // While a row stands that keeps its recording (a post kept at the press before its export, a
  // refused post before its recording is saved), the recording is there.
  void checkKeptRecordings() {
    const auto stored = YQDBManager::manager().objectsAtTable(YQUploadManager::tableName("1001"));
    if (stored.isUnknown()) return;
    for (const auto& object : stored.valueOrEvenIfUnknown({})) {
      auto task = object.record<YQUploadTask>();
      if (!task || !(task->needsExport() || task->stage == YQUploadTask::Stage::Refused)) continue;
      std::error_code ignored;
      if (!std::filesystem::exists(task->recording(), ignored)) {
        violations_ << "the kept recording of " << task->fileName()
                    << " went while its row stood at " << YQUploadTask::stageName(task->stage)
                    << "; ";
      }
    }
  }

  // The program ends and starts again on the same home.
  void restart() {
    ++restarts_;
    // The composer ends with the program: a record it had not seen published is the outbox's
    // when its call left (sent once), else the user's to type again.
    for (auto& note : notes_) {
      if (note.told == 0 && note.publisher) note.abandoned = true;
      note.publisher.reset();
    }
    YQAccountOutbox::resetForTesting();
    YQUploadManager::resetForTesting();
    YQUploadManager::manager().startUploadTask();
    // A start while the store is held cannot read the outbox: the next send reads it first.
    if (auto outbox = YQAccountOutbox::ofSignedInAccount()) outbox->resume();
  }

  // Runs the main queue until no call is on its way, no other thread works (an export, an
  // upload between its parts, a save to the photo library) and the service has seen no new call
  // for a moment (`quietSeconds`): while work is on its way it waits for it to end rather than
  // for a fixed time.
  void settle(double quietSeconds = 0.002) {
    auto& queue = platform::MainQueue::shared();
    auto& engine = platform::CurlEngine::shared();
    auto busy = [&] { return engine.transferCount() > 0 || anotherThreadWorks(); };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    while (std::chrono::steady_clock::now() < giveUp) {
      queue.runUntilIdle();
      if (busy()) {
        // Work posted to the main queue wakes it at once: the wait only bounds how often the
        // threads are looked at while they work.
        queue.runUntil([&] { return !busy(); }, 0.005);
        continue;
      }
      const std::size_t before = service_.requestCount();
      if (!queue.runUntil([&] { return service_.requestCount() != before; }, quietSeconds)) return;
    }
  }

  // Time passes once the calls on their way are answered. The clock is the service's too: one
  // that moved while a call was on its way would have the service act on it later than it does
  // (a publish held "within its call's life" stored after that life), as the order of the
  // answer and the clock's move fell, not as the seed drew.
  void passTime(double seconds) {
    settle();
    platform::MainQueue::shared().advance(seconds);
  }

  bool quiet() {
    auto& queue = YQUploadManager::manager();
    const bool notesDone = std::all_of(notes_.begin(), notes_.end(), [](const Note& note) {
      return note.abandoned || note.told > 0;
    });
    // Rows that cannot be read now (the main queue waits only briefly on the store) are not none.
    const auto stored = rows();
    return notesDone && stored && stored->empty() && !queue.currentTask() &&
           queue.uploadTasks().empty() && outboxRows() == 0;
  }

  static std::filesystem::path databasePath() { return YQDBManager::manager().databasePath(); }

  // The user presses "发表" on each text record whose press ended without its record, as after
  // "内容保存失败！" or while the composer looks for a record whose answer was lost.
  void pressNotes() {
    for (auto& note : notes_) {
      if (note.abandoned || note.pressing || note.told > 0) continue;
      if (!note.publisher) {
        note.publisher =
            std::make_shared<YQRecordPublisher>(std::weak_ptr<platform::ViewController>());
        note.publisher->pressEnded = [&note] { note.pressing = false; };
        note.publisher->published = [&note](bool success) {
          note.pressing = false;
          if (success) ++note.told;
        };
      }
      note.pressing = true;
      YQRecordPublisher::Draft draft;
      draft.recordType = note.kind->recordType;
      draft.text = note.text;
      draft.bindBaby = false;
      for (int photo = 0; photo < note.photos; ++photo) {
        draft.assets.push_back(
            platform::PhotoAsset{"photo" + std::to_string(photo), platform::PhotoAsset::Kind::Image,
                                 photoFile(photo), 8 + 4 * photo, 6 + 2 * photo});
      }
      if (draft.recordType == 3) {
        draft.fileUrl = audioFile();
        draft.durationFormat = "00:01";
      }
      note.publisher->publish(draft);
    }
  }

  // The outbox's rows (unsettled calls), or -1 when they cannot be read now.
  long outboxRows() {
    const auto read = YQDBManager::manager().objectsAtTable(YQOutbox::tableName("1001"));
    if (read.isUnknown()) return -1;
    return static_cast<long>(read.valueOrEvenIfUnknown({}).size());
  }

  // The queue's rows, or nothing when they cannot be read now.
  std::optional<std::vector<YQUploadTaskPtr>> rows() {
    const auto read = YQDBManager::manager().objectsAtTable(YQUploadManager::tableName("1001"));
    if (read.isUnknown()) return std::nullopt;
    std::vector<YQUploadTaskPtr> tasks;
    for (const auto& object : read.valueOrEvenIfUnknown({})) {
      if (auto task = object.record<YQUploadTask>()) tasks.push_back(task);
    }
    return tasks;
  }

  // What is wrong with the media of a stored record of the composer's: its photos not the ones
  // the service took, its audio not whole at the storage.
  std::string mediaProblem(const Note& note, const json& record,
                           const std::map<std::string, std::int64_t>& objects,
                           std::int64_t audioSize) const {
    if (record.value("content_type", "") != note.kind->contentType) {
      return note.text + " was stored as another type; ";
    }
    if (note.kind->recordType == 1) {
      const auto& ids = record["image_ids"];
      const bool taken = ids.is_array() && ids.size() == static_cast<std::size_t>(note.photos) &&
                         std::all_of(ids.begin(), ids.end(), [&](const json& id) {
                           return id.is_string() && world_.tookImage(id.get<std::string>());
                         });
      if (!taken) return note.text + " was stored without its photos; ";
    }
    if (note.kind->recordType == 3) {
      const auto object = objects.find(record.value("radio_url", ""));
      if (object == objects.end() || object->second != audioSize) {
        return note.text + " was stored without its whole audio; ";
      }
    }
    return {};
  }

  std::string check(int posts) {
    std::ostringstream broken;
    const auto records = world_.records();
    const auto objects = world_.objects();
    std::vector<std::string> saved;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(photos(), ignored)) {
      saved.push_back(fileBytes(entry.path()));
    }
    const auto texts = driver_.messages().texts();
    const auto told = std::count_if(texts.begin(), texts.end(), [](const std::string& text) {
      return text.ends_with("视频已保存到相册");
    });
    int refused = 0;
    int publishedPosts = 0;
    for (int post = 0; post < posts; ++post) {
      std::vector<json> mine;
      for (const auto& record : records) {
        if (record.value("content", "") == textOf(post) && !record.value("others", false)) {
          mine.push_back(record);
        }
      }
      const std::string movie = fileBytes(movieOf(post));
      bool inLibrary = std::find(saved.begin(), saved.end(), movie) != saved.end();
      // The post kept at the press may have been exported before it was refused: its saved
      // recording is then a movie that is no other post's.
      if (atPress_ && post == 0 && !inLibrary) {
        inLibrary = std::any_of(saved.begin(), saved.end(), [&](const std::string& bytes) {
          for (int other = 1; other < posts; ++other) {
            if (bytes == fileBytes(movieOf(other))) return false;
          }
          return !bytes.empty();
        });
      }
      if (mine.size() == 1) {
        ++publishedPosts;
        const auto object = objects.find(mine[0].value("video_url", ""));
        const bool exported = atPress_ && post == 0;
        if (object == objects.end() || object->second <= 0 ||
            (!exported && object->second != static_cast<std::int64_t>(movie.size()))) {
          broken << "post " << post << " was published without its whole video; ";
        }
        if (inLibrary) broken << "post " << post << " was published and saved as refused; ";
      } else if (mine.empty()) {
        ++refused;
        if (!inLibrary) broken << "post " << post << " was neither published nor saved; ";
      } else {
        broken << "post " << post << " was published " << mine.size() << " times; ";
      }
    }
    if (told < refused) broken << refused << " posts refused but " << told << " told so; ";
    const auto stillThere = std::count_if(records.begin(), records.end(), [](const json& record) {
      return record.value("others", false);
    });
    if (stillThere != others_)
      broken << others_ - stillThere << " of the user's other posts deleted; ";
    int notesTold = 0;
    const auto audioSize = static_cast<std::int64_t>(std::filesystem::file_size(audioFile()));
    for (const auto& note : notes_) {
      const auto stored = std::count_if(records.begin(), records.end(), [&](const json& record) {
        const bool mine =
            record.value("content", "") == note.text && !record.value("others", false);
        if (mine) broken << mediaProblem(note, record, objects, audioSize);
        return mine;
      });
      notesTold += note.told;
      if (stored > 1) broken << note.text << " was stored " << stored << " times; ";
      if (note.told > 0 && stored == 0) broken << note.text << " was told published unstored; ";
      if (note.told > 1) broken << note.text << " was told published " << note.told << " times; ";
      if (!note.abandoned && stored != 1) broken << note.text << " was never published; ";
    }
    const auto announced = std::count(texts.begin(), texts.end(), std::string("内容发布成功！"));
    if (announced > publishedPosts + notesTold) {
      broken << announced << " told published but " << publishedPosts + notesTold << " records; ";
    }
    broken << violations_.str();
    auto left = rows();
    for (int tries = 0; !left && tries < 10; ++tries) {
      settle(0.02);
      left = rows();
    }
    if (!left) {
      broken << "the rows cannot be read; ";
    } else if (!left->empty()) {
      broken << left->size() << " rows left (first at "
             << YQUploadTask::stageName(left->front()->stage) << "); ";
    }
    if (const auto unsettled = outboxRows(); unsettled != 0) {
      broken << unsettled << " outbox rows left; ";
    }
    if (const auto open = world_.uploadsWithParts(); open > 0) {
      broken << open << " uploads with parts left at the storage; ";
    }
    for (const auto& entry :
         std::filesystem::directory_iterator(platform::Folders::temporary(), ignored)) {
      if (YQUploadTask::isKeptFileName(entry.path().filename().string())) {
        broken << "kept file " << entry.path().filename().string() << " left; ";
      }
    }
    // SYW_SIMULATION_VERBOSE=1 shows what each schedule did, to see that faults bite.
    if (std::getenv("SYW_SIMULATION_VERBOSE")) {
      std::fprintf(stderr,
                   "seed %llu: %d posts, %d refused, %zu notes (%d told), %zu calls, %d program "
                   "ends, %s\n",
                   static_cast<unsigned long long>(seed_), posts, refused, notes_.size(), notesTold,
                   service_.requestCount(), restarts_, world_.faultSummary().c_str());
    }
    if (broken.str().empty()) return {};
    return "upload simulation seed " + std::to_string(seed_) + ": " + broken.str();
  }

  const std::uint64_t seed_;
  std::mt19937_64 random_;
  platform::testing::TestHome home_{filesFolder()};
  World& world_ = World::shared();
  platform::testing::FakeService& service_ = world_.service();
  platform::testing::ScreenDriver driver_{{375, 667}};
  std::shared_ptr<platform::Window> window_;
  int restarts_ = 0;
  bool atPress_ = false;
  // The user's other posts listed before the schedule.
  long others_ = 0;
  std::vector<Note> notes_;
  std::ostringstream violations_;
};

}  // namespace
}  // namespace simulated

std::string UploadSimulation::run(std::uint64_t seed) {
  simulated::Simulation simulation(seed);
  return simulation.run();
}
