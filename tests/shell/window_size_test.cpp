// The smallest the launcher window may be made, which both window backends hold.
#include <gtest/gtest.h>

#include "shell/startup.h"

namespace ui {
namespace {

// Checks that the minimum is 760 x 500 times the scale, with each side then capped on its own by
// the work area: at 1.5 that gives 1140 x 750, and a height of 728 cuts only the second figure. An
// empty work area caps nothing, and an exact size can lower the minimum but not raise it.
TEST(MinimumWindowSize, TheMinimumAtScaleWithinTheWorkAreaAndAnExactSize) {
  struct Case {
    const char* name;
    float scale;
    WindowSize workArea;
    WindowSize exact;
    WindowSize minimum;
  };
  const Case cases[] = {
      {"scale 1", 1.0f, {1600, 1000}, {}, {760, 500}},
      {"scale 1.5", 1.5f, {2560, 1400}, {}, {1140, 750}},
      {"scale 1.5 on a 1366 x 728 work area", 1.5f, {1366, 728}, {}, {1140, 728}},
      {"a work area narrower than the minimum", 1.0f, {700, 1000}, {}, {700, 500}},
      {"an unknown work area", 1.0f, {}, {}, {760, 500}},
      {"an exact size below the minimum", 1.0f, {1600, 1000}, {640, 400}, {640, 400}},
      {"an exact size above it", 1.0f, {1600, 1000}, {1040, 660}, {760, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowSize minimum = MinimumWindowSize(c.scale, c.workArea, c.exact);
    EXPECT_EQ(minimum.width, c.minimum.width);
    EXPECT_EQ(minimum.height, c.minimum.height);
  }
}

}  // namespace
}  // namespace ui
