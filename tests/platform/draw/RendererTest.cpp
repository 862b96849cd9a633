// The renderer draws small view trees where their layout puts them: each case builds a tree,
// draws it and checks chosen pixels inside, outside and on edges.
#include <dlfcn.h>
#include <gtest/gtest.h>
extern "C" {
#include <libavutil/macros.h>
#include <libswscale/version.h>
}

#include <cstdlib>
#include <functional>
#include <vector>

#include "DrawFixtures.h"
#include "platform/base/MainQueue.h"
#include "platform/draw/PictureCache.h"
#include "platform/draw/Renderer.h"
#include "platform/media/Player.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PlayerView.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

using namespace drawtest;

struct Probe {
  int x, y;
  uint32_t expected;
};

struct TreeCase {
  const char* name;
  std::function<std::shared_ptr<View>()> build;
  double scale;
  std::vector<Probe> probes;
};

// A view that records a red square and a blue line in its draw step.
class SquareDrawingView : public View {
 public:
  using View::View;
  void draw(GraphicsContext& context, const Rect&) override {
    context.fillRect({10, 10, 10, 10}, Color::rgb(255, 0, 0));
    context.strokeLine({0, 30}, {40, 30}, Color::rgb(0, 0, 255), 2);
  }
};

std::shared_ptr<View> white(double width = 40, double height = 40) {
  return coloured({0, 0, width, height}, Color::white());
}

std::shared_ptr<View> pictureIn(ContentMode mode) {
  auto root = white();
  // 4 × 2 points at scale 1: wider than high, so each mode places it differently.
  auto view = std::make_shared<ImageView>(Image::fromData(halvesPng(4, 2)));
  view->setFrame({0, 0, 40, 40});
  view->setContentMode(mode);
  root->addSubview(view);
  return root;
}

