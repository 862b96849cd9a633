/*
 * Rebuilds a row of pictures from a record and computes their sizes itself. updateWithModel drops
 * the old picture views, makes new ones, picks what each loads, and then asks for new constraints;
 * updateConstraints ends in layoutPictures. The container takes its height from the pictures, and
 * the text hangs below the container. A tap goes from the recognizer through tapPicture to the
 * callback, with the index the view got when it was made.
 */
#include "content/YQDetailImageContentCell.h"

#include "content/YQDetailRowKit.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"

namespace {
constexpr const char* kPlaceholder = "reader-club-image-placeholder";
constexpr double kGap = 5;
}  // namespace

YQDetailImageContentCell::YQDetailImageContentCell(platform::TableViewCellStyle style,
                                                   std::string identifier)
    : TableViewCell(style, std::move(identifier)),
      detailLabel_(std::make_shared<platform::LinkLabel>()),
      imageContainer_(std::make_shared<platform::View>()) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  detailLabel_->setFont(platform::Font::system(15));
  detailLabel_->setTextColor(YQDetailRowKit::hex(0x1A1A1A));
  detailLabel_->setNumberOfLines(0);
  detailLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
  contentView()->addSubview(imageContainer_);
  contentView()->addSubview(detailLabel_);
}

void YQDetailImageContentCell::updateWithModel(const std::shared_ptr<YQContentDetailModel>& model) {
  if (!model) return;
  for (const auto& view : imageViews_) view->removeFromSuperview();
  imageViews_.clear();

  auto& loader = platform::ImageLoader::shared();
  // shared_from_this needs the row to be owned by a shared_ptr already, so this cannot run from
  // the constructor.
  std::weak_ptr<platform::View> weakRow = shared_from_this();
  long index = 0;
  for (const auto& picture : model->images) {
    // A null entry still gets a view, which keeps view indices equal to the indices in
    // model->images.
    auto view = std::make_shared<platform::ImageView>();
    view->setTag(static_cast<int>(index));
    const auto full = picture ? picture->image_url : std::nullopt;
    // A full picture already on disk is loaded directly; otherwise the thumbnail is loaded with a
    // placeholder.
    if (full && loader.isCachedOnDisk(*full)) {
      loader.setImage(view, full);
    } else {
      // A picture keeps the size of the last fill until the row is filled again.
      loader.setImage(view, picture ? picture->thumb_image : std::nullopt,
                      platform::Image::named(kPlaceholder), nullptr,
                      [weakRow](platform::ImagePtr, const std::optional<platform::Error>&,
                                platform::ImageLoader::CacheType, const std::string&) {
                        auto row = weakRow.lock();
                        if (row && row->needsUpdateConstraints()) row->layoutIfNeeded();
                      });
    }
    view->setUserInteractionEnabled(true);
    // Weak because the row owns the view and the view its recognizer; a strong pointer would close
    // a cycle.
    std::weak_ptr<YQDetailImageContentCell> weakSelf =
        std::static_pointer_cast<YQDetailImageContentCell>(shared_from_this());
    view->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
        [weakSelf, index](platform::GestureRecognizer&) {
          if (auto self = weakSelf.lock()) self->tapPicture(index);
        }));
    imageContainer_->addSubview(view);
    imageViews_.push_back(view);
    ++index;
  }

  detailLabel_->setAttributedText(platform::AttributedString(
      model->content.value_or(""),
      YQDetailRowKit::paragraph(15, 0x1A1A1A, 5, platform::LineBreakMode::CharWrap)));
  // Set before the layout below, which reads it for a lone picture only.
  if (imageViews_.size() == 1) {
    const auto& first = model->images.front();
    imageSize_ = YQTool::imageSizeFromURL(first ? first->image_url.value_or("") : "");
  }
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

void YQDetailImageContentCell::tapPicture(long index) {
  if (index < 0 || index >= static_cast<long>(imageViews_.size()) || !didSelect_) return;
  // The callback gets its own copy of the list, so refilling the row during the call does not
  // disturb it.
  didSelect_(PictureViews(imageViews_), index);
}

void YQDetailImageContentCell::updateConstraints() {
  imageContainer_->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(20);
    make.left().equalTo(10);
    make.right().equalTo(-10);
  });
  auto container = imageContainer_;
  detailLabel_->updateConstraints([container](platform::ConstraintMaker& make) {
    make.top().equalTo(container->bottomAnchor()).offset(20);
    make.left().equalTo(10);
    make.right().equalTo(-10);
    make.bottom().lessThanOrEqualTo(-10);
  });
  layoutPictures();
}

void YQDetailImageContentCell::layoutPictures() {
  const double width = YQDetailRowKit::screenWidth() - 20;
  if (imageViews_.size() == 1) {
    const auto& view = imageViews_.front();
    // 16:9 while the view has no image: a 375-point screen gives width 355 and height 199.7. With
    // an image, the size read from the address wins if its height is over 10, so 710 x 400 gives
    // 200; failing that, the image's own proportions count.
    double height = width * 9 / 16;
    if (const auto image = view->image()) {
      if (imageSize_.height > 10) {
        height = width * imageSize_.height / imageSize_.width;
      } else if (image->size().width > 0) {
        height = width * image->size().height / image->size().width;
      }
    }
    view->remakeConstraints([width, height](platform::ConstraintMaker& make) {
      make.edges().equalTo(0);
      make.width().equalTo(width);
      make.height().equalTo(height);
    });
    return;
  }
  // The 10 is two gaps of kGap: a width of 355 gives 115 a side, and 3 x 115 + 2 x 5 fills the 355
  // again.
  const double side = (width - 10) / 3;
  for (std::size_t i = 0; i < imageViews_.size(); ++i) {
    const auto previous = i > 0 ? imageViews_[i - 1] : nullptr;
    const bool last = i + 1 == imageViews_.size();
    imageViews_[i]->remakeConstraints([i, side, previous, last](platform::ConstraintMaker& make) {
      make.width().equalTo(side);
      make.height().equalTo(side);
      // Counting from 0, pictures 1 and 2 follow their left neighbour, and picture 3 starts the
      // second row, under picture 2.
      if (i % 3 != 0) {
        make.centerY().equalTo(previous->centerYAnchor());
        make.left().equalTo(previous->rightAnchor()).offset(kGap);
      } else {
        make.left().equalTo(0);
        if (i == 0) {
          make.top().equalTo(0);
        } else {
          make.top().equalTo(previous->bottomAnchor()).offset(kGap);
        }
      }
      // Closes the container, whose height follows the pictures through this pin. Four pictures
      // with a side of 115 make it 115 + 5 + 115 = 235.
      if (last) make.bottom().equalTo(0);
    });
  }
}

void YQDetailImageContentCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  detailLabel_->setPreferredMaxLayoutWidth(YQDetailRowKit::screenWidth() - 20);
}
