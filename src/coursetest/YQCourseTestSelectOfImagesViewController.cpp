/*
 * Runs a picture quiz one question at a time, locking the grid around each sound and scoring the
 * run at the end. setSelectOfImages loads the first question; after that taps, timers and the
 * player's state reports drive it. A tap marks its picture, starts a sound and waits until
 * audioStateChanged sees that sound finish, then tapSoundEnded unlocks the grid or moves on. One
 * player serves questions and answers alike, so the three isPlay flags tell whose state is being
 * reported and must be set before a sound starts.
 */
#include "coursetest/YQCourseTestSelectOfImagesViewController.h"

#include <algorithm>
#include <cmath>

#include "coursetest/YQCourseTestSelectOfImagesOptionCell.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"

namespace {
constexpr double kImagesMargin = 12;
constexpr double kTop = 28;
// Serves twice, as the least gap between neighbouring pictures and as part of each item's height,
// so a change here alters both.
constexpr double kItemSpacing = 7;
// Seconds before a question is spoken, and also how long a question without pictures stays up
// before it is skipped.
constexpr double kQuestionDelay = 0.5;
// Seconds between the end of the last question and the score report.
constexpr double kImagesEndDelay = 1.5;

// Applied in this code to the addresses of sounds: the question's, an option's and the right or
// wrong answer's.
bool hasImageAddress(const std::optional<std::string>& url) { return !YQTool::isEmptyString(url); }

// One non-null option is enough, whether or not it has an image address. A null model or an empty
// option list gives false.
bool hasPicture(const std::shared_ptr<YQCourseTestSelectOfImagesModel>& model) {
  return model && std::any_of(model->options.begin(), model->options.end(),
                              [](const auto& option) { return option != nullptr; });
}
}  // namespace

YQCourseTestSelectOfImagesViewController::~YQCourseTestSelectOfImagesViewController() {
  // The callbacks hold weak references and would find no screen any more; invalidating also drops
  // the pending wait itself.
  if (questionTimer_) questionTimer_->invalidate();
  if (endTimer_) endTimer_->invalidate();
}

// Needs a shared_ptr to own the controller already, so it can't be used in a constructor or in the
// destructor.
std::shared_ptr<YQCourseTestSelectOfImagesViewController>
YQCourseTestSelectOfImagesViewController::self() {
  return std::static_pointer_cast<YQCourseTestSelectOfImagesViewController>(shared_from_this());
}

// ---- Views

const std::shared_ptr<platform::Label>& YQCourseTestSelectOfImagesViewController::titleLabel() {
  // Built on first use, like the other views, because setSelectOfImages may fill in a question
  // before viewDidLoad has run.
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<platform::Label>();
    titleLabel_->setFont(platform::Font::system(17));
    titleLabel_->setTextColor(yq_titleColor());
    titleLabel_->setTextAlignment(platform::TextAlignment::Center);
    titleLabel_->setNumberOfLines(2);
    titleLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
  }
  return titleLabel_;
}

const std::shared_ptr<platform::ImageView>&
YQCourseTestSelectOfImagesViewController::speakerView() {
  if (!speakerView_) {
    speakerView_ =
        std::make_shared<platform::ImageView>(platform::Image::named("course-test-speaker3"));
    speakerView_->setAnimationImages({platform::Image::named("course-test-speaker3"),
                                      platform::Image::named("course-test-speaker2"),
                                      platform::Image::named("course-test-speaker1")});
    speakerView_->setAnimationDuration(0.5);
    speakerView_->setUserInteractionEnabled(true);
    // The controller owns the view and the view's recognizer holds this callback, so a strong
    // reference here would form a cycle that keeps the screen alive.
    std::weak_ptr<YQCourseTestSelectOfImagesViewController> weak = self();
    speakerView_->addGestureRecognizer(
        std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
          if (auto screen = weak.lock()) screen->playQuestionAudio();
        }));
  }
  return speakerView_;
}

const std::shared_ptr<platform::CollectionView>&
YQCourseTestSelectOfImagesViewController::collectionView() {
  if (!collectionView_) {
    auto layout = std::make_shared<platform::CollectionViewFlowLayout>();
    layout->setMinimumInteritemSpacing(kItemSpacing);
    collectionView_ = std::make_shared<platform::CollectionView>(platform::Rect{}, layout);
    collectionView_->setBackgroundColor(platform::Color::clear());
    collectionView_->setScrollEnabled(false);
    // cellForItemAtIndexPath casts its cells statically to this class, so the registration and
    // that cast must change together.
    collectionView_->registerCellClass<YQCourseTestSelectOfImagesOptionCell>(
        YQCourseTestSelectOfImagesOptionCell::reuseIdentifier());
    auto me = self();
    collectionView_->setDataSource(me);
    collectionView_->setDelegate(me);
  }
  return collectionView_;
}

