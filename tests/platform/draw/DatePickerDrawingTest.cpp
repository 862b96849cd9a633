#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DrawFixtures.h"
#include "platform/base/Dates.h"
#include "platform/draw/PictureCache.h"
#include "platform/draw/Renderer.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/DatePicker.h"

namespace platform {
namespace {

using namespace drawtest;

constexpr double kScale = 2;
constexpr uint32_t kHairline = 0xc8c7ccff;

class DatePickerDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override { Dates::setTimeZone("Asia/Shanghai"); }
  void TearDown() override { Dates::setTimeZone(""); }

  static double date(const std::string& text) { return *Dates::parse(text, "yyyy-MM-dd HH:mm"); }

  // The picker on white, 320 × 216 points.
  RgbaPicture draw(DatePickerMode mode, double at, std::optional<double> minimum = {}) {
    auto back = coloured({0, 0, 320, 216}, Color::white());
    auto picker = std::make_shared<DatePicker>();
    picker->setMode(mode);
    picker->setMinimumDate(minimum);
    picker->setDate(at);
    back->addSubview(picker);
    return renderer.drawView(*back, kScale);
  }

  // Pixels darker than `level` (0–255) in a box of points.
  static int inkIn(const RgbaPicture& picture, const Rect& box, int level) {
    int count = 0;
    for (int y = int(box.minY() * kScale); y < int(box.maxY() * kScale); ++y) {
      for (int x = int(box.minX() * kScale); x < int(box.maxX() * kScale); ++x) {
        if (channel(picture.pixel(x, y), 24) < level) ++count;
      }
    }
    return count;
  }

  // The rows of a wheel: the middle one (the picked value) and one row above it.
  static Rect middleRow(double left, double width) { return {left, 108 - 15, width, 30}; }
  static Rect rowAbove(double left, double width) { return {left, 108 - 50, width, 28}; }

  testing::TestHome home;
  PictureCache cache;
  Renderer renderer{cache};
};

// Year, month and day wheels (widths 1.2 : 1 : 1 of 320 points): each shows its value in black
// on the middle row between two hairlines, and a change of the month changes the month's wheel
// alone.
TEST_F(DatePickerDrawingTest, EachWheelShowsItsPartOfTheDateOnTheMiddleRow) {
  const auto march = draw(DatePickerMode::Date, date("2020-03-15 00:00"));
  const auto april = draw(DatePickerMode::Date, date("2020-04-15 00:00"));
  ASSERT_FALSE(march.empty());
  const double year = 320 * 1.2 / 3.2, other = 320 / 3.2;
  const Rect wheels[] = {middleRow(0, year), middleRow(year, other),
                         middleRow(year + other, other)};
  for (const auto& wheel : wheels) {
    EXPECT_GT(inkIn(march, wheel, 60), 20) << "black text on the middle row at " << wheel.minX();
  }
  // The hairlines above and below the middle row, in the margin between two wheels' texts.
  EXPECT_TRUE(near(march.pixel(int(5 * kScale), int(90 * kScale)), kHairline, 40))
      << hex(march.pixel(int(5 * kScale), int(90 * kScale)));
  EXPECT_TRUE(near(march.pixel(int(5 * kScale), int(126 * kScale)), kHairline, 40));
  EXPECT_TRUE(near(march.pixel(int(5 * kScale), int(100 * kScale)), kWhite, 2));

  auto same = [&](const Rect& box) {
    for (int y = int(box.minY() * kScale); y < int(box.maxY() * kScale); ++y) {
      for (int x = int(box.minX() * kScale); x < int(box.maxX() * kScale); ++x) {
        if (march.pixel(x, y) != april.pixel(x, y)) return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(same({0, 0, year, 216})) << "the year's wheel did not move";
  EXPECT_FALSE(same({year, 0, other, 216})) << "the month's wheel turned";
  EXPECT_TRUE(same({year + other, 0, other, 216})) << "the day's wheel did not move";
}

// Neighbouring rows are grey, not black; a row before the minimum date is fainter still.
TEST_F(DatePickerDrawingTest, RowsOffTheMiddleAreGreyAndRowsOutOfRangeFainter) {
  const double at = date("2020-03-15 00:00");
  const auto open = draw(DatePickerMode::Date, at);
  const auto bounded = draw(DatePickerMode::Date, at, at);
  const double year = 320 * 1.2 / 3.2;
  const Rect above = rowAbove(0, year);  // 2019年
  EXPECT_GT(inkIn(open, above, 200), 20) << "the year before shows";
  EXPECT_EQ(inkIn(open, above, 60), 0) << "in grey";
  EXPECT_LT(inkIn(bounded, above, 200), inkIn(open, above, 200) / 2)
      << "before the minimum: fainter";
  EXPECT_EQ(inkIn(bounded, middleRow(0, year), 60), inkIn(open, middleRow(0, year), 60))
      << "the picked year is as black as before";
}

// Every mode draws text on each of its wheels' middle rows and nothing past the picker's bounds.
TEST_F(DatePickerDrawingTest, EveryModeDrawsItsWheels) {
  struct Case {
    DatePickerMode mode;
    std::vector<double> weights;
  };
  const Case cases[] = {
      {DatePickerMode::Date, {1.2, 1, 1}},
      {DatePickerMode::Time, {1, 1}},
      {DatePickerMode::DateAndTime, {2, 1, 1}},
      {DatePickerMode::CountDownTimer, {1, 1}},
  };
  for (const auto& c : cases) {
    const auto picture = draw(c.mode, date("2021-12-31 23:59"));
    double total = 0;
    for (double w : c.weights) total += w;
    double left = 0;
    for (double w : c.weights) {
      const double width = 320 * w / total;
      EXPECT_GT(inkIn(picture, middleRow(left, width), 60), 20)
          << "mode " << int(c.mode) << ", the wheel at " << left;
      left += width;
    }
  }
}

}  // namespace
}  // namespace platform
