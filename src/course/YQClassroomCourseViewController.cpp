/*
 * Shows one course section as a card with a cover, a title, a completion mark and a row of
 * resource buttons, and plays the section's video over the cover. The view tree is built once on
 * load, from getters that create each view on first use. No player exists until the first play or
 * press, which goes through prepareForPlay to place it, connect its reports and start it; later
 * calls act on that same player. Player events come back through the closures made in reports()
 * and are passed on to a weakly held delegate.
 */
#include "course/YQClassroomCourseViewController.h"

#include <cmath>

#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTheme.h"
#include "platform/base/Numbers.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/LayoutGuide.h"
#include "records/YQBabyModel.h"
#include "store/YQUserMediaPlayRecordManager.h"

using platform::Color;

namespace {
// The width buttonLefts assumes for each resource button; its 130 and 195 are two and three times
// this value and must change with it. The button constraints set no width, so changing it moves
// the buttons without resizing them.
constexpr double kButtonWidth = 65;

// Measures the main display, not this view, so the layout numbers fit only while the view spans
// the whole screen width.
double courseScreenWidth() { return platform::Display::main().size().width; }

// Asking a non-string JSON value for a string would throw. Dumping it instead turns a number 3
// into "3", which matches no known resource kind and is then skipped by setupViews.
std::string textOf(const nlohmann::json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}
}  // namespace

// The model is shared, not copied: updateComplete writes to it, and other holders of the object
// see the change. It must not be null, because setupViews reads it unchecked.
YQClassroomCourseViewController::YQClassroomCourseViewController(
    std::shared_ptr<YQCourseSectionModel> sectionModel)
    : sectionModel_(std::move(sectionModel)) {}

// Lists the playable definitions from lowest to highest, leaving out those without an address.
// With only the f10 and f30 addresses present, the result has levels 10 and 30.
std::vector<DUDurodiVideoModel> YQClassroomCourseViewController::sourcesOf(
    const YQCourseSectionModel& section) {
  std::vector<DUDurodiVideoModel> sources;
  auto add = [&sources](const records::Text& url, const char* label, int level) {
    if (url) sources.push_back({level, label, url});
  };
  // Keep these in ascending order: prepareForPlay takes the last entry as the best definition when
  // it looks up the saved position.
  add(section.video_play_url_f10, "标清", 10);
  add(section.video_play_url_f20, "高清", 20);
  add(section.video_play_url_f30, "超清", 30);
  // The f0 address is a fallback for when none of the three above exists. Presence is tested
  // before the search, since the search dereferences it. ".mp4" may stand anywhere in the text, so
  // an address with a query after the extension still counts.
  if (sources.empty() && section.video_play_url_f0 &&
      section.video_play_url_f0->find(".mp4") != std::string::npos) {
    add(section.video_play_url_f0, "原始", 1);
  }
  return sources;
}

// Gives the left edges of the buttons, measured from the card, which is 24 narrower than the
// screen. For a width of 375 one button starts at 143, two at 73 and 211, three at 22, 143 and
// 264.
std::vector<double> YQClassroomCourseViewController::buttonLefts(int count, double width) {
  const double card = width - 24;
  switch (count) {
    case 1:
      return {(card - kButtonWidth) / 2};
    case 2: {
      // Three equal gaps surround two buttons. Truncating keeps the edges whole and leaves the
      // remainder on the right: at 375, 221 / 3 becomes 73, and 75 is left after the second
      // button.
      const double gap = std::trunc((width - 24 - 130) / 3);
      return {gap, gap + kButtonWidth + gap};
    }
    case 3: {
      // The 44 is the fixed margin of 22 on both sides; what remains is split into the two gaps
      // between buttons. At 375 that is 112 / 2 = 56.
      const double gap = std::trunc((width - 24 - 195 - 44) / 2);
      return {22, 22 + kButtonWidth + gap, 22 + 2 * (kButtonWidth + gap)};
    }
    // Other counts, zero included, give an empty list, so callers must check the size before
    // indexing.
    default:
      return {};
  }
}

void YQClassroomCourseViewController::viewDidLoad() { setupViews(); }

void YQClassroomCourseViewController::viewDidDisappear(bool) {
  if (!videoPlayer()) return;
  if (videoPlayer()->isPlaying) {
    videoPlayer()->pause();
  } else {
    // A video still loading would start once ready, behind the screen that covers this one.
    videoPlayer()->setAutoPlaying(false);
  }
}

// ---- Playing

void YQClassroomCourseViewController::play() {
  if (!videoPlayer()) {
    // This call also starts playback, so no separate play() follows. The visibility test has to
    // come after it, because before it there is no player to hold back.
    prepareForPlay();
    // Covered meanwhile (a practice opened before the first play), the video waits for a press
    // once ready rather than play behind the screen on top.
    if (!isVisible() && videoPlayer()) videoPlayer()->setAutoPlaying(false);
  } else {
    videoPlayer()->play();
  }
}

