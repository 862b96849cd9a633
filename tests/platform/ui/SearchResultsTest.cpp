// A search controller's results screen on screen: shown inside the screen that defines the
// presentation context while the search is active, gone when it ends, told of every change.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/ScreenDriver.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace platform;
using platform::testing::ScreenDriver;
using platform::testing::ShownScreen;

namespace {

// A results screen that notes its appearance and shows the last text it was given.
class Results : public ViewController {
 public:
  std::vector<std::string> calls;
  std::shared_ptr<Label> label = std::make_shared<Label>();
  void viewDidLoad() override {
    label->setText("no results yet");
    label->setFrame({10, 10, 200, 20});
    view()->addSubview(label);
  }
  void viewWillAppear(bool) override { calls.push_back("will-appear"); }
  void viewDidAppear(bool) override { calls.push_back("did-appear"); }
  void viewWillDisappear(bool) override { calls.push_back("will-disappear"); }
  void viewDidDisappear(bool) override { calls.push_back("did-disappear"); }
};

// Tells the results screen each text, as a screen that owns a search does.
class Updater : public SearchResultsUpdating {
 public:
  std::vector<std::string> texts;
  void updateSearchResultsForSearchController(SearchController& search) override {
    texts.push_back(search.searchBar()->text());
    auto results = std::dynamic_pointer_cast<Results>(search.searchResultsController());
    if (results) results->label->setText("results for \"" + search.searchBar()->text() + "\"");
  }
};

// A plain screen holding the search bar at `barY` inside a child screen's view, so the context
// is found by walking up from the bar's own screen.
class Owner : public ViewController {
 public:
  std::shared_ptr<ViewController> inner = std::make_shared<ViewController>();
  std::shared_ptr<SearchController> search;
  double barY = 100;
  void viewDidLoad() override {
    addChild(inner);
    inner->view()->setFrame(view()->bounds());
    view()->addSubview(inner->view());
    inner->didMoveToParent(shared_from_this());
    search->searchBar()->setFrame({0, barY, 375, SearchBar::kHeight});
    inner->view()->addSubview(search->searchBar());
  }
};

class SearchResultsTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
  ScreenDriver driver{Size{375, 667}};
  std::shared_ptr<Results> results = std::make_shared<Results>();
  std::shared_ptr<SearchController> search = std::make_shared<SearchController>(results);
  std::shared_ptr<Updater> updater = std::make_shared<Updater>();
  std::shared_ptr<Owner> owner = std::make_shared<Owner>();

  SearchResultsTest() {
    search->setSearchResultsUpdater(updater);
    owner->search = search;
  }
  ~SearchResultsTest() override {
    for (const auto& shown : Application::shared().windows()) shown->setHidden(true);
  }
};

TEST_F(SearchResultsTest, ResultsShowInsideTheContextBelowTheBarWhileActive) {
  owner->setDefinesPresentationContext(true);
  ShownScreen shown(owner);
  driver.settle();
  EXPECT_FALSE(search->isShowingResults());
  EXPECT_FALSE(driver.findText("no results yet"));
  EXPECT_EQ(search->presentationContext(), owner);

  ASSERT_TRUE(driver.type(search->searchBar()->searchTextField(), "b"));
  ASSERT_TRUE(driver.type(search->searchBar()->searchTextField(), "e"));
  EXPECT_TRUE(search->isActive());
  EXPECT_TRUE(search->isShowingResults());
  EXPECT_EQ(updater->texts, (std::vector<std::string>{"", "b", "be"}));
  EXPECT_TRUE(driver.findText("results for \"be\""));
  // Inside the owner's view, from the bar's bottom to the owner's bottom.
  auto resultsView = results->view();
  EXPECT_TRUE(resultsView->isDescendantOf(owner->view().get()));
  EXPECT_EQ(resultsView->convertRectTo(resultsView->bounds(), owner->view().get()),
            (Rect{0, 100 + SearchBar::kHeight, 375, 667 - 100 - SearchBar::kHeight}));
  EXPECT_EQ(results->calls, (std::vector<std::string>{"will-appear", "did-appear"}));
  // The bar above the results still takes taps: the cancel button ends the search.
  ASSERT_TRUE(driver.tap(search->searchBar()->cancelButton()));
  EXPECT_FALSE(search->isActive());
  EXPECT_FALSE(search->isShowingResults());
  EXPECT_FALSE(driver.findText("results for \"\""));
  EXPECT_FALSE(resultsView->window());
  EXPECT_EQ(results->calls, (std::vector<std::string>{"will-appear", "did-appear", "will-disappear",
                                                      "did-disappear"}));
  EXPECT_EQ(updater->texts.back(), "");
  EXPECT_TRUE(search->parent() == nullptr);
}

