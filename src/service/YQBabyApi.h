#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/YQLookup.h"
#include "foundation/YQPixelImage.h"
#include "records/YQAvatarModel.h"
#include "records/YQBabyModel.h"
#include "records/YQQuestionModel.h"
#include "service/YQBaseApi.h"

// The children calls: list, read, add, edit (switching the current child is an edit with
// `is_selected` "1"), delete, avatar upload, and the reading-stage questionnaire. Only a 200
// answer gives records; any other answer counts as a failure, so an error answer never turns
// into a child without an id. Every call carries the token; `done` comes on the main queue.
class YQBabyApi : public YQBaseApi {
 public:
  using Babies = std::vector<std::shared_ptr<YQBabyModel>>;
  // The children of a 200 answer that is a list whose every element maps; nothing after a
  // failure or any other answer.
  using BabiesDone = std::function<void(std::optional<Babies>)>;
  using BabyDone = std::function<void(std::shared_ptr<YQBabyModel>)>;
  // What an add made: the new child (with its id) and the "%@" text of the answer's
  // "need_qstnaire" ("(null)" when missing). Not there when the add was refused or never left;
  // cannot tell for any other answer or failure (the child may be stored: see `findBaby`).
  struct NewBaby {
    std::shared_ptr<YQBabyModel> baby;
    Text needQstnaire;
  };
  using Added = YQLookup<NewBaby>;
  using AddDone = std::function<void(Added)>;
  using FlagDone = std::function<void(bool)>;
  using AvatarDone = std::function<void(std::shared_ptr<YQAvatarModel>)>;
  using QuestionDone = std::function<void(std::shared_ptr<YQQuestionModel>)>;

  void getAllBabies(BabiesDone done);
  void getWithBabyId(const Text& babyId, BabyDone done);
  // Adds a child; without a record the body holds only the defaults.
  void addWithModel(const std::shared_ptr<YQBabyModel>& baby, AddDone done);
  // The ids of the user's children, read before an add (what a look for it is bounded by);
  // nothing when they cannot be read.
  void readBabyIds(std::function<void(std::optional<std::vector<std::string>>)> done);
  // Looks among the user's children for those of `baby`'s name and birthday that are none of
  // `earlierIds` (what an add whose answer was lost would have made): their ids, as listed;
  // cannot tell when the children cannot be read.
  void findBabies(const YQBabyModel& baby, const std::vector<std::string>& earlierIds,
                  std::function<void(YQLookup<std::vector<std::string>>)> done);
  // Edits a child that has a `baby_id`.
  void updateWithModel(const std::shared_ptr<YQBabyModel>& baby, BabyDone done);
  void deleteWithBabyId(const Text& babyId, FlagDone done);
  // Uploads a child's avatar. The upload runs to its end even when this object goes away.
  void uploadAvatar(const std::shared_ptr<YQPixelImage>& image, AvatarDone done);
  // The child's current question, or the result once the service decides it is over.
  void getSurveyWithBabyId(const Text& babyId, QuestionDone done);
  // Answers the question `qst_key` with the chosen option; gives the next step.
  void commitSurveyWithBabyId(const Text& babyId, const Text& qst_key, const Text& option,
                              QuestionDone done);

 private:
  // Runs a prepared edit and decodes the child of a 200 answer.
  void editWithRequest(const std::string& babyId, const nlohmann::json& body, BabyDone done);
};
