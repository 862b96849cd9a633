#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Observable.h"
#include "platform/ui/ViewController.h"
#include "player/DUDurodiAudioPlayer.h"
#include "player/YQLRCModel.h"
#include "player/YQMusicPlayerMusicListViewDelegate.h"
#include "playerscreens/YQLockScreenControls.h"
#include "playerscreens/YQMusicPlayerViewControllerDelegate.h"

namespace platform {
class BarButtonItem;
class Button;
class Control;
class ImageView;
class View;
}  // namespace platform

class YQClassroomCourseAutoSwitchDialogView;
class YQMusicPlayerControlView;
class YQMusicPlayerCoverView;
class YQMusicPlayerLrcView;
class YQMusicPlayerMusicListView;
class YQPlayerModel;

// The full-screen player of a list of audios: a blurred cover background, the turning cover or
// the lyrics, the control strip and the track list. It skips items that must be bought and
// offers the book, adds the item to the offline list, shows the item on the lock screen, and for
// the course page reports played time and hands over to the course's next step.
class YQMusicPlayerViewController : public platform::ViewController,
                                    public DUDurodiAudioPlayerDelegate,
                                    public YQMusicPlayerMusicListViewDelegate {
 public:
  using Items = std::vector<std::shared_ptr<YQPlayerModel>>;
  static constexpr long kSourceCoursePage = 0;
  static constexpr long kSourceBookDetail = 1;
  static constexpr const char* kPageName = "course.audios";
  // A lyric line is followed from this long after its time.
  static constexpr double kLrcLead = 0.4;
  static constexpr double kLrcFade = 0.1;

  static std::shared_ptr<YQMusicPlayerViewController> initWithPlayerItemLs(Items items,
                                                                           long sourceFrom);
  YQMusicPlayerViewController(Items items, long sourceFrom);
  ~YQMusicPlayerViewController() override;

  const Items& playerItems() const { return playerItems_; }
  // An equal list starts over; another list is only stored.
  void setPlayerItems(Items items);
  // Starts the first playable item (when the screen is the one shown).
  void reloadPlayItems();
  long sourceFrom() const { return sourceFrom_; }
  bool isPresented() const { return isPresented_; }
  void setIsPresented(bool presented) { isPresented_ = presented; }
  std::weak_ptr<YQMusicPlayerViewControllerDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<YQMusicPlayerViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::optional<std::string>& isbn_id() const { return isbn_id_; }
  void setIsbn_id(const std::optional<std::string>& id) { isbn_id_ = id; }
  const std::optional<std::string>& bookname() const { return bookname_; }
  void setBookname(const std::optional<std::string>& name) { bookname_ = name; }
  const std::optional<std::string>& buyUrl() const { return buyUrl_; }
  void setBuyUrl(const std::optional<std::string>& url) { buyUrl_ = url; }
  int nextAutoSwitchProgress() const { return nextAutoSwitchProgress_; }
  void setNextAutoSwitchProgress(int step) { nextAutoSwitchProgress_ = step; }

  // Observable state; every assignment notifies.
  platform::Observable<long> loopType{0};  // 0 the list, 1 the item
  platform::Observable<bool> playing{false};

  long currentIndex() const { return currentIndex_; }
  bool showLrcView() const { return showLrcView_; }
  bool shouldAutoTransform() const { return shouldAutoTransform_; }
  bool backwardFlag() const { return backwardFlag_; }
  const std::vector<std::shared_ptr<YQLRCModel>>& lrcSource() const { return lrcSource_; }

  // Made on first use.
  const std::shared_ptr<DUDurodiAudioPlayer>& player();
  const std::shared_ptr<DUDurodiAudioPlayer>& currentPlayer() const { return player_; }
  const std::shared_ptr<YQMusicPlayerCoverView>& coverView();
  const std::shared_ptr<YQMusicPlayerLrcView>& lrcView();
  const std::shared_ptr<YQMusicPlayerControlView>& controlView();
  const std::shared_ptr<YQMusicPlayerMusicListView>& musicListView();
  const std::shared_ptr<YQClassroomCourseAutoSwitchDialogView>& autoSwitchDialogView();
  const std::shared_ptr<platform::ImageView>& backgroundView() const { return backgroundView_; }
  const std::shared_ptr<platform::BarButtonItem>& backItem() const { return backItem_; }
  const std::shared_ptr<platform::Button>& lrcButton() const { return lrcButton_; }
  const std::shared_ptr<platform::Button>& offlineButton() const { return offlineButton_; }

  // Actions of the controls.
  void loopAction(platform::Control&);
  void forwardAction(platform::Control&);  // the previous item
  void playAction(platform::Control&);
  void backwardAction(platform::Control&);  // the next item
  void showListAction(platform::Control&);
  void playSliderBeginScrubbing(platform::Control&);
  void playSliderScrub(platform::Control&);
  void playSliderEndScrubbing(platform::Control&);
  void lrcAction(platform::Control&);
  void offlineAction(platform::Control&);
  // Stops playing and closes.
  void dismiss();

  // The audio player's reports.
  void jarvisAudioPlayerDidStartLoad(DUDurodiAudioPlayer&) override;
  void jarvisAudioPlayerDidEndLoad(DUDurodiAudioPlayer&) override;
  void jarvisAudioPlayerDidStateChange(DUDurodiAudioPlayer&, long state) override;
  void jarvisAudioPlayerCurrentTime(DUDurodiAudioPlayer&, double seconds) override;
  // The track list's pick.
  void musicPlayerMusicListView(YQMusicPlayerMusicListView&,
                                const std::shared_ptr<YQPlayerModel>& music) override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  std::string className() const override { return "YQMusicPlayerViewController"; }

 private:
  std::shared_ptr<YQMusicPlayerViewController> self();
  void buildViews();
  void observeState();
  void observeNotifications();
  bool isDisplayed();
  void start();
  void playMusic(const std::shared_ptr<YQPlayerModel>& item);
  void playNext();
  void playPrevious();
  void itemDidEnd();
  void itemDidFail();
  void showAutoSwitchDialog();
  void showBuyMessageForAllInVisible(bool all);
  void scrollLrcWithCurrentTime(double seconds);
  void applyBarLook();
  void close(bool animated);
  void closeAtOnce();
  void enterBackground();
  void removeLockScreen();
  void tellDelegate(const std::function<void(YQMusicPlayerViewControllerDelegate&)>& message);
  bool hasVisibleItem() const;
  std::shared_ptr<YQPlayerModel> currentItem() const;

  Items playerItems_;
  long sourceFrom_;
  bool isPresented_ = false;
  std::weak_ptr<YQMusicPlayerViewControllerDelegate> delegate_;
  std::optional<std::string> isbn_id_;
  std::optional<std::string> bookname_;
  std::optional<std::string> buyUrl_;
  int nextAutoSwitchProgress_ = 0;

  long currentIndex_ = 0;
  bool showLrcView_ = false;
  bool shouldAutoTransform_ = true;
  bool backwardFlag_ = false;
  bool isSeeking_ = false;
  bool closed_ = false;
  // Items that failed one after the other, since one last became ready.
  long failedInRow_ = 0;
  // Which item's lyrics an answer belongs to.
  unsigned long lrcGeneration_ = 0;
  std::vector<std::shared_ptr<YQLRCModel>> lrcSource_;
  // Guards the list and the index while the lock-screen information is read.
  mutable std::mutex lock_;

  std::shared_ptr<DUDurodiAudioPlayer> player_;
  std::shared_ptr<YQMusicPlayerCoverView> coverView_;
  std::shared_ptr<YQMusicPlayerLrcView> lrcView_;
  std::shared_ptr<YQMusicPlayerControlView> controlView_;
  std::shared_ptr<YQMusicPlayerMusicListView> musicListView_;
  std::shared_ptr<YQClassroomCourseAutoSwitchDialogView> autoSwitchDialogView_;
  std::shared_ptr<platform::ImageView> backgroundView_;
  std::shared_ptr<platform::BarButtonItem> backItem_;
  std::shared_ptr<platform::Button> lrcButton_;
  std::shared_ptr<platform::Button> offlineButton_;
  std::shared_ptr<int> observations_ = std::make_shared<int>(0);
  YQLockScreenControls lockScreenControls_;
};