TEST_F(SearchResultsTest, ResultsFollowTheContextAsItIsCoveredAndShownAgain) {
  owner->setDefinesPresentationContext(true);
  ShownScreen shown(owner);
  driver.settle();
  search->setActive(true);
  driver.settle();
  ASSERT_TRUE(search->isShowingResults());
  results->calls.clear();

  auto next = std::make_shared<ViewController>();
  shown.navigation()->pushViewController(next, false);
  driver.settle();
  EXPECT_FALSE(driver.findText("no results yet"));
  EXPECT_EQ(results->calls, (std::vector<std::string>{"will-disappear", "did-disappear"}));
  // Still active: back on the owner, the results are there again.
  ASSERT_TRUE(driver.goBack());
  // The pop's slide ends before the screens under it have appeared.
  driver.advance(1);
  driver.settle();
  EXPECT_TRUE(search->isActive());
  EXPECT_TRUE(driver.findText("results for \"\""));
  EXPECT_EQ(results->calls.back(), "did-appear");
  search->setActive(false);
  EXPECT_FALSE(driver.findText("results for \"\""));
}

TEST_F(SearchResultsTest, WithoutADefiningScreenTheOutermostHoldsTheResults) {
  // The bar lies in the inner screen; nobody defines the context, so the results cover the
  // navigation controller's area under the bar.
  owner->barY = 0;
  ShownScreen shown(owner);
  driver.settle();
  EXPECT_EQ(search->presentationContext(), shown.navigation());
  search->setActive(true);
  driver.settle();
  EXPECT_TRUE(search->isShowingResults());
  EXPECT_TRUE(results->view()->isDescendantOf(shown.navigation()->view().get()));
  // A container keeps its own children.
  EXPECT_EQ(shown.navigation()->viewControllers().size(), 1u);
  EXPECT_EQ(results->calls, (std::vector<std::string>{"will-appear", "did-appear"}));
  search->setActive(false);
  EXPECT_FALSE(results->view()->window());
  EXPECT_EQ(results->calls.back(), "did-disappear");

  // The inner screen defines it: the results stay inside it.
  owner->inner->setDefinesPresentationContext(true);
  search->setActive(true);
  EXPECT_EQ(search->presentationContext(), owner->inner);
  EXPECT_TRUE(results->view()->isDescendantOf(owner->inner->view().get()));
  search->setActive(false);
}

TEST_F(SearchResultsTest, ABarInNoScreenOrASearchWithoutResultsScreenShowsNothing) {
  // Not in any screen: active, told, but nothing to show in.
  search->setActive(true);
  EXPECT_TRUE(search->isActive());
  EXPECT_EQ(search->presentationContext(), nullptr);
  EXPECT_FALSE(search->isShowingResults());
  EXPECT_EQ(updater->texts, (std::vector<std::string>{""}));
  search->setActive(false);

  // No results screen: the owner shows results itself; nothing is added to its view.
  auto plain = std::make_shared<SearchController>();
  plain->setSearchResultsUpdater(updater);
  auto screen = std::make_shared<ViewController>();
  screen->setDefinesPresentationContext(true);
  ShownScreen shown(screen);
  screen->view()->addSubview(plain->searchBar());
  const auto before = screen->view()->subviews().size();
  plain->setActive(true);
  EXPECT_FALSE(plain->isShowingResults());
  EXPECT_EQ(screen->view()->subviews().size(), before);
  plain->setActive(false);
}

}  // namespace
