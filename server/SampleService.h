#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "server/RouteTable.h"
#include "server/ServiceOptions.h"

namespace platform {
class HomeLock;
}
namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace sywservice {

class ServiceStore;
class MediaFolder;
class StorageEndpoint;
class PatchOffer;

// syw-service: answers the application's operations from its route table over HTTP, with its
// state in SQLite under the data folder (filled with the sample data when fresh) and its media
// under "/media/". Listens on loopback unless told otherwise.
class SampleService {
 public:
  explicit SampleService(ServiceOptions options);
  ~SampleService();
  SampleService(const SampleService&) = delete;
  SampleService& operator=(const SampleService&) = delete;

  // Binds and starts serving on a thread of its own; throws when it cannot.
  void start();
  // Stops serving and waits for the serving thread.
  void stop();

  int port() const { return port_; }
  std::string baseURL() const;
  ServiceStore& store() { return *store_; }

  // Where SMS codes go instead of a phone (the console unless set before start()).
  using TextSink = std::function<void(const std::string& mobile, const std::string& purpose,
                                      const std::string& code)>;
  void setTextSink(TextSink sink) { textSink_ = std::move(sink); }
  // Where the storage endpoint tells of each stored part (the console unless set before
  // start()), and how it waits out the part delay of the options (a real sleep unless set).
  using PartSink = std::function<void(const std::string& uploadId, int partNumber)>;
  void setPartSink(PartSink sink);
  void setPartWait(std::function<void(double seconds)> wait);

 private:
  void dispatch(const httplib::Request& request, httplib::Response& response);
  // Whether the answer of this call is the first of a kind `--answer-lost-once` cuts.
  bool firstLostAnswer(const Route& route);
  std::string addressFor(const httplib::Request& request) const;
  std::string smsSalt() const;

  // Taken before anything in the data folder is read or changed, released last: a second
  // service on the same folder would rewrite its port and empty the uploads it is receiving.
  std::unique_ptr<platform::HomeLock> dataLock_;
  ServiceOptions options_;
  RouteTable routes_;
  std::unique_ptr<ServiceStore> store_;
  std::unique_ptr<MediaFolder> media_;
  std::unique_ptr<StorageEndpoint> storage_;
  std::unique_ptr<PatchOffer> patch_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::string smsSalt_;
  TextSink textSink_;
  std::mutex handlerMutex_;
  // Set once the first publish call came: the faults of the options meet that call alone.
  std::atomic<bool> publishCame_{false};
  std::atomic<bool> coverCame_{false};
  // The kinds of `--answer-lost-once` whose first call came.
  std::mutex lostAnswersMutex_;
  std::set<std::string> lostAnswersCame_;
  int port_ = 0;
};

}  // namespace sywservice
