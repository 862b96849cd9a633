/*
 * Checks how body text and a title are extracted from raw HTML, how much of a page is read, and
 * the height its text needs at a given width. The first two tests are tables of input and expected
 * output, with the input printed on failure.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/HtmlPageText.h"

using platform::HtmlPageText;

TEST(HtmlPageTextTest, TheBodyTextReadsEntitiesOnceAsItIsCopied) {
  struct Case {
    std::string html;
    std::string text;
  };
  // Tag names match in either case, script and style contents are dropped, and an unclosed script
  // swallows the rest.
  const std::vector<Case> cases = {
      {"<p>a &lt;b&gt; &quot;c&quot;</p>", "a <b> \"c\""},
      // An ampersand read from an entity does not start another.
      {"&amp;lt; &amp;amp;", "&lt; &amp;"},
      {"x&nbsp;y", "x y"},
      {"&unknown; & &l t;", "&unknown; & &l t;"},
      {"&lt", "&lt"},
      {"<head><title>T</title></head><body><h1>Title</h1><p>one</p><p>two<br>three</p>",
       "Title\none\ntwo\nthree"},
      {"<SCRIPT>var a = '<p>no</p>';</Script>shown<STYLE>p{}</style>", "shown"},
      {"<script>never closed", ""},
      {"  spaced \t\n out  ", "spaced out"},
      {"<p>unclosed tag <b", "unclosed tag"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlPageText::bodyText(c.html), c.text) << c.html;
}

TEST(HtmlPageTextTest, TheTitleIsTheFirstTitleElementsText) {
  struct Case {
    std::string html;
    std::optional<std::string> title;
  };
  // An empty title element gives an empty string, while a missing or unclosed one gives no value.
  const std::vector<Case> cases = {
      {"<html><head><TITLE>\n  书单\t推荐 </TITLE></head></html>", "书单 推荐"},
      {"<title lang=\"en\">A</title><title>B</title>", "A"},
      {"<titles>no</titles><title>Yes</title>", "Yes"},
      {"<title>cut", std::nullopt},
      {"<p>none</p>", std::nullopt},
      {"<title></title>", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlPageText::title(c.html), c.title) << c.html;
}

TEST(HtmlPageTextTest, OnlyThePagesFirstBytesAreRead) {
  std::string page = "<title>T</title><p>";
  while (page.size() < HtmlPageText::kMaximumPageBytes) page += "word ";
  // The loop can overshoot the cap by a few bytes, so the reference text comes from exactly the
  // capped length. Another 1 MiB of input must not change it.
  const std::string text = HtmlPageText::bodyText(page.substr(0, HtmlPageText::kMaximumPageBytes));
  EXPECT_EQ(HtmlPageText::bodyText(page + std::string(1 << 20, 'x')), text);
  // The spaces fill the whole cap, so the title begins just past what is read.
  EXPECT_EQ(HtmlPageText::title(std::string(HtmlPageText::kMaximumPageBytes, ' ') +
                                "<title>Late</title>"),
            std::nullopt);
  EXPECT_EQ(HtmlPageText::height("", 375), 0);
  EXPECT_EQ(HtmlPageText::height("text", 16), 0) << "no room inside the margins";
  EXPECT_GT(HtmlPageText::height("text", 375), 16);
}
