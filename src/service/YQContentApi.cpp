/*
 * Reads contents, articles, authors, channels and book data, changes and publishes contents, and
 * uploads their images and covers. Most methods check their arguments, choose an operation row and
 * go through a few shared helpers that fix what a failed call yields. Publishing sorts its answer
 * into separate callbacks, since a send without a clear answer may still have stored the record.
 * The look for such a record walks the user's time line page by page, newest first, and where the
 * entries alone do not tell, reads the candidates' details one by one. That walk carries its whole
 * state in arguments and holds the object only weakly between requests.
 */
#include "service/YQContentApi.h"

#include "foundation/YQTool.h"
#include "platform/base/Log.h"
#include "platform/net/Error.h"
#include "service/YQImageUpload.h"
#include "service/YQRequest.h"

using nlohmann::json;

namespace {
using Verb = YQApiOperation::Verb;
constexpr const char* kSpacedLog = "request error:%@ ,at:%@";

// clang-format off
const YQApiOperation kColumnistContents{"getColumnistContentsWithIndex:done:", Verb::Get, "syw/%@/column/contents?offset=%@", 1, true};
const YQApiOperation kReaderClubContents{"getReaderClubContentsWithIndex:done:", Verb::Get, "syw/%@/circle/contents?offset=%@", 1, true};
const YQApiOperation kContentDetail{"getDetailWithId:done:", Verb::Get, "syw/%@/contents/%@", 1, true, /*overlay=*/true};
const YQApiOperation kContentBookArticles{"getArticlesWithBookId:contentId:index:done:", Verb::Get, "syw/%@/goods/%@/contents/recommended?content_id=%@&offset=%@", 1, false};
const YQApiOperation kUpdateVisible{"updateVisibleWithId:open:done:", Verb::Put, "syw/%@/contents/%@", 1, true};
const YQApiOperation kAddContent{"addConent:isbnId:imageIds:done:", Verb::Post, "syw/%@/contents", 1, true};
// Shares its path with the detail and visibility rows; the verb alone decides whether the content
// is read, changed or deleted.
const YQApiOperation kDelete{"deleteWithId:done:", Verb::Delete, "syw/%@/contents/%@", 1, true};
const YQApiOperation kAuthors{"getAuthorsWithIndex:done:", Verb::Get, "syw/%@/users/columnists?offset=%@", 1, true, false, "request error:%@"};
const YQApiOperation kLatest{"getLatestContentWithChannelId:userId:done:", Verb::Get, "syw/%@/contents/%@/latest", 1, false, false, kSpacedLog};
// The same path as the row above but with the token; `getLatestContentWithChannelId` picks between
// the two by whether a user id is given.
const YQApiOperation kLatestSignedIn{"getLatestContentWithChannelId:userId:done:", Verb::Get, "syw/%@/contents/%@/latest", 1, true, false, kSpacedLog};
const YQApiOperation kPast{"getPastContentWithChannelId:userId:originPushDate:done:", Verb::Get, "syw/%@/contents/%@/past?origin_push_date=%@", 1, false, false, kSpacedLog};
const YQApiOperation kPastOfUser{"getPastContentWithChannelId:userId:originPushDate:done:", Verb::Get, "syw/%@/contents/%@/past?origin_push_date=%@&user_id=%@", 1, false, false, kSpacedLog};
// The channel list, by which of the user id and the child id are given.
const YQApiOperation kContentChannels{"getChannelsWithUserId:babyId:done:", Verb::Get, "syw/%@/channels?source=%@", 1, true, false, kSpacedLog};
const YQApiOperation kChannelsOfUser{"getChannelsWithUserId:babyId:done:", Verb::Get, "syw/%@/channels?source=%@&user_id=%@", 1, true, false, kSpacedLog};
const YQApiOperation kChannelsOfBaby{"getChannelsWithUserId:babyId:done:", Verb::Get, "syw/%@/channels?source=%@&baby_id=%@", 1, true, false, kSpacedLog};
// The placeholders after the version stand in the order source, user, child, which is the order in
// which `getChannelsWithUserId` collects its values.
const YQApiOperation kChannelsOfUserAndBaby{"getChannelsWithUserId:babyId:done:", Verb::Get, "syw/%@/channels?source=%@&user_id=%@&baby_id=%@", 1, true, false, kSpacedLog};
const YQApiOperation kBooknames{"getBooknamesWithKeyword:done:", Verb::Get, "syw/%@/search/books?source=%@&q=%@", 1, false, false, kSpacedLog};
const YQApiOperation kBookProfile{"getBookProfileWithGoodsId:done:", Verb::Get, "syw/%@/bookprofiles?source=%@&goods_id=%@", 1, true};
const YQApiOperation kBookComments{"getBookCommentsWithGoodsId:page:done:", Verb::Get, "syw/%@/bookcomments?goods_id=%@", 1, true, false, "request error:%@ , at:%@"};
const YQApiOperation kLike{"likeContentWithId:done:", Verb::Put, "syw/%@/contents/%@/praises", 1, true};
const YQApiOperation kUnlike{"unlikeContentWithId:done:", Verb::Delete, "syw/%@/contents/%@/praises", 1, true};
const YQApiOperation kCurrentUserArticles{"getCurrentUserArticlesWithIndex:done:", Verb::Get, "syw/%@/user/contents?offset=%@", 1, true};
const YQApiOperation kCurrentUserBabyArticles{"getCurrentUserArticlesWithBabyId:index:done:", Verb::Get, "syw/%@/user/babies/%@/contents?offset=%@", 1, true};
const YQApiOperation kUserArticles{"getArticlesWithUserId:index:done:", Verb::Get, "syw/%@/users/%@/contents?offset=%@", 1, true};
const YQApiOperation kUserBabyArticles{"getArticlesWithUserId:babyId:index:done:", Verb::Get, "syw/%@/users/%@/babies/%@/contents?offset=%@", 1, true};
const YQApiOperation kHomePage{"getUserHomePageWithId:done:", Verb::Get, "syw/%@/users/%@/profile/userinfo", 1, true};
// clang-format on

constexpr const char* kUploadImagesName = "uploadContentImages:done:";
constexpr const char* kUploadCoverName = "uploadVideoCover:done:";

void logUploadFailure(const char* name, const platform::Error& error) {
  platform::Log::error(platform::Text::format("upload error:%@, at:%@", {error.text(), name}));
}

// The records of "items" of a dictionary answer, whatever "items" holds (a missing or
// unmappable one gives the empty list); the empty list for any other answer.
template <class T>
YQApiReplies::List<T> itemsOf(const YQApiOperation& operation, const json& answer) {
  if (!answer.is_object()) return {};
  return YQApiReplies::listAt<T>(operation, answer).value_or(YQApiReplies::List<T>());
}

// The JSON body of a record to publish, or nothing (with the missing value's name in
// `missing`) when the record lacks a value its type needs.
std::optional<json> publishingBody(const YQContentDetailModel& record,
                                   const std::optional<std::string>& isbnId,
                                   const std::optional<std::vector<json>>& imageIds,
                                   std::string& missing) {
  json body = json::object();
  // Adds a required value. Only the first missing name is kept, so the log names one field even
  // when several are absent. An empty string counts as present and is sent.
  auto put = [&](const char* key, const std::optional<std::string>& value, const char* name) {
    if (!value) {
      if (missing.empty()) missing = name;
      return;
    }
    body[key] = *value;
  };
  // Adds an optional value: when it is missing or empty its key is left out and the record still
  // counts as complete.
  auto putUnlessEmpty = [&](const char* key, const std::optional<std::string>& value) {
    if (!YQTool::isEmptyString(value)) body[key] = *value;
  };

  put("content_type", record.content_type, "content_type");
  put("is_open", record.is_open, "is_open");
  put("is_html", record.is_html, "is_html");
  body["content"] = record.content.value_or("");
  putUnlessEmpty("baby_id", record.baby_id);
  putUnlessEmpty("isbn_id", isbnId);

  // The type decides which further fields are needed. A missing type falls through every branch,
  // but `put` has already noted it above, so the body is still refused; any other type needs just
  // the common fields.
  const std::string type = record.content_type.value_or("");
  if (type == "2") {
    put("video_url", record.video_url, "video_url");
    putUnlessEmpty("cover", record.cover);
    put("video_height", record.video_height, "video_height");
    put("video_width", record.video_width, "video_width");
    // The one `durationFormat` of the record goes out under a key that depends on the type:
    // "video_duration" here, "audio_duration" for type "3".
    put("video_duration", record.durationFormat, "durationFormat");
  } else if (type == "3") {
    put("radio_url", record.radio_url, "radio_url");
    put("audio_duration", record.durationFormat, "durationFormat");
  } else if (type == "1" || type == "4") {
    // Only a missing list is refused for types "1" and "4"; an empty one is sent as an empty
    // "image_ids", so a post without pictures must pass an empty list.
    if (imageIds) {
      body["image_ids"] = *imageIds;
    } else if (missing.empty()) {
      missing = "imageIds";
    }
  }
  // Tested once at the end, so that a partly filled body is not returned.
  if (!missing.empty()) return std::nullopt;
  return body;
}

}  // namespace

