/*
 * Checks the card on which a user chooses roles: the rules of choosing, and the life of the window
 * it appears in. Taps change the list kept by the card, and doneAction() hands that list to the
 * callback and slides the card out. The callback therefore has to be set before the choice is
 * confirmed.
 */
#include <gtest/gtest.h>

#include "ProfileWorld.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "user/YQUserSelectRoleView.h"

namespace {

using Roles = std::vector<std::string>;

void tapRole(YQUserSelectRoleView& card, int row) {
  card.didSelectRowAtIndexPath(*card.tableView(), platform::IndexPath::forRow(row, 0));
}

// A tap on a chosen role removes it, and a new role goes to the end. For the taps 0, 2, 1 the list
// grows to 爸爸, 老师; then 妈妈 pushes out 爸爸 and is added last, which gives 老师, 妈妈.
TEST(YQUserSelectRoleView, ChoosingKeepsTheOrderAndFatherAndMotherExcludeEachOther) {
  struct Case {
    std::vector<int> taps;  // 0 爸爸, 1 妈妈, 2 老师
    Roles chosen;
  };
  const std::vector<Case> cases = {
      {{0, 2, 1}, {"老师", "妈妈"}},
      {{2, 0}, {"老师", "爸爸"}},
      {{1, 1}, {}},
      {{1, 0}, {"爸爸"}},
      {{}, {}},
      {{0, 2, 2}, {"爸爸"}},
  };
  for (const auto& c : cases) {
    ProfileWorld world;
    auto card = std::make_shared<YQUserSelectRoleView>();
    std::vector<Roles> results;
    card->setSelectedRoles([&](Roles roles) { results.push_back(roles); });
    card->show();
    world.driver.advance(0.3);
    for (int row : c.taps) tapRole(*card, row);
    EXPECT_EQ(card->selectRoles(), c.chosen);
    // A chosen row is dark with the tick; the others grey without.
    for (int row = 0; row < 3; ++row) {
      auto cell = card->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(row, 0));
      const bool chosen =
          std::find(c.chosen.begin(), c.chosen.end(), card->roles()[row]) != c.chosen.end();
      EXPECT_EQ(cell->accessoryView() != nullptr, chosen);
    }
    card->doneAction();
    // The callback runs exactly once, even with an empty choice.
    EXPECT_EQ(results, std::vector<Roles>({c.chosen}));
    world.driver.advance(0.3);
  }
}

// The inner block drops the test's own reference, so from there on the card lives only as long as
// its window holds it.
TEST(YQUserSelectRoleView, SlidesInItsOwnWindowAndLeavesNothingBehind) {
  ProfileWorld world;
  const auto screen = platform::Display::main().bounds();
  std::weak_ptr<YQUserSelectRoleView> weakCard;
  bool shownWhenTold = false;
  {
    auto card = std::make_shared<YQUserSelectRoleView>();
    weakCard = card;
    // The callback captures a weak pointer because the card stores the callback; a strong one
    // would keep the card alive for ever.
    card->setSelectedRoles([&shownWhenTold, weakCard](Roles) {
      auto shown = weakCard.lock();
      shownWhenTold = shown && shown->window() != nullptr;
    });
    card->show();
  }
  auto card = weakCard.lock();
  ASSERT_TRUE(card) << "the shown window keeps the card";
  auto window = card->window();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->windowLevel(), platform::WindowLevel::Alert);
  EXPECT_EQ(card->frame().size, (platform::Size{250, 200}));
  EXPECT_EQ(card->frame().origin.x, (screen.size.width - 250) / 2);
  EXPECT_EQ(card->backgroundView()->backgroundColor(), platform::Color::black().withAlpha(0.4));
  EXPECT_EQ(card->doneButton()->frame(), (platform::Rect{0, 150, 250, 50}));
  world.driver.advance(0.3);
  // The card is 200 high, so it is centred when its top lies 100 above the middle of the screen.
  EXPECT_EQ(card->frame().origin.y, screen.size.height / 2 - 100);

  // Starting again shows nothing chosen; the block runs before the card has gone.
  tapRole(*card, 2);
  ASSERT_TRUE(world.driver.tap(card->doneButton()));
  EXPECT_TRUE(shownWhenTold);
  // Looks once before and once after the end of the slide: at 0.2 seconds the card is still in its
  // window, at 0.3 it has left.
  world.driver.advance(0.2);
  EXPECT_TRUE(card->window());
  world.driver.advance(0.1);
  EXPECT_FALSE(card->window());
  EXPECT_TRUE(window->isHidden());
  // Both strong references must go, and the queue must run dry, before the weak pointer can show
  // whether anything still holds the card.
  card.reset();
  window.reset();
  platform::MainQueue::shared().runUntilIdle();
  EXPECT_TRUE(weakCard.expired());
}

}  // namespace
