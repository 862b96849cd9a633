#include "server/SampleService.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/base/HomeLock.h"
#include "platform/net/AcceptedConnection.h"
#include "platform/net/ObjectStorageXml.h"
#include "server/Call.h"
#include "server/CutAnswer.h"
#include "server/HttpChecks.h"
#include "server/LastPort.h"
#include "server/MediaFolder.h"
#include "server/PatchOffer.h"
#include "server/SampleLoader.h"
#include "server/ServiceCrypto.h"
#include "server/ServiceError.h"
#include "server/ServiceStore.h"
#include "server/StorageEndpoint.h"

namespace sywservice {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
constexpr const char* kDatabase = "service.sqlite";
// The answers an option holds back after the call was handled (outside the handler lock).
struct HeldAnswer {
  const char* method;
  const char* path;
  double ServiceOptions::*seconds;
};
constexpr HeldAnswer kHeldAnswers[] = {
    {"POST", "/syw/v2/contents", &ServiceOptions::publishAnswerDelay},
    {"GET", "/account/v1/aliyunstss/ossv", &ServiceOptions::credentialsAnswerDelay},
};

json readObject(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return json::object();
  auto value = json::parse(in, nullptr, false);
  return value.is_discarded() || !value.is_object() ? json::object() : value;
}

// The size of the media file a GET or HEAD asks for; nothing for other requests and missing
// files.
std::optional<std::uint64_t> mediaFileSize(const httplib::Request& request,
                                           const fs::path& folder) {
  constexpr std::string_view kMedia = "/media/";
  if ((request.method != "GET" && request.method != "HEAD") || !request.path.starts_with(kMedia))
    return std::nullopt;
  const fs::path name = fs::path(request.path.substr(kMedia.size())).lexically_normal();
  if (name.empty() || name.is_absolute() || *name.begin() == "..") return std::nullopt;
  std::error_code error;
  if (!fs::is_regular_file(folder / name, error)) return std::nullopt;
  const auto size = fs::file_size(folder / name, error);
  if (error) return std::nullopt;
  return size;
}

// Media files by their extension, as httplib's file handler types them.
constexpr std::pair<std::string_view, const char*> kMediaTypes[] = {
    {".png", "image/png"}, {".jpg", "image/jpeg"}, {".mp3", "audio/mp3"},
    {".mp4", "video/mp4"}, {".m4a", "audio/mp4"},  {".lrc", "text/plain"},
};

const char* mediaTypeOf(const fs::path& file) {
  for (const auto& [extension, type] : kMediaTypes)
    if (file.extension() == extension) return type;
  return "application/octet-stream";
}

// A media file for a request whose Range header httplib refused to read (it answers 416
// before any handler): the header read as HTTP reads it, or ignored when malformed.
bool servesMediaDespiteRange(const httplib::Request& request, httplib::Response& response,
                             const fs::path& folder) {
  // httplib's own refusal of a Range header it could not read (ours carries Content-Range).
  if (response.status != 416 || response.has_header("Content-Range") ||
      !request.has_header("Range"))
    return false;
  const auto size = mediaFileSize(request, folder);
  if (!size) return false;
  auto& ranges = const_cast<httplib::Request&>(request).ranges;
  // A malformed header is ignored: the whole is answered.
  if (HttpChecks::readRanges(request.get_header_value("Range"), ranges) &&
      !HttpChecks::settleRanges(request, *size)) {
    HttpChecks::refuseRange(response, *size);
    return false;
  }
  const fs::path file = folder / fs::path(request.path.substr(std::string_view("/media/").size()));
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in || bytes.str().size() != *size) return false;
  response.status = ranges.empty() ? 200 : 206;
  response.set_content(bytes.str(), mediaTypeOf(file));
  return true;
}

// The page of an open article whose body is a page ("is_html" "1"): its title, the body the
// sample data gives it (HTML of our own) and its summary.
std::optional<std::string> articlePage(const json& content, const json& page) {
  auto text = [](const json& document, const char* key) {
    const auto found = document.find(key);
    return found != document.end() && found->is_string() ? found->get<std::string>() : "";
  };
  if (text(content, "is_html") != "1" || text(content, "is_open") == "0") return std::nullopt;
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
         platform::ObjectStorageXml::escape(text(content, "title")) + "</title></head><body>" +
         text(page, "html") + "<p>" + platform::ObjectStorageXml::escape(text(content, "summary")) +
         "</p></body></html>";
}

// Every text of a JSON value with `from` replaced by `to`.
void replaceInTexts(json& value, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  if (value.is_string()) {
    auto& text = value.get_ref<std::string&>();
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  } else if (value.is_structured()) {
    for (auto& item : value) replaceInTexts(item, from, to);
  }
}