// Pages of contents and of user articles.

void YQContentApi::getContentsWithRequest(const YQApiOperation& operation,
                                          const std::vector<std::string>& values,
                                          Contents::Done done) {
  // The reader keeps its own copy of the row, because it runs after this method has returned and
  // must not depend on the caller's reference.
  request<Contents>(
      operation, values, std::nullopt,
      {Contents(),
       [operation](const json& answer) { return Contents::ofItemsList(operation, answer); }},
      Contents::handingTo(std::move(done)));
}

void YQContentApi::getArtilcesWithRequest(const YQApiOperation& operation,
                                          const std::vector<std::string>& values,
                                          Articles::Done done) {
  request<Articles>(
      operation, values, std::nullopt,
      {Articles(),
       [operation](const json& answer) { return Articles::ofItemsList(operation, answer); }},
      Articles::handingTo(std::move(done)));
}

void YQContentApi::getEntriesWithRequest(const YQApiOperation& operation,
                                         const std::vector<std::string>& values,
                                         std::function<void(JsonList)> done) {
  // Takes only a bare array and copies its entries unmapped. A failed call and an answer of
  // another shape both give the empty list, so callers cannot tell them from a real empty result.
  request<JsonList>(operation, values, std::nullopt,
                    {JsonList(),
                     [](const json& answer) {
                       return answer.is_array() ? JsonList(answer.begin(), answer.end())
                                                : JsonList();
                     }},
                    std::move(done));
}