const std::vector<TreeCase>& treeCases() {
  static const std::vector<TreeCase> cases = {
      {"a coloured view fills its frame at the scale",
       [] {
         auto root = white();
         root->addSubview(coloured({10, 10, 10, 10}, Color::rgb(255, 0, 0)));
         return root;
       },
       2,
       {{10, 10, kRed}, {19, 19, kRed}, {9, 15, kWhite}, {20, 15, kWhite}}},
      {"corner radius with clipping cuts the subviews' corners",
       [] {
         auto root = white();
         auto round = coloured({0, 0, 40, 40}, Color::rgb(0, 0, 255));
         round->layer().setCornerRadius(20);
         round->layer().setMasksToBounds(true);
         round->addSubview(coloured({0, 0, 40, 40}, Color::rgb(255, 0, 0)));
         root->addSubview(round);
         return root;
       },
       1,
       {{1, 1, kWhite}, {20, 20, kRed}, {38, 20, kRed}, {38, 38, kWhite}}},
      {"corner radius without clipping rounds only the background",
       [] {
         auto root = white();
         auto round = coloured({0, 0, 40, 40}, Color::rgb(0, 0, 255));
         round->layer().setCornerRadius(20);
         round->addSubview(coloured({0, 0, 10, 10}, Color::rgb(255, 0, 0)));
         root->addSubview(round);
         return root;
       },
       1,
       {{1, 1, kRed}, {38, 38, kWhite}, {20, 20, kBlue}}},
      {"a border lies inside the bounds, over the subviews",
       [] {
         auto root = white();
         auto boxed = coloured({10, 10, 20, 20}, Color::white());
         boxed->layer().setBorderWidth(2);
         boxed->layer().setBorderColor(Color::rgb(0, 0, 255));
         boxed->addSubview(coloured({0, 0, 20, 20}, Color::rgb(255, 0, 0)));
         root->addSubview(boxed);
         return root;
       },
       1,
       {{10, 20, kBlue}, {11, 20, kBlue}, {12, 20, kRed}, {29, 20, kBlue}, {9, 20, kWhite}}},
      {"a shadow falls at its offset under the view",
       [] {
         auto root = white();
         auto lifted = coloured({10, 10, 20, 10}, Color::rgb(255, 0, 0));
         lifted->layer().setShadowColor(Color::black());
         lifted->layer().setShadowOpacity(1);
         lifted->layer().setShadowOffset({0, 6});
         lifted->layer().setShadowRadius(0);
         root->addSubview(lifted);
         return root;
       },
       1,
       {{20, 15, kRed}, {20, 23, 0x000000ff}, {20, 27, kWhite}, {5, 23, kWhite}}},
      {"alpha fades a view and its subviews as one group",
       [] {
         auto root = white();
         auto group = std::make_shared<View>(Rect{0, 0, 40, 40});
         group->setAlpha(0.5);
         group->addSubview(coloured({0, 0, 30, 30}, Color::rgb(255, 0, 0)));
         group->addSubview(coloured({10, 10, 30, 30}, Color::rgb(0, 0, 255)));
         root->addSubview(group);
         return root;
       },
       1,
       // Where they overlap only the blue shows through, faded once: no red in it.
       {{20, 20, 0x8080ffff}, {5, 5, 0xff8080ff}, {35, 35, 0x8080ffff}}},
      {"a hidden view and what it holds are not drawn",
       [] {
         auto root = white();
         auto hidden = coloured({0, 0, 40, 40}, Color::rgb(255, 0, 0));
         hidden->addSubview(coloured({0, 0, 10, 10}, Color::rgb(0, 0, 255)));
         hidden->setHidden(true);
         root->addSubview(hidden);
         return root;
       },
       1,
       {{5, 5, kWhite}, {20, 20, kWhite}}},
      {"a scroll view shows its content at the offset, clipped to its bounds",
       [] {
         auto root = white(40, 60);
         auto scroll = std::make_shared<ScrollView>();
         scroll->setFrame({0, 0, 40, 40});
         scroll->setContentSize({40, 120});
         scroll->addSubview(coloured({0, 0, 40, 40}, Color::rgb(255, 0, 0)));
         scroll->addSubview(coloured({0, 40, 40, 40}, Color::rgb(0, 0, 255)));
         scroll->addSubview(coloured({0, 80, 40, 40}, Color::rgb(0, 255, 0)));
         scroll->setContentOffset({0, 40});
         root->addSubview(scroll);
         return root;
       },
       1,
       {{20, 1, kBlue}, {20, 38, kBlue}, {20, 45, kWhite}, {20, 55, kWhite}}},
      {"a refresh control shows its spinner above content pulled down",
       [] {
         auto root = white(40, 100);
         auto scroll = std::make_shared<ScrollView>();
         scroll->setFrame({0, 0, 40, 100});
         scroll->setContentSize({40, 200});
         auto refresh = std::make_shared<RefreshControl>();
         refresh->setTintColor(Color::rgb(255, 0, 0));
         scroll->addSubview(refresh);
         scroll->setContentOffset({0, -60});
         root->addSubview(scroll);
         return root;
       },
       1,
       // The top spoke (from 5 to 10 points above the centre) in full colour; the centre clear.
       {{20, 22, kRed}, {20, 30, kWhite}, {20, 70, kWhite}}},
      {"a transform scales the view about its centre",
       [] {
         auto root = white();
         auto scaled = coloured({10, 10, 20, 20}, Color::rgb(255, 0, 0));
         scaled->setTransform(Transform::scale(0.5, 0.5));
         root->addSubview(scaled);
         return root;
       },
       1,
       {{20, 20, kRed}, {12, 12, kWhite}, {16, 16, kRed}}},
      {"a recorded draw step is replayed",
       [] {
         auto root = white();
         auto drawing = std::make_shared<SquareDrawingView>(Rect{0, 0, 40, 40});
         root->addSubview(drawing);
         drawing->displayIfNeeded();
         return root;
       },
       1,
       {{15, 15, kRed}, {5, 5, kWhite}, {20, 30, kBlue}, {20, 34, kWhite}}},
      {"a picture scaled to fill",
       [] { return pictureIn(ContentMode::ScaleToFill); },
       1,
       {{5, 2, kRed}, {35, 38, kGreen}}},
      {"a picture fitted keeps its proportions, centred",
       [] { return pictureIn(ContentMode::ScaleAspectFit); },
       1,
       {{5, 5, kWhite}, {5, 15, kRed}, {35, 25, kGreen}, {35, 35, kWhite}}},
      {"a picture filling keeps its proportions and overflows",
       [] { return pictureIn(ContentMode::ScaleAspectFill); },
       1,
       {{1, 1, kRed}, {5, 38, kRed}, {35, 1, kGreen}, {39, 39, kGreen}}},
      {"a picture at the centre keeps its size",
       [] { return pictureIn(ContentMode::Center); },
       1,
       {{18, 19, kRed}, {21, 20, kGreen}, {17, 19, kWhite}, {19, 21, kWhite}}},
      {"a picture at the top left keeps its size",
       [] { return pictureIn(ContentMode::TopLeft); },
       1,
       {{0, 0, kRed}, {3, 1, kGreen}, {4, 0, kWhite}, {0, 2, kWhite}}},
      {"a picture at the bottom right keeps its size",
       [] { return pictureIn(ContentMode::BottomRight); },
       1,
       {{36, 38, kRed}, {39, 39, kGreen}, {35, 39, kWhite}, {39, 37, kWhite}}},
      {"an inset on the far side of a button's alignment leaves its picture in place",
       [] {
         // As a back button sized to its picture, aligned right, with a left inset.
         auto root = white();
         auto right = Button::make();
         right->setImage(Image::fromData(halvesPng(4, 2)));
         right->setContentHorizontalAlignment(ContentHorizontalAlignment::Right);
         right->setImageEdgeInsets({0, -10, 0, 0});
         right->setFrame({20, 10, 20, 10});
         root->addSubview(right);
         auto left = Button::make();
         left->setImage(Image::fromData(halvesPng(4, 2)));
         left->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
         left->setImageEdgeInsets({0, 0, 0, -10});
         left->setFrame({0, 30, 20, 10});
         root->addSubview(left);
         return root;
       },
       1,
       {{36, 15, kRed}, {39, 15, kGreen}, {27, 15, kWhite}, {0, 35, kRed}, {3, 35, kGreen}}},
      {"a toolbar has the bars' own grey, or its tint",
       [] {
         auto root = white(40, 60);
         root->addSubview(std::make_shared<Toolbar>(Rect{0, 0, 40, 20}));
         auto tinted = std::make_shared<Toolbar>(Rect{0, 30, 40, 20});
         tinted->setBarTintColor(Color::rgb(255, 0, 0));
         root->addSubview(tinted);
         return root;
       },
       1,
       {{20, 10, 0xf8f8f8ff}, {20, 25, kWhite}, {20, 40, kRed}}},
  };
  return cases;
}

