#pragma once

#include <string>

class YQContentModel;
class YQContentDetailModel;
class YQShareBaseView;
class YQShareContentView;

// How the content detail screens fill their share sheets from the loaded content.
class YQContentShareSetup {
 public:
  enum class ImageRule {
    // `share_img` when it is an address; else, for pictures and article records, the first
    // picture's thumbnail; else the address set before stays.
    ShareImageOrFirstPicture,
    // `share_img` alone, whatever it is.
    ShareImageOnly,
  };

  // The web link with the application's own link to the content, escaped.
  static std::string shareLink(const YQContentDetailModel& content);
  static void setShareFields(YQShareBaseView& panel, const YQContentDetailModel& content,
                             ImageRule rule);
  // Owner, columnist, deletion, favourite and visibility flags of the "more" sheet. For
  // someone else's content the columnist and deletion flags keep what they were.
  static void setOwnerFlags(YQShareContentView& sheet, const YQContentModel& content);
};