void YQContentApi::change(const YQApiOperation& operation, const std::vector<std::string>& values,
                          const std::optional<json>& body, std::function<void(bool)> done) {
  // The success value comes from the status alone; the answer's body is not handed on.
  request<bool>(operation, values, body, yesOn200(), std::move(done));
}

void YQContentApi::getColumnistContentsWithIndex(const Id& index, Contents::Done done) {
  if (!done) return;
  // A missing index asks for the first page, as "0" does in the other paged calls.
  getContentsWithRequest(kColumnistContents, {index.value_or("0")}, std::move(done));
}

void YQContentApi::getReaderClubContentsWithIndex(const Id& index, Contents::Done done) {
  if (!done) return;
  getContentsWithRequest(kReaderClubContents, {index.value_or("0")}, std::move(done));
}

void YQContentApi::getArticlesWithBookId(const Id& bookId, const Id& contentId, const Id& index,
                                         Contents::Done done) {
  if (!bookId || !contentId || !done) return;
  getContentsWithRequest(kContentBookArticles, {*bookId, *contentId, index.value_or("0")},
                         std::move(done));
}

void YQContentApi::getCurrentUserArticlesWithIndex(const Id& index, Articles::Done done) {
  if (!done) return;
  getArtilcesWithRequest(kCurrentUserArticles, {index.value_or("0")}, std::move(done));
}

void YQContentApi::getCurrentUserArticlesWithBabyId(const Id& babyId, const Id& index,
                                                    Articles::Done done) {
  if (!babyId || !done) return;
  getArtilcesWithRequest(kCurrentUserBabyArticles, {*babyId, index.value_or("0")}, std::move(done));
}

void YQContentApi::getArticlesWithUserId(const Id& userId, const Id& index, Articles::Done done) {
  if (!userId || !done) return;
  getArtilcesWithRequest(kUserArticles, {*userId, index.value_or("0")}, std::move(done));
}

void YQContentApi::getArticlesWithUserId(const Id& userId, const Id& babyId, const Id& index,
                                         Articles::Done done) {
  if (!userId || !babyId || !done) return;
  // The user id comes before the child id because the path names them in that order; both are
  // plain strings, so a swap would compile and ask for the wrong pages.
  getArtilcesWithRequest(kUserBabyArticles, {*userId, *babyId, index.value_or("0")},
                         std::move(done));
}

void YQContentApi::getAuthorsWithIndex(const Id& index, Authors::Done done) {
  if (!done) return;
  request<Authors>(
      kAuthors, {index.value_or("0")}, std::nullopt,
      {Authors(), [](const json& answer) { return Authors::ofObject(kAuthors, answer); }},
      Authors::handingTo(std::move(done)));
}

// One record.

