#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class YQUserArticleModel;
namespace platform {
class ImageView;
class Label;
class View;
}  // namespace platform

// A columnist's article on the columnist's homepage: the publication time in a small grey tag
// centred above a white card with the title, a wide cover (with a video or audio badge), the
// summary, a separator and "阅读全文" with an arrow. Its height follows its content.
class YQUserHomepageColumnistArticleCell : public platform::TableViewCell {
 public:
  static std::string reuseIdentifier() { return "YQUserHomepageColumnistArticleCell"; }

  YQUserHomepageColumnistArticleCell(platform::TableViewCellStyle style,
                                     std::string reuseIdentifier);
  ~YQUserHomepageColumnistArticleCell() override;

  void updateWithModel(const std::shared_ptr<YQUserArticleModel>& model);

  // The height a row needs for the record, measured anew each time with one measuring row
  // kept for the whole process: its content's compressed fitting height plus 1.
  static double heightForModel(const std::shared_ptr<YQUserArticleModel>& model, double width);

  const std::shared_ptr<platform::Label>& dateLabel() const { return dateLabel_; }
  const std::shared_ptr<platform::View>& articleView() const { return articleView_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::View>& coverMaskView() const { return coverMaskView_; }
  const std::shared_ptr<platform::ImageView>& mediaTypeView() const { return mediaTypeView_; }
  const std::shared_ptr<platform::Label>& detailLabel() const { return detailLabel_; }
  const std::shared_ptr<platform::View>& sepratorLine() const { return sepratorLine_; }
  const std::shared_ptr<platform::Label>& readAllLabel() const { return readAllLabel_; }
  const std::shared_ptr<platform::ImageView>& arrowView() const { return arrowView_; }

  using View::updateConstraints;
  void updateConstraints() override;
  void prepareForReuse() override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> dateLabel_;
  std::shared_ptr<platform::View> articleView_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::View> coverMaskView_;
  std::shared_ptr<platform::ImageView> mediaTypeView_;
  std::shared_ptr<platform::Label> detailLabel_;
  std::shared_ptr<platform::View> sepratorLine_;
  std::shared_ptr<platform::Label> readAllLabel_;
  std::shared_ptr<platform::ImageView> arrowView_;
};