// "YWAPI " and the Base64 of "user id:token": the user id and token, or nothing.
std::optional<std::pair<std::string, std::string>> credentials(const std::string& header) {
  constexpr std::string_view kScheme = "YWAPI ";
  if (!header.starts_with(kScheme)) return std::nullopt;
  const std::string encoded = header.substr(kScheme.size());
  if (encoded.empty() || encoded.size() > 512) return std::nullopt;
  for (char c : encoded) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=') {
      return std::nullopt;
    }
  }
  auto decoded = ServiceCrypto::base64Decode(encoded);
  if (!decoded) return std::nullopt;
  const auto colon = decoded->find(':');
  if (colon == std::string::npos) return std::nullopt;
  return std::make_pair(decoded->substr(0, colon), decoded->substr(colon + 1));
}

void sendJSON(httplib::Response& response, int status, const json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json");
}

// The data folder's lock, or an error that says another service holds it.
std::unique_ptr<platform::HomeLock> lockDataFolder(const fs::path& folder) {
  std::string failure;
  auto lock = platform::HomeLock::take(folder, &failure);
  if (lock) return lock;
  if (failure == platform::HomeLock::kHeldByAnother) {
    failure = "another syw-service is using the data folder " + folder.string() +
              "; this one ends without touching it";
  }
  throw std::runtime_error(failure);
}
}  // namespace

SampleService::SampleService(ServiceOptions options)
    : dataLock_(lockDataFolder(options.dataDir)),
      options_(std::move(options)),
      routes_(RouteTable::all()) {
  const fs::path database = options_.dataDir / kDatabase;
  const fs::path mediaFolder = options_.dataDir / "media";
  const fs::path storageFolder = options_.dataDir / "storage";
  // A reset removes what the service made in its data folder, and nothing else there.
  if (options_.reset) {
    fs::remove(database);
    fs::remove_all(mediaFolder);
    fs::remove_all(storageFolder);
  }
  fs::create_directories(options_.dataDir);
  store_ = std::make_unique<ServiceStore>(database);
  media_ = std::make_unique<MediaFolder>(mediaFolder);
  storage_ = std::make_unique<StorageEndpoint>(*store_, storageFolder);
  storage_->setPartSink([](const std::string& uploadId, int partNumber) {
    std::cout << "syw-service: stored part " << partNumber << " of upload " << uploadId
              << std::endl;
  });
  storage_->setPartDelay(options_.storagePartDelay, [](double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  });
  if (options_.completionAnswerCutOnce) storage_->cutFirstCompletionAnswer();
  if (store_->isFresh()) {
    try {
      store_->inTransaction(
          [&] { SampleLoader::load(options_.resourcesDir / "sample", *store_, *media_); });
    } catch (...) {
      // A half-loaded folder would not count as fresh at the next start.
      store_.reset();
      fs::remove(database);
      throw;
    }
  }
  json config = readObject(options_.resourcesDir / "config.json");
  if (const char* extra = std::getenv("SYW_CONFIG"); extra && *extra) {
    config.merge_patch(readObject(extra));
  }
  textSink_ = [](const std::string& mobile, const std::string& purpose, const std::string& code) {
    std::cout << "syw-service: SMS code for " << mobile << " (" << purpose << "): " << code
              << std::endl;
  };
  if (options_.patch) {
    patch_ = std::make_unique<PatchOffer>(options_.resourcesDir / "sample", *options_.patch);
  }
  smsSalt_ = config.value("smsSalt", "");
  if (smsSalt_.empty()) throw std::runtime_error("config.json holds no smsSalt");
}

SampleService::~SampleService() { stop(); }

