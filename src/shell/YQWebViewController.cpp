#include "shell/YQWebViewController.h"

YQWebViewController::YQWebViewController(std::optional<std::string> url,
                                         std::optional<std::string> title)
    : requestUrl_(std::move(url)), nTitle_(std::move(title)) {
  setTitle(nTitle_);
}
