/*
 * Turns taps on a detail screen into service calls and writes each good answer into the loaded
 * content. A change takes the content from the host at the tap and keeps that same object for the
 * answer, so a load in between does not move the change to another one. Answers hold `alive_`
 * weakly and check it before they touch this object. Favourite, visibility and deletion each have
 * a running flag that drops further calls until the answer is in. Offline copies go to the offline
 * manager instead.
 */
#include "content/YQContentActions.h"

#include <algorithm>
#include <cmath>

#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "service/YQContentApi.h"
#include "service/YQFavoriteApi.h"
#include "store/YQOfflineKeyManager.h"
#include "store/YQOfflineManager.h"
#include "store/YQOfflineModel.h"

std::function<void()> YQContentActions::contentSectionReload(
    std::weak_ptr<platform::TableView> table) {
  return [table = std::move(table)] {
    auto shown = table.lock();
    // Section 1 is the second section, so a table with none or one has nothing to reload at that
    // index.
    if (!shown || shown->numberOfSections() < 2) return;
    platform::View::performWithoutAnimation([&] { shown->reloadSections({1}); });
  };
}

YQContentActions::YQContentActions(Host host) : host_(std::move(host)) {}

YQContentActions::~YQContentActions() = default;

std::shared_ptr<YQContentDetailModel> YQContentActions::content() const {
  return host_.content ? host_.content() : nullptr;
}

const std::shared_ptr<YQContentApi>& YQContentActions::contentApi() {
  if (!host_.contentApi) host_.contentApi = std::make_shared<YQContentApi>();
  return host_.contentApi;
}

const std::shared_ptr<YQFavoriteApi>& YQContentActions::favoriteApi() {
  if (!favoriteApi_) favoriteApi_ = std::make_shared<YQFavoriteApi>();
  return favoriteApi_;
}

bool YQContentActions::isContentLiked(const YQContentModel& content) {
  // No status reads as not liked, as the likes row shows it.
  return content.praise_status && *content.praise_status != 0;
}

void YQContentActions::likeAction() {
  auto loaded = content();
  if (!loaded) return;
  if (isContentLiked(*loaded)) {
    dislikeContent();
  } else {
    likeContent();
  }
}

void YQContentActions::likeContent() { changePraise(true); }

void YQContentActions::dislikeContent() { changePraise(false); }

void YQContentActions::changePraise(bool like) {
  auto loaded = content();
  if (!loaded) return;
  std::weak_ptr<bool> alive = alive_;
  auto done = [this, alive, loaded, like](bool ok) {
    // The lock fails once `alive_` has gone with this object, so it has to come before any use of
    // a member.
    if (!alive.lock()) return;
    if (!ok) {
      YQTool::showMessage(kBusyMessage);
      return;
    }
    loaded->praise_status = like ? 1 : 0;
    // A missing count starts from 0 and a fraction is cut off first: a like takes 7.6 to 8, and an
    // unlike of a missing count gives -1, which the next statement lifts to 0.
    const double count = std::trunc(loaded->praise.value_or(0)) + (like ? 1 : -1);
    // An unlike never takes the count below nothing.
    loaded->praise = std::max(0.0, count);
    if (host_.reloadContentSection) host_.reloadContentSection();
  };
  contentApi()->setShowProgressView(false);
  if (like) {
    contentApi()->likeContentWithId(loaded->content_id, done);
  } else {
    contentApi()->unlikeContentWithId(loaded->content_id, done);
  }
}

void YQContentActions::favoriteAction() {
  auto loaded = content();
  if (!loaded) return;
  if (loaded->collection_status == "1") {
    deleteFavorite();
  } else {
    addFavorite();
  }
}

// Adding and removing share `favoriteRunning_`, so a removal cannot start while an add is
// unanswered, nor the other way round.
void YQContentActions::addFavorite() {
  auto loaded = content();
  if (!loaded || favoriteRunning_) return;
  favoriteRunning_ = true;
  std::weak_ptr<bool> alive = alive_;
  favoriteApi()->addFavoriteWithContentId(loaded->content_id, [this, alive, loaded](bool ok) {
    if (!alive.lock()) return;
    // Cleared before the result is looked at, so a failed call also lets the next tap through.
    favoriteRunning_ = false;
    if (!ok) {
      YQTool::showMessage(kBusyMessage);
      return;
    }
    YQTool::showCompleteMessage("已成功收藏", nullptr);
    loaded->collection_status = "1";
    if (host_.reloadContentSection) host_.reloadContentSection();
  });
}