void SampleService::start() {
  server_ = std::make_unique<httplib::Server>();
  // Object bodies go to files as they arrive; the other routes' bodies stay small.
  server_->set_payload_max_length(std::max(options_.maxBodyBytes, StorageEndpoint::kMaxBodyBytes));
  server_->set_pre_routing_handler([this](const httplib::Request& request,
                                          httplib::Response& response) {
    if (HttpChecks::hasRepeatedContentLength(request)) {
      // The body is not read, so the connection cannot go on.
      response.set_header("Connection", "close");
      sendJSON(response, 400,
               {{"code", "BadRequest"}, {"message", "more than one Content-Length"}});
      return httplib::Server::HandlerResponse::Handled;
    }
    if (auto size = mediaFileSize(request, media_->folder());
        size && !HttpChecks::settleRanges(request, *size)) {
      HttpChecks::refuseRange(response, *size);
      return httplib::Server::HandlerResponse::Handled;
    }
    const std::string length = request.get_header_value("Content-Length");
    if (StorageEndpoint::handles(request.path) ||
        std::strtoull(length.c_str(), nullptr, 10) <= options_.maxBodyBytes) {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    response.set_header("Connection", "close");
    sendJSON(response, 413, {{"code", "PayloadTooLarge"}, {"message", "the body is too large"}});
    return httplib::Server::HandlerResponse::Handled;
  });
  server_->set_keep_alive_timeout(1);
  server_->set_tcp_nodelay(true);
  // Only the media folder is served as files; httplib keeps requests inside it.
  server_->set_mount_point("/media", media_->folder().string());
  storage_->mount(*server_);
  if (patch_) {
    server_->Get(patch_->path(), [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(patch_->script(), "application/javascript");
    });
  }
  // The application's about page, which the settings open in the in-app web page.
  server_->Get("/syw/about", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>关于我们</title></head>"
        "<body><h1>书芽屋</h1><p>和孩子一起读英文绘本。</p></body></html>",
        "text/html; charset=utf-8");
  });
  // Articles whose body is a page: the address their "content" names.
  server_->Get(R"(/syw/article/(\d+))",
               [this](const httplib::Request& request, httplib::Response& response) {
                 const auto content = store_->get("content", request.matches[1]);
                 const auto body = store_->get("page", request.matches[1]);
                 const auto page = content && body ? articlePage(*content, *body) : std::nullopt;
                 if (!page) {
                   sendJSON(response, 404, {{"code", "NotFound"}, {"message", "no such article"}});
                   return;
                 }
                 response.set_content(*page, "text/html; charset=utf-8");
               });
  auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    dispatch(request, response);
  };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Delete(".*", handler);
  server_->Patch(".*", handler);
  // Answers httplib makes itself (413 for an oversized body, 404 for a missing media file,
  // 400 for a malformed request) get a JSON body like every other answer.
  // A refused range (416) stays without a body (see HttpChecks::refuseRange).
  server_->set_error_handler(httplib::Server::HandlerWithResponse(
      [this](const httplib::Request& request, httplib::Response& response) {
        if (servesMediaDespiteRange(request, response, media_->folder()))
          return httplib::Server::HandlerResponse::Handled;
        if (!response.body.empty() || response.status == 416) {
          return httplib::Server::HandlerResponse::Unhandled;
        }
        const bool tooLarge = response.status == 413;
        const bool missing = response.status == 404;
        const json body = {{"code", tooLarge  ? "PayloadTooLarge"
                                    : missing ? "NotFound"
                                              : "BadRequest"},
                           {"message", tooLarge  ? "the body is too large"
                                       : missing ? "not found"
                                                 : "bad request"}};
        response.set_content(body.dump(), "application/json");
        return httplib::Server::HandlerResponse::Handled;
      }));
  server_->set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        sendJSON(response, 500, {{"code", "ServerError"}, {"message", "internal error"}});
      });

  // Address reuse only: a port another service still listens on counts as taken (httplib's
  // default would share it between both).
  server_->set_socket_options([](int socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  const LastPort lastPort(options_.dataDir);
  if (options_.port != 0) {
    port_ = server_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
  } else if (const auto last = lastPort.read()) {
    // The addresses handed out earlier name that port: take it again while it is free.
    port_ = server_->bind_to_port(options_.host, *last) ? *last
                                                        : server_->bind_to_any_port(options_.host);
    if (port_ > 0 && port_ != *last) {
      std::cout << "syw-service: port " << *last << ", used last with this data folder, is taken; "
                << "listening on " << port_ << " instead (addresses handed out before name "
                << *last << ")" << std::endl;
    }
  } else {
    port_ = server_->bind_to_any_port(options_.host);
  }
  if (port_ <= 0) {
    throw std::runtime_error("cannot listen on " + options_.host + ":" +
                             std::to_string(options_.port));
  }
  lastPort.remember(port_);
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // httplib ignores stop() until its loop runs, so the service counts as started only then.
  while (!server_->is_running()) std::this_thread::yield();
  if (options_.portFile) {
    const fs::path partial = options_.portFile->string() + ".partial";
    std::ofstream(partial) << port_ << "\n";
    fs::rename(partial, *options_.portFile);
  }
}

void SampleService::stop() {
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

void SampleService::setPartSink(PartSink sink) { storage_->setPartSink(std::move(sink)); }

void SampleService::setPartWait(std::function<void(double seconds)> wait) {
  storage_->setPartDelay(options_.storagePartDelay, std::move(wait));
}

std::string SampleService::baseURL() const {
  return "http://" + options_.host + ":" + std::to_string(port_);
}

std::string SampleService::addressFor(const httplib::Request& request) const {
  // Listening on every address, the client's own name for us is the one it can reach.
  if (options_.host == "0.0.0.0" || options_.host == "::") {
    const std::string host = request.get_header_value("Host");
    if (!host.empty() && host.find_first_of("/\\ \"'<>") == std::string::npos) {
      return "http://" + host;
    }
  }
  return baseURL();
}

bool SampleService::firstLostAnswer(const Route& route) {
  for (const auto& call : ServiceOptions::kCreatingCalls) {
    if (route.verb != call.verb || route.path != call.path) continue;
    if (!options_.answerLostOnce.count(call.kind)) return false;
    std::lock_guard lock(lostAnswersMutex_);
    return lostAnswersCame_.insert(call.kind).second;
  }
  return false;
}

void SampleService::dispatch(const httplib::Request& request, httplib::Response& response) {
  try {
    // A body sent in chunks has no length to refuse it by before it is read.
    if (request.body.size() > options_.maxBodyBytes) {
      throw ServiceError(413, "PayloadTooLarge", "the body is too large");
    }
    auto match = routes_.find(request.method, request.path);
    if (!match) {
      throw ServiceError(404, "NotFound", "no operation " + request.method + " " + request.path);
    }
    const Route& route = *match->route;
    std::string userId;
    if (route.token != Route::Token::None) {
      auto given = credentials(request.get_header_value("Authorization"));
      if (given && store_->tokenBelongsTo(given->first, given->second)) {
        userId = given->first;
      } else if (route.token == Route::Token::Required) {
        throw ServiceError(401, "InvalidToken", "the token is missing or not valid");
      }
    }
    const std::string address = addressFor(request);
    // Addresses the client sends back are kept without the service's own address.
    std::string body = request.body;
    std::map<std::string, std::string> parts;
    if (request.is_multipart_form_data()) {
      for (const auto& [name, file] : request.files) parts[name] = file.content;
      body.clear();
    } else if (!body.empty()) {
      auto parsed = json::parse(body, nullptr, false);
      if (!parsed.is_discarded()) {
        replaceInTexts(parsed, address, MediaFolder::kServicePlaceholder);
        body = parsed.dump();
      }
    }
    // The faults of the options meet the first publish call alone.
    const bool publishing = request.method == "POST" && request.path == "/syw/v2/contents";
    const bool firstPublish = publishing && !publishCame_.exchange(true);
    const bool firstCover = request.method == "POST" && request.path == "/syw/v2/contents/cover" &&
                            !coverCame_.exchange(true);
    if (firstPublish && options_.publishHeldOnce > 0) {
      // On its way: nothing is handled (nor stored) until it arrives.
      std::this_thread::sleep_for(std::chrono::duration<double>(options_.publishHeldOnce));
    }
    if (firstPublish && options_.publishAnswerOnce) {
      sendJSON(response, *options_.publishAnswerOnce,
               {{"code", "ServiceUnavailable"}, {"message", "the record was not stored"}});
      return;
    }
    std::multimap<std::string, std::string> query(request.params.begin(), request.params.end());
    Call call({*store_, *media_, smsSalt_, textSink_, patch_.get(), address},
              std::move(match->values), std::move(query), body, userId, std::move(parts));
    Answer answer;
    {
      // One call at a time: a handler reads, decides and writes without another in between.
      std::lock_guard lock(handlerMutex_);
      answer = route.handler(call);
    }
    replaceInTexts(answer.body, MediaFolder::kServicePlaceholder, address);
    replaceInTexts(answer.body, StorageStore::kServiceHostPlaceholder,
                   address.substr(address.find("://") + 3));
    for (const auto& held : kHeldAnswers) {
      const double seconds = options_.*held.seconds;
      if (seconds > 0 && request.method == held.method && request.path == held.path) {
        // The call has done its work; only its answer is late.
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      }
    }
    if (firstPublish && options_.publishAnswerOnceAfterStoring) {
      sendJSON(response, *options_.publishAnswerOnceAfterStoring,
               {{"code", "ServiceUnavailable"}, {"message", "busy"}});
      return;
    }
    if (firstPublish && options_.publishAnswerLostOnce) {
      cutAnswerMidBody(response, answer.status, answer.body.dump(), "application/json");
      return;
    }
    if (firstPublish && options_.publishClosedOnce) {
      // Stored; the client hears nothing at all, not even a status.
      platform::AcceptedConnection::shutDown(request.local_port, request.remote_port);
      return;
    }
    if (answer.status == 200 && firstLostAnswer(route)) {
      cutAnswerMidBody(response, answer.status, answer.body.dump(), "application/json");
      return;
    }
    if (firstCover && options_.coverAnswerEmptyOnce && answer.status == 200) {
      sendJSON(response, 200, {{"cover", ""}});
      return;
    }
    sendJSON(response, answer.status, answer.body);
  } catch (const ServiceError& error) {
    json body = {{"code", error.code()}, {"message", error.what()}};
    if (!error.field().empty()) body["field"] = error.field();
    sendJSON(response, error.status(), body);
  } catch (const std::exception& error) {
    std::cerr << "syw-service: " << request.method << " " << request.path << ": " << error.what()
              << "\n";
    sendJSON(response, 500, {{"code", "ServerError"}, {"message", "internal error"}});
  }
}

}  // namespace sywservice