// ---- Life cycle

void YQCourseTestSelectOfImagesViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto root = view();
  // These accessor calls make sure the views exist; the constraints below then use the members
  // directly.
  root->addSubview(titleLabel());
  root->addSubview(speakerView());
  root->addSubview(collectionView());
  auto top = topLayoutGuide();
  auto bottom = bottomLayoutGuide();
  titleLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(top->topAnchor()).offset(kTop);
    make.left().equalTo(root).offset(kImagesMargin);
    // The wider inset keeps long question text away from the speaker, which sits 12 points from
    // the same edge.
    make.right().equalTo(root).offset(-60);
  });
  speakerView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(top->topAnchor()).offset(kTop);
    make.right().equalTo(root).offset(-kImagesMargin);
  });
  collectionView_->makeConstraints([&](platform::ConstraintMaker& make) {
    // The grid hangs from the title's bottom, so a question that wraps to two lines pushes the
    // pictures down.
    make.top().equalTo(titleLabel_->bottomAnchor()).offset(kTop);
    make.left().equalTo(root).offset(kImagesMargin);
    make.right().equalTo(root).offset(-kImagesMargin);
    make.bottom().equalTo(bottom->bottomAnchor());
  });
}

void YQCourseTestSelectOfImagesViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQCourseTestSelectOfImagesViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

void YQCourseTestSelectOfImagesViewController::viewDidDisappear(bool animated) {
  platform::ViewController::viewDidDisappear(animated);
  // Stops a question that is still waiting out its half second from being spoken, or skipped,
  // after the screen has gone.
  if (questionTimer_) questionTimer_->invalidate();
  cancelSound();
}

// ---- Questions

void YQCourseTestSelectOfImagesViewController::setSelectOfImages(
    records::RecordList<YQCourseTestSelectOfImagesModel> selectOfImages) {
  selectOfImages_ = std::move(selectOfImages);
  beginFirstSelectOfImagesTest();
}

// The index is stored before the delegate hears of it, so a delegate that reads currentTestIndex()
// back sees the new value.
void YQCourseTestSelectOfImagesViewController::setCurrentTestIndex(std::int64_t index) {
  currentTestIndex_ = index;
  if (auto delegate = delegate_.lock()) delegate->selectOfImagesViewController(*this, index);
}

// An empty list returns before anything is reset or reported. Otherwise the counters are cleared
// first, because loading a question doesn't touch them.
void YQCourseTestSelectOfImagesViewController::beginFirstSelectOfImagesTest() {
  if (selectOfImages_.empty()) return;
  finalWrongOptions_ = 0;
  selectedOptions_ = 0;
  setCurrentTestIndex(0);
  loadTestForSelectOfImagesModel(selectOfImages_.front());
}

// Clears the marks of the previous question and picks one of three openings: skip after a delay,
// speak and then unlock, or unlock at once. The tap counter is not reset here; both callers set it
// to zero beforehand.
void YQCourseTestSelectOfImagesViewController::loadTestForSelectOfImagesModel(
    const std::shared_ptr<YQCourseTestSelectOfImagesModel>& model) {
  selectOfImagesModel_ = model;
  tapped_.clear();
  questionHasWrongTap_ = false;
  titleLabel()->setText(model ? model->question.value_or(std::string()) : std::string());
  if (!hasPicture(model)) {
    // Nothing can be tapped: the question ends unanswered and the practice goes on.
    speakerView()->setHidden(true);
    userTouchEnable_ = false;
    // Makes the skipped question count as wrong when beginNextSelectOfImagesTest closes it. With
    // two questions, one of them skipped, the score can reach at most 50.
    questionHasWrongTap_ = true;
    collectionView()->reloadData();
    std::weak_ptr<YQCourseTestSelectOfImagesViewController> weak = self();
    // The same timer member carries both the skip and the spoken start, so an earlier wait is
    // dropped before the member is reused.
    if (questionTimer_) questionTimer_->invalidate();
    questionTimer_ = platform::MainQueue::shared().after(kQuestionDelay, [weak] {
      if (auto screen = weak.lock()) screen->beginNextSelectOfImagesTest();
    });
    return;
  }
  if (hasImageAddress(model->question_audio_url)) {
    // Taps wait until the spoken question has ended or failed.
    speakerView()->setHidden(false);
    std::weak_ptr<YQCourseTestSelectOfImagesViewController> weak = self();
    if (questionTimer_) questionTimer_->invalidate();
    questionTimer_ = platform::MainQueue::shared().after(kQuestionDelay, [weak] {
      if (auto screen = weak.lock()) screen->playQuestionAudio();
    });
  } else {
    speakerView()->setHidden(true);
    // With no spoken question there is no state report to unlock the grid later, so taps are
    // allowed right away.
    userTouchEnable_ = true;
  }
  collectionView()->reloadData();
}

