#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/YQLookup.h"
#include "foundation/YQPixelImage.h"
#include "records/YQAuthorModel.h"
#include "records/YQBookCommentModel.h"
#include "records/YQChannelModel.h"
#include "records/YQContentDetailModel.h"
#include "records/YQContentModel.h"
#include "records/YQUserArticleModel.h"
#include "records/YQUserHomePageModel.h"
#include "service/YQApiPage.h"
#include "service/YQBaseApi.h"
#include "service/YQPublishedRecordMatch.h"

// The content area of the service: the columnist and reading-circle feeds, one content's
// detail, the recommended articles of a book, the columnists, the user's own records and
// another user's records and homepage; visibility, deletion, likes; publishing a record and
// the image uploads before it; and a few calls that no screen uses yet (channel contents, the
// channel list, book-name search, book profile and comments). A missing required argument
// sends nothing and calls nothing back. Paged calls answer (records, next cursor) and
// (empty, "0") unless a 200.
class YQContentApi : public YQBaseApi {
 public:
  using Contents = YQApiPage<YQContentModel>;
  using Articles = YQApiPage<YQUserArticleModel>;
  using Authors = YQApiPage<YQAuthorModel>;
  using Id = std::optional<std::string>;
  using JsonList = std::vector<nlohmann::json>;

  void getColumnistContentsWithIndex(const Id& index, Contents::Done done);
  void getReaderClubContentsWithIndex(const Id& index, Contents::Done done);
  // (detail, nothing) after a 200 with a dictionary; otherwise (nothing, the "%@" text of the
  // answer's "code"); (nothing, nothing) without an answer. Shows the overlay when allowed.
  void getDetailWithId(
      const Id& contentId,
      std::function<void(std::shared_ptr<YQContentDetailModel>, std::optional<std::string> code)>
          done);
  // Sent without the token. `bookId` is the detail's `goods_id`.
  void getArticlesWithBookId(const Id& bookId, const Id& contentId, const Id& index,
                             Contents::Done done);
  // PUT {"is_open": open} ("1" open to others, "0" not): true after a 200.
  void updateVisibleWithId(const Id& contentId, const Id& open, std::function<void(bool)> done);
  // Uploads the pictures of a record; `done` gets the answer's "image_ids" (empty otherwise).
  void uploadContentImages(const std::optional<std::vector<std::shared_ptr<YQPixelImage>>>& images,
                           std::function<void(JsonList)> done);
  // Publishes a record (body built from its type); `done` gets the stored record after a 200
  // with a dictionary, else nothing. A record that lacks a value its type needs is not sent:
  // `done` gets nothing at once. Every answer is sorted by the one outcome rule
  // (platform::CallOutcome). When `tokenRefused` is given, a call the service refused for want
  // of a valid token calls it instead of `done`, so that the caller can keep the record for the
  // next sign-in. When `unanswered` is given, every answer that is neither the stored record
  // nor a refusal of this record calls it instead (no answer, a lost or unreadable one, a 3xx,
  // a 5xx, 401, 408, 429, a 2xx whose body is not a record with its content id): the record
  // may or may not be stored. When `refused` is given, a refusal of this record (another 4xx)
  // calls it with the answer's "message" (nothing without one). When `failed` is given, a call that
  // got no answer and that no other callback took calls it with the platform's error instead, so
  // that the caller can tell a request that never left from one whose answer was lost.
  void addConent(const std::shared_ptr<YQContentDetailModel>& record, const Id& isbnId,
                 const std::optional<JsonList>& imageIds,
                 std::function<void(std::shared_ptr<YQContentDetailModel>)> done,
                 std::function<void()> tokenRefused = nullptr,
                 std::function<void()> unanswered = nullptr,
                 std::function<void(std::optional<std::string> message)> refused = nullptr,
                 std::function<void(const platform::Error&)> failed = nullptr);
  // Looks through the signed-in user's own time line (records under review included), newest
  // first, for the record `match` describes: found with its content id, or not there once the
  // look passed the entries listed before the record was sent or reached the time line's end.
  // It cannot tell when a page could not be read, or when the time line runs on past
  // `kMostPages` pages: an unread page may hold the record.
  using RecordLook = YQLookup<std::string>;
  void findPublishedRecord(const YQPublishedRecordMatch& match,
                           std::function<void(RecordLook)> done);
  // The same look read on to the entries listed before the record was sent (or the time
  // line's end): the content ids of every entry that is the record, newest first. Where only
  // a record's detail tells it from the user's other posts of the same text
  // (YQPublishedRecordMatch::confirmsByDetail), the entries that match are read one by one,
  // newest first (the look for the newest alone stops at the first that is the record): a
  // detail that cannot be read, or that lacks what would tell, makes the look unable to tell.
  using RecordsLook = YQLookup<std::vector<std::string>>;
  void findPublishedRecords(const YQPublishedRecordMatch& match,
                            std::function<void(RecordsLook)> done);
  // The most pages a look reads: the record looked for is recent.
  static constexpr int kMostPages = 20;
  // The content ids of the first page of the user's own time line, or nothing when it could
  // not be read: what a record sent afterwards is told from.
  void getCurrentUserArticleIds(std::function<void(std::optional<std::set<std::string>>)> done);
  // DELETE the content: true after a 200.
  void deleteWithId(const Id& contentId, std::function<void(bool)> done);
  // Uploads a video's cover; `done` gets the answer's "cover", else nothing.
  void uploadVideoCover(const std::shared_ptr<YQPixelImage>& image,
                        std::function<void(std::optional<std::string>)> done);
  void getAuthorsWithIndex(const Id& index, Authors::Done done);
  // The entries of a list answer as they are. Sent with the token only when a user id is
  // given; the user id itself is not sent.
  void getLatestContentWithChannelId(const Id& channelId, const Id& userId,
                                     std::function<void(JsonList)> done);
  // The earlier contents of a channel before `originPushDate` (seconds since 1970), for one
  // user when given; the entries of a list answer as they are. Sent without the token.
  void getPastContentWithChannelId(const Id& channelId, const Id& userId, double originPushDate,
                                   std::function<void(JsonList)> done);
  void getChannelsWithUserId(const Id& userId, const Id& babyId,
                             std::function<void(List<YQChannelModel>)> done);
  // Sent without the token; the entries of a list answer as they are.
  void getBooknamesWithKeyword(const Id& keyword, std::function<void(JsonList)> done);
  // The book's profile as the service answers it after a 200 with a dictionary, else nothing.
  void getBookProfileWithGoodsId(const Id& goodsId, std::function<void(nlohmann::json)> done);
  // The first comments of a book; the service takes no page, so `page` is not sent.
  void getBookCommentsWithGoodsId(const Id& goodsId, int page,
                                  std::function<void(List<YQBookCommentModel>)> done);
  // PUT and DELETE of the like: true after a 200.
  void likeContentWithId(const Id& contentId, std::function<void(bool)> done);
  void unlikeContentWithId(const Id& contentId, std::function<void(bool)> done);
  // The records of the signed-in user, of one of the user's children, of another user and of
  // one of that user's children.
  void getCurrentUserArticlesWithIndex(const Id& index, Articles::Done done);
  void getCurrentUserArticlesWithBabyId(const Id& babyId, const Id& index, Articles::Done done);
  void getArticlesWithUserId(const Id& userId, const Id& index, Articles::Done done);
  void getArticlesWithUserId(const Id& userId, const Id& babyId, const Id& index,
                             Articles::Done done);
  // Another user's homepage after a 200 with a dictionary, else nothing.
  void getUserHomePageWithId(const Id& userId,
                             std::function<void(std::shared_ptr<YQUserHomePageModel>)> done);

