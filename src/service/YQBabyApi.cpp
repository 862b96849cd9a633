/*
 * Describes each call about the user's children as a row of data, a body and a decoder, and leaves
 * the sending to the base class. A call that lacks a required argument or its callback returns at
 * once: nothing is sent and no callback runs. An add can end without a clear answer, so
 * readBabyIds is meant to run before it and findBabies after it; both go through getAllBabies and
 * compare by id.
 */
#include "service/YQBabyApi.h"

#include <algorithm>
#include <utility>

#include "platform/base/Dates.h"
#include "service/YQApiReplies.h"
#include "service/YQImageUpload.h"

using nlohmann::json;
using Text = YQBabyApi::Text;

namespace {
using Verb = YQApiOperation::Verb;
// Serves the two questionnaire calls as well as the upload.
constexpr const char* kUploadErrorLog = "upload error:%@, at:%@";

// name, verb, path, prefix (0 account), token, overlay, failure log line
// clang-format off
const YQApiOperation kGetAllBabies{"getAllBabies:", Verb::Get, "account/%@/user/babies", 0, true, false, "request error:%@"};
// The values follow the version segment: for the id "7" the path is account/v1/user/babies/7.
const YQApiOperation kGetWithBabyId{"getWithBabyId:done:", Verb::Get, "account/%@/user/babies/%@", 0, true};
const YQApiOperation kAddWithModel{"addWithModel:done:", Verb::Post, "account/%@/user/babies", 0, true};
const YQApiOperation kEditWithRequest{"editWithRequest:done:", Verb::Put, "account/%@/user/babies/%@", 0, true};
const YQApiOperation kDeleteWithBabyId{"deleteWithBabyId:done:", Verb::Delete, "account/%@/user/babies/%@", 0, true};
const YQApiOperation kGetSurvey{"getSurveyWithBabyId:done:", Verb::Get, "account/%@/user/babies/%@/questionnaire", 0, true, false, kUploadErrorLog};
// Takes the child's id, then the question's key: for "7" and "q2" the path ends in
// babies/7/questionnaire/q2.
const YQApiOperation kCommitSurvey{"commitSurveyWithBabyId:qst_key:option:done:", Verb::Put, "account/%@/user/babies/%@/questionnaire/%@", 0, true, false, kUploadErrorLog};
// Not sent through the frame: the image upload's own request. The row names it and its log.
const YQApiOperation kUploadAvatar{"uploadAvatar:done:", Verb::Post, "account/%@/user/babies/avatars", 0, true, false, kUploadErrorLog};
// clang-format on

// The child's fields as the add and edit bodies carry them, with the defaults for what is
// missing; the birthday as its day in the device's time zone.
json babyBody(const YQBabyModel* baby) {
  // A null record is read as an empty one, so the body has the same four keys in either case.
  static const YQBabyModel none;
  if (!baby) baby = &none;
  const std::string birthday =
      baby->birthday ? platform::Dates::format(baby->birthday->secondsSince1970, "yyyy-MM-dd") : "";
  return {{"name", baby->name.value_or("")},
          {"birthday", birthday},
          {"sex", baby->sex.value_or("1")},
          {"avatar", baby->avatar.value_or("")}};
}

// Only a dictionary reaches the mapper; null or a list gives a null child without a mapping error
// in the log.
std::shared_ptr<YQBabyModel> babyOf(const YQApiOperation& operation, const json& answer) {
  return answer.is_object() ? YQApiReplies::record<YQBabyModel>(operation, answer) : nullptr;
}
}  // namespace

void YQBabyApi::getAllBabies(BabiesDone done) {
  if (!done) return;
  using Result = std::optional<Babies>;
  request<Result>(kGetAllBabies, {}, std::nullopt,
                  {std::nullopt,
                   [](const json& answer) -> Result {
                     // A list that does not map is a failed load: the caller keeps the stored
                     // children.
                     return YQApiReplies::list<YQBabyModel>(kGetAllBabies, answer);
                   }},
                  std::move(done));
}

void YQBabyApi::getWithBabyId(const Text& babyId, BabyDone done) {
  if (!babyId || !done) return;
  using Result = std::shared_ptr<YQBabyModel>;
  request<Result>(kGetWithBabyId, {*babyId}, std::nullopt,
                  {nullptr, [](const json& answer) { return babyOf(kGetWithBabyId, answer); }},
                  std::move(done));
}

void YQBabyApi::addWithModel(const std::shared_ptr<YQBabyModel>& baby, AddDone done) {
  if (!done) return;
  create<NewBaby>(
      kAddWithModel, {}, babyBody(baby.get()),
      [](const json& answer) -> std::optional<NewBaby> {
        // The child is nested under "baby_info", while "need_qstnaire" is read from the outer
        // dictionary.
        const bool hasBaby = answer.is_object() && answer.contains("baby_info");
        auto made = hasBaby ? babyOf(kAddWithModel, answer.at("baby_info")) : nullptr;
        // A child without an id is no usable result. Nothing returned here becomes "cannot tell"
        // in create, not "absent", because the service may have stored the child.
        if (!made || !made->baby_id) return std::nullopt;
        return NewBaby{made, YQApiReplies::text(answer, "need_qstnaire")};
      },
      std::move(done));
}

