/*
 * Checks functions that are forwarded to a library loaded at first use. When the library or the
 * function cannot be found, the call returns the failure value given with its definition and the
 * program goes on. A log sink collects the lines, to show that repeated failures are reported
 * once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/LibrariesOnDemand.h"
#include "platform/base/Log.h"

namespace {
// A library that is not installed, and one that is but lacks what is asked of it.
platform::LibrariesOnDemand& missingLibraries() {
  // Static, so the forwarded functions share one object and with it the outcome of the failed
  // load.
  static platform::LibrariesOnDemand libraries("missing", {"libsyw-not-installed.so.1"});
  return libraries;
}
platform::LibrariesOnDemand& cLibrary() {
  static platform::LibrariesOnDemand libraries("C", {"libc.so.6"});
  return libraries;
}
}  // namespace

extern "C" {
int syw_missing_sum(int a, int b);
const char* syw_missing_name(int id);
void syw_missing_clear(int* value);
int syw_absent_from_c(int value);
}

// Defines the C function declared above: its library, return type, name, parameters, the arguments
// to pass on, and the value returned on failure. The void function below has no such value.
SYW_FORWARDED_FUNCTION(missingLibraries(), int, syw_missing_sum, (int a, int b), (a, b), -1)
SYW_FORWARDED_FUNCTION(missingLibraries(), const char*, syw_missing_name, (int id), (id), nullptr)
SYW_FORWARDED_FUNCTION(missingLibraries(), void, syw_missing_clear, (int* value), (value))
SYW_FORWARDED_FUNCTION(cLibrary(), int, syw_absent_from_c, (int value), (value), -22)

class LibrariesOnDemandTest : public ::testing::Test {
 protected:
  LibrariesOnDemandTest() {
    // The sink captures this fixture, so the destructor has to remove it before lines is gone.
    platform::Log::setSink(
        [this](platform::LogLevel, const std::string& line) { lines.push_back(line); });
  }
  ~LibrariesOnDemandTest() override { platform::Log::setSink(nullptr); }
  std::vector<std::string> lines;
};

TEST_F(LibrariesOnDemandTest, ALibraryThatCannotLoadFailsEachCallWithItsOwnValueAndIsToldOnce) {
  EXPECT_EQ(syw_missing_sum(1, 2), -1);
  EXPECT_EQ(syw_missing_name(7), nullptr);
  int value = 5;
  syw_missing_clear(&value);
  EXPECT_EQ(value, 5) << "nothing was called";
  EXPECT_EQ(syw_missing_sum(3, 4), -1) << "and again: the program goes on";

  // Four calls to three different functions failed, yet the one library is reported once.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("missing: cannot load libsyw-not-installed.so.1"), std::string::npos)
      << lines[0];
}

TEST_F(LibrariesOnDemandTest, AFunctionALoadedLibraryLacksFailsAndTheOthersAreFound) {
  EXPECT_EQ(syw_absent_from_c(1), -22);
  EXPECT_EQ(syw_absent_from_c(2), -22);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("C: has no function syw_absent_from_c"), std::string::npos) << lines[0];
  // One missing name does not spoil the library: others are still found in it.
  EXPECT_NE(cLibrary().function("strlen"), nullptr);
}
