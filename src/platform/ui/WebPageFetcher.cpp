#include "platform/ui/WebPageFetcher.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/BackgroundPool.h"
#include "platform/base/MainQueue.h"
#include "platform/net/HttpSession.h"
#include "platform/net/HttpTask.h"
#include "platform/ui/HtmlPageText.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"

namespace platform {

namespace {

constexpr double kTimeout = 20;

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
  // The width the page is laid out at; one that changes by the time it has been read is laid
  // out again.
  const double width = view.bounds().size.width;
  auto task = HttpSession::shared()->dataTask(
      get, [weak, url, width](const HttpResponse& response, const std::string& body,
                              const std::optional<Error>& error) {
        const bool html = response.mimeType() == "text/html";
        // Read and laid out off the queue every completion shares: a page may be large.
        auto page = html ? body : std::string();
        BackgroundPool::shared().async([weak, url, width, page = std::move(page), html,
                                        status = response.statusCode, error] {
          auto title = html ? HtmlPageText::title(page) : std::nullopt;
          auto text = html ? HtmlPageText::bodyText(page) : std::string();
          const double height = HtmlPageText::height(text, width);
          MainQueue::shared().async([weak, url, status, title, text = std::move(text), width,
                                     height, error] {
            auto view = std::static_pointer_cast<WebView>(weak.lock());
            // A page left or replaced meanwhile keeps what it shows now.
            if (!view || !view->isLoading() || view->url() != url) return;
            if (error) {
              view->pageFailsLoading(*error);
            } else if (status >= 400) {
              view->pageFailsLoading(Error::net(Error::kUnknown, "HTTP " + std::to_string(status)));
            } else {
              // Laid out before it finishes, so that its height is known when it has.
              const double now = view->bounds().size.width;
              view->scrollView()->setContentSize(
                  {now, now == width ? height : HtmlPageText::height(text, now)});
              view->pageFinishesLoading(title, text);
            }
          });
        });
      });
  // Only the page's first part is read: the rest is never downloaded. One byte past it tells
  // whether the cap falls inside a character, which the reading then leaves out whole.
  task->setMaximumBodyBytes(HtmlPageText::kMaximumPageBytes + 1);
  task->resume();
}

}  // namespace platform
