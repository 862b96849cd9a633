/*
 * Tests the question popup from showing and sizing through choosing a row to handing back the
 * answer. A helper builds question records with lettered options, and a fixture holds the view
 * together with a main window below it. The usual path is to set the question, show the view,
 * advance 0.3 s for the slide, and then read rows or tap. The popup reports an answer through its
 * callback and leaves it to the owner to dismiss it.
 */
#include <gtest/gtest.h>

#include "coursemapviews/YQBabyQuestionView.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "records/YQQuestionModel.h"

namespace {
// Builds a record whose options are lettered from A and described from 0, so with three options
// the second reads "B" and "choice 1". The letters are counted up from 'A', which holds for up to
// 26 options.
std::shared_ptr<YQQuestionModel> question(const std::string& text, int options,
                                          const std::string& key = "q1") {
  auto q = std::make_shared<YQQuestionModel>();
  q->question = text;
  q->qst_key = key;
  for (int i = 0; i < options; ++i) {
    auto o = std::make_shared<YQOptionModel>();
    o->option = std::string(1, static_cast<char>('A' + i));
    o->desc = "choice " + std::to_string(i);
    q->answers.push_back(o);
  }
  return q;
}

struct QuestionFixture {
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::Window> main;
  // Created with the members, after the driver but before the main window, and not shown until a
  // test calls show().
  std::shared_ptr<YQBabyQuestionView> view = std::make_shared<YQBabyQuestionView>();

