// Opened links, addresses in answers, query strings and the escaping of path values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzHome.h"
#include "foundation/YQPercentEncoding.h"
#include "foundation/YQTool.h"
#include "foundation/YQURL.h"
#include "service/YQServicePath.h"
#include "shell/YQOpenedLink.h"
#include "shell/YQURLComponents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::home();
  const std::string text(reinterpret_cast<const char*>(data), size);

  const auto link = YQOpenedLink::parse(text);
  (void)YQTool::paramDictFromQueryString(link.query);
  (void)YQTool::paramDictFromQueryString(text);
  if (auto components = YQURLComponents::parse(text)) (void)components;
  (void)YQURLComponents::imageCacheKey(text);
  (void)yq_URLWithObject(nlohmann::json(text));

  // A value escaped for a path comes back whole and never adds a segment or walks up.
  const auto escaped = YQPercentEncoding::escape(text, YQPercentEncoding::Kept::PathValue);
  if (escaped.find('/') != std::string::npos || escaped.find('?') != std::string::npos) {
    __builtin_trap();
  }
  if (auto back = YQPercentEncoding::unescape(escaped); back && *back != text) __builtin_trap();
  const YQServicePath path("syw/%@/babies/%@/coursemap", {"v2", text});
  const auto& sent = path.escaped();
  if (sent.find("/../") != std::string::npos || sent.find("/./") != std::string::npos) {
    __builtin_trap();
  }
  (void)YQPercentEncoding::unescape(text);
  (void)YQPercentEncoding::escape(text, YQPercentEncoding::Kept::Address);
  (void)YQPercentEncoding::escape(text, YQPercentEncoding::Kept::QueryValue);
  return 0;
}