void YQClassroomCourseViewController::pause() {
  if (videoPlayer()) videoPlayer()->pause();
}

void YQClassroomCourseViewController::prepareForPlay() {
  if (!videoPlayer()) {
    auto root = view();
    // The cover gets its frame from constraints only when layout runs. Forcing the pass here
    // settles that frame before the video is placed over it.
    root->layoutIfNeeded();
    // Passes this controller on as the player's delegate, which needs a shared_ptr to already own
    // it.
    video_.makeOver(*coverView(), root,
                    std::static_pointer_cast<YQClassroomCourseViewController>(shared_from_this()),
                    reports());
  }
  auto sources = sourcesOf(*sectionModel_);
  // Stays at -1 when there is no source, since back() on an empty list would be undefined.
  double seek = -1;
  if (!sources.empty()) {
    auto baby = YQGlobalConfig::getCurrentBaby();
    // Positions are kept under the best definition's address, whichever definition plays.
    seek = YQUserMediaPlayRecordManager::manager().getSeekTimeWithUserId(
        baby ? baby->baby_id : std::nullopt, sources.back().sourceURL);
  }
  video_.play(sectionModel_->section_name, sources, seek);
}

// The closures hold the controller weakly because it owns video_, which receives them; a strong
// capture could keep both alive. Each one drops its event when the controller or the delegate is
// gone. They are built along with the player, so a later change of is_visible neither adds nor
// removes the position check.
YQInlineVideo::Reports YQClassroomCourseViewController::reports() {
  std::weak_ptr<YQClassroomCourseViewController> weak =
      std::static_pointer_cast<YQClassroomCourseViewController>(shared_from_this());
  YQInlineVideo::Reports reports;
  reports.playingChanged = [weak](bool playing) {
    auto self = weak.lock();
    if (!self) return;
    auto delegate = self->delegate.lock();
    if (!delegate) return;
    if (playing) {
      delegate->couresViewControllerDidStartPlay(*self);
    } else {
      // Runs whenever playing turns false, so a pause is reported here too; reaching the end has
      // its own callback, videoPlayerDidEndPlay. The time is clamped because casting a floating
      // value that does not fit into a long is undefined.
      delegate->couresViewControllerDidEndPlay(
          *self, platform::Numbers::clampedWhole<long>(self->videoPlayer()->currentTime.get()));
    }
  };
  reports.fullScreenChanged = [weak](bool full) {
    auto self = weak.lock();
    if (!self) return;
    if (auto delegate = self->delegate.lock()) {
      delegate->courseViewControllerFullScreenChange(*self, full);
    }
  };
  // Only an explicit 0 limits playback; a section where the field is absent plays without the
  // position check.
  if (sectionModel_->is_visible && *sectionModel_->is_visible == 0) {
    reports.positionChanged = [weak](double seconds) {
      auto self = weak.lock();
      // No flag records that the limit was reached, so each report at or past it acts again, and a
      // video resumed there is paused once more.
      if (!self || seconds < kInvisibleLimit) return;
      auto player = self->videoPlayer();
      // Full screen is left first, so that whatever the delegate shows in response is not behind
      // the full-screen player.
      if (player->isFullScreenMode) player->fullScreenMode();
      player->pause();
      if (auto delegate = self->delegate.lock()) {
        delegate->courseViewControllerTriggerInvisibleEvent(*self, self->sectionModel_);
      }
    };
  }
  return reports;
}

void YQClassroomCourseViewController::removeObservers() { video_.stopReports(); }

void YQClassroomCourseViewController::cancelPlay() { video_.cancel(); }

// fullScreenMode() is a toggle, used for both entering and leaving. The state check gives it a
// direction: without it, a second call to enter would leave full screen.
void YQClassroomCourseViewController::enterFullScreen() {
  if (videoPlayer() && !videoPlayer()->isFullScreenMode) videoPlayer()->fullScreenMode();
}

void YQClassroomCourseViewController::exitFullScreen() {
  if (videoPlayer() && videoPlayer()->isFullScreenMode) videoPlayer()->fullScreenMode();
}

void YQClassroomCourseViewController::videoPlayerDidEndPlay(DUDurodiVideoPlayer&) {
  if (auto d = delegate.lock()) d->courseViewControllerDidPlayToEnd(*this);
}

// Writes 1 or 0 into the shared model and switches the mark to match. stateView() creates the view
// on demand, so this also works before the view has loaded.
void YQClassroomCourseViewController::updateComplete(bool complete) {
  sectionModel_->is_completed = complete ? 1 : 0;
  stateView()->setHighlighted(complete);
}

