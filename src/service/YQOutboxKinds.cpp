#include "service/YQOutboxKinds.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "foundation/YQTool.h"
#include "platform/base/Archiver.h"
#include "platform/base/Dates.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Text.h"
#include "platform/net/CallOutcome.h"
#include "platform/net/Error.h"
#include "records/YQBabyModel.h"
#include "records/YQCommentModel.h"
#include "records/YQContentDetailModel.h"
#include "service/YQBabyApi.h"
#include "service/YQCommentApi.h"
#include "service/YQContentApi.h"
#include "service/YQPublishedRecordMatch.h"

using nlohmann::json;
using Sent = YQOutbox::Sent;
using Copies = YQOutbox::Copies;

namespace {

// An API object cancels its latest call when it goes: each call's own is kept until its answer
// came, and let go on a later turn (the answer runs inside it). They are kept here, not by their
// own answers, so that a call the program's end cuts off is no cycle of its own. Main queue only.
template <class Api>
class CallKeeper {
 public:
  CallKeeper() : key_(++lastKey()) { kept().emplace(key_, std::make_shared<Api>()); }
  Api& api() const { return *kept().at(key_); }
  void letGo() const {
    platform::MainQueue::shared().async([key = key_] { kept().erase(key); });
  }

 private:
  // Never destroyed: an API going at the program's exit would reach for its transport then.
  static std::map<long long, std::shared_ptr<Api>>& kept() {
    static auto* calls = new std::map<long long, std::shared_ptr<Api>>();
    return *calls;
  }
  static long long& lastKey() {
    static long long key = 0;
    return key;
  }