class RendererTreeTest : public ::testing::TestWithParam<std::size_t> {
 protected:
  testing::TestHome home;
};

TEST_P(RendererTreeTest, DrawsThePixelsTheLayoutPlaces) {
  const auto& c = treeCases()[GetParam()];
  PictureCache cache;
  Renderer renderer(cache);
  auto root = c.build();
  auto picture = renderer.drawView(*root, c.scale);
  ASSERT_FALSE(picture.empty()) << c.name;
  for (const auto& probe : c.probes) {
    const uint32_t got = picture.pixel(int(probe.x * c.scale), int(probe.y * c.scale));
    EXPECT_TRUE(near(got, probe.expected, 4))
        << c.name << ": at (" << probe.x << "," << probe.y << ") " << hex(got) << ", expected "
        << hex(probe.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Trees, RendererTreeTest,
                         ::testing::Range<std::size_t>(0, treeCases().size()));

// A renderer keeps its surface from one picture to the next of the same size: what the last
// picture drew never shows through the next, which equals a fresh renderer's.
TEST_F(RendererTreeTest, APictureDrawnAfterAnotherStartsClear) {
  PictureCache cache;
  Renderer renderer(cache);
  renderer.drawView(*coloured({0, 0, 40, 40}, Color::rgb(255, 0, 0)), 2);
  auto empty = std::make_shared<View>();
  empty->setFrame({0, 0, 40, 40});
  const auto cleared = renderer.drawView(*empty, 2);
  ASSERT_FALSE(cleared.empty());
  EXPECT_EQ(cleared.pixel(40, 40), 0u) << hex(cleared.pixel(40, 40));

  for (std::size_t i = 0; i < treeCases().size(); ++i) {
    const auto& c = treeCases()[i];
    renderer.drawView(*coloured({0, 0, 40, 40}, Color::rgb(0, 0, 255)), c.scale);
    Renderer fresh(cache);
    EXPECT_EQ(renderer.drawView(*c.build(), c.scale).pixels,
              fresh.drawView(*c.build(), c.scale).pixels)
        << c.name;
  }
}

// The screen handed on row by row (as a screenshot writes it) is the picture drawn whole, its
// half-transparent colours made straight alike.
TEST_F(RendererTreeTest, TheScreenRowByRowIsTheScreenWhole) {
  auto window = std::make_shared<Window>(Rect{0, 0, 60, 40});
  window->setBackgroundColor(Color::rgb(255, 255, 255));
  window->addSubview(coloured({10, 10, 30, 20}, Color::rgb(0, 128, 255, 0.5)));
  window->makeKeyAndVisible();
  PictureCache cache;
  Renderer renderer(cache);
  const RgbaPicture whole = renderer.drawScreen(2);
  RgbaPicture rows;
  EXPECT_TRUE(renderer.drawScreen(2, [&](int width, int height, const RgbaRowWriter& row) {
    rows.width = width;
    rows.height = height;
    rows.pixels.resize(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) row(y, rows.pixels.data() + std::size_t(y) * width * 4);
  }));
  window->setHidden(true);
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(rows, whole);
  EXPECT_TRUE(near(whole.pixel(40, 40), 0x7fbfffff, 4)) << hex(whole.pixel(40, 40));
}

// cairo and FreeType load with the first picture drawn, not with the program: a run that makes
// screens (and a renderer) but never draws one does not load them. Run in a fresh process,
// where no earlier test has drawn.
TEST(RendererLoadingTest, TheDrawingLibrariesLoadWithTheFirstPicture) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto loaded = [](const char* file) {
    void* handle = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);  // the look counted a reference
    return handle != nullptr;
  };
  const auto drawingLoaded = [&] { return loaded("libcairo.so.2") || loaded("libfreetype.so.6"); };
  EXPECT_EXIT(
      {
        testing::TestHome home;
        auto label = std::make_shared<Label>();
        label->setFrame({0, 0, 40, 20});
        label->setText("你好");
        label->setBackgroundColor(Color::rgb(255, 0, 0));
        PictureCache cache;
        Renderer renderer(cache);
        const bool beforeDrawing = drawingLoaded();
        const auto picture = renderer.drawView(*label, 2);
        const bool drawn = !picture.empty() && near(picture.pixel(1, 1), kRed, 4);
        std::exit(!beforeDrawing && drawn && loaded("libcairo.so.2") && loaded("libfreetype.so.6")
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A PNG and a JPEG drawn smaller than they are load none of FFmpeg (its scaler was the first
// thing a drawn picture loaded: 26 MiB and a hundred libraries for scaling a picture).
TEST(RendererLoadingTest, PicturesDrawnSmallLoadNoFFmpeg) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testing::TestHome home;
        auto root = white(40, 20);
        auto png = std::make_shared<ImageView>(Image::fromData(halvesPng(400, 200)));
        png->setFrame({0, 0, 20, 10});
        root->addSubview(png);
        PictureCache cache;
        Renderer renderer(cache);
        const auto picture = renderer.drawView(*root, 1);
        void* scaler =
            dlopen("libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR), RTLD_NOW | RTLD_NOLOAD);
        const bool drawn = !picture.empty() && near(picture.pixel(2, 5), kRed, 8) &&
                           near(picture.pixel(18, 5), kGreen, 8);
        std::exit(drawn && !scaler ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A video's reader is let go once its view is no longer drawn (one was kept per video file
// ever drawn, for the whole run).
TEST(RendererVideoTest, AVideosReaderIsLetGoWhenItsViewIsGone) {
  testing::TestHome home;
  const auto file = home.path() / "clip.mp4";
  testing::MediaFixtures::writeMp4(file, 1, 160, 120);
  auto root = white(80, 60);
  auto video = std::make_shared<PlayerView>(Rect(0, 0, 80, 60));
  video->setPlayer(Player::withURL(file.string()));
  MainQueue::shared().runUntilIdle();
  root->addSubview(video);
  PictureCache cache;
  Renderer renderer(cache);
  const auto shown = renderer.drawView(*root, 1);
  EXPECT_EQ(renderer.openVideoReaders(), 1u);
  EXPECT_FALSE(near(shown.pixel(40, 30), kWhite, 8)) << "the video's frame";
  renderer.drawView(*root, 1);
  EXPECT_EQ(renderer.openVideoReaders(), 1u) << "kept while shown";
  video->removeFromSuperview();
  renderer.drawView(*root, 1);
  EXPECT_EQ(renderer.openVideoReaders(), 0u);
}

// An alert's two actions are parted from its text above them and from each other by hairlines.
TEST(RendererEffectsTest, AnAlertsActionsArePartedByHairlines) {
  testing::TestHome home;
  auto alert = AlertController::make("提示", "确定删除吗？");
  alert->addAction(AlertAction::make("取消", AlertActionStyle::Cancel));
  alert->addAction(AlertAction::make("删除", AlertActionStyle::Destructive));
  alert->view()->layoutIfNeeded();
  const View* card = nullptr;
  for (const auto& sub : alert->view()->subviews()) {
    if (sub->name() == "alert.card") card = sub.get();
  }
  ASSERT_TRUE(card);
  const Rect buttons = card->subviews().back()->frame();
  PictureCache cache;
  Renderer renderer(cache);
  const auto picture = renderer.drawView(*card, 2);
  const auto separator = 0xc8c7ccffu;
  // Across the card at the buttons' top edge, and down between the two buttons.
  EXPECT_TRUE(near(picture.pixel(20, int(buttons.minY() * 2)), separator, 24))
      << hex(picture.pixel(20, int(buttons.minY() * 2)));
  EXPECT_TRUE(
      near(picture.pixel(int(buttons.minX() * 2), int(buttons.midY() * 2) - 12), separator, 24))
      << hex(picture.pixel(int(buttons.minX() * 2), int(buttons.midY() * 2) - 12));
  EXPECT_TRUE(near(picture.pixel(20, int(buttons.minY() * 2) - 6), 0xf7f7f7ff, 4)) << "above";
}

// What lies behind a frosted-glass view shows through blurred, not sharp under a tint: across
// the edge of red and blue behind it the colours run into one another.
TEST(RendererEffectsTest, ABlurViewBlursWhatIsBehindIt) {
  testing::TestHome home;
  auto root = coloured({0, 0, 80, 40}, Color::rgb(255, 0, 0));
  root->addSubview(coloured({40, 0, 40, 40}, Color::rgb(0, 0, 255)));
  auto blur = std::make_shared<BlurView>(BlurStyle::Light);
  blur->setFrame({0, 0, 80, 40});
  root->addSubview(blur);
  PictureCache cache;
  Renderer renderer(cache);
  const auto picture = renderer.drawView(*root, 2);
  const auto nearEdge = picture.pixel(37 * 2, 20 * 2), farLeft = picture.pixel(4 * 2, 20 * 2);
  // Three points from the edge some blue has come over; far from it the red stays red.
  EXPECT_GT(channel(nearEdge, 8), channel(farLeft, 8) + 20) << hex(nearEdge) << " " << hex(farLeft);
  EXPECT_GT(channel(farLeft, 24), channel(farLeft, 8) + 40) << hex(farLeft);
}

}  // namespace
}  // namespace platform
