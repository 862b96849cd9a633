// The object-storage client's readers and signer: an answer's XML document (and the error it
// reads as), the escaping of what the client writes (always a document the reader takes
// back), and the signer's inputs (key, query, headers, a time for the Date header). The
// input is cut at its first NUL bytes: status and time, key, query, headers, then the body.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "platform/net/HttpHeaders.h"
#include "platform/net/ObjectStorageClient.h"
#include "platform/net/ObjectStorageSigner.h"
#include "platform/net/ObjectStorageXml.h"

namespace {

std::string_view nextPart(std::string_view& rest) {
  const auto end = rest.find('\0');
  const std::string_view part = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return part;
}

// "a=b&c" as query pairs, "Name: value\n…" as headers.
std::multimap<std::string, std::string> queryOf(std::string_view text) {
  std::multimap<std::string, std::string> query;
  while (!text.empty()) {
    const auto end = text.find('&');
    const std::string_view pair = text.substr(0, end);
    const auto equals = pair.find('=');
    query.emplace(std::string(pair.substr(0, equals)),
                  equals == std::string_view::npos ? "" : std::string(pair.substr(equals + 1)));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return query;
}

platform::HttpHeaders headersOf(std::string_view text) {
  platform::HttpHeaders headers;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos) {
      headers.add(std::string(line.substr(0, colon)), std::string(line.substr(colon + 1)));
    }
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return headers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view numbers = nextPart(rest);
  const std::string key(nextPart(rest));
  const auto query = queryOf(nextPart(rest));
  const auto headers = headersOf(nextPart(rest));
  const std::string body(rest);

  // The answer.
  int status = 0;
  long long seconds = 0;
  std::memcpy(&status, numbers.data(), std::min(numbers.size(), sizeof status));
  if (numbers.size() > sizeof status) {
    std::memcpy(&seconds, numbers.data() + sizeof status,
                std::min(numbers.size() - sizeof status, sizeof seconds));
  }
  if (auto document = platform::ObjectStorageXml::parse(body)) {
    (void)document->field("UploadId");
    for (const auto& record : document->records) (void)record.fields.size();
  }
  (void)platform::ObjectStorageClient::errorFromAnswer(status, body).text();

  // What the client writes must read back.
  for (const std::string* text : {&key, &body}) {
    const std::string document =
        "<Part><ETag>" + platform::ObjectStorageXml::escape(*text) + "</ETag></Part>";
    if (!platform::ObjectStorageXml::parse(document)) __builtin_trap();
  }

  // The signer.
  const std::string resource =
      platform::ObjectStorageSigner::canonicalResource("syw-sample", key, query);
  const std::string canonical =
      platform::ObjectStorageSigner::canonicalString(std::string(numbers), headers, resource);
  (void)platform::ObjectStorageSigner::authorization("id", key, canonical);
  if (auto date = platform::ObjectStorageSigner::httpDate(seconds)) {
    if (date->size() != 29) __builtin_trap();
  }
  return 0;
}