// Reached from the delayed start and from a tap on the speaker. The flags are switched before the
// sound starts, so that even a state reported from inside playSound goes to the question branch of
// audioStateChanged.
void YQCourseTestSelectOfImagesViewController::playQuestionAudio() {
  if (!selectOfImagesModel_ || !hasImageAddress(selectOfImagesModel_->question_audio_url)) return;
  isPlayQuestion_ = true;
  isPlaySelectedOption_ = false;
  isPlaySysAudio_ = false;
  playSound(*selectOfImagesModel_->question_audio_url);
}

// With four pictures, a wish for 2 gives 2 and a wish for 9 gives 4. An empty option list still
// gives 1, because the lower bound is applied last.
std::int64_t YQCourseTestSelectOfImagesViewController::tapsToEnd() const {
  if (!selectOfImagesModel_) return 1;
  const auto count = static_cast<std::int64_t>(selectOfImagesModel_->options.size());
  const double wanted = selectOfImagesModel_->right_options.value_or(1);
  // The finite check and the cap at 1e9 keep the cast to a whole number defined. A wish of 2.5 is
  // cut to 2; 0.4, a negative value or NaN becomes 1.
  std::int64_t taps =
      std::isfinite(wanted) && wanted >= 1 ? static_cast<std::int64_t>(std::min(wanted, 1e9)) : 1;
  return std::max<std::int64_t>(1, std::min(taps, count));
}

// Handles one accepted tap: locks the grid, records and colours the picture, then plays the
// option's own sound or, failing that, the question's right or wrong sound. The grid stays locked
// until tapSoundEnded runs.
void YQCourseTestSelectOfImagesViewController::selectOptionAtIndexPath(
    const platform::IndexPath& indexPath) {
  if (!selectOfImagesModel_ || indexPath.item < 0 ||
      indexPath.item >= static_cast<int>(selectOfImagesModel_->options.size())) {
    return;
  }
  // A coloured picture keeps its answer: no count, no sound, no animation.
  if (tapped_.count(indexPath.item)) return;
  const auto& option = selectOfImagesModel_->options[static_cast<std::size_t>(indexPath.item)];
  if (!option) return;
  // Locked only after the checks above, since a refused tap starts no sound and nothing would
  // unlock the grid again.
  userTouchEnable_ = false;
  tapped_.insert(indexPath.item);
  if (!option->is_right) questionHasWrongTap_ = true;
  // There may be no cell to colour at this moment. The tap still counts, and
  // cellForItemAtIndexPath colours the picture from tapped_ when it next supplies the cell.
  if (auto cell = std::dynamic_pointer_cast<YQCourseTestSelectOfImagesOptionCell>(
          collectionView()->cellForItemAtIndexPath(indexPath))) {
    cell->setIsRight(option->is_right);
    cell->setIsUserSelected(true);
    platform::View::animate(
        0.2, [cell] { cell->setTransform(platform::Transform::scale(1.05, 1.05)); },
        [cell](bool) { cell->setTransform(platform::Transform::identity()); });
  }
  ++selectedOptions_;

  std::optional<std::string> sound;
  if (hasImageAddress(option->audio_url)) {
    sound = option->audio_url;
    isPlaySelectedOption_ = true;
    isPlayQuestion_ = false;
    isPlaySysAudio_ = false;
  } else {
    const auto& answerSound = option->is_right ? selectOfImagesModel_->right_audio_url
                                               : selectOfImagesModel_->wrong_audio_url;
    if (hasImageAddress(answerSound)) {
      sound = answerSound;
      isPlaySysAudio_ = true;
      isPlayQuestion_ = false;
      isPlaySelectedOption_ = false;
    }
  }
  if (sound) {
    // The speaker waits too, so that the end of this sound is always heard.
    speakerView()->setUserInteractionEnabled(false);
    playSound(*sound);
  } else {
    // With no sound to wait for, the tap is finished in the same call, which may already load the
    // next question.
    tapSoundEnded();
  }
}

