#include "course/YQClassroomCourseMoreHandlerView.h"

#include "coursemapviews/YQPopupWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

YQClassroomCourseMoreHandlerView::YQClassroomCourseMoreHandlerView() {
  setBackgroundColor(platform::Color::white());
  setClipsToBounds(true);
  updateViews();
}

std::vector<YQClassroomCourseMoreHandlerView::Icon> YQClassroomCourseMoreHandlerView::icons()
    const {
  std::vector<Icon> entries;
  if (hadReport_) entries.push_back({"classroom-course-more-report", "查看报告"});
  entries.push_back({"classroom-course-more-record", "记录"});
  entries.push_back({"classroom-course-more-offline", "离线"});
  entries.push_back({"classroom-course-more-share", "分享"});
  return entries;
}

std::vector<double> YQClassroomCourseMoreHandlerView::iconLefts(std::size_t count,
                                                                double screenWidth) {
  const double last = screenWidth - kMargin - kIconWidth;
  if (count == 3) return {kMargin, (screenWidth - kIconWidth) / 2, last};
  if (count == 4) {
    const double gap = (screenWidth - 2 * kMargin - 4 * kIconWidth) / 3;
    return {kMargin, kMargin + kIconWidth + gap, kMargin + 2 * (kIconWidth + gap), last};
  }
  return {};
}

void YQClassroomCourseMoreHandlerView::setHadReport(bool hadReport) {
  hadReport_ = hadReport;
  updateViews();
}

void YQClassroomCourseMoreHandlerView::updateViews() {
  for (const auto& icon : iconViews_) icon->removeFromSuperview();
  iconViews_.clear();
  const auto entries = icons();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto icon = std::make_shared<YQClassroomCourseMoreHandlerIconView>();
    icon->iconButton()->setImage(platform::Image::named(entries[i].image));
    icon->iconLabel()->setText(entries[i].title);
    icon->iconButton()->setTag(static_cast<int>(i));
    icon->iconButton()->addTarget([this](platform::Control& sender) { buttonAction(sender); },
                                  platform::ControlEventTouchUpInside);
    addSubview(icon);
    iconViews_.push_back(icon);
  }
  iconsPlaced_ = false;
  setNeedsUpdateConstraints();
}

const std::shared_ptr<platform::View>& YQClassroomCourseMoreHandlerView::backgroundView() {
  if (!backgroundView_) {
    backgroundView_ = YQPopupWindow::makeDimView();
    std::weak_ptr<View> weak = weak_from_this();
    backgroundView_->addGestureRecognizer(
        std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
          if (auto self = weak.lock()) {
            std::static_pointer_cast<YQClassroomCourseMoreHandlerView>(self)->dismiss();
          }
        }));
  }
  return backgroundView_;
}

void YQClassroomCourseMoreHandlerView::show() {
  const auto screen = platform::Display::main();
  auto window = YQPopupWindow::make(screen.bounds());
  window_ = window;
  auto veil = backgroundView();
  veil->setFrame(screen.bounds());
  window->addSubview(veil);
  window->addSubview(shared_from_this());
  const double width = screen.size().width;
  const double height = screen.size().height;
  setFrame({0, height, width, kHeight});
  auto self = std::static_pointer_cast<YQClassroomCourseMoreHandlerView>(shared_from_this());
  View::animate(
      kSlideDuration,
      [this, width, height] {
        setFrame({0, height - kHeight, width, kHeight});
      },
      [self](bool) {
        self->setNeedsUpdateConstraints();
        self->layoutIfNeeded();
      });
}

void YQClassroomCourseMoreHandlerView::dismiss() {
  auto self = std::static_pointer_cast<YQClassroomCourseMoreHandlerView>(shared_from_this());
  auto frame = this->frame();
  frame.origin.y += kHeight;
  View::animate(
      kSlideDuration, [this, frame] { setFrame(frame); },
      [self](bool) { YQPopupWindow::tearDown(self->window_, self, self->backgroundView_); });
}

void YQClassroomCourseMoreHandlerView::buttonAction(platform::Control& sender) {
  const auto entries = icons();
  const auto index = static_cast<std::size_t>(sender.tag());
  if (index < entries.size()) {
    const auto& title = entries[index].title;
    const std::function<void()>* action = nullptr;
    if (title == "查看报告") action = &reportAction;
    if (title == "记录") action = &writeRecordAction;
    if (title == "离线") action = &offflineAction;
    if (title == "分享") action = &shareAction;
    // A copy: the block may replace the panel's blocks while it runs.
    if (action && *action) {
      auto run = *action;
      run();
    }
  }
  dismiss();
}

void YQClassroomCourseMoreHandlerView::updateConstraints() {
  if (iconsPlaced_) return;
  iconsPlaced_ = true;
  const auto lefts = iconLefts(iconViews_.size(), platform::Display::main().size().width);
  auto self = shared_from_this();
  for (std::size_t i = 0; i < iconViews_.size(); ++i) {
    iconViews_[i]->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(self).offset(36);
      make.width().equalTo(kIconWidth);
      if (i < lefts.size()) make.left().equalTo(self).offset(lefts[i]);
    });
  }
}