void YQContentActions::deleteFavorite() {
  auto loaded = content();
  if (!loaded || favoriteRunning_) return;
  favoriteRunning_ = true;
  std::weak_ptr<bool> alive = alive_;
  favoriteApi()->deleteFavoriteWithContentId(loaded->content_id, [this, alive, loaded](bool ok) {
    if (!alive.lock()) return;
    favoriteRunning_ = false;
    if (!ok) {
      YQTool::showMessage(kBusyMessage);
      return;
    }
    YQTool::showMessage("已取消收藏");
    loaded->collection_status = "0";
    if (host_.reloadContentSection) host_.reloadContentSection();
  });
}

void YQContentActions::updateVisibleState() {
  auto loaded = content();
  if (!loaded || visibilityRunning_) return;
  visibilityRunning_ = true;
  // Whatever is not "1" counts as closed here, so the service is asked for "1"; from "1" it is
  // asked for "0".
  const std::string open = loaded->is_open == "1" ? "0" : "1";
  if (host_.visibilityHidesProgress) contentApi()->setShowProgressView(false);
  std::weak_ptr<bool> alive = alive_;
  contentApi()->updateVisibleWithId(loaded->content_id, open, [this, alive, loaded](bool ok) {
    if (!alive.lock()) return;
    visibilityRunning_ = false;
    if (!ok) {
      YQTool::showMessage(kChangeFailedMessage);
      return;
    }
    YQTool::showMessage("状态更新成功");
    // Flipped from its value now; the sheet shows it the next time it is set up.
    loaded->is_open = loaded->is_open == "1" ? "0" : "1";
  });
}

// A good answer sets `deleted_` for good, so a tap while the message is still up sends no second
// deletion. A failed one clears only the running flag and can be tried again.
void YQContentActions::deleteContent() {
  auto loaded = content();
  if (!loaded || deleteRunning_ || deleted_) return;
  deleteRunning_ = true;
  contentApi()->setShowProgressView(false);
  std::weak_ptr<bool> alive = alive_;
  // Taken apart from `this`, because the message's completion may run after the actions are gone
  // and needs nothing but the screen.
  std::weak_ptr<platform::ViewController> screen = host_.screen;
  contentApi()->deleteWithId(loaded->content_id, [this, alive, screen](bool ok) {
    if (!alive.lock()) return;
    deleteRunning_ = false;
    if (!ok) {
      YQTool::showMessage(kChangeFailedMessage);
      return;
    }
    deleted_ = true;
    // Posted before the message rather than in its completion, so listeners hear of the deletion
    // even when the screen closes first.
    platform::NotificationCenter::defaultCenter().post(kContentChangedNotification);
    YQTool::showMessage("内容删除成功", [screen] {
      auto shown = screen.lock();
      if (!shown) return;
      if (auto navigation = shown->navigationController()) navigation->popViewController(true);
    });
  });
}

bool YQContentActions::isContentOfflined(const YQContentModel& content) {
  return YQOfflineManager::manager().isExistObject(
      YQOfflineKeyManager::keyWithSource(YQOfflineKeyManager::Source::Content, content.content_id));
}

void YQContentActions::addAudioOffline() {
  auto loaded = content();
  if (!loaded || YQTool::isEmptyString(loaded->radio_url)) return;
  addOffline(loaded, loaded->radio_url);
}

void YQContentActions::addVideoOffline(const std::vector<DUDurodiVideoModel>& source,
                                       OfflineSourceRule rule) {
  auto loaded = content();
  if (!loaded) return;
  // The first fit in list order wins, not the best type: a "高清" entry ahead of an "原始" one is
  // taken. With an entry of another type that has an address, followed by an "原始" one,
  // OriginalOrHigh takes the second and OriginalHighOrAnyAddress the first. A type match is enough
  // by itself, so the chosen entry may have no address.
  const auto chosen = std::find_if(source.begin(), source.end(), [rule](const auto& entry) {
    if (entry.type == "原始" || entry.type == "高清") return true;
    return rule == OfflineSourceRule::OriginalHighOrAnyAddress && entry.sourceURL.has_value();
  });
  if (chosen == source.end()) return;
  addOffline(loaded, chosen->sourceURL);
}

void YQContentActions::addOffline(const std::shared_ptr<YQContentDetailModel>& loaded,
                                  const std::optional<std::string>& address) {
  auto record = YQOfflineModel::initWithContent(*loaded, address);
  if (!record || !record->offline_key) return;
  // A record the manager does not take ends here, without message or reload.
  if (!YQOfflineManager::manager().addObject(record, *record->offline_key)) return;
  YQTool::showCompleteMessage(kOfflineAddedMessage, nullptr);
  std::weak_ptr<bool> alive = alive_;
  // Queued, so the row reads the stored record.
  platform::MainQueue::shared().async([this, alive] {
    if (alive.lock() && host_.reloadContentSection) host_.reloadContentSection();
  });
}