// Compares the taps made with the taps needed. If two are needed, the first gives 1 >= 2 and
// unlocks the grid, the second gives 2 >= 2 and moves on.
void YQCourseTestSelectOfImagesViewController::tapSoundEnded() {
  if (selectedOptions_ >= tapsToEnd()) {
    beginNextSelectOfImagesTest();
  } else {
    userTouchEnable_ = true;
  }
}

// Closes the shown question and opens the next one, or schedules the score report. The wrong mark
// is counted first because loading a question clears it.
void YQCourseTestSelectOfImagesViewController::beginNextSelectOfImagesTest() {
  if (questionHasWrongTap_) ++finalWrongOptions_;
  // Cleared here as well, since after the last question nothing is loaded that would clear it.
  questionHasWrongTap_ = false;
  userTouchEnable_ = false;
  // With three questions, index 1 passes as 2 < 3 and loads the last one; index 2 fails as 3 < 3
  // and the run ends.
  if (currentTestIndex_ + 1 < static_cast<std::int64_t>(selectOfImages_.size())) {
    setCurrentTestIndex(currentTestIndex_ + 1);
    selectedOptions_ = 0;
    loadTestForSelectOfImagesModel(selectOfImages_[static_cast<std::size_t>(currentTestIndex_)]);
    return;
  }
  std::weak_ptr<YQCourseTestSelectOfImagesViewController> weak = self();
  endTimer_ = platform::MainQueue::shared().after(kImagesEndDelay, [weak] {
    auto screen = weak.lock();
    if (!screen) return;
    if (auto delegate = screen->delegate_.lock()) {
      delegate->selectOfImagesViewControllerDidEndTest(*screen, screen->finalScore());
    }
  });
}

// One wrong question out of three gives 2 / 3 * 100 = 66.67, cut to 66. The empty list is answered
// first to avoid dividing by zero.
std::int64_t YQCourseTestSelectOfImagesViewController::finalScore() const {
  if (selectOfImages_.empty()) return 0;
  const double count = static_cast<double>(selectOfImages_.size());
  return static_cast<std::int64_t>(
      std::trunc((count - static_cast<double>(finalWrongOptions_)) / count * 100));
}

// ---- Sounds

const std::shared_ptr<DUDurodiAudioPlayer>&
YQCourseTestSelectOfImagesViewController::audioPlayer() {
  if (!audioPlayer_) {
    // The controller owns the player, so the player is given a weak reference back to it.
    audioPlayer_ =
        DUDurodiAudioPlayer::initWithDelegate(std::weak_ptr<DUDurodiAudioPlayerDelegate>(self()));
  }
  return audioPlayer_;
}

void YQCourseTestSelectOfImagesViewController::playSound(const std::string& url) {
  auto player = audioPlayer();
  player->setAutoPlay(true);
  player->replacePlayerItemURL(url);
}

// Checks the member instead of calling audioPlayer(), so leaving a screen that made no sound
// doesn't create a player.
void YQCourseTestSelectOfImagesViewController::cancelSound() {
  if (audioPlayer_) audioPlayer_->cancelPlay();
}

void YQCourseTestSelectOfImagesViewController::jarvisAudioPlayerDidStateChange(
    DUDurodiAudioPlayer& player, long state) {
  // Reports from another player are ignored, as is one sent while the player is still being made,
  // when the member is null.
  if (&player == audioPlayer_.get()) audioStateChanged(state);
}

// The speaker can't be tapped while it animates, so a question being spoken isn't restarted
// halfway.
void YQCourseTestSelectOfImagesViewController::setSpeakerPlaying(bool playing) {
  auto speaker = speakerView();
  if (playing) {
    speaker->startAnimating();
  } else {
    speaker->stopAnimating();
  }
  speaker->setUserInteractionEnabled(!playing);
}

