#include "content/YQContentDetailViewController.h"

YQContentDetailViewController::YQContentDetailViewController(int type, std::string contentId)
    : type_(type), contentId_(std::move(contentId)) {
  setTitle("详情");
}
