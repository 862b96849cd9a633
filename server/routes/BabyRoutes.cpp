// The signed-in user's children and the reading-stage questionnaire.
#include <algorithm>
#include <cctype>
#include <map>

#include "server/Call.h"
#include "server/MediaFolder.h"
#include "server/ServiceError.h"
#include "server/ServiceStore.h"
#include "server/routes/RouteHelpers.h"
#include "server/routes/RouteTables.h"

namespace sywservice {

using namespace routes;
using Token = Route::Token;

namespace {
// "yyyy-MM-dd" with a month from 01 to 12 and a day from 01 to 31.
bool isDay(const std::string& text) {
  // The length is tested first, so the fixed positions read here and below are all inside the
  // text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  // With every other position proved a digit, the std::stoi calls below cannot throw. The cast
  // matters because std::isdigit is undefined for negative char values, which bytes of non-ASCII
  // text can have.
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  const int month = std::stoi(text.substr(5, 2));
  const int day = std::stoi(text.substr(8, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Whole years from a "yyyy-MM-dd" birthday to today, as the service words an age.
std::string ageOf(const std::string& birthday) {
  // An empty birthday is accepted by readFields and gives an empty age.
  if (birthday.size() != 10) return "";
  const std::string today = nowText();
  // The year difference is one too high until the birthday has come round. With today 2024-05-10
  // and birthday 2020-08-01 it gives 4, then "05-10" < "08-01" takes it to 3. Comparing as text
  // works because month and day are zero-padded.
  int years = std::stoi(today.substr(0, 4)) - std::stoi(birthday.substr(0, 4));
  if (today.substr(5, 5) < birthday.substr(5, 5)) --years;
  // A birthday later than today gives a negative count, which is shown as zero years.
  return years < 0 ? "0岁" : std::to_string(years) + "岁";
}

std::vector<json> babiesOf(Call& call) {
  return call.store().list(
      "baby", [&](const json& baby) { return textOf(baby, "user_id") == call.userId(); });
}

// Reads the child fields of an add or edit body into `baby`.
void readFields(Call& call, json& baby) {
  // Fields are written into `baby` as they pass, so a throw can leave it half filled; both callers
  // store it only after this returns. A field left out is reset to its default rather than kept,
  // so an edit must send all of them, and the name is required.
  const std::string name = call.optionalText("name").value_or("");
  if (name.empty()) throw ServiceError::badInput("name", "is empty");
  // The size counts bytes, not characters: a name of three-byte UTF-8 characters reaches the limit
  // at 20.
  if (name.size() > 60) throw ServiceError::badInput("name", "is too long");
  baby["name"] = name;
  const std::string birthday = call.optionalText("birthday").value_or("");
  if (!birthday.empty() && !isDay(birthday)) {
    throw ServiceError::badInput("birthday", "must be yyyy-MM-dd");
  }
  baby["birthday"] = birthday;
  // Must follow the isDay check, since ageOf passes parts of the text to std::stoi.
  baby["age"] = ageOf(birthday);
  const std::string sex = call.optionalText("sex").value_or("1");
  if (sex != "1" && sex != "2") throw ServiceError::badInput("sex", "must be 1 or 2");
  baby["sex"] = sex;
  const std::string avatar = call.optionalText("avatar").value_or("");
  baby["avatar"] = avatar;
  baby["avatar_thumb"] = avatar;
}

// Makes one child the selected one (and no other).
void select(Call& call, const std::string& babyId) {
  // babiesOf returns its own list and each child is copied from it, so writing to the store inside
  // the loop does not disturb the iteration.
  for (auto baby : babiesOf(call)) {
    const bool chosen = textOf(baby, "baby_id") == babyId;
    // Children whose flag is already right are not written. With A selected, choosing B writes
    // both A and B, while choosing A again writes nothing. An id matching no child would clear
    // every flag, so callers pass the id of one of the user's own children.
    if ((textOf(baby, "is_selected") == "1") == chosen) continue;
    baby["is_selected"] = chosen ? "1" : "0";
    call.store().put("baby", textOf(baby, "baby_id"), baby);
  }
}

Answer addBaby(Call& call) {
  // Stage "0": the reading stage is not known until the questionnaire is answered. The rank is
  // the share of children it has passed, none yet.
  json baby = {{"stage", "0"}, {"read_count", "0"}, {"read_rank", "0%"}, {"days", "0"}};
  // Runs before an id is taken, so a refused body uses up no id and stores nothing.
  readFields(call, baby);
  const std::string babyId = call.store().newId("baby", 2001);
  baby["baby_id"] = babyId;
  baby["user_id"] = call.userId();
  // Must be worked out before the put below, while the list still lacks the new child: the first
  // child becomes selected, later ones do not.
  baby["is_selected"] = babiesOf(call).empty() ? "1" : "0";
  call.store().put("baby", babyId, baby);
  // A new child has no channel yet: the questionnaire finds its reading stage.
  return Answer::ok({{"baby_info", baby}, {"need_qstnaire", 1}});
}

Answer editBaby(Call& call) {
  const std::string babyId = call.path("baby_id");
  // Starting from the stored record keeps what readFields does not set, such as the stage, read
  // counts and survey answers.
  json baby = ownBaby(call, babyId);
  readFields(call, baby);
  // Only "1" has an effect; "0" or no value leaves the present selection as it is. The value is
  // checked before the put, so a bad one changes nothing.
  const std::string selected = call.optionalText("is_selected").value_or("0");
  if (selected != "0" && selected != "1") {
    throw ServiceError::badInput("is_selected", "must be 0 or 1");
  }
  call.store().put("baby", babyId, baby);
  // Must come after the put: select reads the children from the store and writes them back, so it
  // has to see the edited fields.
  if (selected == "1") select(call, babyId);
  // Read again because select may have changed is_selected in the store, while the local `baby`
  // still has the old flag.
  return Answer::ok(*call.store().get("baby", babyId));
}

Answer deleteBaby(Call& call) {
  const std::string babyId = call.path("baby_id");
  // Fetched before the removal, because is_selected is needed afterwards.
  const json baby = ownBaby(call, babyId);
  call.store().remove("baby", babyId);
  // Listed after the removal, so the deleted child cannot be picked. If it was the selected one,
  // the first remaining child takes over; otherwise the selection stays.
  const auto rest = babiesOf(call);
  if (textOf(baby, "is_selected") == "1" && !rest.empty()) {
    select(call, textOf(rest.front(), "baby_id"));
  }
  return Answer::ok();
}

// The questionnaire: its questions in order; the answers' mean stage picks the channel.
json question(Call& call, const json& baby, std::size_t index) {
  // The index must be within the list, or at() throws: survey passes 0 after checking for an empty
  // list, and answerSurvey passes the next index only when there is one. The blank stage and
  // channel with need_qstnaire 1 tell the client to go on.
  const auto questions = call.store().list("question");
  const json& asked = questions.at(index);
  return {{"baby_id", textOf(baby, "baby_id")},
          {"qa",
           {{"qst_key", asked["question_id"]},
            {"question", asked["question"]},
            {"answers", asked["answers"]}}},
          {"stage", ""},
          {"channel_name", ""},
          {"need_qstnaire", 1}};
}

Answer survey(Call& call) {
  const json baby = ownBaby(call, call.path("baby_id"));
  if (call.store().list("question").empty()) throw ServiceError::notFound("questionnaire");
  return Answer::ok(question(call, baby, 0));
}

// Each call handles one question. Answers gather in survey_answers on the child's record, and the
// position comes from the question key alone, so the vote runs whenever the last question in the
// list is answered.
Answer answerSurvey(Call& call) {
  const std::string babyId = call.path("baby_id");
  json baby = ownBaby(call, babyId);
  const auto questions = call.store().list("question");
  const std::string key = call.path("qst_key");
  std::size_t index = 0;
  while (index < questions.size() && textOf(questions[index], "question_id") != key) ++index;
  if (index == questions.size()) throw ServiceError::notFound("question " + key);
  const std::string option = call.text("answer");
  bool known = false;
  for (const auto& answer : questions[index]["answers"])
    known |= textOf(answer, "option") == option;
  if (!known) throw ServiceError::badInput("answer", "is not an option of the question");

  // The first answer starts an empty object; answering the same question again replaces the
  // earlier option.
  json answers = baby.value("survey_answers", json::object());
  answers[key] = option;
  baby["survey_answers"] = answers;
  if (index + 1 < questions.size()) {
    call.store().put("baby", babyId, baby);
    return Answer::ok(question(call, baby, index + 1));
  }
  // The last answer: the stage chosen most often (the higher one on a tie) picks the channel,
  // among the channels that have courses; without a channel of that stage, the default one.
  std::map<std::string, int> votes;
  for (const auto& [question, chosenOption] : answers.items()) {
    ++votes[chosenOption.is_string() ? chosenOption.get<std::string>() : chosenOption.dump()];
  }
  std::string stage;
  int most = 0;
  for (const auto& [option, count] : votes) {
    // The map runs in text order and >= lets a later option win a tie. Answers 1, 2, 2, 1 give two
    // votes each, so the stage is "2".
    if (count >= most) {
      most = count;
      stage = option;
    }
  }
  const auto courses = call.store().list("course");
  const auto channels = call.store().list("channel", [&](const json& channel) {
    // Channels without a stage are dropped, so chosen["stage"] can be read below.
    if (!channel.contains("stage")) return false;
    const std::string id = textOf(channel, "channel_id");
    return std::any_of(courses.begin(), courses.end(),
                       [&](const json& course) { return textOf(course, "channel_id") == id; });
  });
  // Thrown before the put, so in this case the last answer is not saved either.
  if (channels.empty()) throw ServiceError::notFound("channel");
  // The choice is overwritten in rising priority: first channel, then a default one, then one of
  // the voted stage. Swapping the loops would let the default win over the stage. Among equals the
  // last one listed wins.
  json chosen = channels.front();
  for (const auto& channel : channels) {
    if (textOf(channel, "is_default") == "1") chosen = channel;
  }
  for (const auto& channel : channels) {
    if (textOf(channel, "stage") == stage) chosen = channel;
  }
  baby["channel_id"] = chosen["channel_id"];
  baby["stage"] = chosen["stage"];
  call.store().put("baby", babyId, baby);
  return Answer::ok({{"baby_id", babyId},
                     {"stage", chosen["stage"]},
                     {"channel_name", chosen["channel_name"]},
                     {"need_qstnaire", 0}});
}
}  // namespace

std::vector<Route> babyRoutes() {
  return {
      {"GET", "/account/v1/user/babies", Token::Required,
       [](Call& call) { return Answer::ok(json(babiesOf(call))); }},
      {"GET", "/account/v1/user/babies/:baby_id", Token::Required,
       [](Call& call) { return Answer::ok(ownBaby(call, call.path("baby_id"))); }},
      {"POST", "/account/v1/user/babies", Token::Required, addBaby},
      {"PUT", "/account/v1/user/babies/:baby_id", Token::Required, editBaby},
      {"DELETE", "/account/v1/user/babies/:baby_id", Token::Required, deleteBaby},
      {"POST", "/account/v1/user/babies/avatars", Token::Required,
       [](Call& call) {
         // No child is changed here. The returned address reaches a record when the client sends
         // it as `avatar` in an add or edit.
         auto part = call.parts().find("avatar");
         if (part == call.parts().end()) throw ServiceError::badInput("avatar", "is missing");
         const std::string address = call.media().savePicture("avatar", part->second);
         return Answer::ok({{"avatar", address}, {"avatar_thumb", address}});
       }},
      {"GET", "/account/v1/user/babies/:baby_id/questionnaire", Token::Required, survey},
      {"PUT", "/account/v1/user/babies/:baby_id/questionnaire/:qst_key", Token::Required,
       answerSurvey},
  };
}

}  // namespace sywservice
