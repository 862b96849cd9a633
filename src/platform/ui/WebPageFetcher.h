#pragma once

namespace platform {

class WebView;
struct HttpRequest;

// Lets the program's web views load their pages: each page a web view starts is fetched through
// the HTTP client and then finishes with the title of its HTML, or fails with the transfer's
// error or its HTTP status. Nothing is rendered. Tests play pages themselves and leave this off.
class WebPageFetcher {
 public:
  WebPageFetcher() = delete;

  static void install();
  static void uninstall();

 private:
  static void fetch(WebView& view, const HttpRequest& request);
};

}  // namespace platform
