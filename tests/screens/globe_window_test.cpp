// The globe in the running launcher at its default size: drawn in the main view, held and tilted
// by the mouse on the home screen, dimmed behind a panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "support/launcher_window.h"
#include "support/temp_folder.h"

namespace {

// The globe's circle at 1040 x 660 and scale 1: the main view spans x 372..1022 from y 60 down to
// the console band, which is 28 % of the column's height on the home screen and 20 % behind a
// panel (between their limits).
struct Circle {
  float x;
  float y;
  float r;
};

Circle GlobeAt(bool home) {
  const float top = 60;
  const float bottom = 660 - 44;
  const float band = home ? std::clamp(0.28f * (bottom - top), 110.0f, 180.0f)
                          : std::clamp(0.2f * (bottom - top), 96.0f, 130.0f);
  const float viewBottom = bottom - band - 12;
  const float height = viewBottom - top;
  return {(372 + 1022) / 2.0f, top + 0.48f * height, 0.37f * std::min(height, 1022.0f - 372)};
}

bool IsPale(test::WindowImage::Rgb p) { return p.r > 150 && p.g > 150 && p.b > 150; }

// The brightest green channel within a pixel and a half of the circle at the given angle, where
// the globe's rim runs.
int RimGreen(const test::WindowImage& image, const Circle& c, float degrees) {
  const float angle = degrees * 3.14159265f / 180;
  int best = 0;
  for (float d = -1.5f; d <= 1.5f; d += 0.5f) {
    const int x = static_cast<int>(std::lround(c.x + (c.r + d) * std::cos(angle)));
    const int y = static_cast<int>(std::lround(c.y + (c.r + d) * std::sin(angle)));
    best = std::max(best, image.At(x, y).g);
  }
  return best;
}

class GlobeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::LauncherWindow::Available()) GTEST_SKIP() << "no Xvfb or xdotool";
  }

  test::LauncherWindow::Env Env(std::optional<std::string> panel,
                                std::string size = "1040x660") const {
    return {{"HOME", home_.path().string()},
            {"XDG_DATA_HOME", std::nullopt},
            {"XDG_CONFIG_HOME", std::nullopt},
            {"VNR_UPDATE_API", "https://127.0.0.1:9/latest"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"VNR_LAUNCHER_SIZE", size},
            {"VNR_LAUNCHER_PANEL", panel}};
  }

  test::TempFolder home_;
};

TEST_F(GlobeWindowTest, DrawnInTheMainViewAndTiltedByDragging) {
  test::LauncherWindow launcher;
  std::string error;
  ASSERT_TRUE(launcher.Start({"--window"}, Env(std::nullopt), error)) << error;
  auto image = launcher.Grab();
  ASSERT_TRUE(image.has_value());
  const Circle globe = GlobeAt(true);
  int bright = 0;
  for (int k = 0; k < 36; ++k) bright += RimGreen(*image, globe, static_cast<float>(k) * 10) >= 90;
  EXPECT_GE(bright, 32) << "the rim shows all round";
  // The target strip along the view's bottom names the headquarters in green.
  const int stripTop = static_cast<int>(globe.y + (globe.y - 60) / 0.48f * 0.52f) - 34;
  EXPECT_GT(image->Count(386, stripTop, 600, stripTop + 24,
                         [](test::WindowImage::Rgb p) { return p.g > 180 && p.r < 120 && p.b < 150; }),
            20);
  // The header has room for ADD TO STEAM, so the view does not offer it above the strip.
  EXPECT_EQ(image->Count(912, stripTop - 28, 1006, stripTop - 10, IsPale), 0);

  // Dragged far down, the tilt stops at 0.85 rad: the equator's nearest point, whatever the
  // spin, then lies R sin 0.85 below the centre (at the start tilt it is R sin 0.28 below).
  launcher.Drag(static_cast<int>(globe.x), 160, static_cast<int>(globe.x), 500);
  image = launcher.Grab();
  ASSERT_TRUE(image.has_value());
  const int equator = static_cast<int>(std::lround(globe.y + globe.r * std::sin(0.85f)));
  const int column = static_cast<int>(globe.x);
  EXPECT_GT(image->Count(column - 1, equator - 2, column + 2, equator + 3,
                         [](test::WindowImage::Rgb p) { return p.g >= 65; }),
            0)
      << "no equator at y " << equator;
}

TEST_F(GlobeWindowTest, OffersAddToSteamWhenTheHeaderHasNoRoom) {
  // At 760 x 500 the header's pills leave no room for its ADD TO STEAM button; the view's pill
  // then stands right-aligned 14 in from the view's right edge (742), 30 above the target strip,
  // whose top is 34 above the view's bottom (333).
  test::LauncherWindow launcher;
  std::string error;
  ASSERT_TRUE(launcher.Start({"--window"}, Env(std::nullopt, "760x500"), error)) << error;
  const auto image = launcher.Grab();
  ASSERT_TRUE(image.has_value());
  EXPECT_GT(image->Count(650, 271, 726, 289, IsPale), 20);
}

TEST_F(GlobeWindowTest, DimmedBehindAPanel) {
  test::LauncherWindow launcher;
  std::string error;
  ASSERT_TRUE(launcher.Start({"--window"}, Env("update"), error)) << error;
  const auto image = launcher.Grab();
  ASSERT_TRUE(image.has_value());
  // The lower half of the rim, below the panel's text: present, but at a quarter of its strength.
  const Circle globe = GlobeAt(false);
  int dimmed = 0;
  for (int k = 1; k < 18; ++k) {
    const int green = RimGreen(*image, globe, static_cast<float>(k) * 10);
    dimmed += green >= 25 && green <= 75;
  }
  EXPECT_GE(dimmed, 14);
}

}  // namespace
