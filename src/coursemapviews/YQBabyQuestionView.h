/*
 * Declares a card view that serves as data source and delegate for its own option table. An owner
 * creates it in a shared_ptr, sets didSelectedAnswer and the question, then calls show(). The
 * question, the row texts and the chosen row change together whenever a question is set.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

class YQQuestionModel;
namespace platform {
class Button;
class Control;
class Label;
class Window;
}  // namespace platform

// The reading-stage questionnaire pop-up: one question in a red title bar, its options as
// rows, and a submit button that hands the question's key and the chosen option's value to
// the owner. It slides up into its own window over a dimmed screen; only the owner's
// `dismiss` closes it.
class YQBabyQuestionView : public platform::View,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate {
 public:
  // Stands for "no row chosen". Row counts are ints, so no real row reaches this value.
  static constexpr std::int64_t kNotFound = std::numeric_limits<std::int64_t>::max();
  static constexpr double kButtonHeight = 44;
  static constexpr double kSlideDuration = 0.3;

  YQBabyQuestionView();

  const std::shared_ptr<YQQuestionModel>& question() const { return question_; }
  void setQuestion(std::shared_ptr<YQQuestionModel> question);
  // May be left empty, in which case a submitted choice goes nowhere.
  std::function<void(const std::string& qstKey, const std::string& option)> didSelectedAnswer;

  void show();
  void dismiss();
  void reloadData();
  double calculateTitleHeight() const;
  double calculateTableHeight();
  void updateButtonTitle();
  void nextAction(platform::Control& sender);

  // The pop-up window made by show(), or null when there is none. It is set from the start of the
  // slide in, earlier than showInWindow().
  std::shared_ptr<platform::Window> window() const { return window_.lock(); }
  const std::shared_ptr<platform::View>& backgroundView();
  const std::shared_ptr<platform::View>& titleView();
  const std::shared_ptr<platform::Label>& titleLabel();
  const std::shared_ptr<platform::TableView>& tableView();
  const std::shared_ptr<platform::Button>& nextButton();
  // True only once the slide in has finished, and until the window is torn down.
  bool showInWindow() const { return showInWindow_; }
  const std::vector<std::string>& answers() const { return answers_; }
  std::int64_t selectedRow() const { return selectedRow_; }

  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView&,
                                                   const platform::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override;
  void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;

  void updateConstraints() override;
  std::string className() const override { return "YQBabyQuestionView"; }

 private:
  void addParts();
  double cardHeight();

  std::shared_ptr<YQQuestionModel> question_;
  // Weak, so this view does not keep its window alive.
  std::weak_ptr<platform::Window> window_;
  std::shared_ptr<platform::View> backgroundView_;
  std::shared_ptr<platform::View> titleView_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::Button> nextButton_;
  bool showInWindow_ = false;
  std::vector<std::string> answers_;
  std::int64_t selectedRow_ = kNotFound;
  // Set once the constraints are installed, so that later update passes do not add them again.
  bool constrained_ = false;
};