  long long key_;
};

template <class T>
std::shared_ptr<T> recordAt(const json& fields, const char* name) {
  const auto found = fields.find(name);
  if (found == fields.end()) return nullptr;
  return std::dynamic_pointer_cast<T>(platform::Archiver::decodeRecord(*found));
}

std::string text(const std::optional<std::string>& value) { return value.value_or(""); }

// The book a record's row names, if any.
std::optional<std::string> isbnOf(const json& fields) {
  const auto isbn = fields.find("isbn");
  if (isbn == fields.end() || !isbn->is_string()) return std::nullopt;
  return isbn->get<std::string>();
}

// An identity as text. What the user typed may hold bytes that are not text: they are replaced
// here, never a reason to throw.
std::string identityOf(const json& parts) {
  return parts.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A list of ids as stored, and back.
json idList(const std::set<std::string>& ids) { return json(ids); }
std::vector<std::string> idsOf(const json& bound) {
  std::vector<std::string> ids;
  if (!bound.is_array()) return ids;
  for (const auto& id : bound) {
    if (id.is_string()) ids.push_back(id.get<std::string>());
  }
  return ids;
}

// ---- Comments and replies: no delete; looked for before any repeat while the row stands.

YQOutbox::Kind commentKind() {
  YQOutbox::Kind kind;
  kind.name = YQOutboxKinds::kComment;
  kind.checkingMessage = YQOutboxKinds::kCommentCheckingMessage;
  kind.cannotTellMessage = YQOutboxKinds::kCommentCannotTellMessage;
  // A late copy could not be deleted: not found after its life, the text goes back to the bar.
  kind.sendAgainAfterLife = false;
  kind.givenBackMessage = YQOutboxKinds::kCommentGivenBackMessage;
  kind.identity = [](const json& fields) {
    auto comment = recordAt<YQCommentModel>(fields, "comment");
    if (!comment) return std::string();
    return identityOf(json::array({text(comment->content_id), text(comment->user_id),
                                   text(comment->to_comment_id), text(comment->content)}));
  };
  kind.readBound = [](const json& fields, std::function<void(std::optional<json>)> done) {
    auto comment = recordAt<YQCommentModel>(fields, "comment");
    if (!comment || !comment->content_id) {
      done(std::nullopt);
      return;
    }
    CallKeeper<YQCommentApi> call;
    call.api().readFirstPageIds(*comment->content_id,
                                [call, done](std::optional<std::set<std::string>> ids) {
                                  call.letGo();
                                  done(ids ? std::optional(idList(*ids)) : std::nullopt);
                                });
  };
  kind.send = [](const json& fields, std::function<void(Sent)> done) {
    auto comment = recordAt<YQCommentModel>(fields, "comment");
    if (!comment) {
      done(Sent::notStored());
      return;
    }
    CallKeeper<YQCommentApi> call;
    call.api().addWithModel(comment, [call, done](YQCommentApi::Added added) {
      call.letGo();
      switch (added.state()) {
        case YQCommentApi::Added::State::Found:
          done(Sent::storedAs({{"id", text(added.value()->comment_id)},
                               {"comment", platform::Archiver::encode(added.value())}}));
          return;
        case YQCommentApi::Added::State::Absent:
          done(Sent::notStored());
          return;
        case YQCommentApi::Added::State::Unknown:
          done(Sent::cannotTell());
          return;
      }
    });
  };
  kind.find = [](const json& fields, const json& bound, std::function<void(Copies)> done) {
    auto comment = recordAt<YQCommentModel>(fields, "comment");
    if (!comment) {
      done(Copies::unknown("the row holds no comment"));
      return;
    }
    std::optional<std::set<std::string>> earlier;
    if (bound.is_array()) {
      const auto ids = idsOf(bound);
      earlier = std::set<std::string>(ids.begin(), ids.end());
    }
    CallKeeper<YQCommentApi> call;
    call.api().findComment(*comment, std::move(earlier), [call, done](YQLookup<std::string> look) {
      call.letGo();
      switch (look.state()) {
        case YQLookup<std::string>::State::Found:
          done(Copies::found({look.value()}));
          return;
        case YQLookup<std::string>::State::Absent:
          done(Copies::absent());
          return;
        case YQLookup<std::string>::State::Unknown:
          done(Copies::unknown(look.why()));
          return;
      }
    });
  };
  return kind;
}

// ---- Children: a twin is deleted.

YQOutbox::Kind babyKind() {
  YQOutbox::Kind kind;
  kind.name = YQOutboxKinds::kBaby;
  kind.checkingMessage = YQOutboxKinds::kBabyCheckingMessage;
  kind.cannotTellMessage = YQOutboxKinds::kBabyCannotTellMessage;
  kind.storedNotification = YQOutboxKinds::kBabyAddedNotification;
  kind.identity = [](const json& fields) {
    auto baby = recordAt<YQBabyModel>(fields, "baby");
    if (!baby) return std::string();
    // The birthday as its day, as the add sends it: a picker opened later holds another time.
    const std::string birthday =
        baby->birthday ? platform::Dates::format(baby->birthday->secondsSince1970, "yyyy-MM-dd")
                       : "";
    return identityOf(json::array({text(baby->user_id), text(baby->name), birthday}));
  };
  kind.readBound = [](const json&, std::function<void(std::optional<json>)> done) {
    CallKeeper<YQBabyApi> call;
    call.api().readBabyIds([call, done](std::optional<std::vector<std::string>> ids) {
      call.letGo();
      done(ids ? std::optional(json(*ids)) : std::nullopt);
    });
  };
  kind.send = [](const json& fields, std::function<void(Sent)> done) {
    auto baby = recordAt<YQBabyModel>(fields, "baby");
    if (!baby) {
      done(Sent::notStored());
      return;
    }
    CallKeeper<YQBabyApi> call;
    call.api().addWithModel(baby, [call, done](YQBabyApi::Added added) {
      call.letGo();
      switch (added.state()) {
        case YQBabyApi::Added::State::Found:
          done(Sent::storedAs(
              {{"id", text(added.value().baby->baby_id)},
               {"baby", platform::Archiver::encode(added.value().baby)},
               {"needQstnaire",
                added.value().needQstnaire ? json(*added.value().needQstnaire) : json()}}));
          return;
        case YQBabyApi::Added::State::Absent:
          done(Sent::notStored());
          return;
        case YQBabyApi::Added::State::Unknown:
          done(Sent::cannotTell());
          return;
      }
    });
  };
  kind.find = [](const json& fields, const json& bound, std::function<void(Copies)> done) {
    auto baby = recordAt<YQBabyModel>(fields, "baby");
    if (!baby || !bound.is_array()) {
      done(Copies::unknown("the row holds no child or no children read before the add"));
      return;
    }
    CallKeeper<YQBabyApi> call;
    call.api().findBabies(*baby, idsOf(bound), [call, done](Copies copies) {
      call.letGo();
      done(std::move(copies));
    });
  };
  kind.remove = [](const std::string& id, std::function<void(bool)> done) {
    CallKeeper<YQBabyApi> call;
    call.api().deleteWithBabyId(id, [call, done](bool deleted) {
      call.letGo();
      done(deleted);
    });
  };
  return kind;
}

// ---- Text, photo and audio records: a twin is deleted.

YQOutbox::Kind recordKind() {
  YQOutbox::Kind kind;
  kind.name = YQOutboxKinds::kRecord;
  kind.checkingMessage = YQOutboxKinds::kRecordCheckingMessage;
  kind.cannotTellMessage = YQOutboxKinds::kRecordCannotTellMessage;
  // Everything the user chose: the text, the pictures and the audio by the digests of their
  // bytes (not the ids their uploads returned: a press of the same photos uploads them anew),
  // the book, the child and the reader setting.
  kind.identity = [](const json& fields) {
    auto record = recordAt<YQContentDetailModel>(fields, "record");
    if (!record) return std::string();
    const auto media = fields.find(YQOutboxKinds::kMediaDigests);
    return identityOf(
        json::array({text(record->user_id), text(record->content_type), text(record->content),
                     media != fields.end() && media->is_array() ? *media : json::array(),
                     YQPublishedRecordMatch::chosen(isbnOf(fields)),
                     YQPublishedRecordMatch::chosen(record->baby_id), text(record->is_open)}));
  };
  kind.readBound = [](const json&, std::function<void(std::optional<json>)> done) {
    CallKeeper<YQContentApi> call;
    call.api().getCurrentUserArticleIds([call, done](std::optional<std::set<std::string>> ids) {
      call.letGo();
      done(ids ? std::optional(idList(*ids)) : std::nullopt);
    });
  };
  kind.send = [](const json& fields, std::function<void(Sent)> done) {
    auto record = recordAt<YQContentDetailModel>(fields, "record");
    if (!record) {
      done(Sent::notStored());
      return;
    }
    std::optional<std::string> isbn;
    if (fields.contains("isbn") && fields["isbn"].is_string()) isbn = fields["isbn"];
    std::optional<std::vector<json>> imageIds;
    if (fields.contains("imageIds") && fields["imageIds"].is_array()) {
      imageIds = std::vector<json>(fields["imageIds"].begin(), fields["imageIds"].end());
    }
    CallKeeper<YQContentApi> call;
    if (const auto quiet = fields.find(YQOutboxKinds::kQuiet);
        quiet != fields.end() && quiet->is_boolean() && quiet->get<bool>()) {
      call.api().setShowsNetworkMessages(false);
    }
    using Why = YQOutbox::NotStored::Why;
    auto notStored = [call, done](Why why, std::optional<std::string> refusal) {
      call.letGo();
      done(Sent::notStored(why, std::move(refusal)));
    };
    auto unknown = [call, done] {
      call.letGo();
      done(Sent::cannotTell());
    };
    call.api().addConent(
        record, isbn, imageIds,
        [call, done, notStored](std::shared_ptr<YQContentDetailModel> stored) {
          if (stored && !YQTool::isEmptyString(stored->content_id)) {
            call.letGo();
            done(Sent::storedAs({{"id", *stored->content_id}}));
            return;
          }
          // Not sent: the record lacks what its type needs, and always will.
          notStored(Why::Refused, std::nullopt);
        },
        // Refused for want of a token, or for what the record is: nothing was stored.
        [notStored] { notStored(Why::SignInNeeded, std::nullopt); }, unknown,
        [notStored](std::optional<std::string> message) {
          notStored(Why::Refused, std::move(message));
        },
        [notStored, unknown](const platform::Error& error) {
          // Only a request that never left stored nothing for certain.
          if (platform::CallOutcome::neverLeft(error)) {
            notStored(Why::NotSent, std::nullopt);
          } else {
            unknown();
          }
        });
  };
  kind.find = [](const json& fields, const json& bound, std::function<void(Copies)> done) {
    auto record = recordAt<YQContentDetailModel>(fields, "record");
    if (!record) {
      done(Copies::unknown("the row holds no record"));
      return;
    }
    // An entry of its type and text is the call's record only when its detail shows what the
    // call sent: the pictures its upload returned, its audio, book, child and reader setting.
    std::optional<std::vector<std::string>> imageIds;
    if (fields.contains("imageIds") && fields["imageIds"].is_array()) {
      imageIds.emplace();
      for (const auto& id : fields["imageIds"]) imageIds->push_back(platform::Text::describe(id));
    }
    auto match = YQPublishedRecordMatch::ofCall(*record, isbnOf(fields), imageIds);
    if (bound.is_array()) {
      const auto ids = idsOf(bound);
      match.setEarlierIds(std::set<std::string>(ids.begin(), ids.end()));
    }
    CallKeeper<YQContentApi> call;
    call.api().findPublishedRecords(match, [call, done](YQContentApi::RecordsLook look) {
      call.letGo();
      done(look);
    });
  };
  kind.remove = [](const std::string& id, std::function<void(bool)> done) {
    CallKeeper<YQContentApi> call;
    call.api().deleteWithId(id, [call, done](bool deleted) {
      call.letGo();
      done(deleted);
    });
  };
  return kind;
}

}  // namespace

std::vector<YQOutbox::Kind> YQOutboxKinds::all() {
  return {commentKind(), babyKind(), recordKind()};
}
