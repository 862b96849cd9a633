/*
 * Fills share panels from a loaded content record. The "more" sheet is set up in one pass: owner
 * flags first, then link, texts and picture, then the offline flags and action handlers. The link
 * and picture steps also work alone on a plain share panel. Nothing is kept between calls, so the
 * result depends on the record, the signed-in user and what the panel already held.
 */
#include "content/YQContentShareSetup.h"

#include "foundation/YQGlobalConfig.h"
#include "platform/base/Text.h"
#include "records/Conversions.h"
#include "records/YQContentDetailModel.h"
#include "records/YQUserModel.h"
#include "service/YQRequest.h"
#include "share/YQShareContentView.h"

std::string YQContentShareSetup::shareLink(const YQContentDetailModel& content) {
  const std::string appLink =
      platform::Text::format("syw://yw/content/detail?id=%@&type=%@",
                             {content.content_id.value_or(""), content.content_type.value_or("")});
  return platform::Text::format("%@&appurl=%@", {content.share_url.value_or(""),
                                                 YQRequest::encodeUrlString(appLink).value_or("")});
}

void YQContentShareSetup::setShareFields(YQShareBaseView& panel,
                                         const YQContentDetailModel& content, ImageRule rule) {
  panel.setShareUrl(shareLink(content));
  panel.setShareText(content.summary);
  panel.setShareTitle(content.title);
  if (rule == ImageRule::ShareImageOnly) {
    panel.setShareImageUrl(content.share_img);
    return;
  }
  if (content.share_img && records::Address::read(*content.share_img)) {
    panel.setShareImageUrl(content.share_img);
    return;
  }
  const int recordType = content.contentType();
  // The record type is tested before the pictures, and the first picture may be a null pointer. A
  // type 3 record with pictures therefore sets no address here.
  if ((recordType == 1 || recordType == 2) && !content.images.empty() && content.images[0]) {
    panel.setShareImageUrl(content.images[0]->thumb_image);
  }
}

void YQContentShareSetup::setOwnerFlags(YQShareContentView& sheet, const YQContentModel& content) {
  const auto userId = YQGlobalConfig::userId();
  // Both ids must be present: two empty optionals compare equal, which would make a content
  // without an author belong to a signed-out user.
  const bool own = content.user_id.has_value() && userId.has_value() && *content.user_id == *userId;
  sheet.setIsCurrentUser(own);
  if (own) {
    const auto user = YQGlobalConfig::user();
    sheet.setIsColumnist(user && user->is_columnist == "1");
    sheet.setIsCanDelete(!(content.type == "1" && content.is_html == "1"));
  }
  sheet.setIsFavorited(content.collection_status == "1");
  sheet.setIsReadClubVisible(content.is_open == "1");
}

void YQContentShareSetup::setUpMoreSheet(YQShareContentView& sheet,
                                         const YQContentDetailModel& content, ImageRule rule,
                                         MoreSheetEntries entries) {
  setOwnerFlags(sheet, content);
  setShareFields(sheet, content, rule);
  sheet.setIsOfflined(entries.isOfflined);
  sheet.setIsCanOffline(entries.isCanOffline);
  sheet.setDidDeleteHandler(std::move(entries.deleteContent));
  sheet.setDidFavoriteHandler(std::move(entries.favorite));
  sheet.setDidOfflineHandler(std::move(entries.offline));
  sheet.setDidVisibleHandler(std::move(entries.visibility));
}
