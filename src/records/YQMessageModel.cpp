/*
 * Fills a message record from the service's answer through a field table that is built once and
 * then shared. Where the record's name differs from the service's, an entry holds two texts, first
 * the field's name and then the JSON key; an entry with one text uses it for both. No entry names
 * a conversion.
 */
#include "records/YQMessageModel.h"

using namespace records;

const RecordType& YQMessageModel::declaration() {
  // The sender's keys carry no prefix in the JSON: `user_id` "12" with `to_user_id` "7" fills
  // `fromUserId` with "12" and `toUserId` with "7".
  static const auto type = RecordType::declare<YQMessageModel>(
      "YQMessageModel",
      {
          {"messageId", "message_id", &YQMessageModel::messageId},
          {"messageType", "message_type", &YQMessageModel::messageType},
          {"title", &YQMessageModel::title},
          {"summary", &YQMessageModel::summary},
          {"content_id", &YQMessageModel::content_id},
          {"content_type", &YQMessageModel::content_type},
          {"cover_middle", &YQMessageModel::cover_middle},
          {"cover_thumb", &YQMessageModel::cover_thumb},
          {"create_at", "created_at", &YQMessageModel::create_at},
          {"isRead", "is_read", &YQMessageModel::isRead},
          {"isColumnist", "is_columnist", &YQMessageModel::isColumnist},
          {"fromUserId", "user_id", &YQMessageModel::fromUserId},
          {"fromUserName", "user_name", &YQMessageModel::fromUserName},
          {"fromUserAvatarUrl", "avatar", &YQMessageModel::fromUserAvatarUrl},
          {"fromUserAvatarThumbUrl", "avatar_thumb", &YQMessageModel::fromUserAvatarThumbUrl},
          {"toUserId", "to_user_id", &YQMessageModel::toUserId},
          {"commentId", "comment_id", &YQMessageModel::commentId},
          {"content", &YQMessageModel::content},
          {"store_id", &YQMessageModel::store_id},
          {"store_name", &YQMessageModel::store_name},
          {"store_domain", &YQMessageModel::store_domain},
          {"store_logoUrl", "store_logo", &YQMessageModel::store_logoUrl},
      });
  return type;
}