void YQContentApi::getDetailWithId(
    const Id& contentId,
    std::function<void(std::shared_ptr<YQContentDetailModel>, std::optional<std::string>)> done) {
  if (!contentId || !done) return;
  // `request` delivers one result, while `done` takes two values; this pair carries both through
  // and is taken apart in the last callback.
  struct Detail {
    std::shared_ptr<YQContentDetailModel> record;
    std::optional<std::string> code;
  };
  // Any answer but a 200 dictionary hands over the service's error code ("UserNotBuy", …).
  auto codeOf = [](const json& answer) {
    return Detail{nullptr, YQApiReplies::text(answer, "code")};
  };
  // There are four endings: a mapped record without a code; neither, when a 200 dictionary cannot
  // be mapped; a null record with the answer's code, for a 200 that is no dictionary or for
  // another status; and neither again after a failure. A null record without a code therefore does
  // not say which of the two happened.
  request<Detail>(kContentDetail, {*contentId}, std::nullopt,
                  {Detail{},
                   [codeOf](const json& answer) {
                     if (!answer.is_object()) return codeOf(answer);
                     return Detail{
                         YQApiReplies::record<YQContentDetailModel>(kContentDetail, answer),
                         std::nullopt};
                   },
                   [codeOf](int, const json& answer) { return codeOf(answer); }},
                  [done = std::move(done)](Detail detail) {
                    done(std::move(detail.record), std::move(detail.code));
                  });
}

void YQContentApi::getUserHomePageWithId(
    const Id& userId, std::function<void(std::shared_ptr<YQUserHomePageModel>)> done) {
  if (!userId || !done) return;
  using Result = std::shared_ptr<YQUserHomePageModel>;
  request<Result>(kHomePage, {*userId}, std::nullopt,
                  {nullptr,
                   [](const json& answer) -> Result {
                     // An answer of the wrong shape ends like a failed call, with a null record.
                     if (!answer.is_object()) return nullptr;
                     return YQApiReplies::record<YQUserHomePageModel>(kHomePage, answer);
                   }},
                  std::move(done));
}

// Changes.

void YQContentApi::updateVisibleWithId(const Id& contentId, const Id& open,
                                       std::function<void(bool)> done) {
  if (!contentId || !open || !done) return;
  // Only "is_open" is sent, with the text of `open` passed on unchecked.
  change(kUpdateVisible, {*contentId}, json{{"is_open", *open}}, std::move(done));
}

void YQContentApi::deleteWithId(const Id& contentId, std::function<void(bool)> done) {
  if (!contentId || !done) return;
  change(kDelete, {*contentId}, std::nullopt, std::move(done));
}

void YQContentApi::likeContentWithId(const Id& contentId, std::function<void(bool)> done) {
  if (!contentId || !done) return;
  // Liking and unliking use the same path and carry no body; PUT sets the praise and DELETE
  // removes it.
  change(kLike, {*contentId}, std::nullopt, std::move(done));
}

void YQContentApi::unlikeContentWithId(const Id& contentId, std::function<void(bool)> done) {
  if (!contentId || !done) return;
  change(kUnlike, {*contentId}, std::nullopt, std::move(done));
}

// Publishing and its uploads.

