#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class YQBabyApi;
class YQBabyModel;
class YQQuestionModel;

// The process-wide sender of the children calls, with its own checks before an add. The
// answers change nothing here; the places for the children, the chosen child and the current
// question are for callers to fill.
class YQBabyViewModel {
 public:
  using Text = std::optional<std::string>;

  static YQBabyViewModel& sharedViewModel();

  YQBabyViewModel();
  ~YQBabyViewModel();
  YQBabyViewModel(const YQBabyViewModel&) = delete;
  YQBabyViewModel& operator=(const YQBabyViewModel&) = delete;

  // Checks the name (not blank: "宝宝名称不能为空"), then the sex ("请选择宝宝性别"), then sends.
  void addBaby(const std::shared_ptr<YQBabyModel>& baby);
  void updateBaby(const std::shared_ptr<YQBabyModel>& baby);
  void deleteBabyId(const Text& babyId);
  void loadAllBaby();
  void loadQuestionWithBabyId(const Text& babyId);
  void commitBabyQuestionWithAnswerKey(const Text& key, const Text& option, const Text& babyId);

  std::vector<std::shared_ptr<YQBabyModel>> allBaby;
  std::shared_ptr<YQBabyModel> selectedBaby;
  std::shared_ptr<YQQuestionModel> questionModel;

 private:
  std::shared_ptr<YQBabyApi> babyApi_;
};
