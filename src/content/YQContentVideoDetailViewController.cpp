#include "content/YQContentVideoDetailViewController.h"

YQContentVideoDetailViewController::YQContentVideoDetailViewController(std::string contentId)
    : contentId_(std::move(contentId)) {
  setTitle("视频详情");
}
