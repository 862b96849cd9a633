#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/DUDurodiVideoModel.h"
#include "records/YQContentDetailModel.h"

namespace platform {
class TableView;
class ViewController;
}  // namespace platform
class YQContentApi;
class YQFavoriteApi;

// What the two content detail screens do to their loaded content: like and unlike, favourite,
// visibility in the reading circle, deletion of one's own content, and its offline copy. Each
// asks the service, then changes the loaded content in place and has the screen reload its
// content section.
class YQContentActions {
 public:
  static constexpr const char* kContentChangedNotification =
      "com.syw.addNewContentSuccessNotification";
  static constexpr const char* kBusyMessage = "额，服务器在忙~~";
  static constexpr const char* kChangeFailedMessage = "额，服务器忙~~";
  static constexpr const char* kOfflineAddedMessage = "已加入离线列表";

  // Which source the video offline copy takes.
  enum class OfflineSourceRule {
    OriginalOrHigh,           // the first "原始" or "高清"
    OriginalHighOrAnyAddress  // the first "原始", "高清" or with an address
  };

  struct Host {
    std::weak_ptr<platform::ViewController> screen;
    std::function<std::shared_ptr<YQContentDetailModel>()> content;
    // Section 1 ("content") without animation.
    std::function<void()> reloadContentSection;
    // The screen's content service object; the actions make their own when it has none.
    std::shared_ptr<YQContentApi> contentApi;
    // Whether the visibility call turns the service object's progress overlay off (the video
    // screen leaves it as its last call left it).
    bool visibilityHidesProgress = true;
  };

  // The `reloadContentSection` of a detail screen's table (held weakly): section 1 without
  // animation, when the table has it.
  static std::function<void()> contentSectionReload(std::weak_ptr<platform::TableView> table);

  explicit YQContentActions(Host host);
  ~YQContentActions();

  // The likes row: an unlike when the content counts as liked, else a like.
  void likeAction();
  void likeContent();
  void dislikeContent();
  // The favourite action: removes when `collection_status` is "1", else adds.
  void favoriteAction();
  void addFavorite();
  void deleteFavorite();
  void updateVisibleState();
  void deleteContent();

  static bool isContentLiked(const YQContentModel& content);
  static bool isContentOfflined(const YQContentModel& content);
  void addAudioOffline();
  // The offline record of a video from its sources; nothing when no source fits the rule.
  void addVideoOffline(const std::vector<DUDurodiVideoModel>& source, OfflineSourceRule rule);

  bool isFavoriteRunning() const { return favoriteRunning_; }
  bool isVisibilityRunning() const { return visibilityRunning_; }
  bool isDeleteRunning() const { return deleteRunning_; }

 private:
  std::shared_ptr<YQContentDetailModel> content() const;
  void addOffline(const std::shared_ptr<YQContentDetailModel>& content,
                  const std::optional<std::string>& address);
  const std::shared_ptr<YQContentApi>& contentApi();
  const std::shared_ptr<YQFavoriteApi>& favoriteApi();
  void changePraise(bool like);

  Host host_;
  std::shared_ptr<YQFavoriteApi> favoriteApi_;
  bool favoriteRunning_ = false;
  bool visibilityRunning_ = false;
  bool deleteRunning_ = false;
  bool deleted_ = false;
  // Answers that arrive after the actions are gone do nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