void YQBabyApi::readBabyIds(std::function<void(std::optional<std::vector<std::string>>)> done) {
  if (!done) return;
  getAllBabies([done](std::optional<Babies> babies) {
    if (!babies) {
      done(std::nullopt);
      return;
    }
    std::vector<std::string> ids;
    for (const auto& listed : *babies) {
      // A child without an id is left out. A user with no children gives an empty list, which is
      // different from nothing, the sign of a failed read.
      if (listed->baby_id) ids.push_back(*listed->baby_id);
    }
    done(std::move(ids));
  });
}

void YQBabyApi::findBabies(const YQBabyModel& baby, const std::vector<std::string>& earlierIds,
                           std::function<void(YQLookup<std::vector<std::string>>)> done) {
  if (!done) return;
  // Built before the call, so the comparison does not depend on the caller's record once the list
  // arrives.
  const json sent = babyBody(&baby);
  getAllBabies([sent, earlierIds, done](std::optional<Babies> babies) {
    using Look = YQLookup<std::vector<std::string>>;
    if (!babies) {
      done(Look::unknown("the children could not be read"));
      return;
    }
    std::vector<std::string> ids;
    for (const auto& listed : *babies) {
      // Without an id a child cannot be told from the earlier ones or reported, so it is passed
      // over.
      if (!listed->baby_id ||
          std::find(earlierIds.begin(), earlierIds.end(), *listed->baby_id) != earlierIds.end()) {
        continue;
      }
      // Both sides go through babyBody and are compared in the form that is sent: a missing name
      // equals an empty one, and two birthdays at different hours of the same day match. Sex and
      // avatar are not compared.
      const json body = babyBody(listed.get());
      if (body["name"] == sent["name"] && body["birthday"] == sent["birthday"]) {
        ids.push_back(*listed->baby_id);
      }
    }
    // Several matches are all handed over: with "1" as the earlier id and children 1, 2 and 3
    // alike in name and day, the result is "2" and "3". An empty result means the list was read
    // and holds no match.
    done(ids.empty() ? Look::absent() : Look::found(std::move(ids)));
  });
}

void YQBabyApi::updateWithModel(const std::shared_ptr<YQBabyModel>& baby, BabyDone done) {
  if (!baby || !baby->baby_id) return;
  json body = babyBody(baby.get());
  // An add does not send this key. A record without it goes out as "0", so switching to a child
  // needs "1" set in the record first.
  body["is_selected"] = baby->is_selected.value_or("0");
  editWithRequest(*baby->baby_id, body, std::move(done));
}

void YQBabyApi::editWithRequest(const std::string& babyId, const json& body, BabyDone done) {
  if (!done) return;
  using Result = std::shared_ptr<YQBabyModel>;
  request<Result>(kEditWithRequest, {babyId}, body,
                  {nullptr, [](const json& answer) { return babyOf(kEditWithRequest, answer); }},
                  std::move(done));
}

void YQBabyApi::deleteWithBabyId(const Text& babyId, FlagDone done) {
  if (!babyId || !done) return;
  // A 204 also gives true, as the runner reports it as 200; a 404 or a failure gives false.
  request<bool>(kDeleteWithBabyId, {*babyId}, std::nullopt, yesOn200(), std::move(done));
}

void YQBabyApi::uploadAvatar(const std::shared_ptr<YQPixelImage>& image, AvatarDone done) {
  if (!image || !done) return;
  // The qualifier is needed: this class's method of the same name hides the base's, which takes
  // the upload kind and the operation.
  YQBaseApi::uploadAvatar(YQImageUpload::kBabyAvatar, kUploadAvatar, image, std::move(done));
}

void YQBabyApi::getSurveyWithBabyId(const Text& babyId, QuestionDone done) {
  if (!babyId || !done) return;
  using Result = std::shared_ptr<YQQuestionModel>;
  request<Result>(kGetSurvey, {*babyId}, std::nullopt,
                  {nullptr,
                   [](const json& answer) {
                     // Unlike babyOf, this passes whatever a 200 brought to the mapper, so an
                     // answer that is no dictionary is logged when it does not map.
                     return YQApiReplies::record<YQQuestionModel>(kGetSurvey, answer);
                   }},
                  std::move(done));
}

void YQBabyApi::commitSurveyWithBabyId(const Text& babyId, const Text& qst_key, const Text& option,
                                       QuestionDone done) {
  if (!babyId || !qst_key || !option || !done) return;
  using Result = std::shared_ptr<YQQuestionModel>;
  // The question's key travels in the path and only the option in the body. The answer is decoded
  // like that of getSurveyWithBabyId, so both calls give the same kind of record.
  request<Result>(kCommitSurvey, {*babyId, *qst_key}, json{{"answer", *option}},
                  {nullptr,
                   [](const json& answer) {
                     return YQApiReplies::record<YQQuestionModel>(kCommitSurvey, answer);
                   }},
                  std::move(done));
}