// Routes a player state by the flags of the sound last started. For a question, states 2 and 3
// lock the grid and animate the speaker, while 4, 5 and 6 undo both.
void YQCourseTestSelectOfImagesViewController::audioStateChanged(std::int64_t state) {
  if (isPlayQuestion_) {
    if (state == 2 || state == 3) {
      setSpeakerPlaying(true);
      userTouchEnable_ = false;
    } else if (state == 4 || state == 5 || state == 6) {
      setSpeakerPlaying(false);
      userTouchEnable_ = true;
    }
    return;
  }
  // Narrower than the question branch: state 4 does not finish a tap, so the run waits for 5 or 6
  // before it unlocks the grid or moves on.
  if ((isPlaySelectedOption_ || isPlaySysAudio_) && (state == 5 || state == 6)) {
    speakerView()->setUserInteractionEnabled(true);
    tapSoundEnded();
  }
}

// ---- The grid

int YQCourseTestSelectOfImagesViewController::numberOfItemsInSection(platform::CollectionView&,
                                                                     int) {
  return selectOfImagesModel_ ? static_cast<int>(selectOfImagesModel_->options.size()) : 0;
}

platform::CollectionViewCellPtr YQCourseTestSelectOfImagesViewController::cellForItemAtIndexPath(
    platform::CollectionView& collection, const platform::IndexPath& indexPath) {
  auto cell =
      std::static_pointer_cast<YQCourseTestSelectOfImagesOptionCell>(collection.dequeueReusableCell(
          YQCourseTestSelectOfImagesOptionCell::reuseIdentifier(), indexPath));
  const auto& option = selectOfImagesModel_->options[static_cast<std::size_t>(indexPath.item)];
  // A null option keeps its place in the grid, so item numbers go on matching positions in
  // options.
  if (!option) return cell;
  cell->setImageUrl(option->image_url);
  cell->setOptionDesc(option->sentence);
  // Puts the colour back when the grid asks again for a picture that was already tapped.
  if (tapped_.count(indexPath.item)) {
    cell->setIsRight(option->is_right);
    cell->setIsUserSelected(true);
  }
  return cell;
}

void YQCourseTestSelectOfImagesViewController::didSelectItemAtIndexPath(
    platform::CollectionView&, const platform::IndexPath& indexPath) {
  // The lock is checked here and not in selectOptionAtIndexPath, so a new caller of that method
  // has to check it too.
  if (userTouchEnable_) selectOptionAtIndexPath(indexPath);
}

void YQCourseTestSelectOfImagesViewController::willDisplayCell(platform::CollectionView&,
                                                               platform::CollectionViewCell& cell,
                                                               const platform::IndexPath&) {
  // A fade that is still attached is left to run; adding it again under the same key would restart
  // the cell from transparent.
  if (cell.layer().animationForKey("opacity")) return;
  auto fade = platform::LayerAnimation::basic("opacity");
  fade->fromValue = 0.0;
  fade->toValue = 1.0;
  fade->duration = 1.0;
  cell.layer().addAnimation(fade, "opacity");
}

std::optional<platform::Size> YQCourseTestSelectOfImagesViewController::sizeForItemAtIndexPath(
    platform::CollectionView&, platform::CollectionViewFlowLayout&,
    const platform::IndexPath& indexPath) {
  const double screenWidth = platform::Display::main().size().width;
  const auto count = selectOfImagesModel_ ? selectOfImagesModel_->options.size() : 0;
  double width = 0;
  double pictureHeight = 0;
  if (count == 2) {
    // On a screen 375 wide this gives 265 by about 149. Two such items don't fit side by side, so
    // the pair is stacked.
    width = screenWidth - 110;
    pictureHeight = width * 338 / 600;
  } else {
    // On a screen 375 wide this gives (375 - 24 - 7) / 2 = 172, and a picture height of 137.6. Two
    // items and their gap fill the 351 points between the margins exactly.
    width = (screenWidth - 2 * kImagesMargin - kItemSpacing) / 2;
    pictureHeight = width * 4 / 5;
  }
  // Stays empty for a null option or an item out of range; the label height is then worked out for
  // no caption.
  std::optional<std::string> caption;
  if (selectOfImagesModel_ && indexPath.item >= 0 && indexPath.item < static_cast<int>(count)) {
    if (const auto& option =
            selectOfImagesModel_->options[static_cast<std::size_t>(indexPath.item)])
      caption = option->sentence;
  }
  return platform::Size{width, kItemSpacing + pictureHeight +
                                   YQCourseTestSelectOfImagesOptionCell::labelHeight(caption)};
}
