// The header's double-click: which pairs of presses the drag area takes as one.
#include <gtest/gtest.h>

#include <cstdint>

#include "shell/header_clicks.h"

namespace {

// ImGui's double-click time, as on frames fast enough not to widen it.
constexpr std::uint32_t kInterval = 300;

// Holds only the second press; the first is the same in each case, at time 1000 and place (200,
// 20).
struct PressPair {
  const char* name;
  std::uint32_t secondTime;
  int secondX;
  int secondY;
  bool maximises;
};

TEST(HeaderDoubleClickTest, TwoPressesCloseInTimeAndPlacePair) {
  const PressPair cases[] = {
      {"at once, same spot", 1000, 200, 20, true},
      {"at the interval's end", 1300, 200, 20, true},
      {"just after it", 1301, 200, 20, false},
      {"a few pixels away", 1100, 206, 14, true},
      {"too far to the side", 1100, 207, 20, false},
      {"too far down", 1100, 200, 27, false},
  };
  for (const PressPair& c : cases) {
    ui::HeaderDoubleClick clicks(6);
    EXPECT_FALSE(clicks.Press(1000, 200, 20, kInterval)) << c.name;
    EXPECT_EQ(clicks.Press(c.secondTime, c.secondX, c.secondY, kInterval), c.maximises) << c.name;
  }
}

TEST(HeaderDoubleClickTest, AThirdPressStartsAfreshAndAClickElsewhereBreaksAPair) {
  ui::HeaderDoubleClick clicks(6);
  EXPECT_FALSE(clicks.Press(1000, 200, 20, kInterval));
  EXPECT_TRUE(clicks.Press(1100, 200, 20, kInterval));
  EXPECT_FALSE(clicks.Press(1200, 200, 20, kInterval)) << "a triple-click maximises once";
  EXPECT_TRUE(clicks.Press(1250, 200, 20, kInterval));

  EXPECT_FALSE(clicks.Press(2000, 200, 20, kInterval));
  clicks.Reset();
  EXPECT_FALSE(clicks.Press(2100, 200, 20, kInterval));

  // A press that misses the pair starts the next one.
  EXPECT_FALSE(clicks.Press(3000, 200, 20, kInterval));
  EXPECT_FALSE(clicks.Press(3500, 200, 20, kInterval));
  EXPECT_TRUE(clicks.Press(3600, 200, 20, kInterval));
}

}  // namespace