void YQContentApi::addConent(const std::shared_ptr<YQContentDetailModel>& record, const Id& isbnId,
                             const std::optional<JsonList>& imageIds,
                             std::function<void(std::shared_ptr<YQContentDetailModel>)> done,
                             std::function<void()> tokenRefused, std::function<void()> unanswered,
                             std::function<void(std::optional<std::string>)> refused,
                             std::function<void(const platform::Error&)> failed) {
  // Without a record or `done` nothing is sent and none of the other callbacks runs either.
  if (!record || !done) return;
  std::string missing;
  auto body = publishingBody(*record, isbnId, imageIds, missing);
  if (!body) {
    // An incomplete record would be stored incomplete: it is refused before anything is sent.
    platform::Log::error(std::string(kAddContent.name) + " the record lacks " + missing);
    // An incomplete record goes to `done` as null, not to `refused`, which is kept for the
    // service's own refusals.
    done(nullptr);
    return;
  }
  using Result = std::shared_ptr<YQContentDetailModel>;
  using platform::CallOutcome;
  // Set when an answer went to `tokenRefused`, `unanswered` or `refused` instead of `done`.
  auto handed = std::make_shared<bool>(false);
  // Every answer is sorted by the one outcome rule: a refusal of this record ends it; an answer
  // that may pass or whose effect is unknown leaves it to be settled later.
  auto notNow = [handed, unanswered] {
    // The result tells the caller whether the answer was taken. Without an `unanswered` callback
    // it is false and `handed` stays unset, so the outcome still reaches `done`.
    if (!unanswered) return false;
    *handed = true;
    unanswered();
    return true;
  };
  // The reader for a successful answer: a body that is no dictionary leaves the record null and is
  // then treated like a record without an id.
  Reply<Result> reply{nullptr, [notNow](const json& answer) -> Result {
                        Result record;
                        if (answer.is_object()) {
                          record = YQApiReplies::record<YQContentDetailModel>(kAddContent, answer);
                        }
                        // The content id is the proof that the service stored the record; a mapped
                        // record without one does not count as an answer.
                        const bool answers = record && !YQTool::isEmptyString(record->content_id);
                        // A 2xx whose body is not the stored record.
                        if (!answers && notNow()) return nullptr;
                        // Without an `unanswered` callback a record that lacks its id comes
                        // through here too, so such callers must check the id themselves.
                        return record;
                      }};
  // Set only when a callback exists that could take such an answer. With `unanswered` alone, a
  // refusal still ends as a null record in `done`.
  if (refused || unanswered) {
    reply.otherwise = [handed, refused, notNow](int status, const json& answer) -> Result {
      // Only an outcome sorted as refused may end the record. For any other status `notNow` runs
      // and null is returned; `handed` then decides whether that null goes on to `done`.
      if (CallOutcome::ofAnswer(status, false) != CallOutcome::Kind::Refused) {
        notNow();
        return nullptr;
      }
      if (!refused) return nullptr;
      *handed = true;
      std::optional<std::string> message;
      // The message is passed on only when it is a string; otherwise `refused` gets nothing, which
      // still means a refusal.
      if (answer.is_object() && answer.contains("message") && answer["message"].is_string()) {
        message = answer["message"].get<std::string>();
      }
      refused(message);
      return nullptr;
    };
  }
  // The callback returns true when it has dealt with the failure, and the wrapper set below relies
  // on that.
  if (tokenRefused || unanswered) {
    reply.takesFailure = [handed, tokenRefused, notNow](const platform::Error& error,
                                                        CallOutcome::Kind outcome) {
      // The sign-in failure is tested first. Left to the line at the end, it could go to
      // `unanswered`, and the caller would not learn that the token is the reason.
      if (tokenRefused && error.isNet(platform::Error::kUserAuthenticationRequired)) {
        *handed = true;
        tokenRefused();
        return true;
      }
      // Every failure is not now or unknown: the record may be stored, or not yet.
      return outcome != CallOutcome::Kind::Refused && notNow();
    };
  }
  if (failed) {
    // The handler set above is copied into `earlier` before the member is replaced. It is empty
    // when neither `tokenRefused` nor `unanswered` was given, hence the test before the call.
    // `failed` gets just what the earlier handler did not take, so one failure does not reach two
    // of these callbacks.
    reply.takesFailure = [earlier = reply.takesFailure, failed](const platform::Error& error,
                                                                CallOutcome::Kind outcome) {
      if (!earlier || !earlier(error, outcome)) failed(error);
      return true;
    };
  }
  request<Result>(kAddContent, {}, *body, std::move(reply),
                  [handed, done = std::move(done)](Result record) {
                    // The flag is shared by pointer because the callbacks are separate copies; it
                    // keeps `done` from running after another callback has already been given the
                    // answer.
                    if (!*handed) done(std::move(record));
                  });
}

void YQContentApi::getCurrentUserArticlesPage(const std::string& cursor,
                                              std::function<void(std::optional<Articles>)> done) {
  // Unlike `getCurrentUserArticlesWithIndex`, this gives nothing when the page cannot be read, so
  // that the look does not take a failed page for the end of the time line. `done` is not checked
  // here; both callers hand over a callable of their own.
  request<std::optional<Articles>>(kCurrentUserArticles, {cursor}, std::nullopt,
                                   {std::nullopt,
                                    [](const json& answer) {
                                      return Articles::ofReadableItemsList(kCurrentUserArticles,
                                                                           answer);
                                    }},
                                   std::move(done));
}

