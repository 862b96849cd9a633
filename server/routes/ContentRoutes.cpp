// Contents: detail, publishing and its uploads, visibility, deletion, likes, comments,
// favourites, the time lines of a user's contents and a user's homepage.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "server/Call.h"
#include "server/MediaFolder.h"
#include "server/ServiceError.h"
#include "server/ServiceStore.h"
#include "server/StorageStore.h"
#include "server/routes/RouteHelpers.h"
#include "server/routes/RouteTables.h"

namespace sywservice {

using namespace routes;
using Token = Route::Token;

namespace {
// The order of the ids is part of the key: the user comes first for "praise" and "collection", the
// follower first for "follow". User "7" liking content "9001" gives "7:9001"; swapped ids would
// look for another record.
std::string contentPairKey(const std::string& a, const std::string& b) { return a + ":" + b; }

// A content its reader may see: open, or the reader's own.
bool visibleTo(const json& content, const std::string& userId) {
  // A content without is_open reads as "" and counts as open. The test for an empty user id keeps
  // a reader who is not signed in from matching a record without user_id, as both read as "".
  return textOf(content, "is_open") != "0" ||
         (!userId.empty() && textOf(content, "user_id") == userId);
}

// Refuses a hidden content exactly as a missing one, so the answer does not reveal that somebody's
// private content exists.
json visibleContent(Call& call, const std::string& contentId) {
  auto content = call.store().get("content", contentId);
  if (!content || !visibleTo(*content, call.userId())) {
    throw ServiceError::notFound("content " + contentId);
  }
  return *content;
}

// Another user's content is refused as not found even when it is open to read.
json ownContent(Call& call, const std::string& contentId) {
  auto content = call.store().get("content", contentId);
  if (!content || textOf(*content, "user_id") != call.userId()) {
    throw ServiceError::notFound("content " + contentId);
  }
  return *content;
}

std::vector<json> commentsOf(Call& call, const std::string& contentId) {
  return call.store().list(
      "comment", [&](const json& comment) { return textOf(comment, "content_id") == contentId; });
}

// A content with what the reader's own actions and the counts add to it.
json withReaderState(Call& call, json content) {
  // The content came in by value, so the fields added here reach the answer and not the store,
  // provided the caller saves its own copy.
  const std::string contentId = textOf(content, "content_id");
  const std::string userId = call.userId();
  content["comment_count"] = commentsOf(call, contentId).size();
  content["praise_status"] =
      call.store().get("praise", contentPairKey(userId, contentId)).has_value() ? 1 : 0;
  content["collection_status"] =
      call.store().get("collection", contentPairKey(userId, contentId)).has_value() ? "1" : "0";
  // friend_status is a number here and tells only whether the reader follows the author; homePage
  // sends the same key as text and covers both directions.
  const std::string authorId = textOf(content, "user_id");
  content["friend_status"] =
      call.store().get("follow", contentPairKey(userId, authorId)).has_value() ? 1 : 0;
  return content;
}

// A stored view or like count, in 64 bits (an int would pass 2^31 - 1 into the negative); a
// value that is no whole number reads as none.
std::int64_t storedCount(const json& content, const char* key) {
  const auto found = content.find(key);
  if (found == content.end() || !found->is_number_integer()) return 0;
  return found->get<std::int64_t>();
}

// Stops at the largest 64-bit value, because adding one to it would be signed overflow, which is
// undefined in C++.
std::int64_t oneMore(std::int64_t count) {
  return count < std::numeric_limits<std::int64_t>::max() ? count + 1 : count;
}

// Only reverses the list and compares no dates, so the result is newest first just when the items
// came in oldest first.
std::vector<json> newestContentFirst(std::vector<json> items) {
  std::reverse(items.begin(), items.end());
  return items;
}

// Published contents (not the material of offered courses) that pass `keep`, newest first.
std::vector<json> contentsWhere(Call& call, const std::function<bool(const json&)>& keep) {
  std::vector<json> out;
  // The course test and `keep` run inside the store's listing, then hidden contents fall out, and
  // only the rest get the reader's fields. withReaderState lists the comments anew for each
  // content, so filtering first saves work.
  for (auto content : newestContentFirst(call.store().list(
           "content", [&](const json& c) { return textOf(c, "course_id").empty() && keep(c); }))) {
    if (visibleTo(content, call.userId())) out.push_back(withReaderState(call, std::move(content)));
  }
  return out;
}

// Refuses in two stages: another user's private content is not found, while one with is_visible 0
// gives 403 unless the reader wrote it or has a shelf record for its goods_id. A missing
// is_visible counts as 1.
Answer detail(Call& call) {
  json stored = visibleContent(call, call.path("content_id"));
  const std::string contentId = textOf(stored, "content_id");
  // Some readers' articles are for those who have the book on their shelf.
  if (stored.value("is_visible", 1) == 0 && textOf(stored, "user_id") != call.userId() &&
      !call.store().get("shelf", call.userId() + ":" + textOf(stored, "goods_id"))) {
    throw ServiceError(403, "UserNotBuy", "the content is for readers who have its book");
  }
  // Counted after both refusals, so a refused reader adds no view; the author's own views count
  // too.
  stored["click"] = oneMore(storedCount(stored, "click"));
  // Saved before the reader's fields are added: praise_status and the others belong to one reader
  // and would be wrong for the next.
  call.store().put("content", contentId, stored);
  json content = withReaderState(call, stored);
  json praised = json::array();
  // A like record holds nothing but its key, so the key of each user is tried in turn. The work
  // grows with the number of users, and the list follows their order, not that of the likes.
  for (const auto& user : call.store().list("user")) {
    if (call.store().get("praise", contentPairKey(textOf(user, "user_id"), contentId))) {
      praised.push_back({{"user_id", user["user_id"]}, {"avatar", user.value("avatar", "")}});
    }
  }
  content["praised_user"] = praised;
  return Answer::ok(content);
}

json userOf(Call& call, const std::string& userId) {
  return required(call, "user", userId, "user");
}

// A message to the owner of a content about what someone did with it.
void tellOwner(Call& call, const json& content, const std::string& type, const json& comment) {
  const std::string ownerId = textOf(content, "user_id");
  if (ownerId.empty() || ownerId == call.userId()) return;
  const json from = userOf(call, call.userId());
  const std::string id = call.store().newId("message", 1);
  // user_id is the one who acted and to_user_id the one who receives the message. For a like the
  // comment is an empty object, which leaves comment_id and content as "".
  call.store().put("message", id,
                   {{"message_id", id},
                    {"message_type", type},
                    {"title", content.value("title", "")},
                    {"summary", content.value("summary", "")},
                    {"content_id", content["content_id"]},
                    {"content_type", content.value("content_type", "")},
                    {"cover_middle", content.value("cover_middle", "")},
                    {"cover_thumb", content.value("cover_thumb", "")},
                    {"created_at", nowText()},
                    {"is_read", "0"},
                    {"is_columnist", from.value("is_columnist", "0")},
                    {"user_id", call.userId()},
                    {"user_name", from.value("user_name", "")},
                    {"avatar", from.value("avatar", "")},
                    {"avatar_thumb", from.value("avatar_thumb", "")},
                    {"to_user_id", ownerId},
                    {"comment_id", comment.value("comment_id", "")},
                    {"content", comment.value("content", "")},
                    {"timestamp", nowSeconds()}});
}

// The praise record tells whether the user already likes the content, and the count moves only
// when that changes. Two likes in a row by one user raise it from 4 to 5 once and send one
// message.
Answer like(Call& call, bool liked) {
  json content = visibleContent(call, call.path("content_id"));
  const std::string id = contentPairKey(call.userId(), textOf(content, "content_id"));
  const bool was = call.store().get("praise", id).has_value();
  if (liked && !was) {
    call.store().put("praise", id, {{"praise_id", id}});
    content["praise"] = oneMore(storedCount(content, "praise"));
    tellOwner(call, content, "2", json::object());
  } else if (!liked && was) {
    call.store().remove("praise", id);
    // The floor covers a count that is missing or already 0, which would otherwise be stored as
    // -1. The message sent by the like stays.
    content["praise"] = std::max<std::int64_t>(0, storedCount(content, "praise") - 1);
  }
  call.store().put("content", textOf(content, "content_id"), content);
  return Answer::ok();
}

Answer addComment(Call& call) {
  const json content = visibleContent(call, call.path("content_id"));
  std::string text = call.text("content");
  // The size is in bytes: of three-byte UTF-8 characters, such as most Chinese ones, 666 fit (1998
  // bytes) and 667 do not.
  if (text.size() > 2000) throw ServiceError::badInput("content", "is too long");
  const json author = userOf(call, call.userId());
  const std::string id = call.store().newId("comment", 1);
  json comment = {{"comment_id", id},
                  {"content_id", content["content_id"]},
                  {"content", text},
                  {"user_id", call.userId()},
                  {"user_name", author.value("user_name", "")},
                  {"user_avatar", author.value("avatar", "")},
                  {"created_at", nowText()}};
  if (auto toComment = call.optionalText("to_comment_id")) {
    auto replied = call.store().get("comment", *toComment);
    // Without the second test a reply could name a comment and a person that belong to another
    // content.
    if (!replied || textOf(*replied, "content_id") != textOf(content, "content_id")) {
      throw ServiceError::badInput("to_comment_id", "is not a comment of this content");
    }
    comment["to_comment_id"] = *toComment;
    comment["to_user_id"] = (*replied)["user_id"];
    comment["to_user_name"] = replied->value("user_name", "");
  }
  call.store().put("comment", id, comment);
  tellOwner(call, content, "1", comment);
  return Answer::ok(comment);
}

// The start of a text, at most `bytes` long, never ending inside a character (a cut
// character would make the answer invalid UTF-8).
std::string leading(const std::string& text, std::size_t bytes) {
  // This return also makes reading text[bytes] below valid, since the text is then longer than the
  // limit.
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  // Take a limit of 30 and one ASCII letter followed by three-byte characters: bytes 30 and 29
  // continue the character that starts at 28, so the cut moves to 28 and keeps the letter and nine
  // whole characters.
  return text.substr(0, bytes);
}

// The address of the stored object a record names as its medium; a key the bucket does not
// hold would publish a record that cannot play.
std::string storedMedia(Call& call, const char* field) {
  auto address = StorageStore::addressOf(call.store(), call.text(field));
  if (!address) throw ServiceError::badInput(field, "names no stored object");
  return *address;
}

// Publishing: the record's type decides which values it needs.
Answer publish(Call& call) {
  const std::string type = call.text("content_type");
  // The comparison is by text, where "10" lies between "1" and "5", so the length test is what
  // refuses it. An empty text sorts before "1" and is refused too.
  if (type < "1" || type > "5" || type.size() != 1) {
    throw ServiceError::badInput("content_type", "must be 1 to 5");
  }
  const std::string open = call.text("is_open");
  if (open != "0" && open != "1") throw ServiceError::badInput("is_open", "must be 0 or 1");
  const std::string text = call.optionalText("content").value_or("");
  if (text.size() > 20000) throw ServiceError::badInput("content", "is too long");
  // Every call stores a record, as the real service does: a repeat is a second record.
  const json author = userOf(call, call.userId());
  const std::string id = call.store().newId("content", 9001);
  // praise and click start as numbers because storedCount reads a text as 0. check_status starts
  // at "1", so an open record shows at once in the time lines others read, where "0" and "-1" are
  // left out. The title and summary limits count bytes.
  json content = {{"content_id", id},
                  {"content_type", type},
                  {"title", leading(text, 30)},
                  {"summary", leading(text, 120)},
                  {"content", text},
                  {"is_open", open},
                  {"is_html", call.optionalText("is_html").value_or("0")},
                  {"user_id", call.userId()},
                  {"user_name", author.value("user_name", "")},
                  {"avatar", author.value("avatar", "")},
                  {"is_columnist", author.value("is_columnist", "0")},
                  {"praise", 0},
                  {"click", 0},
                  {"pub_time", nowText()},
                  {"created_at", nowText()},
                  {"timestamp", nowSeconds()},
                  {"check_status", "1"},
                  {"encode_status", "1"},
                  {"images", json::array()},
                  {"image_count", "0"}};
  if (auto babyId = call.optionalText("baby_id")) {
    const json baby = ownBaby(call, *babyId);
    content["baby_id"] = *babyId;
    content["age"] = baby.value("age", "");
  }
  if (auto isbn = call.optionalText("isbn_id")) content["isbn_id"] = *isbn;
  if (type == "2") {
    const std::string video = storedMedia(call, "video_url");
    // The four play entries carry the same address, so whichever one a player picks leads to one
    // object.
    content["mvs_video_info"] = {
        {"video_play_url", {{"f0", video}, {"f10", video}, {"f20", video}, {"f30", video}}},
        {"video_width", call.text("video_width")},
        {"video_height", call.text("video_height")}};
    content["is_mvs"] = "1";
    const std::string cover = call.optionalText("cover").value_or("");
    content["cover"] = content["cover_middle"] = content["cover_thumb"] = cover;
    content["read_time"] = call.text("video_duration");
  } else if (type == "3") {
    // No cover fields are set for this type, so code that reads them must allow for their absence,
    // as favouriteOf does with value().
    content["radio_url"] = storedMedia(call, "radio_url");
    content["radio_duration"] = call.text("audio_duration");
  } else if (type == "1" || type == "4") {
    json images = json::array();
    // Pictures must be uploaded before publishing, as each id is looked up among the "image"
    // records; another user's picture is refused like an unknown one. The order of the ids is
    // kept, and the first picture becomes the cover.
    for (const auto& imageId : call.list("image_ids")) {
      if (!imageId.is_string())
        throw ServiceError::badInput("image_ids", "must be a list of texts");
      auto image = call.store().get("image", imageId.get<std::string>());
      if (!image || textOf(*image, "user_id") != call.userId()) {
        throw ServiceError::badInput("image_ids", "names a picture that was not uploaded");
      }
      images.push_back({{"image_id", (*image)["image_id"]},
                        {"image_url", (*image)["image_url"]},
                        {"thumb_image", (*image)["image_url"]}});
    }
    content["images"] = images;
    content["image_count"] = std::to_string(images.size());
    if (!images.empty()) {
      content["cover"] = content["cover_middle"] = content["cover_thumb"] = images[0]["image_url"];
    }
  }
  // Type 5 enters none of the branches above and is stored without media. The content is written
  // once, here, so a refusal on the way leaves no half-filled record.
  call.store().put("content", id, content);
  return Answer::ok(withReaderState(call, content));
}

// Reads the parts contentImage_0, contentImage_1 and so on until a number is missing: with 0, 1
// and 3 sent, 3 is not read. The ids keep that order, and publish takes them as image_ids.
Answer uploadImages(Call& call) {
  json ids = json::array();
  for (std::size_t index = 0;; ++index) {
    const std::string part = "contentImage_" + std::to_string(index);
    auto found = call.parts().find(part);
    if (found == call.parts().end()) break;
    const std::string address = call.media().savePicture(part, found->second);
    const std::string id = call.store().newId("image", 1);
    call.store().put("image", id,
                     {{"image_id", id}, {"image_url", address}, {"user_id", call.userId()}});
    ids.push_back(id);
  }
  if (ids.empty()) throw ServiceError::badInput("contentImage_0", "is missing");
  return Answer::ok({{"image_ids", ids}});
}

// A content as the time lines of a user's records show it: the fields of a time-line entry
// and no others (no media address: the entry does not carry one).
json userArticle(const json& content) {
  static const char* const kEntryFields[] = {
      "content_id",  "content_type", "title",  "summary", "pub_time",     "cover_middle",
      "cover_thumb", "is_open",      "praise", "click",   "check_status", "encode_status"};
  json article = json::object();
  for (const char* field : kEntryFields) {
    // The test is needed because operator[] on a const json must not be asked for a missing key;
    // such a field is left out.
    if (content.contains(field)) article[field] = content[field];
  }
  const std::string published = textOf(content, "pub_time");
  // For "2024-12-01 08:30:00" the month is "12", from position 5, and the day "01", from position
  // 8. The length tests turn a short or missing date into "", where substr could throw.
  article["month"] = published.size() >= 7 ? published.substr(5, 2) : "";
  article["day"] = published.size() >= 10 ? published.substr(8, 2) : "";
  // The time lines show the day in a narrow label: month and day ("12-01"), not the time.
  if (published.size() >= 10) article["pub_time"] = published.substr(5, 5);
  if (!article.contains("check_status")) article["check_status"] = "1";
  if (!article.contains("encode_status")) article["encode_status"] = "1";
  return article;
}

// A user's time line, of one child when `babyId` is given. The user's own list keeps every
// record; another reader sees only open records that passed review, and only of that user's
// children.
Answer articlesOf(Call& call, const std::string& userId, const std::string& babyId) {
  const bool own = userId == call.userId();
  // The user's own list needs no check here, as the filter on user_id below keeps other people's
  // records out. For another reader the child must belong to the user in the path.
  if (!own && !babyId.empty()) {
    auto baby = call.store().get("baby", babyId);
    if (!baby || textOf(*baby, "user_id") != userId) throw ServiceError::notFound("baby " + babyId);
  }
  std::vector<json> items;
  // Another user's private records are dropped by contentsWhere, not by this filter. A missing
  // check_status reads as "" and counts as passed, which agrees with the default in userArticle.
  for (const auto& content : contentsWhere(call, [&](const json& c) {
         const std::string review = textOf(c, "check_status");
         return textOf(c, "user_id") == userId &&
                (babyId.empty() || textOf(c, "baby_id") == babyId) &&
                (own || (review != "-1" && review != "0"));
       })) {
    items.push_back(userArticle(content));
  }
  // Paging comes after the filters, so offsets count only entries this reader may see.
  return Answer::ok(offsetPage(items, call.cursor("offset")));
}

Answer homePage(Call& call) {
  const std::string userId = call.path("user_id");
  const json user = userOf(call, userId);
  // content_count takes in private contents and course material too, so it can exceed the number
  // of time-line entries. Follow records are counted by following_id for those who follow the
  // user, and by follower_id for those the user follows.
  const auto count = [&](const char* kind, const char* field) {
    return std::to_string(
        call.store().list(kind, [&](const json& d) { return textOf(d, field) == userId; }).size());
  };
  const bool follows =
      call.store().get("follow", contentPairKey(call.userId(), userId)).has_value();
  const bool followed =
      call.store().get("follow", contentPairKey(userId, call.userId())).has_value();
  // friend_status adds 1 when the reader follows the user and 2 when the user follows the reader:
  // "0" is neither, "3" is both.
  return Answer::ok({{"userInfo",
                      {{"user_id", userId},
                       {"user_name", user.value("user_name", "")},
                       {"avatar", user.value("avatar", "")},
                       {"province", user.value("province", "")},
                       {"city", user.value("city", "")},
                       {"signature", user.value("signature", "")},
                       {"is_columnist", user.value("is_columnist", "0")},
                       {"content_count", count("content", "user_id")},
                       {"frient_count", count("follow", "following_id")},
                       {"follow_count", count("follow", "follower_id")}}},
                     {"friend_status", std::to_string((follows ? 1 : 0) + (followed ? 2 : 0))},
                     {"babyInfo", call.store().list("baby", [&](const json& baby) {
                        return textOf(baby, "user_id") == userId;
                      })}});
}

// Favourites ("collections"), one per user and content.
json favouriteOf(const json& content, const std::string& collectionId) {
  // Copies what a favourites list shows, so listing needs no lookup of the content and does not
  // depend on it still being there.
  return {{"collection_id", collectionId},
          {"content_id", content["content_id"]},
          {"content_type", content.value("content_type", "")},
          {"title", content.value("title", "")},
          {"user_name", content.value("user_name", "")},
          {"cover_middle", content.value("cover_middle", "")},
          {"cover_thumb", content.value("cover_thumb", "")},
          {"created_at", nowText()}};
}

Answer addFavourite(Call& call) {
  const json content = visibleContent(call, call.text("content_id"));
  const std::string id = contentPairKey(call.userId(), textOf(content, "content_id"));
  // A repeat returns the first favourite unchanged, with its collection_id, and takes no new
  // number.
  if (auto existing = call.store().get("collection", id)) return Answer::ok(*existing);
  json favourite = favouriteOf(content, call.store().nextNumber("collection"));
  // The record is stored under the user and content pair, but a batch delete names it by
  // collection_id; deleteFavourites reads the store key from this field.
  favourite["collection_key"] = id;
  favourite["user_id"] = call.userId();
  call.store().put("collection", id, favourite);
  return Answer::ok(favourite);
}

std::vector<json> favouritesOf(Call& call) {
  return newestContentFirst(call.store().list("collection", [&](const json& favourite) {
    return textOf(favourite, "user_id") == call.userId();
  }));
}

Answer deleteFavourites(Call& call) {
  std::vector<std::string> ids;
  // All ids are checked before the first removal, so a bad entry leaves the favourites untouched.
  for (const auto& id : call.list("collection_ids")) {
    if (!id.is_string()) throw ServiceError::badInput("collection_ids", "must be a list of texts");
    ids.push_back(id.get<std::string>());
  }
  // Walks the user's own favourites and not the ids sent, so an id that is unknown or belongs to
  // someone else removes nothing and raises no error.
  for (const auto& favourite : favouritesOf(call)) {
    if (std::find(ids.begin(), ids.end(), textOf(favourite, "collection_id")) != ids.end()) {
      call.store().remove("collection", textOf(favourite, "collection_key"));
    }
  }
  return Answer::ok();
}
}  // namespace

// Ties each method and path to a handler above or a small lambda. The handlers keep no state
// between calls: they work on the Call they are given, its store and its media folder.
std::vector<Route> contentRoutes() {
  return {
      {"GET", "/syw/v2/contents/:content_id", Token::Required, detail},
      {"PUT", "/syw/v2/contents/:content_id", Token::Required,
       [](Call& call) {
         json content = ownContent(call, call.path("content_id"));
         const std::string open = call.text("is_open");
         if (open != "0" && open != "1") throw ServiceError::badInput("is_open", "must be 0 or 1");
         content["is_open"] = open;
         call.store().put("content", textOf(content, "content_id"), content);
         return Answer::ok();
       }},
      {"DELETE", "/syw/v2/contents/:content_id", Token::Required,
       [](Call& call) {
         // Called for its refusal alone; the content it returns is not needed.
         ownContent(call, call.path("content_id"));
         call.store().remove("content", call.path("content_id"));
         return Answer::ok();
       }},
      {"POST", "/syw/v2/contents", Token::Required, publish},
      {"POST", "/syw/v2/contents/images", Token::Required, uploadImages},
      {"POST", "/syw/v2/contents/cover", Token::Required,
       [](Call& call) {
         // Stores no record and only returns the address, which publish accepts as the text
         // `cover` for a video.
         auto part = call.parts().find("cover");
         if (part == call.parts().end()) throw ServiceError::badInput("cover", "is missing");
         return Answer::ok({{"cover", call.media().savePicture("cover", part->second)}});
       }},
      {"PUT", "/syw/v2/contents/:content_id/praises", Token::Required,
       [](Call& call) { return like(call, true); }},
      {"DELETE", "/syw/v2/contents/:content_id/praises", Token::Required,
       [](Call& call) { return like(call, false); }},
      {"POST", "/syw/v2/contents/:content_id/comments", Token::Required, addComment},
      {"GET", "/syw/v2/contents/:content_id/comments", Token::Required,
       [](Call& call) {
         // Called for its refusal, since commentsOf does not check whether the reader may see the
         // content.
         visibleContent(call, call.path("content_id"));
         return Answer::ok(offsetPage(newestContentFirst(commentsOf(call, call.path("content_id"))),
                                      call.cursor("offset")));
       }},
      {"GET", "/syw/v2/goods/:goods_id/contents/recommended", Token::None,
       [](Call& call) {
         const std::string except = call.query("content_id").value_or("");
         return Answer::ok(offsetPage(contentsWhere(call,
                                                    [&](const json& c) {
                                                      return textOf(c, "goods_id") ==
                                                                 call.path("goods_id") &&
                                                             textOf(c, "content_id") != except;
                                                    }),
                                      call.cursor("offset")));
       }},
      {"GET", "/syw/v2/contents/:channel_id/latest", Token::Optional,
       [](Call& call) {
         return Answer::ok(json(contentsWhere(call, [&](const json& c) {
           return textOf(c, "channel_id") == call.path("channel_id") &&
                  textOf(c, "is_pushed") == "1";
         })));
       }},
      {"GET", "/syw/v2/contents/:channel_id/past", Token::Optional,
       [](Call& call) {
         // The date is seconds since 1970, possibly with a fraction.
         const std::string text = call.query("origin_push_date").value_or("");
         char* end = nullptr;
         const double before = std::strtod(text.c_str(), &end);
         // The whole text must be a number: "1700000000.5" passes, while "12abc" stops at "a" and
         // is refused. Empty text needs its own test, because strtod then leaves `end` at the
         // closing zero, as after a full read.
         if (text.empty() || *end != '\0') {
           throw ServiceError::badInput("origin_push_date", "must be seconds since 1970");
         }
         auto owner = call.query("user_id");
         return Answer::ok(json(contentsWhere(call, [&](const json& c) {
           // Strictly earlier, so a content stamped with exactly the given time is left out. One
           // without a timestamp counts as 0.
           return textOf(c, "channel_id") == call.path("channel_id") &&
                  c.value("timestamp", 0.0) < before && (!owner || textOf(c, "user_id") == *owner);
         })));
       }},
      {"GET", "/syw/v2/user/contents", Token::Required,
       [](Call& call) { return articlesOf(call, call.userId(), ""); }},
      {"GET", "/syw/v2/user/babies/:baby_id/contents", Token::Required,
       [](Call& call) {
         // articlesOf does not check the child in the user's own list; without this call a
         // stranger's child would give an empty page.
         ownBaby(call, call.path("baby_id"));
         return articlesOf(call, call.userId(), call.path("baby_id"));
       }},
      {"GET", "/syw/v2/users/:user_id/contents", Token::Required,
       [](Call& call) { return articlesOf(call, call.path("user_id"), ""); }},
      {"GET", "/syw/v2/users/:user_id/babies/:baby_id/contents", Token::Required,
       [](Call& call) { return articlesOf(call, call.path("user_id"), call.path("baby_id")); }},
      {"GET", "/syw/v2/users/:user_id/profile/userinfo", Token::Required, homePage},
      {"GET", "/syw/v2/channels", Token::Required,
       [](Call& call) {
         // Keeps the top channels only: those whose parent_id is missing, null or empty.
         return Answer::ok({{"items", call.store().list("channel", [](const json& channel) {
                               return textOf(channel, "parent_id").empty();
                             })}});
       }},
      {"PUT", "/syw/v2/user/collections", Token::Required, addFavourite},
      {"DELETE", "/syw/v2/user/collections", Token::Required,
       [](Call& call) {
         // Builds the key without loading the content, so a favourite can be removed even after
         // its content was hidden or deleted.
         call.store().remove("collection", contentPairKey(call.userId(), call.text("content_id")));
         return Answer::ok();
       }},
      {"DELETE", "/syw/v2/user/collections/batch", Token::Required, deleteFavourites},
      {"GET", "/syw/v2/user/collections", Token::Required,
       [](Call& call) {
         return Answer::ok(offsetPage(favouritesOf(call), call.cursor("offset")));
       }},
  };
}

}  // namespace sywservice
