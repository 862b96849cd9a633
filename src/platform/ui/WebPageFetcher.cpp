#include "platform/ui/WebPageFetcher.h"

#include <regex>

#include "platform/base/MainQueue.h"
#include "platform/net/HttpSession.h"
#include "platform/net/HttpTask.h"
#include "platform/ui/WebView.h"

namespace platform {

namespace {

constexpr double kTimeout = 20;

// The text of the first <title> element, white space collapsed; none without one.
std::optional<std::string> htmlTitle(const std::string& body) {
  static const std::regex title("<title[^>]*>([^<]*)</title>", std::regex::icase);
  std::smatch match;
  if (!std::regex_search(body, match, title)) return std::nullopt;
  std::string text;
  for (char c : match[1].str()) {
    const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (space && (text.empty() || text.back() == ' ')) continue;
    text.push_back(space ? ' ' : c);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

void WebPageFetcher::install() { WebView::setPageLoader(&WebPageFetcher::fetch); }

void WebPageFetcher::uninstall() { WebView::setPageLoader(nullptr); }

void WebPageFetcher::fetch(WebView& view, const HttpRequest& request) {
  std::weak_ptr<View> weak = view.weak_from_this();
  if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0) {
    MainQueue::shared().async([weak] {
      if (auto page = std::static_pointer_cast<WebView>(weak.lock()); page && page->isLoading()) {
        page->pageFailsLoading(Error::net(Error::kUnsupportedURL, "unsupported URL"));
      }
    });
    return;
  }
  HttpRequest get = request;
  get.timeoutInterval = kTimeout;
  const std::string url = request.url;
  auto task = HttpSession::shared()->dataTask(
      get, [weak, url](const HttpResponse& response, const std::string& body,
                       const std::optional<Error>& error) {
        auto title = response.mimeType() == "text/html" ? htmlTitle(body) : std::nullopt;
        MainQueue::shared().async([weak, url, status = response.statusCode, title, error] {
          auto page = std::static_pointer_cast<WebView>(weak.lock());
          // A page left or replaced meanwhile keeps what it shows now.
          if (!page || !page->isLoading() || page->url() != url) return;
          if (error) {
            page->pageFailsLoading(*error);
          } else if (status >= 400) {
            page->pageFailsLoading(Error::net(Error::kUnknown, "HTTP " + std::to_string(status)));
          } else {
            page->pageFinishesLoading(title);
          }
        });
      });
  task->resume();
}

}  // namespace platform