void YQContentApi::getCurrentUserArticleIds(
    std::function<void(std::optional<std::set<std::string>>)> done) {
  if (!done) return;
  // Reads the first page only, so the set holds the newest entries and not the user's whole time
  // line.
  getCurrentUserArticlesPage("0", [done](std::optional<Articles> page) {
    if (!page) {
      done(std::nullopt);
      return;
    }
    std::set<std::string> ids;
    for (const auto& entry : page->items) {
      // Entries without an id are skipped; an empty set thus means a page that was read but named
      // no ids, while nothing means that it was not read.
      if (entry->content_id) ids.insert(*entry->content_id);
    }
    done(std::move(ids));
  });
}

void YQContentApi::findPublishedRecord(const YQPublishedRecordMatch& match,
                                       std::function<void(RecordLook)> done) {
  if (!done) return;
  // Runs the shared walk with `every` false, so it may stop at the first sure match, and turns the
  // list result into a single one.
  findPublishedRecordsFrom("0", match, 0, false, {}, [done](RecordsLook look) {
    switch (look.state()) {
      case RecordsLook::State::Found:
        // Taking the first id needs a list that is not empty. The walk keeps that rule: each found
        // result is made after an id was added or after an emptiness test.
        done(RecordLook::found(look.value().front()));
        return;
      case RecordsLook::State::Absent:
        done(RecordLook::absent());
        return;
      case RecordsLook::State::Unknown:
        // The reason is carried over so that the caller sees why the look could not decide.
        done(RecordLook::unknown(look.why()));
        return;
    }
  });
}

void YQContentApi::findPublishedRecords(const YQPublishedRecordMatch& match,
                                        std::function<void(RecordsLook)> done) {
  if (!done) return;
  // With `every` true the walk does not stop at a match, so copies stored by repeated sends are
  // all gathered.
  findPublishedRecordsFrom("0", match, 0, true, {}, std::move(done));
}

void YQContentApi::findPublishedRecordsFrom(const std::string& cursor,
                                            const YQPublishedRecordMatch& match, int pages,
                                            bool every, std::vector<std::string> found,
                                            std::function<void(RecordsLook)> done) {
  // No entry could be told to be the record (or not): no page can answer.
  if (!match.canTell()) {
    done(RecordsLook::unknown("the record cannot be told from the user's other posts"));
    return;
  }
  // The entries that match, read to their end: the record's copies, or (when only their
  // details tell) the candidates whose details are read next.
  auto whole = [weak = weakSelf(), match, every, done](std::vector<std::string> ids) {
    auto self = weak.lock();
    // Matches that need their details go on to `confirmByDetails`, which needs the living object.
    // With no candidates there is nothing to confirm, and the look ends as absent below, even if
    // the object is gone.
    if (match.confirmsByDetail() && !ids.empty() && self && *self) {
      static_cast<YQContentApi*>(*self)->confirmByDetails(std::move(ids), 0, match, every, {},
                                                          done);
      return;
    }
    // Reached with unconfirmed candidates only when the object is gone. Reporting them as found
    // would pass off entries that merely look alike.
    if (match.confirmsByDetail() && !ids.empty()) {
      done(RecordsLook::unknown("the look was ended before the details were read"));
      return;
    }
    done(ids.empty() ? RecordsLook::absent() : RecordsLook::found(std::move(ids)));
  };
  // The callback is mutable so that the ids gathered so far can be moved on to the next page
  // instead of being copied each time.
  getCurrentUserArticlesPage(
      cursor, [weak = weakSelf(), match, pages, every, found = std::move(found), done,
               whole](std::optional<Articles> page) mutable {
        // Matches from earlier pages are dropped here as well: the list would be incomplete, and
        // unknown is the only answer that does not claim otherwise.
        if (!page) {
          done(RecordsLook::unknown("a page of the time line could not be read"));
          return;
        }
        for (const auto& entry : page->items) {
          // The match is tested before the age, so an entry that passes both tests is still
          // counted, and only then does the walk end.
          if (match.matches(*entry)) {
            // An entry without an id is kept as an empty string, so it still counts as found;
            // callers must be ready for an empty id.
            found.push_back(entry->content_id.value_or(""));
            // Stopping early is right only when one record is wanted and the entry itself is
            // proof. When details must confirm it, this entry may be another post, so the
            // gathering goes on.
            if (!every && !match.confirmsByDetail()) {
              done(RecordsLook::found(std::move(found)));
              return;
            }
          }
          // Newest first: what follows an entry listed before the record was sent is older.
          if (match.isEarlier(*entry)) {
            whole(std::move(found));
            return;
          }
        }
        const std::string& next = page->next;
        // The end of the time line counts as read to the end, so what was gathered is judged as it
        // stands. Following "0" would begin again at the first page.
        if (next.empty() || next == "-1" || next == "0" || next == "(null)") {
          whole(std::move(found));
          return;
        }
        // The pages after the last one read may hold the record (or a further copy of it).
        if (pages + 1 >= kMostPages) {
          done(RecordsLook::unknown("the time line runs on past its last page read"));
          return;
        }
        auto self = weak.lock();
        if (!self || !*self) {
          // The look's owner is gone (a sign-in replaced it): nothing was told.
          done(RecordsLook::unknown("the look was ended before the time line's end"));
          return;
        }
        // The next step gets the new cursor, the raised count and the matches so far; `done` is
        // copied because `whole` holds it as well.
        static_cast<YQContentApi*>(*self)->findPublishedRecordsFrom(next, match, pages + 1, every,
                                                                    std::move(found), done);
      });
}

