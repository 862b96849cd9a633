/*
 * Turns a record's text fields into what a row displays, and applies the badge and count layout
 * that rows share. Nothing is kept between calls, so the order of calls does not matter. Count
 * texts pass through one strict reading step, and whatever fails it is shown as the caller's
 * placeholder.
 */
#include "usercells/YQUserArticleRowParts.h"

#include "platform/base/Numbers.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "records/YQUserArticleModel.h"

std::string YQUserArticleRowParts::reviewState(const YQUserArticleModel& model) {
  if (model.check_status == "-1") return "审核未通过";
  if (model.check_status == "0") return "等待审核";
  if (model.is_open == "0") return "自己可见";
  return "";
}

std::string YQUserArticleRowParts::orBlanks(const std::optional<std::string>& text,
                                            const char* blanks) {
  return text ? *text : std::string(blanks);
}

std::optional<long long> YQUserArticleRowParts::wholeCount(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  // Read as a page number is: a count that is not a whole number is unreadable, not cut.
  const auto whole = platform::Numbers::parseWhole<long long>(*text);
  // Zero passes, so "0" stays a real count, while "-3" ends up as the placeholder in count.
  if (!whole || *whole < 0) return std::nullopt;
  return whole;
}

std::string YQUserArticleRowParts::count(const std::optional<std::string>& text,
                                         const char* missing) {
  const auto whole = wholeCount(text);
  return whole ? std::to_string(*whole) : std::string(missing);
}

void YQUserArticleRowParts::showBadge(const std::optional<std::string>& contentType,
                                      platform::View& mask, platform::ImageView& badge) {
  const bool video = contentType == "2";
  const bool audio = contentType == "3";
  // An absent type equals neither literal, so the veil hides and the badge image is cleared.
  mask.setHidden(!video && !audio);
  badge.setImage(video   ? platform::Image::named("public-video")
                 : audio ? platform::Image::named("public-audio")
                         : nullptr);
}

void YQUserArticleRowParts::placeCounts(platform::View& viewsView, platform::View& viewsLabel,
                                        platform::View& likesView, platform::View& likesLabel) {
  // shared_from_this needs each view to be owned by a shared_ptr already. The views icon gets no
  // constraint here: the caller places it, and the other three follow it.
  auto views = viewsView.shared_from_this();
  auto viewsCount = viewsLabel.shared_from_this();
  auto likes = likesView.shared_from_this();
  viewsLabel.updateConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(views->rightAnchor()).offset(4);
    make.centerY().equalTo(views->centerYAnchor());
  });
  likesView.updateConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(viewsCount->rightAnchor()).offset(13);
    make.centerY().equalTo(views->centerYAnchor());
  });
  likesLabel.updateConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(likes->rightAnchor()).offset(4);
    make.centerY().equalTo(views->centerYAnchor());
  });
}
