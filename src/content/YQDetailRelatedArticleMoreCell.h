#pragma once

#include <memory>
#include <string>

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// The row that asks for the next page of related contents: "查看更多" with an arrow, a
// spinner in the arrow's place while loading, "没有更多了" when nothing follows. The screen
// sets `loading` before `noMore`.
class YQDetailRelatedArticleMoreCell : public platform::TableViewCell {
 public:
  YQDetailRelatedArticleMoreCell(platform::TableViewCellStyle style, std::string identifier);
  static std::string reuseIdentifier() { return "YQDetailRelatedArticleMoreCell"; }
  std::string className() const override { return reuseIdentifier(); }

  bool loading() const { return loading_; }
  void setLoading(bool loading);
  bool noMore() const { return noMore_; }
  void setNoMore(bool noMore);

  const std::shared_ptr<platform::Label>& moreLabel() const { return moreLabel_; }
  const std::shared_ptr<platform::ImageView>& moreView() const { return moreView_; }
  const std::shared_ptr<platform::ActivityIndicator>& loadingView();

  using TableViewCell::updateConstraints;
  void updateConstraints() override;

 private:
  bool loading_ = false;
  bool noMore_ = false;
  std::shared_ptr<platform::Label> moreLabel_;
  std::shared_ptr<platform::ImageView> moreView_;
  std::shared_ptr<platform::ActivityIndicator> loadingView_;
};
