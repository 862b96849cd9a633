/*
 * Draws a white root view holding a web page and counts dark pixels in chosen boxes to tell where
 * text landed. The page needs no network: a request is started, then the test itself reports that
 * it finished or failed. Comparing whole pictures shows whether a scroll or a failed load changed
 * what is drawn.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DrawFixtures.h"
#include "platform/draw/PictureCache.h"
#include "platform/draw/Renderer.h"
#include "platform/net/Error.h"
#include "platform/net/HttpRequest.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"

namespace platform {
namespace {

using namespace drawtest;

// A page's text is drawn in the view (body margins, system font, black), moved with the page's
// scroll view and clipped to the view.
class WebPageDrawingTest : public ::testing::Test {
 protected:
  WebPageDrawingTest() : page(std::make_shared<WebView>(Rect{0, 0, 200, 100})) {
    root->addSubview(page);
  }

  void show(const std::string& text) {
    page->loadRequest(HttpRequest("https://m.example/page"));
    page->pageFinishesLoading("T", text);
  }

  // Pixels darker than mid-grey in a box of points (scale 1).
  int inkIn(const RgbaPicture& picture, const Rect& box) {
    // Edges are cut to whole numbers and the far ones left out: {8, 8, 60, 20} covers x 8 to 67
    // and y 8 to 27.
    int count = 0;
    for (int y = int(box.minY()); y < int(box.maxY()); ++y) {
      for (int x = int(box.minX()); x < int(box.maxX()); ++x) {
        if (channel(picture.pixel(x, y), 24) < 128) ++count;
      }
    }
    return count;
  }

  testing::TestHome home;
  PictureCache cache;
  Renderer renderer{cache};
  std::shared_ptr<View> root = coloured({0, 0, 200, 140}, Color::white());
  std::shared_ptr<WebView> page;
};

TEST_F(WebPageDrawingTest, APageShowsItsTextFromTheMarginsAndScrollsIt) {
  EXPECT_EQ(inkIn(renderer.drawView(*root, 1), {0, 0, 200, 140}), 0) << "no page, no text";

  std::string text = "第一行";
  for (int line = 2; line <= 40; ++line) text += "\n第" + std::to_string(line) + "行";
  show(text);
  const auto top = renderer.drawView(*root, 1);
  EXPECT_GT(inkIn(top, {8, 8, 60, 20}), 20) << "the first line at the margins";
  EXPECT_EQ(inkIn(top, {0, 0, 200, 7}), 0) << "nothing above the top margin";
  EXPECT_EQ(inkIn(top, {0, 0, 7, 100}), 0) << "nothing left of the margin";
  // The root is 140 high and the page 100, so this box is the bare root below the page, where 40
  // lines of text would run on if not clipped.
  EXPECT_EQ(inkIn(top, {0, 100, 200, 40}), 0) << "nothing past the view's bounds";

  // The content height is set by hand to 800, so an offset of 300 in a view 100 high lies within
  // the scrollable range.
  page->scrollView()->setContentSize({200, 40 * 20.0});
  page->scrollView()->setContentOffset({0, 300});
  const auto scrolled = renderer.drawView(*root, 1);
  EXPECT_GT(inkIn(scrolled, {8, 0, 60, 100}), 100) << "later lines show";
  EXPECT_NE(top.pixels, scrolled.pixels);
  EXPECT_EQ(inkIn(scrolled, {0, 100, 200, 40}), 0) << "still clipped";
}

// A page that fails to load leaves the one shown before.
TEST_F(WebPageDrawingTest, AFailedLoadKeepsTheShownPage) {
  show("绘本");
  const auto before = renderer.drawView(*root, 1);
  page->loadRequest(HttpRequest("https://m.example/next"));
  page->pageFailsLoading(Error::net(Error::kTimedOut, "timed out"));
  EXPECT_EQ(page->pageText(), "绘本");
  EXPECT_EQ(renderer.drawView(*root, 1).pixels, before.pixels);
}

}  // namespace
}  // namespace platform