// Unlike play(), a press while the video is playing pauses it. The first press only prepares the
// player, which starts by itself, and leaves the button's selected state alone.
void YQClassroomCourseViewController::playAction() {
  if (!videoPlayer()) {
    prepareForPlay();
    return;
  }
  if (videoPlayer()->isPlaying) {
    videoPlayer()->pause();
    playButton()->setSelected(false);
  } else {
    videoPlayer()->play();
    playButton()->setSelected(true);
  }
}

// ---- Views

std::shared_ptr<platform::Label> YQClassroomCourseViewController::caption(const char* text) {
  auto label = std::make_shared<platform::Label>(text);
  label->setFont(platform::Font::system(14));
  label->setTextColor(Color::rgb(76, 76, 76));
  label->setTextAlignment(platform::TextAlignment::Center);
  return label;
}

// Each use defines a getter that makes its button on the first call and returns the same one
// afterwards. Only the image is set; no press handler is attached here.
#define YQ_LAZY_BUTTON(getter, member, image)                                          \
  const std::shared_ptr<platform::Button>& YQClassroomCourseViewController::getter() { \
    if (!member) {                                                                     \
      member = platform::Button::make();                                               \
      member->setImage(platform::Image::named(image));                                 \
    }                                                                                  \
    return member;                                                                     \
  }
YQ_LAZY_BUTTON(videosButton, videosButton_, "classroom-course-section-source-video")
YQ_LAZY_BUTTON(audiosButton, audiosButton_, "classroom-course-section-source-audio")
YQ_LAZY_BUTTON(testButton, testButton_, "classroom-course-section-source-test")
#undef YQ_LAZY_BUTTON

const std::shared_ptr<platform::Label>& YQClassroomCourseViewController::videosLabel() {
  if (!videosLabel_) videosLabel_ = caption("看视频");
  return videosLabel_;
}
const std::shared_ptr<platform::Label>& YQClassroomCourseViewController::audiosLabel() {
  if (!audiosLabel_) audiosLabel_ = caption("听音频");
  return audiosLabel_;
}
const std::shared_ptr<platform::Label>& YQClassroomCourseViewController::testLabel() {
  if (!testLabel_) testLabel_ = caption("练习");
  return testLabel_;
}

const std::shared_ptr<platform::View>& YQClassroomCourseViewController::contentView() {
  if (!contentView_) {
    contentView_ = std::make_shared<platform::View>();
    contentView_->setBackgroundColor(Color::white());
    contentView_->layer().setCornerRadius(7.5);
    // The cover fills the card's top edge to edge, so without clipping its square corners would
    // show past the rounded ones.
    contentView_->setClipsToBounds(true);
  }
  return contentView_;
}

const std::shared_ptr<platform::ImageView>& YQClassroomCourseViewController::coverView() {
  if (!coverView_) coverView_ = std::make_shared<platform::ImageView>();
  return coverView_;
}

const std::shared_ptr<platform::View>& YQClassroomCourseViewController::videoMaskView() {
  if (!videoMaskView_) {
    videoMaskView_ = std::make_shared<platform::View>();
    videoMaskView_->setBackgroundColor(Color::white(0, 0.4));
  }
  return videoMaskView_;
}

const std::shared_ptr<platform::Button>& YQClassroomCourseViewController::playButton() {
  if (!playButton_) {
    playButton_ = platform::Button::make();
    auto image = platform::Image::named("classroom-course-section-video-play");
    playButton_->setImage(image);
    // Both states share one image, so the selected flag set in playAction does not change the
    // picture.
    playButton_->setImage(image, platform::ControlStateSelected);
    // The button is owned by this controller and stores the handler, so a strong capture would be
    // a cycle that is never released.
    std::weak_ptr<YQClassroomCourseViewController> weak =
        std::static_pointer_cast<YQClassroomCourseViewController>(shared_from_this());
    playButton_->addTarget(
        [weak](platform::Control&) {
          if (auto self = weak.lock()) self->playAction();
        },
        platform::ControlEventTouchUpInside);
  }
  return playButton_;
}

const std::shared_ptr<platform::Label>& YQClassroomCourseViewController::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<platform::Label>("  ");
    titleLabel_->setFont(platform::Font::system(18));
    titleLabel_->setTextColor(yq_titleColor());
    titleLabel_->setTextAlignment(platform::TextAlignment::Center);
  }
  return titleLabel_;
}

const std::shared_ptr<platform::ImageView>& YQClassroomCourseViewController::stateView() {
  if (!stateView_) {
    stateView_ = std::make_shared<platform::ImageView>();
    stateView_->setImage(platform::Image::named("classroom-course-no-complete2"));
    // The highlighted flag alone picks between the two images, which is how updateComplete changes
    // the mark.
    stateView_->setHighlightedImage(platform::Image::named("classroom-course-has-complete"));
  }
  return stateView_;
}