  explicit QuestionFixture(platform::Size size = {375, 667}) : driver(size) {
    main = std::make_shared<platform::Window>(platform::Rect{{0, 0}, size});
    main->setRootViewController(std::make_shared<platform::ViewController>());
    main->makeKeyAndVisible();
  }
  // Hides the windows even when a failed ASSERT has cut a test short with the popup still up.
  ~QuestionFixture() {
    for (const auto& w : platform::Application::shared().windows()) w->setHidden(true);
  }
  // Looked up at each call and not kept, so a check reads the cell the table has at that moment.
  std::shared_ptr<platform::TableViewCell> row(int i) {
    return view->tableView()->cellForRowAtIndexPath({0, i});
  }
};

TEST(YQBabyQuestionView, SlidesUpCentredWithItsRowsAndHeights) {
  QuestionFixture f;
  f.view->setQuestion(question("How old?", 3));
  f.view->show();
  ASSERT_TRUE(f.view->window());
  EXPECT_FALSE(f.view->window()->isKeyWindow());
  const double title = f.view->calculateTitleHeight();
  // One line of 17 point text at 1.2 line height plus 20 of padding, 40.4 in all. With three rows
  // of 44 and a button row of 44 the card is 216.4 high.
  EXPECT_DOUBLE_EQ(title, 17 * 1.2 + 20);
  EXPECT_DOUBLE_EQ(f.view->frame().height(), title + 3 * 44 + 44);
  f.driver.advance(0.3);
  EXPECT_TRUE(f.view->showInWindow());
  EXPECT_EQ(f.view->frame().minX(), 10);
  // The screen's 375 less a margin of 10 on both sides.
  EXPECT_EQ(f.view->frame().width(), 355);
  EXPECT_DOUBLE_EQ(f.view->frame().midY(), 667.0 / 2);
  EXPECT_EQ(f.view->answers(),
            (std::vector<std::string>{"A:choice 0", "B:choice 1", "C:choice 2"}));
  EXPECT_EQ(f.row(1)->textLabel()->text(), "B:choice 1");
  EXPECT_FALSE(f.view->nextButton()->isEnabled());
  EXPECT_DOUBLE_EQ(f.view->nextButton()->frame().width(), 70);
  // The button's frame is in the card's coordinates, so a bottom edge equal to the card's height
  // puts it on the lower edge.
  EXPECT_DOUBLE_EQ(f.view->nextButton()->frame().maxY(), f.view->frame().height());
  // A second show changes nothing.
  auto window = f.view->window();
  const auto frame = f.view->frame();
  f.view->show();
  EXPECT_EQ(f.view->window(), window);
  EXPECT_EQ(f.view->frame(), frame);
  // Taps on the dim area do nothing.
  f.driver.tap(f.view->backgroundView());
  f.driver.advance(1);
  EXPECT_TRUE(f.view->showInWindow());
  // A longer question on screen: the card grows downwards from its top.
  const double top = f.view->frame().minY();
  // A question set while the card is shown resizes it at once, without a new show(). Its top
  // stays, so it is no longer centred.
  f.view->setQuestion(question(std::string(200, 'x'), 2, "q2"));
  EXPECT_DOUBLE_EQ(f.view->frame().minY(), top);
  EXPECT_GT(f.view->calculateTitleHeight(), title);
  EXPECT_DOUBLE_EQ(f.view->frame().height(), f.view->calculateTitleHeight() + 2 * 44 + 44);
  f.view->dismiss();
  f.driver.advance(0.3);
  EXPECT_FALSE(f.view->window());
  EXPECT_FALSE(f.view->showInWindow());
}

TEST(YQBabyQuestionView, SubmitHandsBackTheKeyAndTheOptionsValue) {
  QuestionFixture f;
  std::vector<std::pair<std::string, std::string>> sent;
  f.view->didSelectedAnswer = [&](const std::string& key, const std::string& option) {
    sent.emplace_back(key, option);
  };
  f.view->setQuestion(question("How old?", 3));
  f.view->show();
  f.driver.advance(0.3);
  // Without a choice: the alert, nothing sent.
  platform::Control sender;
  // Called directly, because without a choice the button is disabled and a tap couldn't reach this
  // branch. The sender just fills the parameter.
  f.view->nextAction(sender);
  ASSERT_TRUE(f.driver.visibleAlert());
  EXPECT_EQ(f.driver.visibleAlert()->title(), "请选择对应的选项！");
  ASSERT_EQ(f.driver.visibleAlert()->actions().size(), 1u);
  EXPECT_EQ(f.driver.visibleAlert()->actions()[0]->title(), "确定");
  // The alert has to go before the rows are tapped.
  f.driver.visibleAlert()->dismiss(false);
  f.driver.advance(1);
  EXPECT_TRUE(sent.empty());
  ASSERT_TRUE(f.driver.tap(f.row(1)));
  ASSERT_TRUE(f.driver.tap(f.row(1)));  // the chosen row stays chosen
  EXPECT_EQ(f.view->selectedRow(), 1);
  EXPECT_TRUE(f.row(1)->accessoryView());
  EXPECT_FALSE(f.row(0)->accessoryView());
  EXPECT_TRUE(f.view->nextButton()->isEnabled());
  ASSERT_TRUE(f.driver.tap(f.view->nextButton()));
  ASSERT_EQ(sent.size(), 1u);
  // The callback gets the question's key and the bare option value "B", not the row text "B:choice
  // 1".
  EXPECT_EQ(sent[0], (std::pair<std::string, std::string>{"q1", "B"}));
  // The view stays as it was for the owner to decide.
  EXPECT_EQ(f.view->selectedRow(), 1);
  EXPECT_TRUE(f.view->showInWindow());
}

TEST(YQBabyQuestionView, QuestionWithoutOptionsIsTitleAndButtonRow) {
  QuestionFixture f({320, 568});
  f.view->setQuestion(question("Nothing to choose", 0));
  f.view->show();
  f.driver.advance(0.3);
  // No rows add nothing to the height, and since nothing can be chosen the button stays disabled.
  EXPECT_DOUBLE_EQ(f.view->frame().height(), f.view->calculateTitleHeight() + 44);
  EXPECT_FALSE(f.view->nextButton()->isEnabled());
  EXPECT_EQ(f.view->tableView()->numberOfRowsInSection(0), 0);
}

}  // namespace
