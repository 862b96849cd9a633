/*
 * Checks how URLs are split into last component, base name and extension, one table row for each
 * case.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/URLPath.h"

using platform::URLPath;

TEST(URLPath, PartsOfTheLastComponentWithoutQueryOrFragment) {
  struct Case {
    std::string url, last, base, extension;
  };
  // The base name stops at the first dot and the extension starts after the last, so abc.f30.mp4
  // gives abc and mp4. Dots in the query or in a directory do not count.
  const std::vector<Case> cases = {
      {"http://host/a/abc.f30.mp4?t=1#x", "abc.f30.mp4", "abc", "mp4"},
      {"https://host/a/b.png#frag", "b.png", "b", "png"},
      {"http://host/media/noext?v=1.2", "noext", "noext", ""},
      {"file.tar.gz", "file.tar.gz", "file", "gz"},
      {"http://host/dir/", "", "", ""},
      {"http://host/dir.v2/name", "name", "name", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(URLPath::lastComponent(c.url), c.last) << c.url;
    EXPECT_EQ(URLPath::baseName(c.url), c.base) << c.url;
    EXPECT_EQ(URLPath::extension(c.url), c.extension) << c.url;
  }
}
