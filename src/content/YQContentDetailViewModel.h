#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/YQDetailPagedList.h"
#include "platform/base/Observable.h"
#include "records/YQCommentModel.h"
#include "records/YQContentDetailModel.h"
#include "records/YQContentModel.h"

class YQCommentApi;
class YQContentApi;
class YQFavoriteApi;

// The operations of one content's detail without a screen: each starts one service call and
// reports its outcome as a change of an observable property on the main queue. Answers hold
// the model weakly: one that arrives after it is gone changes nothing. No overlay is shown.
class YQContentDetailViewModel : public std::enable_shared_from_this<YQContentDetailViewModel> {
 public:
  static constexpr const char* kDeletedNotification = "com.syw.addNewContentSuccessNotification";
  static constexpr const char* kFailureMessage = "服务异常，请稍后尝试";

  template <class T>
  using List = std::vector<std::shared_ptr<T>>;

  explicit YQContentDetailViewModel(std::string contentId);
  ~YQContentDetailViewModel();
  YQContentDetailViewModel(const YQContentDetailViewModel&) = delete;
  YQContentDetailViewModel& operator=(const YQContentDetailViewModel&) = delete;

  const std::string& contentId() const { return contentId_; }

  platform::Observable<std::shared_ptr<YQContentDetailModel>> detailModel;
  platform::Observable<std::optional<std::string>> errorCode;
  platform::Observable<bool> liked{false};
  platform::Observable<bool> favorited{false};
  platform::Observable<bool> isVisible{false};
  platform::Observable<bool> deleted{false};
  platform::Observable<List<YQContentModel>> relateArticles;
  platform::Observable<List<YQCommentModel>> relateComments;

  // What has been collected so far, and the cursors.
  const List<YQContentModel>& articles() const { return articles_.items; }
  const std::optional<std::string>& relatedArticlesIndex() const {
    return articles_.pages.cursor();
  }
  const List<YQCommentModel>& comments() const { return comments_.items; }
  const std::optional<std::string>& currentIndex() const { return comments_.pages.cursor(); }

  void loadContent();
  // Nothing: kept for callers that refresh everything.
  void reloadAll() {}
  void loadRelateArticles();
  void loadComments();
  void likeContent();
  void dislikeContent();
  void addFavorite();
  void deleteFavorite();
  void updateVisibleState();
  void deleteContent();

 private:
  std::weak_ptr<YQContentDetailViewModel> weakSelf() { return weak_from_this(); }
  // A yes/no answer: `success` on yes, the failure message on no; nothing once gone.
  std::function<void(bool)> outcome(std::function<void(YQContentDetailViewModel&)> success);

  std::string contentId_;
  std::shared_ptr<YQContentApi> api_;
  std::shared_ptr<YQFavoriteApi> favoriteApi_;
  std::shared_ptr<YQCommentApi> commentApi_;
  YQDetailPagedList<YQContentModel> articles_;
  YQDetailPagedList<YQCommentModel> comments_;
};
