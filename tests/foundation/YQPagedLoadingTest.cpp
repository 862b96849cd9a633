/*
 * Checks the bookkeeping of a paged list: which cursor the next request carries, which answers
 * still count, and when an answer replaces the list instead of extending it. The tests drive one
 * cycle: refresh() goes back to the first page, next() hands out a request or nothing, and take()
 * or takeInto() gets that request back together with its answer. The request has to be kept until
 * then, since it is what tells a stale answer from a current one. The options vary the first
 * cursor, the end marker and how requests may overlap.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/YQPagedLoading.h"

using Options = YQPagedLoading::Options;

TEST(YQPagedLoadingTest, AnAnswerToARequestSentBeforeTheLatestRefreshIsDropped) {
  YQPagedLoading pages;
  pages.refresh();
  const auto first = pages.next();
  ASSERT_TRUE(first);
  const auto answer = pages.take(*first, "10");
  EXPECT_TRUE(answer.current);
  EXPECT_TRUE(answer.replaces);
  const auto more = pages.next();
  ASSERT_TRUE(more);
  EXPECT_EQ(more->cursor, "10");
  EXPECT_FALSE(more->firstPage);

  pages.refresh();
  const auto again = pages.next();
  ASSERT_TRUE(again);
  EXPECT_FALSE(pages.isCurrent(*more));
  // The stale answer brings both a next cursor and a last page, so the checks below would notice
  // if either of them leaked into the new generation.
  const auto stale = pages.take(*more, "20", "3");
  EXPECT_FALSE(stale.current);
  EXPECT_EQ(pages.cursor(), "0") << "a stale answer moves nothing";
  EXPECT_FALSE(pages.lastPage());
  EXPECT_TRUE(pages.isLoading()) << "the new request is still under way";

  // The same text "10" counts this time because the request was made after the refresh. It
  // replaces the list because the refresh put the cursor back to "0".
  const auto fresh = pages.take(*again, "10");
  EXPECT_TRUE(fresh.current);
  EXPECT_TRUE(fresh.replaces);
  EXPECT_EQ(pages.cursor(), "10");
  EXPECT_FALSE(pages.isLoading());
}

// A refresh after a load-more: the load-more's answer is stale, and the list starts again from
// its first page.
TEST(YQPagedLoadingTest, ARefreshAfterALoadMoreStartsFromTheFirstPage) {
  YQPagedLoading pages;
  std::vector<int> list;
  // With default options a new object already stands at "0", so the first request needs no
  // refresh() before it.
  const auto first = pages.next();
  ASSERT_TRUE(first);
  ASSERT_TRUE(pages.takeInto(list, *first, {1, 2}, "r2"));
  const auto more = pages.next();
  ASSERT_TRUE(more);
  EXPECT_EQ(more->cursor, "r2");
  pages.refresh();
  const auto again = pages.next();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->cursor, "0");
  EXPECT_TRUE(again->firstPage);
  EXPECT_FALSE(pages.takeInto(list, *more, {3}, "-1")) << "the load-more's answer is stale";
  EXPECT_EQ(list, (std::vector<int>{1, 2}));
  // The rows of the renewed first page equal those already there. Appending them would give 1, 2,
  // 1, 2, so the next check proves the replacement.
  ASSERT_TRUE(pages.takeInto(list, *again, {1, 2}, "r2"));
  EXPECT_EQ(list, (std::vector<int>{1, 2}));
  EXPECT_FALSE(pages.isAtEnd());
}

// What a load-more asks for after the answers given, by the kind of list.
TEST(YQPagedLoadingTest, TheEndOfAListStopsLoadMore) {
  // One answer as take() receives it: the cursor to go on from and, for lists that count pages,
  // the last page.
  struct Answer {
    std::string next;
    std::optional<std::string> lastPage;
  };
  struct Case {
    const char* name;
    Options options;
    std::vector<Answer> answers;
    std::optional<std::string> asked;  // nothing: no request at all
  };
  // A last page is compared with the cursor as a number: with last page "2", cursor "2" is still
  // asked for and cursor "3" is not. An empty last page counts as 0, so cursor "2" is already past
  // it. Without an end marker, "-1" is a cursor like another. A {} in the final column means that
  // no request is expected.
  const std::vector<Case> cases = {
      {"offsets, more to come", {}, {{"10", {}}}, "10"},
      {"offsets, the end marker", {}, {{"10", {}}, {"-1", {}}}, std::nullopt},
      {"no end marker asks the marker itself", {.endMarker = std::nullopt}, {{"-1", {}}}, "-1"},
      {"page numbers within the last page", {.firstPage = "1"}, {{"2", "2"}}, "2"},
      {"page numbers past the last page", {.firstPage = "1"}, {{"2", "2"}, {"3", "2"}}, {}},
      {"a last page that is no number counts as 0", {.firstPage = "1"}, {{"2", ""}}, {}},
      {"page numbers, the marker without one", {.firstPage = "1"}, {{"-1", {}}}, {}},
  };
  for (const auto& c : cases) {
    YQPagedLoading pages(c.options);
    pages.refresh();
    for (const auto& answer : c.answers) {
      const auto request = pages.next();
      ASSERT_TRUE(request) << c.name;
      pages.take(*request, answer.next, answer.lastPage);
    }
    // Read before next(), so that the last check can show that neither handing out a request nor
    // refusing one changes the generation here.
    const auto generation = pages.generation();
    const auto request = pages.next();
    // A request without a cursor would compare equal to std::nullopt as well, so it is the
    // isAtEnd() check below that confirms a real end.
    EXPECT_EQ(request ? request->cursor : std::nullopt, c.asked) << c.name;
    EXPECT_EQ(pages.isAtEnd(), !c.asked) << c.name;
    EXPECT_EQ(pages.generation(), generation) << c.name;
  }
}

TEST(YQPagedLoadingTest, ARefreshGoesBackToTheFirstPageAndForgetsTheLastPage) {
  const std::vector<Options> kinds = {{}, {.firstPage = "1"}, {.startsAtFirstPage = false}};
  for (const auto& options : kinds) {
    YQPagedLoading pages(options);
    pages.refresh();
    auto request = pages.next();
    ASSERT_TRUE(request);
    // This answer carries the end marker and a last page of 0, and the refresh has to clear both.
    // If the last page stayed, the kind that starts at "1" would be past it at once and could
    // never load again.
    pages.take(*request, "-1", "0");
    EXPECT_TRUE(pages.isAtEnd());
    EXPECT_FALSE(pages.next());

    pages.refresh();
    EXPECT_EQ(pages.cursor(), options.firstPage);
    EXPECT_FALSE(pages.lastPage());
    request = pages.next();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->cursor, options.firstPage);
    EXPECT_TRUE(request->firstPage);
  }
}

TEST(YQPagedLoadingTest, BeforeTheFirstRefreshTheCursorIsTheFirstPageOrNothing) {
  YQPagedLoading offsets;
  EXPECT_EQ(offsets.cursor(), "0");
  EXPECT_EQ(offsets.cursorText(), "0");

  // With startsAtFirstPage off there is no cursor until a refresh or an answer sets one.
  // cursorText() turns that missing cursor into empty text.
  YQPagedLoading cached({.startsAtFirstPage = false});
  EXPECT_FALSE(cached.cursor());
  EXPECT_EQ(cached.cursorText(), "");
  const auto request = cached.next();
  ASSERT_TRUE(request) << "asks with nothing";
  EXPECT_FALSE(request->cursor);
  EXPECT_FALSE(request->firstPage);
  // The answer to a request with nothing extends the list; it does not replace it.
  EXPECT_FALSE(cached.take(*request, "10").replaces);
}

TEST(YQPagedLoadingTest, AnAnswerWithoutANextCursorKeepsThePlace) {
  YQPagedLoading pages;
  pages.refresh();
  auto request = pages.next();
  pages.take(*request, "10");
  request = pages.next();
  // An answer without a next cursor still ends the loading, but the cursor stays at "10", so a
  // further request would ask for the same place again.
  const auto answer = pages.take(*request, std::nullopt);
  EXPECT_TRUE(answer.current);
  EXPECT_FALSE(answer.replaces);
  EXPECT_EQ(pages.cursor(), "10");
  EXPECT_FALSE(pages.isLoading());
}

// Two requests sent for the same cursor in one generation: whether the second replaces depends
// on where the cursor stands when it answers, not on what it asked.
TEST(YQPagedLoadingTest, AnAnswerReplacesOnlyWhileTheCursorStandsAtTheFirstPage) {
  YQPagedLoading pages;
  pages.refresh();
  const auto first = pages.next();
  const auto second = pages.next();
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->firstPage && second->firstPage);
  // This answer moves the cursor from "0" to "10". The second one then finds the cursor past the
  // first page and extends the list, although its request was marked firstPage too.
  EXPECT_TRUE(pages.take(*first, "10").replaces);
  const auto answer = pages.take(*second, "10");
  EXPECT_TRUE(answer.current);
  EXPECT_FALSE(answer.replaces);
}

TEST(YQPagedLoadingTest, WithLatestRequestOnlyEveryRequestMakesEarlierAnswersStale) {
  YQPagedLoading pages({.latestRequestOnly = true});
  const auto earlier = pages.next();
  // No refresh is needed to make the earlier request stale: asking again is enough. The dropped
  // answer leaves the cursor at "0" for the latest one to move.
  const auto latest = pages.next();
  ASSERT_TRUE(earlier && latest);
  EXPECT_FALSE(pages.take(*earlier, "10").current);
  EXPECT_EQ(pages.cursor(), "0");
  EXPECT_TRUE(pages.take(*latest, "10").current);
  EXPECT_EQ(pages.cursor(), "10");
}

TEST(YQPagedLoadingTest, OneRequestAtATimeRefusesLoadMoreUntilTheAnswerOrARefresh) {
  YQPagedLoading pages({.oneRequestAtATime = true});
  const auto first = pages.next();
  ASSERT_TRUE(first);
  EXPECT_FALSE(pages.next()) << "the same cursor again would repeat its rows";
  pages.take(*first, "10");
  const auto more = pages.next();
  ASSERT_TRUE(more);
  EXPECT_EQ(more->cursor, "10");

  // A refresh does not wait for the load-more under way; that answer then frees nothing.
  pages.refresh();
  const auto renewed = pages.next();
  ASSERT_TRUE(renewed);
  // The stale answer must not end the loading state, or next() would let a second request out
  // beside the renewed one.
  EXPECT_FALSE(pages.take(*more, "20").current);
  EXPECT_TRUE(pages.isLoading());
  EXPECT_FALSE(pages.next());
  EXPECT_TRUE(pages.take(*renewed, "10").current);
  EXPECT_TRUE(pages.next());
}

TEST(YQPagedLoadingTest, PagesTakenIntoAListReplaceItOnARefreshAndExtendItOnALoadMore) {
  // The list starts with rows in it, so a first page that was appended instead of replacing them
  // would show.
  std::vector<int> list = {1, 2};
  YQPagedLoading pages;
  pages.refresh();
  auto first = pages.next();
  EXPECT_TRUE(pages.takeInto(list, *first, {10, 11}, "2"));
  EXPECT_EQ(list, std::vector<int>({10, 11}));
  const auto more = pages.next();
  EXPECT_TRUE(pages.takeInto(list, *more, {12}, "-1"));
  EXPECT_EQ(list, std::vector<int>({10, 11, 12}));

  const auto beforeRefresh = pages.next();
  EXPECT_FALSE(beforeRefresh) << "the end asks nothing";
  pages.refresh();
  first = pages.next();
  // A second refresh with no answer in between makes the request just handed out stale.
  pages.refresh();
  EXPECT_FALSE(pages.takeInto(list, *first, {20}, "1"));
  EXPECT_EQ(list, std::vector<int>({10, 11, 12})) << "a stale page changes nothing";
  EXPECT_EQ(pages.cursor(), "0");
  // An empty first page still replaces: the list is empty then.
  first = pages.next();
  // Without a next cursor the place stays at "0", the first page, so the page taken after this one
  // would replace the list again.
  EXPECT_TRUE(pages.takeInto(list, *first, {}, std::nullopt));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(pages.cursor(), "0");
}
