/*
 * Runs a table of texts through URL::parse and compares each part of the result, or expects no
 * result for text without a scheme.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/net/URL.h"

using platform::URL;

TEST(URLTest, ReadsSchemeHostAsWrittenPathDecodedAndAsWrittenAndQuery) {
  struct Case {
    std::string text;
    bool parses;
    std::string scheme;
    // Optional, so that an absent part differs from an empty one: rows without a question mark
    // expect nullopt as the query.
    std::optional<std::string> host;
    std::string path;
    std::string encodedPath;
    std::optional<std::string> query;
  };
  // The rows fix what is normalized: SYW becomes syw, but the host keeps its capitals; %20 is
  // decoded in path but not in encodedPath or query; and a URL without a path gets "/".
  const std::vector<Case> cases = {
      {"https://www.syw.example/books?channel_id=12", true, "https", "www.syw.example", "/books",
       "/books", "channel_id=12"},
      {"https://WWW.Syw.example/syw/channel/7", true, "https", "WWW.Syw.example", "/syw/channel/7",
       "/syw/channel/7", std::nullopt},
      {"syw://yw/course/preview?course_id=5&x=%20y", true, "syw", "yw", "/course/preview",
       "/course/preview", "course_id=5&x=%20y"},
      {"SYW://yw/a%20b", true, "syw", "yw", "/a b", "/a%20b", std::nullopt},
      {"http://host", true, "http", "host", "/", "/", std::nullopt},
      {"just some words", false, "", std::nullopt, "", "", std::nullopt},
      {"hello", false, "", std::nullopt, "", "", std::nullopt},
      {"", false, "", std::nullopt, "", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = URL::parse(c.text);
    ASSERT_EQ(url.has_value(), c.parses);
    if (!url) continue;
    EXPECT_EQ(url->scheme, c.scheme);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->path, c.path);
    EXPECT_EQ(url->encodedPath, c.encodedPath);
    EXPECT_EQ(url->query, c.query);
    EXPECT_EQ(url->absoluteString, c.text);
  }
}
