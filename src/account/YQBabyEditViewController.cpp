#include "account/YQBabyEditViewController.h"

#include "records/YQBabyModel.h"

YQBabyEditViewController::YQBabyEditViewController(const std::shared_ptr<YQBabyModel>& baby)
    : baby_(baby ? baby->copy() : std::make_shared<YQBabyModel>()) {
  setTitle(baby ? "修改信息" : "添加宝贝");
}
