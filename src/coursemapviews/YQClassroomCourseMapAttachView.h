#pragma once

#include <memory>
#include <string>

#include "coursemapviews/YQClassroomCourseMapDialogView.h"
#include "platform/ui/TextStyle.h"

class YQCourseAttachmentModel;
namespace platform {
class Button;
class Control;
class ImageView;
class Label;
}  // namespace platform

// A course attachment's card: its cover and name, and a button that leads on to its page
// (the caller's action, run once the card is gone).
class YQClassroomCourseMapAttachView : public YQClassroomCourseMapDialogView {
 public:
  static constexpr double kActionDelay = 0.3;

  YQClassroomCourseMapAttachView();

  const std::shared_ptr<YQCourseAttachmentModel>& attach() const { return attach_; }
  void setAttach(std::shared_ptr<YQCourseAttachmentModel> attach);

  const std::shared_ptr<platform::Button>& closeButton();
  const std::shared_ptr<platform::ImageView>& imageView();
  const std::shared_ptr<platform::Label>& descLabel();
  const std::shared_ptr<platform::Button>& button();
  double descHeight = 0;
  platform::Size imageSize;

  void updateViews();
  platform::TextAttributes attributes() const;
  // The cover's shown size from the "w" and "h" of its address.
  static platform::Size imageSizeFormUrl(const std::string& address);
  double contentHeight() const;
  void closeAction(platform::Control& sender);
  // The main button's target (the block it runs is `buttonAction`).
  void mainButtonAction(platform::Control& sender);

  void updateConstraints() override;
  std::string className() const override { return "YQClassroomCourseMapAttachView"; }

 protected:
  platform::Rect cardFrame(platform::Size screen) override;
  bool dismissesOnTap() const override { return false; }

 private:
  std::shared_ptr<YQCourseAttachmentModel> attach_;
  std::shared_ptr<platform::Button> closeButton_;
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::Label> descLabel_;
  std::shared_ptr<platform::Button> button_;
  bool constrained_ = false;
};
