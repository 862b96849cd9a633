#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classroom/YQSelectBabyAgeViewControllerDelegate.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ViewController.h"

class YQChannelModel;
class YQClassroomApi;
namespace platform {
class Button;
class Control;
class RefreshControl;
}  // namespace platform

// The channel classroom: a child-age channel chosen from a drop-down in the title, and its
// sub-channels as a grid in two groups, the book lists ("书单") and the other channels ("频道").
// Any item opens its book list. The last lists shown are kept on disk and shown at once when the
// screen opens again; the service's lists replace them two seconds later.
class YQClassroomViewController : public platform::ViewController,
                                  public platform::CollectionViewDataSource,
                                  public platform::CollectionViewDelegateFlowLayout,
                                  public YQSelectBabyAgeViewControllerDelegate {
 public:
  using Channels = std::vector<std::shared_ptr<YQChannelModel>>;
  static constexpr const char* kLocalTable = "YQClassroomViewController";
  // The keys of its stored copy, each followed by "_" and the account's id.
  static constexpr const char* kAgesKey = "babyAges";
  static constexpr const char* kBookListKey = "bookList";
  static constexpr const char* kChannelsKey = "channels";
  static constexpr const char* kSelectedChannelKey = "selectedBabyChannel";
  // Set once the copies every account once shared are removed.
  static constexpr const char* kSharedCopiesRemovedKey = "com.syw.classroom.sharedCopiesRemoved";
  static constexpr const char* kLoadFailed = "获取内容失败！";
  static constexpr double kCachedLoadDelay = 2;
  static inline const char* const kBookListTitle = "书单";
  static inline const char* const kChannelTitle = "频道";

  // The item sizes on a screen this wide.
  static platform::Size sizeForChannelItem(double screenWidth);
  static platform::Size sizeForOfferBookItem(double screenWidth);

  YQClassroomViewController();
  ~YQClassroomViewController() override;

  Channels& babyAges() { return babyAges_; }
  Channels& bookList() { return bookList_; }
  Channels& channels() { return channels_; }
  const std::shared_ptr<YQChannelModel>& selectedBabyChannel() const {
    return selectedBabyChannel_;
  }
  const std::shared_ptr<platform::CollectionView>& collectionView();
  const std::shared_ptr<platform::RefreshControl>& refreshControl();
  const std::shared_ptr<platform::Button>& channelDropdown();

  void selectBabyAgeChannel(const std::shared_ptr<YQChannelModel>& channel) override;
  void showBabyController(platform::Control& sender);
  void refreshChannels();
  void loadBabyChannels();
  void loadHomeChannelsWithId(const std::optional<std::string>& channelId);
  void fetchWithLocal();
  void saveToLocal();
  void updateChannelDropdown();

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  int numberOfSectionsInCollectionView(platform::CollectionView&) override;
  int numberOfItemsInSection(platform::CollectionView&, int section) override;
  platform::CollectionViewCellPtr cellForItemAtIndexPath(platform::CollectionView&,
                                                         const platform::IndexPath&) override;
  std::shared_ptr<platform::CollectionReusableView> viewForSupplementaryElementOfKind(
      platform::CollectionView&, const std::string& kind, const platform::IndexPath&) override;
  std::optional<platform::Size> sizeForItemAtIndexPath(platform::CollectionView&,
                                                       platform::CollectionViewFlowLayout&,
                                                       const platform::IndexPath&) override;
  std::optional<platform::Size> referenceSizeForHeaderInSection(platform::CollectionView&,
                                                                platform::CollectionViewFlowLayout&,
                                                                int section) override;
  void didSelectItemAtIndexPath(platform::CollectionView&, const platform::IndexPath&) override;

  std::string className() const override { return "YQClassroomViewController"; }

 private:
  std::weak_ptr<YQClassroomViewController> weakSelf();
  YQClassroomApi& api();
  bool isBookListSection(int section) const;
  const Channels& channelsOfSection(int section) const;

  Channels babyAges_;
  Channels bookList_;
  Channels channels_;
  std::shared_ptr<YQChannelModel> selectedBabyChannel_;
  std::shared_ptr<platform::CollectionView> collectionView_;
  std::shared_ptr<platform::RefreshControl> refreshControl_;
  std::shared_ptr<platform::Button> channelDropdown_;
  std::unique_ptr<YQClassroomApi> api_;
};
