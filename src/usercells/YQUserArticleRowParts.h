#pragma once

#include <memory>
#include <optional>
#include <string>

class YQUserArticleModel;
namespace platform {
class ImageView;
class View;
}  // namespace platform

// What every row of a user's own records shows the same way.
class YQUserArticleRowParts {
 public:
  YQUserArticleRowParts() = delete;

  // "审核未通过" for check_status "-1", else "等待审核" for "0", else "自己可见" for is_open "0",
  // else nothing: the review state wins over the visibility.
  static std::string reviewState(const YQUserArticleModel& model);
  // The text, or the blanks that keep an empty line's height.
  static std::string orBlanks(const std::optional<std::string>& text, const char* blanks);
  // Dates, titles and summaries keep two blanks; counts one.
  static std::string orTwoBlanks(const std::optional<std::string>& text) {
    return orBlanks(text, "  ");
  }
  // A count received as text ("12", or a number's text form such as "1e+308"): its whole value
  // when it is a count, zero or more within 64 bits; nothing otherwise.
  static std::optional<long long> wholeCount(const std::optional<std::string>& text);
  // The count, or `missing` when there is none.
  static std::string count(const std::optional<std::string>& text, const char* missing = " ");
  // The cover's veil shows with the "public-video" badge for a video ("2"), "public-audio" for
  // an audio ("3"); any other record shows the bare cover. Both are set every time, so a reused
  // row keeps nothing of its earlier record.
  // The view count 4 after the views icon, the likes icon 13 after the count and the likes
  // count 4 after it, all centred on the views icon's height.
  static void placeCounts(platform::View& viewsView, platform::View& viewsLabel,
                          platform::View& likesView, platform::View& likesLabel);
  static void showBadge(const std::optional<std::string>& contentType, platform::View& mask,
                        platform::ImageView& badge);
};
