#include "platform/ui/WebPageFetcher.h"

#include <cctype>
#include <cmath>
#include <regex>
#include <utility>

#include "platform/base/MainQueue.h"
#include "platform/base/Text.h"
#include "platform/net/HttpSession.h"
#include "platform/net/HttpTask.h"
#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/WebView.h"

namespace platform {

namespace {

constexpr double kTimeout = 20;
constexpr double kBodyMargin = 8;
constexpr double kBodyFontSize = 16;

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

// The text a reader sees in the body: the head, scripts and styles left out, block ends as line
// breaks, other tags dropped, white space collapsed and the common entities read. A plain scan:
// pages come from anywhere and may be large.
std::string bodyText(const std::string& html) {
  const std::string lower = Text::asciiLowercased(html);
  std::string out;
  auto lineBreak = [&out] {
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (!out.empty() && out.back() != '\n') out.push_back('\n');
  };
  for (std::size_t i = 0; i < html.size();) {
    const char c = html[i];
    if (c == '<') {
      const auto close = html.find('>', i);
      if (close == std::string::npos) break;
      std::size_t nameEnd = i + 1;
      while (nameEnd < close && !std::isspace(static_cast<unsigned char>(lower[nameEnd])) &&
             lower[nameEnd] != '/') {
        ++nameEnd;
      }
      const std::string name = lower.substr(i + 1, nameEnd - i - 1);
      i = close + 1;
      if (name == "head" || name == "script" || name == "style") {
        const auto end = lower.find("</" + name, i);
        i = end == std::string::npos ? html.size() : end;
      } else if (name == "br" || name == "/p" || name == "/div" || name == "/li" ||
                 (name.size() == 3 && name[0] == '/' && name[1] == 'h' && name[2] >= '1' &&
                  name[2] <= '6')) {
        lineBreak();
      }
      continue;
    }
    if (c == '\n' || c == ' ' || c == '\r' || c == '\t') {
      if (!out.empty() && out.back() != ' ' && out.back() != '\n') out.push_back(' ');
    } else {
      out.push_back(c);
    }
    ++i;
  }
  for (const auto& [entity, character] : {std::pair<const char*, const char*>{"&lt;", "<"},
                                          {"&gt;", ">"},
                                          {"&quot;", "\""},
                                          {"&nbsp;", " "},
                                          {"&amp;", "&"}}) {
    for (auto at = out.find(entity); at != std::string::npos; at = out.find(entity, at + 1)) {
      out.replace(at, std::string(entity).size(), character);
    }
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The height the page's text takes at the view's width in the system font, with a body's
// margins: what a page reports as its height once laid out.
double pageHeight(const std::string& text, double width) {
  if (text.empty() || width <= 2 * kBodyMargin) return 0;
  const auto size =
      TextMetrics::boundingSize(text, Font::system(kBodyFontSize), width - 2 * kBodyMargin);
  return std::ceil(size.height) + 2 * kBodyMargin;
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
        const bool html = response.mimeType() == "text/html";
        auto title = html ? htmlTitle(body) : std::nullopt;
        auto text = html ? bodyText(body) : std::string();
        MainQueue::shared().async([weak, url, status = response.statusCode, title, text, error] {
          auto page = std::static_pointer_cast<WebView>(weak.lock());
          // A page left or replaced meanwhile keeps what it shows now.
          if (!page || !page->isLoading() || page->url() != url) return;
          if (error) {
            page->pageFailsLoading(*error);
          } else if (status >= 400) {
            page->pageFailsLoading(Error::net(Error::kUnknown, "HTTP " + std::to_string(status)));
          } else {
            // Laid out before it finishes, so that its height is known when it has.
            const double width = page->bounds().size.width;
            page->scrollView()->setContentSize({width, pageHeight(text, width)});
            page->pageFinishesLoading(title);
          }
        });
      });
  task->resume();
}

}  // namespace platform
