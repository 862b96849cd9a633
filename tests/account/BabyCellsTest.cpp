/*
 * Exercises the rows of the child profile screens, the date picker and the view model that adds
 * children. Cells and picker are placed on a shown window, driven by taps, typing and the
 * keyboard's language, and judged by their labels, images, selection and callbacks. The view model
 * runs against the fake service, where the requests that arrive, or fail to, are the result. The
 * keyboard and the view model are shared by the whole process, so state left in them reaches later
 * tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "BabyTestSupport.h"
#include "account/YQBabyAvatarCell.h"
#include "account/YQBabyEditCell.h"
#include "account/YQBabyReadcountCell.h"
#include "account/YQBabySexCell.h"
#include "account/YQBabyTextFieldCell.h"
#include "account/YQBabyViewModel.h"
#include "account/YQDatePicker.h"
#include "foundation/YQTheme.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toolbar.h"
#include "records/YQBabyModel.h"

using babytest::BabyWorld;
using platform::testing::FakeAnswer;

namespace {

class BabyCellsTest : public ::testing::Test {
 protected:
  // `view` shown on the key window, laid out across the screen.
  void place(const std::shared_ptr<platform::View>& view, double height) {
    // Each call sets up a new root screen, so placing a second view in one test takes the first
    // one's screen off the window.
    world.show(std::make_shared<platform::ViewController>());
    view->setFrame({0, 100, platform::Display::main().size().width, height});
    world.top()->view()->addSubview(view);
    world.driver.settle();
  }
  // The body of a destructor runs before the members go, so the keyboard is reset while the world
  // still stands.
  ~BabyCellsTest() override { platform::Keyboard::current().reset(); }

  BabyWorld world;
};

TEST_F(BabyCellsTest, TextRowKeepsTwentyUnitsAfterCompositionAndRefusesEmoji) {
  // Both name rows must behave alike, so one body runs for each, and the trace names the row that
  // failed.
  for (const bool profileRow : {false, true}) {
    SCOPED_TRACE(profileRow ? "YQBabyEditCell" : "YQBabyTextFieldCell");
    std::shared_ptr<platform::TableViewCell> cell;
    std::shared_ptr<platform::TextField> field;
    std::string ended;
    if (profileRow) {
      auto c = std::make_shared<YQBabyEditCell>(platform::TableViewCellStyle::Default, "x");
      c->setDidEndEditing([&](const std::string& text) { ended = text; });
      field = c->textField();
      cell = c;
    } else {
      auto c = std::make_shared<YQBabyTextFieldCell>(platform::TableViewCellStyle::Value1, "x");
      // Asked for Value1, the row still has the Default style.
      EXPECT_EQ(c->style(), platform::TableViewCellStyle::Default);
      c->setDidEndEditing([&](const std::string& text) { ended = text; });
      field = c->textField();
      cell = c;
    }
    place(cell, 50);
    // Text being composed may run past 20, so all 25 letters stay. Once it is unmarked, the next
    // key makes 26 characters and the cut keeps the first 20, which loses the new b.
    ASSERT_TRUE(world.driver.compose(field, std::string(25, 'a')));
    EXPECT_EQ(field->text().size(), 25u) << "the cut waits for the composition";
    field->unmarkText();
    ASSERT_TRUE(world.driver.type(field, "b"));
    EXPECT_EQ(field->text(), std::string(20, 'a'));

    // Neither an emoji keyboard nor one without a language gets a character in.
    platform::Keyboard::current().setPrimaryLanguage("emoji");
    EXPECT_FALSE(world.driver.type(field, "x"));
    platform::Keyboard::current().setPrimaryLanguage(std::nullopt);
    EXPECT_FALSE(world.driver.type(field, "x"));
    platform::Keyboard::current().reset();
    // Return ends editing, and the handler receives the text as cut, not as typed.
    ASSERT_TRUE(world.driver.pressReturn(field));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(ended, std::string(20, 'a'));
  }
}

TEST_F(BabyCellsTest, ProfileRowLightsItsIconWhileEditingAndWhenFilled) {
  auto cell = std::make_shared<YQBabyEditCell>(platform::TableViewCellStyle::Default, "x");
  place(cell, 50);
  // Typing an empty string starts editing without adding text, so the icon is lit by the editing
  // alone and goes dark when that ends.
  ASSERT_TRUE(world.driver.type(cell->textField(), ""));
  EXPECT_TRUE(cell->iconView()->isHighlighted());
  world.driver.endEditing();
  EXPECT_FALSE(cell->iconView()->isHighlighted());
  ASSERT_TRUE(world.driver.type(cell->textField(), "朵"));
  world.driver.endEditing();
  EXPECT_TRUE(cell->iconView()->isHighlighted());
  // A reused row must not show the last child's name or hint, so both the text and the placeholder
  // are cleared.
  cell->prepareForReuse();
  EXPECT_EQ(cell->textField()->text(), "");
  EXPECT_FALSE(cell->textField()->placeholder());
}

TEST_F(BabyCellsTest, SexRowShowsTheGirlForAnythingButOneAndReportsRepeatedTaps) {
  auto cell = std::make_shared<YQBabySexCell>(platform::TableViewCellStyle::Default, "x");
  place(cell, 50);
  std::vector<std::string> reported;
  cell->setDidSelectedSex([&](const std::string& sex) { reported.push_back(sex); });
  // The value "1" comes before "7" so that the last case has to switch back from the boy, not just
  // keep the girl from the start.
  for (const auto& [value, boy] : std::vector<std::pair<std::optional<std::string>, bool>>{
           {std::nullopt, false}, {"2", false}, {"1", true}, {"7", false}}) {
    cell->setSex(value);
    EXPECT_EQ(cell->boyButton()->isSelected(), boy);
    EXPECT_EQ(cell->boyView()->isHighlighted(), boy);
    EXPECT_EQ(cell->girlButton()->isSelected(), !boy);
    EXPECT_EQ(cell->girlView()->isHighlighted(), !boy);
  }
  // The second tap hits a button that is already selected and is reported all the same. The list
  // holds exactly the three taps, so the setSex calls above reported nothing although the handler
  // was in place.
  ASSERT_TRUE(world.driver.tap(cell->boyButton()));
  ASSERT_TRUE(world.driver.tap(cell->boyButton()));
  ASSERT_TRUE(world.driver.tap(cell->girlButton()));
  EXPECT_EQ(reported, (std::vector<std::string>{"1", "1", "2"}));
  EXPECT_EQ(cell->sex(), "2");
  EXPECT_TRUE(cell->girlButton()->isSelected());
  EXPECT_FALSE(cell->boyButton()->isSelected());
}

TEST_F(BabyCellsTest, AvatarRowHasThreeLooksAndIs174PointsWithAnEmptyLabel) {
  auto cell = std::make_shared<YQBabyAvatarCell>(platform::TableViewCellStyle::Subtitle, "x");
  const auto photo = std::make_shared<platform::Image>(platform::Size{90, 90}, 2);
  const std::string address = world.service.url("/img/a.png");

  cell->updateWithAvatarUrl(address, photo);
  EXPECT_EQ(cell->avatarView()->image(), photo) << "the image wins over the address";
  EXPECT_EQ(cell->label()->text(), "");

  // No address, or an empty avatar text (a child added without a photo): the default.
  for (const auto& none : {std::optional<std::string>(), std::optional<std::string>(""),
                           std::optional<std::string>("  ")}) {
    SCOPED_TRACE(none.value_or("(none)"));
    // The address is set first, so that the default picture and the prompt must replace an earlier
    // look and cannot pass as leftovers.
    cell->updateWithAvatarUrl(address, nullptr);
    cell->updateWithAvatarUrl(none, nullptr);
    ASSERT_TRUE(cell->avatarView()->image());
    EXPECT_EQ(cell->avatarView()->image()->name(), "baby-default-avatar");
    EXPECT_EQ(cell->label()->text(), "添加萌宝照片");
    // The height treats an empty or blank address as no address too, so that it agrees with the
    // look the row takes.
    EXPECT_EQ(YQBabyAvatarCell::rowHeight(none, nullptr),
              YQBabyAvatarCell::rowHeight(std::nullopt, nullptr));
  }

  cell->updateWithAvatarUrl(address, nullptr);
  EXPECT_EQ(cell->label()->text(), "");
  // Only the address handed to the loader is compared; whether the picture arrives plays no part.
  EXPECT_EQ(platform::ImageLoader::shared().imageURL(*cell->avatarView()), address);

  EXPECT_EQ(YQBabyAvatarCell::rowHeight(std::nullopt, photo), 175);
  // With neither photo nor address the row also shows its prompt, and is taller than the 175 it
  // has with a photo.
  EXPECT_GT(YQBabyAvatarCell::rowHeight(std::nullopt, nullptr), 175);
}

TEST_F(BabyCellsTest, DatePickerSendsTheWheelsDateOnlyOnDone) {
  struct Receiver : YQDatePickerDelegate {
    void datePicker(YQDatePicker&, double date) override { dates.push_back(date); }
    std::vector<double> dates;
  };
  auto receiver = std::make_shared<Receiver>();
  auto picker = std::make_shared<YQDatePicker>();
  const double now = platform::Dates::now();
  // Exact equality works because the clock stands still between making the picker and reading the
  // time here.
  EXPECT_EQ(picker->date(), now);
  EXPECT_EQ(picker->minimumDate(), now - 2592000);
  EXPECT_EQ(picker->maximumDate(), now + 2592000);
  // Replaces the default range, which reaches only 2592000 to either side of now, with one that
  // holds the dates used below.
  picker->setMinimumDate(world.day("2011-06-15"));
  picker->setMaximumDate(now);
  picker->setDatePickerMode(platform::DatePickerMode::Date);
  picker->setDelegate(receiver);
  place(picker, 0);

  picker->setDate(world.day("2020-02-02"));
  picker->show();
  world.driver.settle();
  // The toolbar serves as the sign that the picker is open: it is there after show and gone once
  // cancelled.
  ASSERT_TRUE(world.driver.findClass<platform::Toolbar>());
  ASSERT_TRUE(world.driver.tap("取消"));
  EXPECT_TRUE(receiver->dates.empty());
  EXPECT_FALSE(world.driver.findClass<platform::Toolbar>());

  // Done without turning the wheel sends the date it shows.
  picker->show();
  ASSERT_TRUE(world.driver.tap("完成"));
  EXPECT_EQ(receiver->dates, (std::vector<double>{world.day("2020-02-02")}));

  // The same stored date again leaves the wheel where the user turned it.
  picker->show();
  // The wheel is turned to 2019 while the stored date is still 2020-02-02. Setting that stored
  // date again counts as no change; if it moved the wheel, a refresh of the owner's data would
  // undo the user's choice.
  picker->datePicker()->pick(world.day("2019-05-05"));
  picker->setDate(world.day("2020-02-02"));
  EXPECT_EQ(picker->datePicker()->date(), world.day("2019-05-05"));
  ASSERT_TRUE(world.driver.tap("完成"));
  EXPECT_EQ(receiver->dates.back(), world.day("2019-05-05"));
  // The wheel keeps to the range.
  picker->datePicker()->pick(world.day("2001-01-01"));
  EXPECT_EQ(picker->datePicker()->date(), world.day("2011-06-15"));
}

// One rank and what the row must make of it: the share of the ring that is covered, from 0 to 1,
// and the whole label text with its line break.
struct RingCase {
  const char* rank;  // nullptr: the child has none
  double covered;
  const char* text;
};

TEST_F(BabyCellsTest, ReadCountRowFillsValuesTextAndRing) {
  // A child without a rank is shown as 80%. A rank above 100% keeps its text but covers the ring
  // just once, and one that is not a number is shown as it stands with an empty ring.
  const std::vector<RingCase> cases = {
      {nullptr, 0.8, "超过了\n80%的宝贝"}, {"0%", 0, "超过了\n0%的宝贝"},
      {"80%", 0.8, "超过了\n80%的宝贝"},   {"100%", 1, "超过了\n100%的宝贝"},
      {"150%", 1, "超过了\n150%的宝贝"},   {"约一半", 0, "超过了\n约一半的宝贝"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rank ? c.rank : "none");
    auto cell = std::make_shared<YQBabyReadcountCell>(platform::TableViewCellStyle::Default, "x");
    place(cell, YQBabyReadcountCell::kRowHeight);
    auto baby = std::make_shared<YQBabyModel>();
    // Without a rank the counts are left unset as well, which is how the zero texts below come
    // about.
    if (c.rank) {
      baby->readRank = c.rank;
      baby->readCount = "12";
      baby->days = "30";
    }
    cell->updateWithBaby(baby);
    EXPECT_EQ(cell->readCountLabel()->text(), c.rank ? "12堂" : "0堂");
    EXPECT_EQ(cell->daysCountLabel()->text(), c.rank ? "30天" : "0天");
    ASSERT_TRUE(cell->rankLabel()->attributedText());
    // Three characters and a line break take indexes 0 to 3, so index 4 is the first character of
    // the rank.
    const auto& text = *cell->rankLabel()->attributedText();
    EXPECT_EQ(text.string(), c.text);
    // The rank itself is in the theme colour; "超过了" is not.
    EXPECT_EQ(text.attributesAt(4).foregroundColor, yq_themeColor());
    EXPECT_EQ(text.attributesAt(0).foregroundColor, platform::Color::rgb(51, 51, 51));
    EXPECT_NEAR(cell->rankLayer().coveredFraction(), c.covered, 1e-9);
    // The second ring is a full circle whatever the rank.
    EXPECT_NEAR(cell->cycleLayer().coveredFraction(), 1, 1e-9);
    EXPECT_EQ(cell->rankLayer().frame.size.width, 108);
    EXPECT_NEAR(cell->rankLayer().startAngle, -std::numbers::pi / 2, 1e-9);
    // The ring sits 74 pt from the screen's right edge, on the row's middle.
    const auto& ring = cell->rankLayer().frame;
    // Half the width of 108 is 54, so the origin plus 54 is the ring's centre, and the 74 is
    // measured from that centre, not from its edge.
    EXPECT_NEAR(ring.origin.x + 54, platform::Display::main().size().width - 74, 1e-9);
    EXPECT_NEAR(ring.origin.y + 54, YQBabyReadcountCell::kRowHeight / 2, 1e-9);
  }
  // The argument is a percentage: a quarter turn from the start at -pi/2 is -pi/2 + 0.25 * 2 * pi
  // = 0.
  EXPECT_NEAR(YQBabyReadcountCell::endAngle(25), 0, 1e-9);
}

TEST_F(BabyCellsTest, ViewModelChecksTheNameThenTheSexBeforeAdding) {
  world.service.on(
      "POST", "/account/v1/user/babies",
      FakeAnswer::json({{"baby_info", babytest::babyJSON("12", "朵朵", "2022-01-10")}}));
  world.show(std::make_shared<platform::ViewController>());
  auto& model = YQBabyViewModel::sharedViewModel();
  // Comparing addresses shows that both calls give the same object, not equal copies.
  EXPECT_EQ(&model, &YQBabyViewModel::sharedViewModel());
  auto baby = std::make_shared<YQBabyModel>();
  // A name of blanks counts as empty. The sex is valid here, so the name alone can be what stops
  // the add.
  baby->name = "  ";
  baby->sex = "1";
  model.addBaby(baby);
  ASSERT_TRUE(world.waitForMessage("宝宝名称不能为空"));
  world.driver.advance(2);
  baby->name = "朵朵";
  baby->sex = std::nullopt;
  model.addBaby(baby);
  ASSERT_TRUE(world.waitForMessage("请选择宝宝性别"));
  world.driver.advance(2);
  // Neither refused child reached the service: both checks come before the request.
  EXPECT_TRUE(world.service.requests("POST", "/account/v1/user/babies").empty());
  baby->sex = "2";
  model.addBaby(baby);
  ASSERT_TRUE(world.waitForRequests("POST", "/account/v1/user/babies", 1));
  // An update without an id sends nothing; the answers change nothing here.
  model.updateBaby(std::make_shared<YQBabyModel>());
  // A request that should not come cannot be waited for, so a short pause gives a stray one time
  // to arrive before the count, which covers every path and not just this one.
  world.pause(0.1);
  EXPECT_EQ(world.service.requestCount(), 1u);
  EXPECT_TRUE(model.allBaby.empty());
  EXPECT_FALSE(model.selectedBaby);
}

}  // namespace
