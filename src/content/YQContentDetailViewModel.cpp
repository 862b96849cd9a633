/*
 * Loads one content, its related articles and its comments by content id, and carries out the
 * changes a user makes to it, putting the results in fields. Answers hold the view model weakly
 * and do nothing once it is gone. The articles and comments are paged: a pager hands out a
 * request, takes the page back with it, and its items are then copied to the field. Related
 * articles need the content to be loaded first, since they are found by its book.
 */
#include "content/YQContentDetailViewModel.h"

#include "foundation/YQTool.h"
#include "platform/base/NotificationCenter.h"
#include "service/YQCommentApi.h"
#include "service/YQContentApi.h"
#include "service/YQFavoriteApi.h"

YQContentDetailViewModel::YQContentDetailViewModel(std::string contentId)
    : contentId_(std::move(contentId)),
      api_(std::make_shared<YQContentApi>()),
      favoriteApi_(std::make_shared<YQFavoriteApi>()),
      commentApi_(std::make_shared<YQCommentApi>()) {}

YQContentDetailViewModel::~YQContentDetailViewModel() = default;

// Wraps a change's success step for the service. The step gets the live view model as an argument
// and so captures nothing itself, and the local shared pointer keeps the object alive while it
// runs. A failure shows the message and leaves the fields as they were.
std::function<void(bool)> YQContentDetailViewModel::outcome(
    std::function<void(YQContentDetailViewModel&)> success) {
  return [weak = weakSelf(), success = std::move(success)](bool ok) {
    auto self = weak.lock();
    if (!self) return;
    if (!ok) {
      YQTool::showMessage(kFailureMessage);
      return;
    }
    success(*self);
  };
}

void YQContentDetailViewModel::loadContent() {
  api_->getDetailWithId(contentId_, [weak = weakSelf()](std::shared_ptr<YQContentDetailModel> model,
                                                        std::optional<std::string> code) {
    auto self = weak.lock();
    if (!self) return;
    // One of the two fields is always emptied: a model clears an earlier error code, and a failed
    // load drops the earlier model and keeps the code.
    if (model) {
      self->detailModel = std::move(model);
      self->errorCode = std::nullopt;
    } else {
      self->detailModel = nullptr;
      self->errorCode = std::move(code);
    }
  });
}

void YQContentDetailViewModel::loadRelateArticles() {
  const auto& model = detailModel.get();
  // Without a loaded content that names its book by both id and name there is nothing to ask for.
  // A completed list is not asked for again either.
  if (!model || YQTool::isEmptyString(model->goods_id) ||
      YQTool::isEmptyString(model->goods_name) || articles_.isComplete()) {
    return;
  }
  const auto request = articles_.next();
  if (!request) return;
  api_->getArticlesWithBookId(
      model->goods_id, model->content_id, request->cursor.value_or("0"),
      [weak = weakSelf(), request = *request](List<YQContentModel> page, std::string next) {
        auto self = weak.lock();
        // The page goes back together with the request that asked for it. When the pager refuses
        // it, the list in the field stays as it is.
        if (!self || !self->articles_.apply(request, std::move(page), std::move(next))) return;
        self->relateArticles = self->articles_.items;
      });
}

// Needs only the content id, so it can run before the content itself is loaded.
void YQContentDetailViewModel::loadComments() {
  const auto request = comments_.next();
  if (!request) return;
  commentApi_->getWithContentId(
      contentId_, request->cursor.value_or("0"),
      [weak = weakSelf(), request = *request](List<YQCommentModel> page, std::string next) {
        auto self = weak.lock();
        if (!self || !self->comments_.apply(request, std::move(page), std::move(next))) return;
        self->relateComments = self->comments_.items;
      });
}

void YQContentDetailViewModel::likeContent() {
  api_->likeContentWithId(contentId_, outcome([](YQContentDetailViewModel& self) {
                            // The model is read when the answer arrives, so a content loaded
                            // meanwhile is the one changed. With none loaded, only `liked`
                            // changes. A missing count becomes 1.
                            if (const auto& model = self.detailModel.get()) {
                              model->praise_status = 1;
                              model->praise = model->praise.value_or(0) + 1;
                            }
                            self.liked = true;
                          }));
}

void YQContentDetailViewModel::dislikeContent() {
  api_->unlikeContentWithId(contentId_, outcome([](YQContentDetailViewModel& self) {
                              if (const auto& model = self.detailModel.get()) {
                                model->praise_status = 0;
                                // A count never goes below nobody.
                                model->praise = std::max(0.0, model->praise.value_or(0) - 1);
                              }
                              self.liked = false;
                            }));
}

void YQContentDetailViewModel::addFavorite() {
  favoriteApi_->addFavoriteWithContentId(contentId_, [weak = weakSelf()](bool ok) {
    auto self = weak.lock();
    if (!self) return;
    if (!ok) {
      YQTool::showMessage(kFailureMessage);
      return;
    }
    YQTool::showCompleteMessage("已成功收藏", nullptr);
    // The request goes by content id, so `favorited` is set even when no content is loaded to
    // carry the status.
    if (const auto& model = self->detailModel.get()) model->collection_status = "1";
    self->favorited = true;
  });
}

void YQContentDetailViewModel::deleteFavorite() {
  favoriteApi_->deleteFavoriteWithContentId(contentId_, outcome([](YQContentDetailViewModel& self) {
                                              YQTool::showMessage("已取消收藏");
                                              if (const auto& model = self.detailModel.get())
                                                model->collection_status = "0";
                                              self.favorited = false;
                                            }));
}

void YQContentDetailViewModel::updateVisibleState() {
  const auto& model = detailModel.get();
  const bool open = model && model->is_open == "1";
  api_->updateVisibleWithId(contentId_, open ? "0" : "1",
                            outcome([](YQContentDetailViewModel& self) {
                              YQTool::showMessage("状态更新成功");
                              // Stays true when no content is loaded, which matches the "1" sent
                              // in that case. With a content at "1" the call sends "0", the record
                              // turns to "0" and `isVisible` becomes false.
                              bool nowOpen = true;
                              if (const auto& record = self.detailModel.get()) {
                                record->is_open = record->is_open == "1" ? "0" : "1";
                                nowOpen = record->is_open == "1";
                              }
                              self.isVisible = nowOpen;
                            }));
}

void YQContentDetailViewModel::deleteContent() {
  api_->deleteWithId(contentId_, outcome([](YQContentDetailViewModel& self) {
                       platform::NotificationCenter::defaultCenter().post(kDeletedNotification);
                       // Listeners are told at once, but `deleted` waits for the message's
                       // completion. That may outlive the view model, so it takes a weak pointer
                       // of its own.
                       YQTool::showMessage("内容删除成功", [weak = self.weakSelf()] {
                         if (auto alive = weak.lock()) alive->deleted = true;
                       });
                     }));
}
