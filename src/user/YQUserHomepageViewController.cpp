#include "user/YQUserHomepageViewController.h"

YQUserHomepageViewController::YQUserHomepageViewController(std::string userId)
    : userId_(std::move(userId)) {
  setTitle("主页");
}
