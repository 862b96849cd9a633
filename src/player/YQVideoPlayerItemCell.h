#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TableViewCell.h"
#include "player/YQPlayerModel.h"

// A row of the videos screen's list: a card with the number, the wrapping title and a lock for
// an item that must be bought; the playing item in yellow (the lock decides first). Only the
// card's top corners are round.
class YQVideoPlayerItemCell : public platform::TableViewCell {
 public:
  static constexpr double kCornerRadius = 5;
  static std::string reuseIdentifier() { return "YQVideoPlayerItemCell"; }

  YQVideoPlayerItemCell(platform::TableViewCellStyle style, std::string identifier);

  const std::shared_ptr<YQPlayerModel>& model() const { return model_; }
  void setModel(std::shared_ptr<YQPlayerModel> model);
  long index() const { return index_; }
  void setIndex(long index);

  const std::shared_ptr<platform::View>& bgView() const { return bgView_; }
  const std::shared_ptr<platform::Label>& numLabel() const { return numLabel_; }
  const std::shared_ptr<platform::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<platform::ImageView>& lockedView() const { return lockedView_; }
  const std::shared_ptr<platform::ShapeLayer>& cornerLayer() const { return cornerLayer_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<YQPlayerModel> model_;
  long index_ = 0;
  std::shared_ptr<platform::View> bgView_;
  std::shared_ptr<platform::Label> numLabel_;
  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<platform::ImageView> lockedView_;
  std::shared_ptr<platform::ShapeLayer> cornerLayer_;
};
