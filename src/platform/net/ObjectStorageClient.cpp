/*
 * Runs object storage operations over HTTP, with signing, retries and cancellation in one place.
 * Each operation describes its request in an Exchange and passes run() a function that interprets
 * the answer. attempt() signs the exchange, starts a transfer and, when that ends, settles the
 * caller's task or schedules another attempt after a growing pause. The exchange is shared by the
 * attempts of one operation and is not changed once the first has begun. The task's cancel hook
 * follows whatever is pending, first the transfer and then the retry timer.
 */
#include "platform/net/ObjectStorageClient.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/base/Config.h"
#include "platform/base/Crypto.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Timer.h"
#include "platform/net/CallOutcome.h"
#include "platform/net/HttpSession.h"
#include "platform/net/ObjectStorageSigner.h"
#include "platform/net/ObjectStorageXml.h"

namespace platform {

namespace fs = std::filesystem;

// What one operation sends; every attempt signs it anew.
struct ObjectStorageClient::Exchange {
  std::string method;
  std::string bucket;
  std::string key;
  // Signed and sent from this same map, so the URL and the signature cover the same parameters; a
  // multimap keeps them sorted by name.
  std::multimap<std::string, std::string> query;
  HttpHeaders headers;
  std::optional<std::string> body;
  std::optional<HttpRequest::FileBody> bodyFile;
  bool download = false;        // the answer's body goes to a file
  bool absentIsAnswer = false;  // a 404 is read by the operation, not a refusal
  ObjectStorageProgress progress;
};

namespace {
// Tests the shape alone: digits and exactly three dots. "1.2.3" has too few dots and "a.b.c.d" has
// letters, so both count as names; the size of the numbers is not looked at.
bool isIPv4(const std::string& host) {
  int dots = 0;
  for (char c : host) {
    if (c == '.') {
      ++dots;
    } else if (!std::isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return dots == 3;
}

// ETag values arrive in double quotes; results carry them bare. One surrounding pair is removed,
// and the length check keeps a lone quote from being taken for both ends.
std::string unquoted(std::string text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

// Gives an empty string when the file cannot be opened, which errorFromAnswer() then reports by
// status alone.
std::string fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}
}  // namespace

// A setting that is not an array leaves the defaults as they are, and entries that are not strings
// are skipped.
ObjectStorageConfiguration ObjectStorageConfiguration::fromConfig() {
  ObjectStorageConfiguration configuration;
  const auto hosts = Config::shared().value("objectStorage.plainHttpHosts");
  if (hosts.is_array()) {
    for (const auto& host : hosts) {
      if (host.is_string()) configuration.plainHttpHosts.insert(host.get<std::string>());
    }
  }
  return configuration;
}

// Hands the client out in a shared_ptr because attempt() calls shared_from_this(), which throws on
// an object that no shared_ptr owns.
std::shared_ptr<ObjectStorageClient> ObjectStorageClient::make(
    std::string endpoint, ObjectStorageCredentialProvider credentials,
    ObjectStorageConfiguration configuration) {
  return std::shared_ptr<ObjectStorageClient>(new ObjectStorageClient(
      std::move(endpoint), std::move(credentials), std::move(configuration)));
}

ObjectStorageClient::ObjectStorageClient(std::string endpoint,
                                         ObjectStorageCredentialProvider credentials,
                                         ObjectStorageConfiguration configuration)
    : credentials_(std::move(credentials)), configuration_(std::move(configuration)) {
  if (auto scheme = endpoint.find("://"); scheme != std::string::npos) {
    endpoint = endpoint.substr(scheme + 3);
  }
  while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
  hostPort_ = endpoint;
  // A bracketed IPv6 address has colons of its own, so the host ends at the bracket and not at the
  // first colon: "[::1]:9000" gives host_ "[::1]".
  if (hostPort_.starts_with("[")) {
    host_ = hostPort_.substr(0, hostPort_.find(']') + 1);
    hostIsAddress_ = true;
  } else {
    // Without a port, find() returns npos and substr() takes the whole string.
    host_ = hostPort_.substr(0, hostPort_.find(':'));
    hostIsAddress_ = isIPv4(host_);
  }
  SessionConfiguration sessionConfiguration;
  // The client's transfer thread: progress and the ends of operations.
  sessionConfiguration.callbackQueue = SessionConfiguration::CallbackQueue::Own;
  session_ = HttpSession::make(sessionConfiguration);
}

// The completion of a running transfer and a waiting retry timer both hold the client, so this
// runs once neither is left.
ObjectStorageClient::~ObjectStorageClient() { session_->finishTasksAndInvalidate(); }

std::string ObjectStorageClient::objectURL(const std::string& bucket,
                                           const std::string& key) const {
  // HTTPS unless the host is listed for plain HTTP. The lookup uses host_, so entries must be
  // written without a port.
  const std::string scheme = configuration_.plainHttpHosts.count(host_) ? "http" : "https";
  // A bucket cannot be a subdomain of a numeric address, so there it becomes the first path
  // segment: "address:9000/bucket/key" as against "bucket.storage:9000/key".
  if (hostIsAddress_)
    return scheme + "://" + hostPort_ + "/" + bucket + "/" +
           ObjectStorageSigner::escaped(key, true);
  return scheme + "://" + bucket + "." + hostPort_ + "/" + ObjectStorageSigner::escaped(key, true);
}

std::optional<HttpRequest> ObjectStorageClient::signedRequest(const Exchange& exchange) const {
  // The provider is asked at every attempt, so a retry picks up a renewed credential. No provider
  // and no credential come to the same: no request. The first call runs on the caller's thread,
  // later ones on the main queue.
  auto credentials = credentials_ ? credentials_() : std::nullopt;
  if (!credentials) return std::nullopt;
  std::string url = objectURL(exchange.bucket, exchange.key);
  bool first = true;
  for (const auto& [name, value] : exchange.query) {
    // A parameter with an empty value is written without "=": "uploads" gives "?uploads", while
    // part 3 of upload X gives "?partNumber=3&uploadId=X".
    url += (first ? "?" : "&") + ObjectStorageSigner::escaped(name, false) +
           (value.empty() ? "" : "=" + ObjectStorageSigner::escaped(value, false));
    first = false;
  }
  HttpRequest request(url, exchange.method);
  request.timeoutInterval = configuration_.timeoutInterval;
  request.headers = exchange.headers;
  request.body = exchange.body;
  request.bodyFile = exchange.bodyFile;
  // The date and the token must be set before the canonical string is built, since that reads the
  // request's headers. Authorization comes last because it is computed from that string.
  request.setValue(ObjectStorageSigner::httpDate(), "Date");
  if (!credentials->securityToken.empty()) {
    request.setValue(credentials->securityToken, "x-oss-security-token");
  }
  const std::string canonical = ObjectStorageSigner::canonicalString(
      exchange.method, request.headers,
      ObjectStorageSigner::canonicalResource(exchange.bucket, exchange.key, exchange.query));
  request.setValue(ObjectStorageSigner::authorization(credentials->accessKeyId,
                                                      credentials->accessKeySecret, canonical),
                   "Authorization");
  // The log masks the signature and the security token; the secret is never in a request.
  Log::debug("object storage: " +
             Log::describeRequest(request.method, request.url, request.headers.toMap(), ""));
  return request;
}

// Decides whether sending the same exchange again could help. Cancellation is ruled out first;
// after that the outcome must be NotNow or Unknown, and the storage's own errors must pass two
// further checks.
bool ObjectStorageClient::isRetryable(const Error& error) {
  if (error.isNet(Error::kCancelled)) return false;
  const auto outcome = CallOutcome::ofError(error);
  if (outcome != CallOutcome::Kind::NotNow && outcome != CallOutcome::Kind::Unknown) return false;
  // The upload it named is over: asked about by the caller, never sent again as it was.
  if (isUnknownUpload(error)) return false;
  if (error.domain() == kErrorDomain) {
    // No credential to sign with, or one the storage refused: the caller renews it first.
    if (error.code() <= 0 || error.code() == 401 || error.code() == 403) return false;
  }
  return true;
}

// Relies on the "Code" that errorFromAnswer() copies out of the error document. An answer without
// such a document has no "Code" and so does not match.
bool ObjectStorageClient::isUnknownUpload(const Error& error) {
  return error.domain() == kErrorDomain &&
         error.userInfo().value("Code", std::string()) == "NoSuchUpload";
}

// The HTTP status becomes the error's code, which is what isRetryable() compares with 401 and 403.
// A body that is not an Error document, such as the empty one of a HEAD answer, leaves just the
// status to report. Interpreters also call this for 2xx answers they cannot use, so the code can
// be 200.
Error ObjectStorageClient::errorFromAnswer(int statusCode, const std::string& body) {
  auto document = ObjectStorageXml::parse(body);
  if (!document || document->root != "Error") {
    return Error(kErrorDomain, statusCode,
                 "the storage service answered " + std::to_string(statusCode),
                 {{"status", statusCode}});
  }
  const std::string code = document->field("Code");
  const std::string message = document->field("Message");
  return Error(kErrorDomain, statusCode, code + ": " + message,
               {{"status", statusCode},
                {"Code", code},
                {"Message", message},
                {"RequestId", document->field("RequestId")}});
}

std::shared_ptr<ObjectStorageClient::Exchange> ObjectStorageClient::exchangeFor(std::string method,
                                                                                std::string bucket,
                                                                                std::string key) {
  auto exchange = std::make_shared<Exchange>();
  exchange->method = std::move(method);
  exchange->bucket = std::move(bucket);
  exchange->key = std::move(key);
  return exchange;
}

// Attempts are numbered from 0. The first one starts before the task is returned, so the caller
// may receive a task that has already failed, for example for want of a credential.
template <class T>
ObjectStorageTaskPtr<T> ObjectStorageClient::run(std::shared_ptr<Exchange> exchange,
                                                 Interpret<T> interpret) {
  auto task = std::make_shared<ObjectStorageTask<T>>();
  attempt<T>(std::move(exchange), std::move(interpret), task, 0);
  return task;
}

template <class T>
void ObjectStorageClient::attempt(std::shared_ptr<Exchange> exchange, Interpret<T> interpret,
                                  ObjectStorageTaskPtr<T> task, int number) {
  // Catches a cancel that came after the retry timer fired, before anything is signed or sent.
  if (task->isCancelled()) {
    task->fail(Error::net(Error::kCancelled, "cancelled"));
    return;
  }
  auto request = signedRequest(*exchange);
  if (!request) {
    task->fail(Error(kErrorDomain, 0, "no credential for the storage service"));
    return;
  }
  // Captured by the completion below, this keeps the client alive until the transfer has ended,
  // even if the caller lets go of it.
  auto self = shared_from_this();
  // The end of one attempt: a result, a failure, or the next attempt after a pause.
  auto ended = [self, exchange, interpret, task, number](
                   const HttpResponse& response, const std::string& body,
                   const std::optional<fs::path>& file, const std::optional<Error>& error) {
    // Looked at before the answer, so a cancelled task ends as cancelled even when a result has
    // arrived, and no retry is scheduled.
    if (task->isCancelled()) {
      task->fail(Error::net(Error::kCancelled, "cancelled"));
      return;
    }
    std::optional<Error> failure = error;
    if (!failure) {
      // Integer division takes the whole 2xx range: 204 / 100 is 2, 301 / 100 is 3. A 404 gets
      // through only for operations that asked for it.
      const bool read = response.statusCode / 100 == 2 ||
                        (exchange->absentIsAnswer && response.statusCode == 404);
      // A download's body went to a file, so the service's error document has to be read back from
      // there. A successful download is left on disk, and its interpreter gets the path.
      const std::string answer = file && !read ? fileText(*file) : body;
      if (!read) {
        failure = errorFromAnswer(response.statusCode, answer);
      } else {
        // An interpreter returns a result, or nothing along with the reason in refused. If it
        // gives neither, a general error with the status stands in.
        std::optional<Error> refused;
        if (auto result = interpret(response, answer, file, refused)) {
          task->succeed(std::move(*result));
          return;
        }
        failure = refused.value_or(Error(kErrorDomain, response.statusCode, "unreadable answer"));
      }
    }
    // With maxRetryCount 3, attempts 0, 1 and 2 may be followed by another and attempt 3 may not:
    // four transfers at most.
    if (isRetryable(*failure) && number < self->configuration_.maxRetryCount) {
      // The pause doubles with the attempt number: a first pause of 0.5 is followed by 1 and then
      // 2.
      const double pause = self->configuration_.firstRetryPause * std::pow(2.0, number);
      auto timer = MainQueue::shared().after(pause, [self, exchange, interpret, task, number] {
        self->attempt<T>(exchange, interpret, task, number + 1);
      });
      // Weak both: the task holds its hook, and the timer (which holds the task) belongs to the
      // main queue alone, so that a pause the queue drops unfired leaves no loop behind.
      std::weak_ptr<Timer> weakTimer = timer;
      std::weak_ptr<ObjectStorageTask<T>> weakTask = task;
      // Replaces the hook of the finished transfer. Once the timer is invalidated nothing else
      // would end the task, so this hook has to fail it itself.
      task->setCancelHook([weakTimer, weakTask] {
        if (auto pause = weakTimer.lock()) pause->invalidate();
        if (auto cancelled = weakTask.lock())
          cancelled->fail(Error::net(Error::kCancelled, "cancelled"));
      });
      return;
    }
    task->fail(*failure);
  };

  std::shared_ptr<HttpTask> transfer;
  if (exchange->download) {
    transfer = session_->downloadTask(
        std::move(*request),
        [ended](const std::optional<fs::path>& location, const HttpResponse& response,
                const std::optional<Error>& error) { ended(response, {}, location, error); });
    if (exchange->progress) {
      // Reports the answer's bytes. Each attempt is a new transfer, so after a retry the totals
      // start again from zero.
      transfer->setDownloadProgressHandler([progress = exchange->progress](const auto& p) {
        progress(p.bytes, p.totalBytes, p.totalBytesExpected);
      });
    }
  } else {
    transfer = session_->dataTask(
        std::move(*request),
        [ended](const HttpResponse& response, const std::string& body,
                const std::optional<Error>& error) { ended(response, body, std::nullopt, error); });
    if (exchange->progress) {
      // For the other operations progress means the request body sent, not the answer received.
      transfer->setUploadProgressHandler([progress = exchange->progress](const auto& p) {
        progress(p.bytes, p.totalBytes, p.totalBytesExpected);
      });
    }
  }
  // Without a transfer the completion would not be called, so the task is ended here.
  if (!transfer) {
    task->fail(Error(kErrorDomain, 0, "the storage client has been closed"));
    return;
  }
  // Weak, because the transfer's completion holds the task and the task holds this hook; a strong
  // pointer would close the circle.
  std::weak_ptr<HttpTask> weakTransfer = transfer;
  // Unlike the retry hook, this one does not fail the task: a cancelled transfer still ends, and
  // its completion does so. It is set before resume() so that it is in place when the transfer
  // starts.
  task->setCancelHook([weakTransfer] {
    if (auto running = weakTransfer.lock()) running->cancel();
  });
  transfer->resume();
}

ObjectStorageTaskPtr<ObjectStorageClient::PutObjectResult> ObjectStorageClient::putObject(
    PutObjectRequest request) {
  auto exchange = exchangeFor("PUT", request.bucket, request.key);
  exchange->headers.set("Content-Type", request.contentType);
  // The body is named by path and read from disk when sent, so the file must stay unchanged until
  // the task has ended, retries included.
  exchange->bodyFile = HttpRequest::FileBody{request.file, 0, -1};
  exchange->progress = request.progress;
  return run<PutObjectResult>(
      exchange, [](const HttpResponse& response, const std::string&, const auto&, auto&) {
        // A missing ETag is accepted here and gives an empty string; uploadPart() treats it as a
        // failure.
        return PutObjectResult{unquoted(response.headers.get("ETag").value_or(""))};
      });
}

ObjectStorageTaskPtr<ObjectStorageClient::InitiateMultipartUploadResult>
ObjectStorageClient::initiateMultipartUpload(InitiateMultipartUploadRequest request) {
  auto exchange = exchangeFor("POST", request.bucket, request.key);
  exchange->query = {{"uploads", ""}};
  exchange->headers.set("Content-Type", request.contentType);
  exchange->body = "";
  return run<InitiateMultipartUploadResult>(
      exchange,
      [](const HttpResponse& response, const std::string& body, const auto&,
         std::optional<Error>& error) -> std::optional<InitiateMultipartUploadResult> {
        auto document = ObjectStorageXml::parse(body);
        // Later calls name the upload by this id, so an answer without one is a failure whatever
        // its status.
        if (!document || document->root != "InitiateMultipartUploadResult" ||
            document->field("UploadId").empty()) {
          error = errorFromAnswer(response.statusCode, body);
          return std::nullopt;
        }
        return InitiateMultipartUploadResult{document->field("UploadId")};
      });
}

ObjectStorageTaskPtr<ObjectStorageClient::UploadPartResult> ObjectStorageClient::uploadPart(
    UploadPartRequest request) {
  auto exchange = exchangeFor("PUT", request.bucket, request.key);
  exchange->query = {{"partNumber", std::to_string(request.partNumber)},
                     {"uploadId", request.uploadId}};
  // A file takes precedence over data when both are given.
  if (request.file) {
    exchange->bodyFile = std::move(request.file);
  } else {
    exchange->body = std::move(request.data);
  }
  exchange->progress = request.progress;
  return run<UploadPartResult>(
      exchange,
      [](const HttpResponse& response, const std::string& body, const auto&,
         std::optional<Error>& error) -> std::optional<UploadPartResult> {
        auto eTag = response.headers.get("ETag");
        // completeMultipartUpload() has to send back the tag of each part, so a part without one
        // is of no use.
        if (!eTag || eTag->empty()) {
          error = errorFromAnswer(response.statusCode, body);
          return std::nullopt;
        }
        return UploadPartResult{unquoted(*eTag)};
      });
}

ObjectStorageTaskPtr<ObjectStorageClient::CompleteMultipartUploadResult>
ObjectStorageClient::completeMultipartUpload(CompleteMultipartUploadRequest request) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CompleteMultipartUpload>\n";
  for (const auto& part : request.parts) {
    // The quotes that uploadPart() removed are put back here. Parts are written in the caller's
    // order; nothing sorts them.
    xml += "<Part>\n<PartNumber>" + std::to_string(part.partNumber) + "</PartNumber>\n<ETag>\"" +
           ObjectStorageXml::escape(part.eTag) + "\"</ETag>\n</Part>\n";
  }
  xml += "</CompleteMultipartUpload>\n";
  auto exchange = exchangeFor("POST", request.bucket, request.key);
  exchange->query = {{"uploadId", request.uploadId}};
  exchange->headers.set("Content-Type", "application/xml");
  // The digest covers the exact bytes sent, so it is taken before xml is moved into the body.
  exchange->headers.set("Content-MD5", Crypto::base64Encode(Crypto::md5(xml)));
  exchange->body = std::move(xml);
  return run<CompleteMultipartUploadResult>(
      exchange,
      [](const HttpResponse& response, const std::string& body, const auto&,
         std::optional<Error>& error) -> std::optional<CompleteMultipartUploadResult> {
        // An error document can come with status 200 once the service has begun its answer.
        auto document = ObjectStorageXml::parse(body);
        if (!document || document->root != "CompleteMultipartUploadResult") {
          error = errorFromAnswer(response.statusCode, body);
          return std::nullopt;
        }
        return CompleteMultipartUploadResult{document->field("Location"),
                                             unquoted(document->field("ETag"))};
      });
}

ObjectStorageTaskPtr<ObjectStorageClient::AbortMultipartUploadResult>
ObjectStorageClient::abortMultipartUpload(AbortMultipartUploadRequest request) {
  auto exchange = exchangeFor("DELETE", request.bucket, request.key);
  exchange->query = {{"uploadId", request.uploadId}};
  return run<AbortMultipartUploadResult>(
      exchange, [](const HttpResponse&, const std::string&, const auto&, auto&) {
        // Success carries no data. If the service answers NoSuchUpload, the task fails with an
        // error that isUnknownUpload() recognises.
        return AbortMultipartUploadResult{};
      });
}

ObjectStorageTaskPtr<ObjectStorageClient::HeadObjectResult> ObjectStorageClient::headObject(
    HeadObjectRequest request) {
  auto exchange = exchangeFor("HEAD", request.bucket, request.key);
  // Lets a 404 reach the interpreter, which turns it into a successful result with default values,
  // so a missing object is not an error.
  exchange->absentIsAnswer = true;
  return run<HeadObjectResult>(
      exchange,
      [](const HttpResponse& response, const std::string&, const auto&,
         std::optional<Error>& error) -> std::optional<HeadObjectResult> {
        if (response.statusCode == 404) return HeadObjectResult{};
        const std::int64_t size = response.expectedContentLength;
        // A negative length means the answer did not state one; failing keeps it from passing as a
        // real size.
        if (size < 0) {
          error = Error(kErrorDomain, response.statusCode, "an object answer without its size");
          return std::nullopt;
        }
        return HeadObjectResult{true, size, unquoted(response.headers.get("ETag").value_or(""))};
      });
}

ObjectStorageTaskPtr<ObjectStorageClient::GetObjectResult> ObjectStorageClient::getObject(
    GetObjectRequest request) {
  auto exchange = exchangeFor("GET", request.bucket, request.key);
  exchange->download = true;
  exchange->progress = request.progress;
  if (request.range) {
    // Both ends are inclusive, as HTTP ranges are: {0, 99} asks for "bytes=0-99", which is 100
    // bytes.
    exchange->headers.set("Range", "bytes=" + std::to_string(request.range->first) + "-" +
                                       std::to_string(request.range->second));
  }
  return run<GetObjectResult>(
      exchange,
      [destination = request.file](const HttpResponse& response, const std::string&,
                                   const std::optional<fs::path>& file,
                                   std::optional<Error>& error) -> std::optional<GetObjectResult> {
        std::error_code failed;
        if (file) {
          fs::create_directories(destination.parent_path(), failed);
          // This call overwrites the error code from creating the directories, so the move itself
          // decides. It also replaces a file already at the destination.
          fs::rename(*file, destination, failed);
          if (failed) {
            failed.clear();
            // A rename cannot cross file systems, so a download kept on another volume is copied
            // instead.
            fs::copy_file(*file, destination, fs::copy_options::overwrite_existing, failed);
          }
        }
        if (!file || failed) {
          error = Error::net(Error::kCannotCreateFile, "cannot write " + destination.string());
          return std::nullopt;
        }
        // Measured on disk, so for a range it is the length of the piece, not of the object. The
        // status goes along so the caller can tell a partial answer, 206, from a whole one, 200.
        const auto size = static_cast<std::int64_t>(fs::file_size(destination, failed));
        return GetObjectResult{destination, size, response.statusCode,
                               unquoted(response.headers.get("ETag").value_or(""))};
      });
}

}  // namespace platform
