#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

// A picture book drawn as a small object: a grey block of pages showing 3 pt right of and
// below the cover, a dark veil with a lock over a locked book, and a read badge on the cover's
// top-left corner. The right-hand corners of the cover, pages and veil are rounded (7 pt).
class YQBookView : public platform::View {
 public:
  static constexpr double kCornerRadius = 7;

  YQBookView();

  const std::shared_ptr<platform::View>& coverBackView() const { return coverBackView_; }
  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::View>& coverFrontView() const { return coverFrontView_; }
  const std::shared_ptr<platform::ImageView>& lockedView() const { return lockedView_; }
  const std::shared_ptr<platform::ImageView>& readedView() const { return readedView_; }
  const std::shared_ptr<platform::ShapeLayer>& coverShape() const { return coverShape_; }
  const std::shared_ptr<platform::ShapeLayer>& backShape() const { return backShape_; }
  const std::shared_ptr<platform::ShapeLayer>& frontShape() const { return frontShape_; }

  bool isLocked() const { return locked_; }
  void setLocked(bool locked);
  bool isReaded() const { return readed_; }
  void setReaded(bool readed);

  void updateConstraints() override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::View> coverBackView_;
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::View> coverFrontView_;
  std::shared_ptr<platform::ImageView> lockedView_;
  std::shared_ptr<platform::ImageView> readedView_;
  std::shared_ptr<platform::ShapeLayer> coverShape_ = std::make_shared<platform::ShapeLayer>();
  std::shared_ptr<platform::ShapeLayer> backShape_ = std::make_shared<platform::ShapeLayer>();
  std::shared_ptr<platform::ShapeLayer> frontShape_ = std::make_shared<platform::ShapeLayer>();
  bool locked_ = false;
  bool readed_ = false;
};