 private:
  // Reads the time line's pages from `cursor` on, gathering the record's entries into `found`,
  // until the first one unless `every`.
  void findPublishedRecordsFrom(const std::string& cursor, const YQPublishedRecordMatch& match,
                                int pages, bool every, std::vector<std::string> found,
                                std::function<void(RecordsLook)> done);
  // Reads the details of `candidates` from `next` on, gathering those that are the record.
  void confirmByDetails(std::vector<std::string> candidates, std::size_t next,
                        const YQPublishedRecordMatch& match, bool every,
                        std::vector<std::string> confirmed, std::function<void(RecordsLook)> done);
  // The user's own time line, one page: nothing when it could not be read.
  void getCurrentUserArticlesPage(const std::string& cursor,
                                  std::function<void(std::optional<Articles>)> done);
  // A page of contents whose "items" must be a list.
  void getContentsWithRequest(const YQApiOperation& operation,
                              const std::vector<std::string>& values, Contents::Done done);
  // A page of the user-article operations.
  void getArtilcesWithRequest(const YQApiOperation& operation,
                              const std::vector<std::string>& values, Articles::Done done);
  // A list answer's entries as they are; anything else the empty list.
  void getEntriesWithRequest(const YQApiOperation& operation,
                             const std::vector<std::string>& values,
                             std::function<void(JsonList)> done);
  void change(const YQApiOperation& operation, const std::vector<std::string>& values,
              const std::optional<nlohmann::json>& body, std::function<void(bool)> done);
};
