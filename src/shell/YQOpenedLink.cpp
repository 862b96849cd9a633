#include "shell/YQOpenedLink.h"

#include "foundation/YQPercentEncoding.h"

YQOpenedLink YQOpenedLink::parse(const std::string& url) {
  YQOpenedLink link;
  std::string rest = url;
  if (auto hash = rest.find('#'); hash != std::string::npos) rest.resize(hash);
  if (auto mark = rest.find('?'); mark != std::string::npos) {
    link.query = rest.substr(mark + 1);
    rest.resize(mark);
  }
  std::size_t start = 0;
  if (auto scheme = rest.find("://"); scheme != std::string::npos) {
    auto slash = rest.find('/', scheme + 3);
    start = slash == std::string::npos ? rest.size() : slash;
  } else if (auto colon = rest.find(':'); colon != std::string::npos) {
    start = colon + 1;
  }
  auto path = rest.substr(start);
  link.path = YQPercentEncoding::unescape(path).value_or(path);
  return link;
}
