/*
 * Checks the questionnaire step, whose question and answer options sit in a nested "qa" object,
 * and the comments on books. A step can arrive without a question, and then its question fields
 * stay empty. The tests separate what refuses the record from what just leaves a part of it empty.
 */
#include <gtest/gtest.h>

#include "RecordFixtures.h"
#include "platform/base/Log.h"
#include "platform/testing/TestHome.h"
#include "records/YQBookCommentModel.h"
#include "records/YQQuestionModel.h"

using nlohmann::json;

namespace {

class QuestionnaireRecordsTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
};

std::shared_ptr<YQQuestionModel> step(const json& object) {
  return YQQuestionModel::fromJSON(object);
}

}  // namespace

TEST_F(QuestionnaireRecordsTest, QuestionWithItsOptions) {
  auto question = step(recordFixture("YQQuestionModel"));
  ASSERT_TRUE(question);
  EXPECT_EQ(question->baby_id, "31");
  EXPECT_EQ(question->qst_key, "q1");
  EXPECT_EQ(question->stage, "0");
  EXPECT_EQ(question->need_qstnaire, "1");
  ASSERT_EQ(question->answers.size(), 2u);
  EXPECT_EQ(question->answers[1]->option, "B");
  EXPECT_EQ(question->answers[1]->desc, "认识一些");
}

TEST_F(QuestionnaireRecordsTest, WhetherAQuestionRemains) {
  EXPECT_EQ(step({{"need_qstnaire", 1}})->need_qstnaire, "1");
  EXPECT_EQ(step({{"need_qstnaire", "1"}})->need_qstnaire, "1");
  EXPECT_EQ(step({{"need_qstnaire", 0}})->need_qstnaire, "0");
  // Null gives the text "(null)" and 0 gives "0", so having a value does not mean that a question
  // remains; the value itself must be looked at.
  EXPECT_EQ(step({{"need_qstnaire", nullptr}})->need_qstnaire, "(null)");
  EXPECT_EQ(step({{"baby_id", 42}})->baby_id, "42");
}

TEST_F(QuestionnaireRecordsTest, TheQuestionObject) {
  auto finished = step({{"need_qstnaire", 0}, {"channel_name", "Level 2"}});
  ASSERT_TRUE(finished);
  EXPECT_FALSE(finished->qst_key);
  EXPECT_TRUE(finished->answers.empty());

  auto nullQuestion = step({{"qa", nullptr}});
  ASSERT_TRUE(nullQuestion);
  EXPECT_FALSE(nullQuestion->question);

  // A null qa is the same as no question, but any other value that is not an object refuses the
  // whole step.
  EXPECT_FALSE(step({{"qa", "none"}}));
  EXPECT_FALSE(step({{"qa", 1}}));
  EXPECT_FALSE(step({{"qa", json::array()}}));
}

TEST_F(QuestionnaireRecordsTest, OptionsThatFailLeaveNoOptionsSilently) {
  std::vector<std::string> lines;
  // Debug output is turned on so that the check for no lines at the end has a meaning.
  platform::Log::setDebugEnabled(true);
  platform::Log::setSink(
      [&](platform::LogLevel, const std::string& line) { lines.push_back(line); });

  auto notAList = step(json::parse(R"({"qa": {"question": "q?", "answers": "A"}})"));
  ASSERT_TRUE(notAList);
  EXPECT_EQ(notAList->question, "q?");
  EXPECT_TRUE(notAList->answers.empty());

  // The 2 as desc fails option B, and option A is dropped with it, while the question text stays.
  // Unlike the record list conversion of the mapper, this one writes no debug line.
  auto badOption = step(json::parse(
      R"({"qa": {"question": "q?", "answers": [{"option": "A", "desc": "x"}, {"option": "B", "desc": 2}]}})"));
  ASSERT_TRUE(badOption);
  EXPECT_EQ(badOption->question, "q?");
  EXPECT_TRUE(badOption->answers.empty());
  EXPECT_TRUE(lines.empty());
}

TEST_F(QuestionnaireRecordsTest, BookComments) {
  auto comment = YQBookCommentModel::fromJSON(recordFixture("YQBookCommentModel"));
  ASSERT_TRUE(comment);
  EXPECT_EQ(comment->rank, 5);
  EXPECT_EQ(comment->content, "孩子很喜欢");
  EXPECT_EQ(comment->userName, "读者");
  EXPECT_EQ(comment->addTime, "2017-02-01");
  // The field is filled from a different JSON key, so its own name as key has no effect.
  EXPECT_FALSE(YQBookCommentModel::fromJSON({{"userName", "x"}})->userName);

  // The rank must be a number: the "5" sent as text refuses its comment and so the whole list.
  auto list = YQBookCommentModel::listFromJSON(json::parse(
      R"([{"comment_rank": 4, "content": "好"}, {"comment_rank": "5", "content": "很好"}])"));
  EXPECT_FALSE(list);
}