void YQContentApi::confirmByDetails(std::vector<std::string> candidates, std::size_t next,
                                    const YQPublishedRecordMatch& match, bool every,
                                    std::vector<std::string> confirmed,
                                    std::function<void(RecordsLook)> done) {
  // All candidates have been compared, with the differing ones left out. Only here can the look
  // end as absent, since any doubt along the way has already ended it as unknown.
  if (next == candidates.size()) {
    done(confirmed.empty() ? RecordsLook::absent() : RecordsLook::found(std::move(confirmed)));
    return;
  }
  // Copied first because the call below moves `candidates` into its callback, and the order in
  // which arguments are evaluated is not fixed: reading the id there could find an emptied list.
  const std::string id = candidates[next];
  getDetailWithId(
      id, [weak = weakSelf(), candidates = std::move(candidates), next, match, every,
           confirmed = std::move(confirmed),
           done](std::shared_ptr<YQContentDetailModel> detail, std::optional<std::string>) mutable {
        // A copy whose detail cannot be read may be the record: nothing is decided on a guess.
        if (!detail) {
          done(RecordsLook::unknown("the detail of " + candidates[next] + " could not be read"));
          return;
        }
        // The three results steer the loop: one that cannot tell ends the whole look, a different
        // record is passed over, and the same record is kept.
        switch (match.compare(*detail)) {
          case YQPublishedRecordMatch::Detail::CannotTell:
            done(RecordsLook::unknown("the detail of " + candidates[next] + " does not tell"));
            return;
          case YQPublishedRecordMatch::Detail::Other:
            break;
          case YQPublishedRecordMatch::Detail::Same:
            confirmed.push_back(candidates[next]);
            // One confirmed record is enough for a single look, so the remaining details are not
            // requested.
            if (!every) {
              done(RecordsLook::found(std::move(confirmed)));
              return;
            }
            break;
        }
        auto self = weak.lock();
        if (!self || !*self) {
          done(RecordsLook::unknown("the look was ended before the details were read"));
          return;
        }
        // Details are read one after another, each request starting from the last one's callback.
        // With three candidates `next` runs 0, 1, 2, and the call with 3 reports the result.
        static_cast<YQContentApi*>(*self)->confirmByDetails(std::move(candidates), next + 1, match,
                                                            every, std::move(confirmed), done);
      });
}

void YQContentApi::uploadContentImages(
    const std::optional<std::vector<std::shared_ptr<YQPixelImage>>>& images,
    std::function<void(JsonList)> done) {
  // Only a missing list is turned away here; an empty one is handed to the uploader as it is.
  if (!images || !done) return;
  auto upload = YQImageUpload::initWithApi(YQImageUpload::kContentImages, *images, std::nullopt);
  upload->setSuccess([done](const json& answer) {
    JsonList ids;
    // The ids are kept as raw JSON, the form in which `addConent` takes them for its own
    // "image_ids". An answer without that array gives an empty list, just as a failure does, so an
    // empty result after sending pictures means that no ids came back.
    if (answer.is_object() && answer.contains("image_ids") && answer["image_ids"].is_array()) {
      ids.assign(answer["image_ids"].begin(), answer["image_ids"].end());
    }
    done(std::move(ids));
  });
  upload->setFailure([done](const platform::Error& error) {
    logUploadFailure(kUploadImagesName, error);
    done(JsonList());
  });
  upload->startWithHudText("图片上传中...");
}