void YQClassroomCourseViewController::setupViews() {
  auto root = view();
  root->setBackgroundColor(Color::clear());
  root->addSubview(contentView());
  auto card = contentView();
  // Later subviews are drawn on top, so this order puts the mask over the cover and the play
  // button over the mask. They also have to be in the tree before constraints tie them to one
  // another.
  for (const auto& child : std::vector<platform::ViewPtr>{
           coverView(), videoMaskView(), playButton(), titleLabel(), stateView()}) {
    card->addSubview(child);
  }
  const double width = courseScreenWidth();
  auto top = topLayoutGuide();
  auto bottom = bottomLayoutGuide();
  // Screens narrower than 375 get the smaller margin, leaving the card more height: 320 gives 65,
  // while 375 itself gives 85.
  const double bottomMargin = width < 375 ? 65 : 85;
  contentView()->makeConstraints([top, bottom, bottomMargin](platform::ConstraintMaker& make) {
    make.top().equalTo(top->bottomAnchor()).offset(104);
    // The two side insets of 12 make up the 24 subtracted from the width here and in buttonLefts;
    // change them together.
    make.left().equalTo(12);
    make.right().equalTo(-12);
    make.bottom().equalTo(bottom->topAnchor()).offset(-bottomMargin);
  });
  // Keeps the cover at 16:9 for the card's width: 351 * 9 / 16 = 197.4375 on a screen 375 wide.
  const double coverHeight = (width - 24) * 9 / 16;
  coverView()->makeConstraints([coverHeight](platform::ConstraintMaker& make) {
    make.top().equalTo(0);
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.height().equalTo(coverHeight);
  });
  auto cover = coverView();
  videoMaskView()->makeConstraints(
      [cover](platform::ConstraintMaker& make) { make.edges().equalTo(cover); });
  auto veil = videoMaskView();
  playButton()->makeConstraints(
      [veil](platform::ConstraintMaker& make) { make.center().equalTo(veil); });
  titleLabel()->makeConstraints([cover](platform::ConstraintMaker& make) {
    make.top().equalTo(cover->bottomAnchor()).offset(25);
    make.left().equalTo(10);
    make.right().equalTo(-10);
  });
  stateView()->makeConstraints([](platform::ConstraintMaker& make) {
    make.centerX().equalTo(0);
    make.bottom().equalTo(-15);
  });

  std::vector<std::shared_ptr<platform::Button>> shown;
  auto title = titleLabel();
  // The order of resource_sort is the order of the buttons from left to right.
  for (const auto& entry : sectionModel_->resource_sort) {
    const auto kind = textOf(entry);
    std::shared_ptr<platform::Button> button;
    std::shared_ptr<platform::Label> label;
    if (kind == "video") {
      button = videosButton(), label = videosLabel();
    } else if (kind == "audio") {
      button = audiosButton(), label = audiosLabel();
    } else if (kind == "practice") {
      button = testButton(), label = testLabel();
    } else {
      // An unknown kind takes no slot, so the buttons that remain are spaced by their own count.
      continue;
    }
    card->addSubview(button);
    card->addSubview(label);
    // Each label hangs from its button, so only the buttons need a horizontal position below.
    label->makeConstraints([button](platform::ConstraintMaker& make) {
      make.top().equalTo(button->bottomAnchor()).offset(10);
      make.centerX().equalTo(button->centerXAnchor());
    });
    shown.push_back(button);
  }
  // Positions depend on how many buttons there are, so they can be set only after the loop above
  // has finished.
  const auto lefts = buttonLefts(static_cast<int>(shown.size()), width);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // A single button is centred by constraint and not by the computed edge, so it stays centred
    // whatever its real width.
    const bool centred = shown.size() == 1;
    // The list of edges can be shorter than the list of buttons, and indexing past its end would
    // be undefined.
    const double left = i < lefts.size() ? lefts[i] : 0;
    const bool placed = i < lefts.size();
    shown[i]->makeConstraints([title, centred, left, placed](platform::ConstraintMaker& make) {
      make.top().equalTo(title->bottomAnchor()).offset(43);
      if (centred) {
        make.centerX().equalTo(0);
      } else if (placed) {
        make.left().equalTo(left);
      }
    });
  }
  updateViews();
}

// Refreshes only the cover and the title. The resource buttons are laid out once in setupViews, so
// a changed resource_sort is not picked up here. A section without a name gets an empty title.
void YQClassroomCourseViewController::updateViews() {
  platform::ImageLoader::shared().setImage(
      coverView(), sectionModel_->cover,
      platform::Image::named("reader-club-big-image-placeholder"));
  titleLabel()->setText(sectionModel_->section_name.value_or(""));
}
