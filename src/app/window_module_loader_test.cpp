/*
 * Tests the order in which modules are searched for, the message for a module found nowhere, and
 * the display check. The display check reads DISPLAY and WAYLAND_DISPLAY from the environment.
 */
#include "app/window_module_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "app/module_loader.h"

namespace app {
namespace {

TEST(ModuleLoader, LooksBesideTheExecutableThenInItsLibFolder) {
  for (const char* file : {kWindowModuleFile, "runeloom-freetype.so"}) {
    const std::vector<std::filesystem::path> candidates = ModuleCandidates("/opt/x/bin", file);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], std::filesystem::path("/opt/x/bin") / file);
    EXPECT_EQ(candidates[1], std::filesystem::path("/opt/x/lib/runeloom/modules") / file);
  }
}

TEST(ModuleLoader, SaysWhatIsMissingAndWhere) {
  std::string why;
  const ModuleRequest request{"runeloom-nothing.so", "nothing_1", "the test module",
                              "the test feature is not installed"};
  // No such file exists in either folder, so the search ends with the missing-module message
  // rather than a loader error.
  EXPECT_EQ(LoadModuleEntry(request, why), nullptr);
  EXPECT_EQ(why.rfind("the test feature is not installed: no runeloom-nothing.so in ", 0), 0u)
      << why;
  EXPECT_NE(why.find("lib/runeloom/modules"), std::string::npos) << why;
}

TEST(DisplayAvailable, NeedsDisplayOrWaylandDisplay) {
  // The test changes the process environment, so it saves both variables first and restores them
  // at the end.
  std::optional<std::string> display, wayland;
  if (const char* value = std::getenv("DISPLAY")) display = value;
  if (const char* value = std::getenv("WAYLAND_DISPLAY")) wayland = value;
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  std::string why;
  EXPECT_FALSE(DisplayAvailable(why));
  EXPECT_NE(why.find("DISPLAY"), std::string::npos) << why;
  // Either variable alone is enough; each is set by itself here with the other unset.
  setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  EXPECT_TRUE(DisplayAvailable(why));
  unsetenv("WAYLAND_DISPLAY");
  setenv("DISPLAY", ":0", 1);
  EXPECT_TRUE(DisplayAvailable(why));
  unsetenv("DISPLAY");
  if (display) setenv("DISPLAY", display->c_str(), 1);
  if (wayland) setenv("WAYLAND_DISPLAY", wayland->c_str(), 1);
}

}  // namespace
}  // namespace app
