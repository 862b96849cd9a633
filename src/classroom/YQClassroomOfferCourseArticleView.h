#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"

class YQCourseContentModel;
class YQClassroomOfferCourseLockView;
namespace platform {
class Button;
class ImageView;
class Label;
}  // namespace platform

// The page of an article content: the summary, a white card with the cover, the title and the
// link "阅读全文", the caption "看文章" and the read mark. The link and the cover run the host's
// block; the page keeps no record.
class YQClassroomOfferCourseArticleView : public platform::View {
 public:
  // The card's width over its height.
  static constexpr double kCardAspect = static_cast<double>(1.1962963f);

  YQClassroomOfferCourseArticleView();

  void updateWithContentModel(const std::shared_ptr<YQCourseContentModel>& content);
  void updateReadedState(bool read);
  void setReadAllAction(std::function<void()> action) { readAllAction_ = std::move(action); }
  // The link's and the cover's action.
  void readAllAction();

  const std::shared_ptr<platform::Label>& descLabel() const { return descLabel_; }
  const std::shared_ptr<platform::View>& coverBgView() const { return coverBgView_; }
  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Button>& readAllButton() const { return readAllButton_; }
  const std::shared_ptr<platform::Label>& typeLabel() const { return typeLabel_; }
  const std::shared_ptr<platform::ImageView>& stateView() const { return stateView_; }
  const std::shared_ptr<YQClassroomOfferCourseLockView>& lockView() const { return lockView_; }

  // The constraints are made in the first constraint pass (once the page is owned).
  void updateConstraints() override;
  std::string className() const override { return "YQClassroomOfferCourseArticleView"; }

 private:
  void makeConstraints();
  bool constraintsMade_ = false;

  std::function<void()> readAllAction_;
  std::shared_ptr<platform::Label> descLabel_;
  std::shared_ptr<platform::View> coverBgView_;
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::View> lineView_;
  std::shared_ptr<platform::Button> readAllButton_;
  std::shared_ptr<platform::ImageView> arrowView_;
  std::shared_ptr<platform::Label> typeLabel_;
  std::shared_ptr<platform::ImageView> stateView_;
  std::shared_ptr<YQClassroomOfferCourseLockView> lockView_;
};
