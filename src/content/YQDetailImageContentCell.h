#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/YQTool.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/TableViewCell.h"
#include "records/YQContentDetailModel.h"

// The pictures of a content in a grid (one picture at full width), with its text below.
class YQDetailImageContentCell : public platform::TableViewCell {
 public:
  using PictureViews = std::vector<std::shared_ptr<platform::ImageView>>;
  // The picture views of the row and the index of the tapped one.
  using DidSelectPictureAt = std::function<void(const PictureViews& views, long index)>;

  YQDetailImageContentCell(platform::TableViewCellStyle style, std::string identifier);
  static std::string reuseIdentifier() { return "YQDetailImageContentCell"; }
  std::string className() const override { return reuseIdentifier(); }

  // Nothing for no record; otherwise the pictures and text are built anew.
  void updateWithModel(const std::shared_ptr<YQContentDetailModel>& model);
  void setDidSelectPictureAt(DidSelectPictureAt callback) { didSelect_ = std::move(callback); }

  const std::shared_ptr<platform::LinkLabel>& detailLabel() const { return detailLabel_; }
  const std::shared_ptr<platform::View>& imageContainer() const { return imageContainer_; }
  const PictureViews& imageViews() const { return imageViews_; }
  YQTool::Size imageSize() const { return imageSize_; }
  // The tap on picture view `index`.
  void tapPicture(long index);

  using TableViewCell::updateConstraints;
  void updateConstraints() override;
  void layoutSubviews() override;

 private:
  void layoutPictures();

  DidSelectPictureAt didSelect_;
  std::shared_ptr<platform::LinkLabel> detailLabel_;
  std::shared_ptr<platform::View> imageContainer_;
  PictureViews imageViews_;
  YQTool::Size imageSize_;
};
