/*
 * Runs the driver's text commands, a name and an argument string, against one screen that holds a
 * button, a pannable view, a label, a slider, a text field, a date picker and a table. The
 * fixture's helper clears the shared error, runs the command and returns whether it worked; the
 * tests then compare the screen's counters and values as well as the message. Some commands find
 * their target by shown text or name, others by a screen point, and the touch phases keep a finger
 * down from one command to the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Dates.h"
#include "platform/driver/DriverCommands.h"
#include "platform/driver/ScreenDriver.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

using namespace platform;

namespace {

// SYW_SOURCE_DIR has to be defined by the build as the root of the source tree, so the picture is
// found whatever the working directory is.
const std::string kPickedPhoto =
    std::string(SYW_SOURCE_DIR) + "/tests/platform/ui/fixtures/photo.png";

// Rows that a swipe deletes, except "Kept", whose delete the data source refuses.
class DeletableRows : public TableViewDataSource {
 public:
  // The row count, the cells and the delete all read this one list. A test that changes it
  // directly has to call reloadData() on the table afterwards.
  std::vector<std::string> texts{"Keep me", "Delete me", "Kept"};
  int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(texts.size()); }
  TableViewCellPtr cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
    // Works only once a cell class is registered as "row", which the screen does in viewDidLoad().
    auto cell = table.dequeueReusableCell("row", path);
    cell->textLabel()->setText(texts[static_cast<std::size_t>(path.item)]);
    return cell;
  }
  bool supportsSwipeToDelete(TableView&) override { return true; }
  void commitEditingStyle(TableView& table, TableViewCellEditingStyle,
                          const IndexPath& path) override {
    // A refusal leaves both the list and the table alone, so the two still agree.
    if (texts[static_cast<std::size_t>(path.item)] == "Kept") return;
    // The text goes first, so that numberOfRowsInSection() already gives the smaller count when
    // the table is told of the deletion.
    texts.erase(texts.begin() + path.item);
    table.deleteRows({path});
  }
};

// A small screen with something for every command.
class HandsScreen : public ViewController, public ImagePickerControllerDelegate {
 public:
  // Gives the views frames that do not overlap, so a screen point taken inside one of them cannot
  // land on another. The tests work out their points and expected values from these frames.
  void viewDidLoad() override {
    hold->setTitle("Hold");
    hold->setFrame({10, 80, 100, 40});
    hold->addGestureRecognizer(
        std::make_shared<LongPressGestureRecognizer>([this](GestureRecognizer& g) {
          // Counted when the press is recognised and not at the lift, so one long hold adds one,
          // and a test can see it while the finger is still down.
          if (g.state() == GestureState::Began) ++presses;
        }));
    view()->addSubview(hold);
    handle->setFrame({120, 80, 60, 40});
    handle->setName("handle");
    handle->addGestureRecognizer(
        std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& g) {
          // Set when a pan ends, so the value is the whole distance of the drag and not that of a
          // single step.
          if (g.state() == GestureState::Ended)
            moved = static_cast<PanGestureRecognizer&>(g).translationInView(nullptr);
        }));
    view()->addSubview(handle);
    still->setText("Still");
    still->setFrame({190, 80, 60, 40});
    view()->addSubview(still);
    // 231 wide with the 31-point thumb: a 200-point track.
    slider->setFrame({10, 130, 231, 30});
    view()->addSubview(slider);
    field->setText("some text");
    field->setFrame({10, 170, 200, 30});
    view()->addSubview(field);
    picker->setMode(DatePickerMode::Date);
    // The odd time of day is there to be kept: the date command changes the day, and 12:30 must
    // still be there afterwards.
    picker->setDate(*Dates::parse("2020-01-01 12:30", "yyyy-MM-dd HH:mm"));
    // The last day that the date command can reach; later days are tested to fail with this day in
    // the message.
    picker->setMaximumDate(*Dates::parse("2024-12-31 23:59", "yyyy-MM-dd HH:mm"));
    picker->setFrame({10, 210, 320, 100});
    picker->addTarget([this](Control&) { ++dateChanges; }, ControlEventValueChanged);
    view()->addSubview(picker);
    table->setFrame({0, 320, 375, 200});
    // Registered before the data source is set, as the data source dequeues its cells under this
    // name.
    table->registerCellClass<TableViewCell>("row");
    table->setDataSource(rows);
    view()->addSubview(table);
  }
  void imagePickerDidFinishPicking(ImagePickerController& picker,
                                   const PickedMedia& media) override {
    // Stays null until a picture is accepted, which is how the pick test tells that the refused
    // files never got here.
    picked = media.originalImage;
    picker.dismiss(false);
  }

  // The views are made together with the screen and not in viewDidLoad(), so these pointers are
  // never null for a test.
  std::shared_ptr<Button> hold = std::make_shared<Button>();
  std::shared_ptr<View> handle = std::make_shared<View>();
  std::shared_ptr<Label> still = std::make_shared<Label>();
  std::shared_ptr<Slider> slider = std::make_shared<Slider>();
  std::shared_ptr<TextField> field = std::make_shared<TextField>();
  std::shared_ptr<DatePicker> picker = std::make_shared<DatePicker>();
  std::shared_ptr<TableView> table = std::make_shared<TableView>(TableViewStyle::Plain);
  std::shared_ptr<DeletableRows> rows = std::make_shared<DeletableRows>();
  int presses = 0;
  int dateChanges = 0;
  // Empty until a pan has ended, which keeps "nothing was dragged" apart from a drag of no
  // distance.
  std::optional<Point> moved;
  ImagePtr picked;
};

class DriverCommandsTest : public ::testing::Test {
 protected:
  // Runs one command line's name and argument; the error is kept in `error`.
  bool run(const std::string& name, const std::string& argument = "") {
    // Cleared first, so a message left by an earlier command cannot pass for this one's.
    error.clear();
    // The result has three states: empty when the name is no command, false when the command
    // failed, and true when it worked. An empty result fails the test here and then counts as
    // false.
    auto done = DriverCommands::run(driver, name, argument, error);
    EXPECT_TRUE(done.has_value()) << name;
    return done.value_or(false);
  }

  // "X Y" of the screen at `at` inside `view`.
  static std::string pointOf(const std::shared_ptr<View>& view, Point at) {
    // Converting to nullptr gives screen coordinates. The button's {50, 20} is at 10 + 50 across
    // and 80 + 20 down in the screen's view, and std::to_string writes the numbers with six
    // decimals.
    auto p = view->convertPointTo(at, nullptr);
    return std::to_string(p.x) + " " + std::to_string(p.y);
  }

  platform::testing::TestHome home;
  ScreenDriver driver;
  // Declared before `shown`, which is initialised from it; members are built in the order they are
  // declared.
  std::shared_ptr<HandsScreen> screen = std::make_shared<HandsScreen>();
  platform::testing::ShownScreen shown{screen};
  std::string error;
};

}  // namespace

TEST_F(DriverCommandsTest, EveryCommandIsListedAndOthersAreNotTaken) {
  std::vector<std::string> names;
  for (const auto& command : DriverCommands::commands()) names.push_back(command.name);
  // The order is compared too, so a new command has to be added here at its place in the list.
  EXPECT_EQ(names,
            (std::vector<std::string>{"press", "drag", "delete-row", "pick", "clear", "date",
                                      "tap-at", "press-at", "drag-at", "scroll-at", "touch-down",
                                      "touch-move", "touch-up", "backspace", "screenshot"}));
  // Called directly and not through run(), which would count the empty result as a failure of the
  // test.
  EXPECT_FALSE(DriverCommands::run(driver, "tap", "Hold", error).has_value());
}

TEST_F(DriverCommandsTest, PressIsALongPressOnWhatShowsTheText) {
  EXPECT_TRUE(run("press", "Hold"));
  EXPECT_EQ(screen->presses, 1);
  // The label is found by its text but has nothing that recognises a press, so this fails
  // differently from a text that is not shown at all.
  EXPECT_FALSE(run("press", "Still"));
  EXPECT_NE(error.find("touch did not arrive"), std::string::npos) << error;
  EXPECT_FALSE(run("press", "Nowhere"));
  EXPECT_EQ(error, "nothing shows \"Nowhere\"");
  EXPECT_FALSE(run("press"));
  EXPECT_EQ(screen->presses, 1);
}

TEST_F(DriverCommandsTest, DragMovesWhatTracksOrPansAndNothingElse) {
  // The target is found by the name given to the view, as the handle shows no text. Fractions and
  // negative distances are taken.
  EXPECT_TRUE(run("drag", "handle 30 -12.5"));
  EXPECT_EQ(screen->moved, (Point{30, -12.5}));
  // A control tracks the finger.
  screen->slider->setValue(0);
  screen->slider->setName("volume");
  EXPECT_TRUE(run("drag", "volume 100 0"));
  EXPECT_GT(screen->slider->value(), 0.4);
  // A label takes no touches: nothing moves.
  auto before = driver.dump();
  // Comparing dumps of the whole screen shows that the failed drag changed nothing that a dump
  // tells.
  EXPECT_FALSE(run("drag", "Still 20 0"));
  EXPECT_EQ(driver.dump(), before);
  // In turn: no distance, half a distance, a word in place of a number, and nothing at all.
  for (const char* bad : {"handle", "handle 3", "handle x 3", ""}) {
    EXPECT_FALSE(run("drag", bad)) << bad;
    EXPECT_NE(error.find("drag WHAT DX DY"), std::string::npos) << bad;
  }
}

TEST_F(DriverCommandsTest, ASliderTellsItsValueWhileDraggedOrOnceWhenNotContinuous) {
  int changes = 0;
  screen->slider->addTarget([&](Control&) { ++changes; }, ControlEventValueChanged);
  screen->slider->setName("volume");
  EXPECT_TRUE(run("drag", "volume 100 0"));
  // 100 points along the 200-point track is 0.5 of the range from 0 to 1.
  EXPECT_DOUBLE_EQ(screen->slider->value(), 0.5);
  EXPECT_GT(changes, 1);
  changes = 0;
  screen->slider->setContinuous(false);
  EXPECT_TRUE(run("drag", "volume -50 0"));
  // 50 points back is a quarter of the track: 0.5 - 0.25.
  EXPECT_DOUBLE_EQ(screen->slider->value(), 0.25);
  EXPECT_EQ(changes, 1);
  // Held against its end, the value does not change: nothing is told.
  screen->slider->setValue(0);
  EXPECT_TRUE(run("drag", "volume -50 0"));
  EXPECT_EQ(changes, 1);
}

TEST_F(DriverCommandsTest, DeleteRowCommitsThroughTheDataSourceWhichMayRefuse) {
  EXPECT_TRUE(run("delete-row", "Delete me"));
  EXPECT_FALSE(driver.findText("Delete me"));
  EXPECT_TRUE(driver.findText("Keep me"));
  EXPECT_EQ(screen->rows->texts, (std::vector<std::string>{"Keep me", "Kept"}));
  // Refused by the data source: the row stays (the tap itself arrived).
  EXPECT_TRUE(run("delete-row", "Kept"));
  EXPECT_TRUE(driver.findText("Kept"));
  // "Hold" is shown, but on a button; a text outside the table's rows does not count.
  EXPECT_FALSE(run("delete-row", "Hold"));
  EXPECT_EQ(error, "no table row shows \"Hold\"");
  EXPECT_FALSE(run("delete-row", "Gone"));
}

TEST_F(DriverCommandsTest, PickNeedsAShownPickerAndAPictureFile) {
  EXPECT_FALSE(run("pick", kPickedPhoto));
  EXPECT_EQ(error, "no image picker is shown");
  auto picker = ImagePickerController::make();
  // Needed for the picture to reach the screen: the delegate call is what sets `picked` and
  // dismisses the picker.
  picker->setPickerDelegate(screen);
  screen->present(picker, false);
  driver.layout();
  // This file exists but is no picture, so it is refused by the picker and not by the check for a
  // missing file below.
  EXPECT_FALSE(run("pick", std::string(SYW_SOURCE_DIR) + "/README.md"));
  EXPECT_NE(error.find("cannot take"), std::string::npos) << error;
  EXPECT_FALSE(run("pick", "/no/such/photo.png"));
  EXPECT_EQ(error, "pick needs a picture file that exists");
  EXPECT_EQ(screen->picked, nullptr);
  ASSERT_TRUE(run("pick", kPickedPhoto));
  ASSERT_TRUE(screen->picked);
  EXPECT_EQ(screen->picked->size(), (Size{120, 80}));
}

TEST_F(DriverCommandsTest, ClearEmptiesTheFieldBeingEdited) {
  EXPECT_FALSE(run("clear"));
  EXPECT_EQ(error, "nothing is being edited");
  EXPECT_EQ(screen->field->text(), "some text");
  // The tap is what starts the editing that `clear` needs.
  ASSERT_TRUE(driver.tap(screen->field));
  EXPECT_TRUE(run("clear"));
  EXPECT_EQ(screen->field->text(), "");
}

TEST_F(DriverCommandsTest, DateTurnsTheShownPickerToTheDayKeepingTheTime) {
  EXPECT_TRUE(run("date", "2021-03-04"));
  EXPECT_EQ(Dates::format(screen->picker->date(), "yyyy-MM-dd HH:mm"), "2021-03-04 12:30");
  EXPECT_EQ(screen->dateChanges, 1);
  // A day that does not exist, another notation, missing leading zeros, and nothing.
  for (const char* bad : {"2021-02-30", "04/03/2021", "2021-3-4", ""}) {
    EXPECT_FALSE(run("date", bad)) << bad;
    EXPECT_EQ(error, "date needs a day as YYYY-MM-DD") << bad;
  }
  // The refused days never reached the picker, so the count is still that of the one good date.
  EXPECT_EQ(screen->dateChanges, 1);
  // Past the picker's last day the wheels stop there.
  EXPECT_FALSE(run("date", "2030-01-01"));
  EXPECT_EQ(error, "the date picker stops at 2024-12-31");
  screen->picker->removeFromSuperview();
  EXPECT_FALSE(run("date", "2021-03-04"));
  EXPECT_EQ(error, "no date picker is shown");
}

TEST_F(DriverCommandsTest, PointedCommandsActOnWhatIsUnderThePoint) {
  int taps = 0;
  screen->hold->addTarget([&](Control&) { ++taps; }, ControlEventTouchUpInside);
  EXPECT_TRUE(run("tap-at", pointOf(screen->hold, {50, 20})));
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(run("press-at", pointOf(screen->hold, {5, 5})));
  EXPECT_EQ(screen->presses, 1);
  // A press on the label beside it reaches nothing that presses.
  EXPECT_FALSE(run("press-at", pointOf(screen->still, {30, 20})));
  EXPECT_EQ(screen->presses, 1);
  // Four numbers: where the finger lands, then how far it goes. The pan reports the distance
  // alone, the same as for `drag` by name.
  EXPECT_TRUE(run("drag-at", pointOf(screen->handle, {30, 20}) + " 30 -12.5"));
  EXPECT_EQ(screen->moved, (Point{30, -12.5}));
  // The slider's thumb follows a drag that starts on it.
  screen->slider->setValue(0);
  // Starts at the thumb's centre, since a touch beside the thumb would not take hold of it. 100 of
  // the 200 track points give 0.5.
  EXPECT_TRUE(run("drag-at", pointOf(screen->slider, screen->slider->thumbCenter()) + " 100 0"));
  EXPECT_DOUBLE_EQ(screen->slider->value(), 0.5);
  // Outside every window nothing is touched.
  EXPECT_FALSE(run("tap-at", "-50 -50"));
  EXPECT_EQ(taps, 1);
  // Too few numbers, too many, and a word; tap-at takes exactly two.
  for (const char* bad : {"", "1", "1 2 3", "x 2"}) {
    EXPECT_FALSE(run("tap-at", bad)) << bad;
    EXPECT_EQ(error, "tap-at needs a point: tap-at X Y") << bad;
  }
  // Numbers that are none are refused with the range.
  for (const char* bad : {"1 nan", "1 inf"}) {
    EXPECT_FALSE(run("tap-at", bad)) << bad;
    EXPECT_EQ(error, "tap-at takes numbers from -100000 to 100000") << bad;
  }
  EXPECT_FALSE(run("drag-at", "1 2 3"));
  EXPECT_EQ(error, "drag-at needs a point and a distance: drag-at X Y DX DY");
}

// Points and distances past what a finger reaches are refused before anything moves: the far
// ones were cast to the steps of a drag past what an int holds.
TEST_F(DriverCommandsTest, NumbersPastTheScreensReachAreRefusedAndNothingMoves) {
  // Together with the three rows from the start this makes 33, so that there is something to
  // scroll in a table 200 points high.
  for (int i = 0; i < 30; ++i) screen->rows->texts.push_back("Row " + std::to_string(i));
  screen->table->reloadData();
  driver.layout();
  const std::string inTable = pointOf(screen->table, {100, 100});
  struct Case {
    std::string name, argument, error;
  };
  // The limit holds for the place and for the distance, and the message starts with the command's
  // own name. 100000.5 is just past the limit. 1e999 is more than a double can hold, yet it is
  // told as out of range and not as a missing number; the last case does lack a number and gets
  // the usage message.
  const std::vector<Case> cases = {
      {"drag-at", inTable + " 0 1e20", "drag-at takes numbers from -100000 to 100000"},
      {"drag-at", inTable + " -1e300 0", "drag-at takes numbers from -100000 to 100000"},
      {"drag-at", "1e300 5 0 10", "drag-at takes numbers from -100000 to 100000"},
      {"scroll-at", inTable + " 0 1e20", "scroll-at takes numbers from -100000 to 100000"},
      {"scroll-at", inTable + " 0 100000.5", "scroll-at takes numbers from -100000 to 100000"},
      {"tap-at", "1e300 1e300", "tap-at takes numbers from -100000 to 100000"},
      {"press-at", "5 -1e19", "press-at takes numbers from -100000 to 100000"},
      {"drag", "handle 1e20 0", "drag takes numbers from -100000 to 100000"},
      {"drag", "handle nan 0", "drag takes numbers from -100000 to 100000"},
      {"drag", "handle 0 inf", "drag takes numbers from -100000 to 100000"},
      {"drag", "handle 0 1e999", "drag takes numbers from -100000 to 100000"},
      {"drag", "handle 0", "drag needs what to drag and a distance: drag WHAT DX DY"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(run(c.name, c.argument)) << c.name << " " << c.argument;
    EXPECT_EQ(error, c.error) << c.name << " " << c.argument;
    // Checked after each case and not once at the end, so a failure names the command that moved
    // something.
    EXPECT_DOUBLE_EQ(screen->table->contentOffset().y, 0) << c.name << " " << c.argument;
    EXPECT_FALSE(screen->moved) << c.name << " " << c.argument;
  }
  // A finger that is down is not moved that far either, and is lifted where it was.
  EXPECT_TRUE(run("touch-down", inTable));
  for (const char* far : {"1e300 1e300", "0 -1e20"}) {
    EXPECT_FALSE(run("touch-move", far)) << far;
    // The touch phases share one wording here, unlike the commands above that give their own name.
    EXPECT_EQ(error, "a touch's phase takes numbers from -100000 to 100000") << far;
  }
  EXPECT_DOUBLE_EQ(screen->table->contentOffset().y, 0);
  EXPECT_TRUE(run("touch-up", inTable));
  // The edge of the range is still a distance.
  EXPECT_TRUE(run("scroll-at", inTable + " 0 100000"));
  // Only asks that the list moved, as it cannot go further than its content.
  EXPECT_GT(screen->table->contentOffset().y, 0);
}

TEST_F(DriverCommandsTest, ScrollAtMovesTheScrollViewUnderThePointOnly) {
  for (int i = 0; i < 30; ++i) screen->rows->texts.push_back("Row " + std::to_string(i));
  screen->table->reloadData();
  driver.layout();
  // The distance is that of the content offset, so a positive DY goes down the list. A finger does
  // the opposite: it has to move up for the offset to grow.
  EXPECT_TRUE(run("scroll-at", pointOf(screen->table, {100, 100}) + " 0 120"));
  EXPECT_DOUBLE_EQ(screen->table->contentOffset().y, 120);
  EXPECT_FALSE(run("scroll-at", pointOf(screen->still, {30, 20}) + " 0 120"));
  EXPECT_EQ(error, "nothing scrolls there");
  EXPECT_DOUBLE_EQ(screen->table->contentOffset().y, 120);
}

TEST_F(DriverCommandsTest, BackspaceDeletesOneCharacterOfTheFieldBeingEdited) {
  EXPECT_FALSE(run("backspace"));
  EXPECT_EQ(error, "nothing is being edited");
  ASSERT_TRUE(driver.tap(screen->field));
  EXPECT_TRUE(run("backspace"));
  EXPECT_EQ(screen->field->text(), "some tex");
  // Empties the field but leaves it being edited, so the next error is about the missing text and
  // not about the missing focus.
  ASSERT_TRUE(driver.clear(screen->field));
  EXPECT_FALSE(run("backspace"));
  EXPECT_EQ(error, "nothing to delete");
}

TEST_F(DriverCommandsTest, TouchPhasesMoveTheScreenWhileTheFingerIsStillDown) {
  // A list scrolls with each move, before the finger is lifted.
  for (int i = 0; i < 30; ++i) screen->rows->texts.push_back("Row " + std::to_string(i));
  screen->table->reloadData();
  driver.layout();
  // Points of the screen, fixed as the list moves under the finger.
  const Point origin = screen->table->convertPointTo({100, 0}, nullptr);
  auto tablePoint = [&](double y) {
    return std::to_string(origin.x) + " " + std::to_string(origin.y + y);
  };
  EXPECT_TRUE(run("touch-down", tablePoint(150)));
  EXPECT_TRUE(run("touch-move", tablePoint(148)));  // within the slop: nothing moves yet
  EXPECT_DOUBLE_EQ(screen->table->contentOffset().y, 0);
  EXPECT_TRUE(run("touch-move", tablePoint(100)));
  // Measured from where the finger came down, with the slop included: 150 - 100 = 50, and 150 - 70
  // = 80 after the next move.
  EXPECT_DOUBLE_EQ(screen->table->contentOffset().y, 50);
  EXPECT_TRUE(run("touch-move", tablePoint(70)));
  EXPECT_DOUBLE_EQ(screen->table->contentOffset().y, 80);
  EXPECT_TRUE(run("touch-up", tablePoint(70)));
  // At least 80, which leaves room for the list to run on after the lift.
  EXPECT_GE(screen->table->contentOffset().y, 80);

  // A slider's thumb follows the finger while it is down.
  screen->slider->setValue(0);
  // Read once before the moves, because the thumb's centre changes as soon as the value does.
  const Point thumb = screen->slider->thumbCenter();
  EXPECT_TRUE(run("touch-down", pointOf(screen->slider, thumb)));
  EXPECT_TRUE(run("touch-move", pointOf(screen->slider, {thumb.x + 50, thumb.y})));
  // 50 of the 200 track points.
  EXPECT_DOUBLE_EQ(screen->slider->value(), 0.25);
  EXPECT_TRUE(run("touch-move", pointOf(screen->slider, {thumb.x + 100, thumb.y})));
  EXPECT_DOUBLE_EQ(screen->slider->value(), 0.5);
  EXPECT_TRUE(run("touch-up", pointOf(screen->slider, {thumb.x + 100, thumb.y})));

  // Held still, a press is long as soon as the time has passed, not at the lift; the lift
  // then taps nothing.
  int taps = 0;
  screen->hold->addTarget([&](Control&) { ++taps; }, ControlEventTouchUpInside);
  EXPECT_TRUE(run("touch-down", pointOf(screen->hold, {50, 20})));
  // The press has to become long between 0.3 and 0.6 seconds after the touch: the first wait is
  // too short, the second passes the mark.
  driver.advance(0.3);
  EXPECT_EQ(screen->presses, 0);
  driver.advance(0.3);
  EXPECT_EQ(screen->presses, 1);
  EXPECT_TRUE(run("touch-up", pointOf(screen->hold, {50, 20})));
  EXPECT_EQ(taps, 0);
  // Lifted soon and still, a tap.
  EXPECT_TRUE(run("touch-down", pointOf(screen->hold, {50, 20})));
  // One point away from where it came down still counts as still.
  EXPECT_TRUE(run("touch-up", pointOf(screen->hold, {51, 20})));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(screen->presses, 1);

  // A drag on what follows no drag moves nothing and taps nothing.
  EXPECT_TRUE(run("touch-down", pointOf(screen->still, {10, 10})));
  // Putting the finger down on the label works; it is the move that fails, as nothing there
  // follows it.
  EXPECT_FALSE(run("touch-move", pointOf(screen->still, {40, 10})));
  EXPECT_EQ(error, "the touch did not arrive: nothing under the finger follows a drag");
  // The result is not looked at. The call is there to lift the finger, so that the next move finds
  // none down.
  run("touch-up", pointOf(screen->still, {40, 10}));
  EXPECT_FALSE(run("touch-move", pointOf(screen->still, {40, 10})));
  EXPECT_EQ(error, "the touch did not arrive: no finger is down");
  EXPECT_FALSE(run("touch-up", "1"));
}