void YQContentApi::uploadVideoCover(const std::shared_ptr<YQPixelImage>& image,
                                    std::function<void(std::optional<std::string>)> done) {
  if (!image || !done) return;
  auto upload = YQImageUpload::initWithApi(YQImageUpload::kVideoCover, {image}, std::nullopt);
  upload->setSuccess([done](const json& answer) {
    std::optional<std::string> cover;
    // A null "cover" counts as missing; without this test it would be turned into text and could
    // pass for an address.
    if (answer.is_object() && answer.contains("cover") && !answer["cover"].is_null()) {
      cover = platform::Text::describe(answer["cover"]);
    }
    // An address without a path names no stored picture: the record could not be known by it
    // on the time line. It is no cover; the upload is tried again.
    if (cover && YQPublishedRecordMatch::objectKeyOf(*cover).empty()) {
      platform::Log::error(std::string(kUploadCoverName) + " answered no cover: " + *cover);
      // Cleared after the log line, which still reads the value; `done` then gets nothing, as it
      // does after a failed upload.
      cover.reset();
    }
    done(std::move(cover));
  });
  upload->setFailure([done](const platform::Error& error) {
    logUploadFailure(kUploadCoverName, error);
    done(std::nullopt);
  });
  upload->startWithHudText("视频上传中...");
}

// Lists.

void YQContentApi::getLatestContentWithChannelId(const Id& channelId, const Id& userId,
                                                 std::function<void(JsonList)> done) {
  if (!channelId || !done) return;
  // The user id itself is not sent: its presence only selects the row that adds the token.
  getEntriesWithRequest(userId ? kLatestSignedIn : kLatest, {*channelId}, std::move(done));
}

void YQContentApi::getPastContentWithChannelId(const Id& channelId, const Id& userId,
                                               double originPushDate,
                                               std::function<void(JsonList)> done) {
  if (!channelId || !done) return;
  // The number is turned into text through JSON so that it can fill a path placeholder like the
  // other values.
  const std::string date = platform::Text::describe(json(originPushDate));
  if (userId) {
    // Here, unlike in the call for the latest contents, the user id is sent in the query, after
    // the date as the row expects; neither of the two rows sends the token.
    getEntriesWithRequest(kPastOfUser, {*channelId, date, *userId}, std::move(done));
  } else {
    getEntriesWithRequest(kPast, {*channelId, date}, std::move(done));
  }
}

void YQContentApi::getBooknamesWithKeyword(const Id& keyword, std::function<void(JsonList)> done) {
  if (!keyword || !done) return;
  // The client type fills "source" and must come first; swapped, the keyword would be sent as the
  // source.
  getEntriesWithRequest(kBooknames, {YQRequest::kClientType, *keyword}, std::move(done));
}

void YQContentApi::getChannelsWithUserId(const Id& userId, const Id& babyId,
                                         std::function<void(List<YQChannelModel>)> done) {
  if (!done) return;
  // The values are collected in the order of the rows' placeholders. With only a child id they are
  // the client type and that id, matching `kChannelsOfBaby`; the choice of row below must follow
  // the same two tests, or values and placeholders would no longer agree.
  std::vector<std::string> values = {YQRequest::kClientType};
  if (userId) values.push_back(*userId);
  if (babyId) values.push_back(*babyId);
  const YQApiOperation& operation = userId && babyId ? kChannelsOfUserAndBaby
                                    : userId         ? kChannelsOfUser
                                    : babyId         ? kChannelsOfBaby
                                                     : kContentChannels;
  // The empty list stands for a failed call as well as for an answer without channels.
  request<List<YQChannelModel>>(
      operation, values, std::nullopt,
      {{}, [operation](const json& answer) { return itemsOf<YQChannelModel>(operation, answer); }},
      std::move(done));
}

void YQContentApi::getBookProfileWithGoodsId(const Id& goodsId, std::function<void(json)> done) {
  if (!goodsId || !done) return;
  // The profile is handed on as raw JSON; null covers both a failure and an answer that is no
  // object.
  request<json>(kBookProfile, {YQRequest::kClientType, *goodsId}, std::nullopt,
                {json(), [](const json& answer) { return answer.is_object() ? answer : json(); }},
                std::move(done));
}

void YQContentApi::getBookCommentsWithGoodsId(const Id& goodsId, int /*page*/,
                                              std::function<void(List<YQBookCommentModel>)> done) {
  if (!goodsId || !done) return;
  // Works like the channel list: the records come from "items", and a missing list or a failure
  // gives an empty one instead of an error.
  request<List<YQBookCommentModel>>(
      kBookComments, {*goodsId}, std::nullopt,
      {{}, [](const json& answer) { return itemsOf<YQBookCommentModel>(kBookComments, answer); }},
      std::move(done));
}
