#include "app/library_on_demand.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace app {
namespace {

// zlib, which every Debian system has, stands for any library loaded on demand.
TEST(LibraryOnDemandTest, FindsAFunctionOfASharedLibrary) {
  auto* const version = FunctionOnDemand<decltype(zlibVersion)>("libz.so.1", "zlibVersion");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(std::string(version()).front(), ZLIB_VERSION[0]);
}

TEST(LibraryOnDemandTest, GivesNothingForAMissingLibraryOrFunction) {
  EXPECT_EQ(FunctionOnDemand("libruneloom-missing.so.0", "zlibVersion"), nullptr);
  EXPECT_EQ(FunctionOnDemand("libz.so.1", "runeloom_missing_function"), nullptr);
}

}  // namespace
}  // namespace app
