/*
 * Passes requests about children and their survey questions on to one API object. Only adding is
 * checked first, and each answer goes to an empty handler, so callers learn nothing from these
 * methods.
 */
#include "account/YQBabyViewModel.h"

#include "foundation/YQTool.h"
#include "records/YQBabyModel.h"
#include "records/YQQuestionModel.h"
#include "service/YQBabyApi.h"

// The local static is built once, on the first call, even if several threads arrive together.
YQBabyViewModel& YQBabyViewModel::sharedViewModel() {
  // Never released: the process's one sender.
  static auto* model = new YQBabyViewModel();
  return *model;
}

YQBabyViewModel::YQBabyViewModel() : babyApi_(std::make_shared<YQBabyApi>()) {}
YQBabyViewModel::~YQBabyViewModel() = default;

void YQBabyViewModel::addBaby(const std::shared_ptr<YQBabyModel>& baby) {
  // The null test must come first, since the name is read through the pointer. A missing baby gets
  // the same message as a missing name.
  if (!baby || YQTool::isEmptyString(baby->name)) {
    YQTool::showMessage("宝宝名称不能为空");
    return;
  }
  if (YQTool::isEmptyString(baby->sex)) {
    YQTool::showMessage("请选择宝宝性别");
    return;
  }
  babyApi_->addWithModel(baby, [](YQBabyApi::Added) {});
}

void YQBabyViewModel::updateBaby(const std::shared_ptr<YQBabyModel>& baby) {
  babyApi_->updateWithModel(baby, [](std::shared_ptr<YQBabyModel>) {});
}

void YQBabyViewModel::deleteBabyId(const Text& babyId) {
  babyApi_->deleteWithBabyId(babyId, [](bool) {});
}

void YQBabyViewModel::loadAllBaby() {
  babyApi_->getAllBabies([](std::optional<YQBabyApi::Babies>) {});
}

void YQBabyViewModel::loadQuestionWithBabyId(const Text& babyId) {
  babyApi_->getSurveyWithBabyId(babyId, [](std::shared_ptr<YQQuestionModel>) {});
}

void YQBabyViewModel::commitBabyQuestionWithAnswerKey(const Text& key, const Text& option,
                                                      const Text& babyId) {
  // The API takes the baby id first, while this method takes it last.
  babyApi_->commitSurveyWithBabyId(babyId, key, option, [](std::shared_ptr<YQQuestionModel>) {});
}
