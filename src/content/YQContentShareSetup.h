#pragma once

#include <functional>
#include <memory>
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

  // What the "more" sheet's action row shows and runs.
  struct MoreSheetEntries {
    bool isOfflined = false;
    bool isCanOffline = false;
    std::function<void()> deleteContent;
    std::function<void()> favorite;
    std::function<void()> offline;
    std::function<void()> visibility;
  };
  // The entries of a detail screen, held weakly: its `deleteContent`, `favoriteAction` and
  // `updateVisibleState`, and the offline action given. The flags are left to the caller.
  template <class Screen>
  static MoreSheetEntries entriesOf(const std::weak_ptr<Screen>& screen,
                                    void (Screen::*offline)()) {
    auto on = [screen](void (Screen::*action)()) -> std::function<void()> {
      return [screen, action] {
        if (auto shown = screen.lock()) ((*shown).*action)();
      };
    };
    MoreSheetEntries entries;
    entries.deleteContent = on(&Screen::deleteContent);
    entries.favorite = on(&Screen::favoriteAction);
    entries.offline = on(offline);
    entries.visibility = on(&Screen::updateVisibleState);
    return entries;
  }
  // The whole "more" sheet before a show: owner flags, share fields, offline flags and the
  // one-shot handlers.
  static void setUpMoreSheet(YQShareContentView& sheet, const YQContentDetailModel& content,
                             ImageRule rule, MoreSheetEntries entries);
};
