#include "app/window_module_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace app {
namespace {

TEST(WindowModuleLoader, LooksBesideTheExecutableThenInItsLibFolder) {
  const std::vector<std::filesystem::path> candidates = WindowModuleCandidates("/opt/x/bin");
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0], "/opt/x/bin/runeloom-window.so");
  EXPECT_EQ(candidates[1], "/opt/x/lib/runeloom/modules/runeloom-window.so");
}

TEST(DisplayAvailable, NeedsDisplayOrWaylandDisplay) {
  std::optional<std::string> display, wayland;
  if (const char* value = std::getenv("DISPLAY")) display = value;
  if (const char* value = std::getenv("WAYLAND_DISPLAY")) wayland = value;
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  std::string why;
  EXPECT_FALSE(DisplayAvailable(why));
  EXPECT_NE(why.find("DISPLAY"), std::string::npos) << why;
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
