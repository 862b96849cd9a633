#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {
class ImageView;
class Label;
class View;
}  // namespace platform

// What the video, audio and article pages of an offered course have in common: the summary
// above the card, the caption and read mark below it, and where these stand. "Narrow" is a
// screen below 375 points wide.
class YQClassroomOfferCoursePageParts {
 public:
  YQClassroomOfferCoursePageParts() = delete;

  static bool isNarrow();
  // White 15-point summary of at most three lines, 5 points between its lines.
  static std::shared_ptr<platform::Label> makeDescLabel();
  static void setSummary(platform::Label& label, const std::optional<std::string>& summary);
  // The caption ("看短片", "磨耳朵", "看文章") in white 26-point text.
  static std::shared_ptr<platform::Label> makeTypeLabel(const std::string& text);
  // The read mark: highlighted once the content is read.
  static std::shared_ptr<platform::ImageView> makeStateView();

  // The summary along the page's top, 20 points in from both sides.
  static void placeDescLabel(const std::shared_ptr<platform::Label>& label);
  // The card's top: 90 points down on a narrow screen, else 100.
  static double cardTop();
  // The caption under the card (centred, its bottom on the page's) and the mark beside it.
  static void placeCaption(const std::shared_ptr<platform::Label>& typeLabel,
                           const std::shared_ptr<platform::ImageView>& stateView,
                           const std::shared_ptr<platform::View>& card);
};
