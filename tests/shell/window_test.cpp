// The launcher window as a user meets it: screenshots of whole frames, clicks on header pills,
// and the start without a display. Needs an X display (the test command provides Xvfb).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "platform/text.h"
#include "support/launcher_window.h"
#include "window_icon.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Bmp {
  std::string bytes;
  std::uint32_t U32(size_t at) const {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return v;
  }
  std::uint16_t U16(size_t at) const {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
  }
  int Width() const { return static_cast<int>(U32(18)); }
  int Height() const { return -static_cast<std::int32_t>(U32(22)); }  // stored negated
  struct Rgb { int r, g, b; };
  Rgb At(int x, int y) const {
    const size_t at = 54 + (static_cast<size_t>(y) * static_cast<size_t>(Width()) + static_cast<size_t>(x)) * 4;
    return {static_cast<std::uint8_t>(bytes[at + 2]), static_cast<std::uint8_t>(bytes[at + 1]),
            static_cast<std::uint8_t>(bytes[at])};
  }
};

bool HaveDisplay() { return std::getenv("DISPLAY") != nullptr; }

class LauncherWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    fs::create_directories(dataDir());
  }

  fs::path dataDir() const { return home_.path() / ".local/share/VantrelRecomp"; }

  std::map<std::string, std::optional<std::string>> Env() const {
    return {{"HOME", home_.path().string()},
            {"XDG_DATA_HOME", std::nullopt},
            {"XDG_CONFIG_HOME", std::nullopt},
            {"VNR_UPDATE_API", "https://127.0.0.1:9/latest"},
            {"SDL_AUDIODRIVER", "dummy"}};
  }

  // Runs the launcher in screenshot mode and reads the picture back.
  Bmp Shot(std::map<std::string, std::optional<std::string>> extra) {
    const fs::path shot = home_.path() / "shot.bmp";
    auto env = Env();
    env["VNR_LAUNCHER_SHOT"] = shot.string();
    for (auto& [name, value] : extra) env[name] = value;
    const auto result = test::RunProgram({test::LauncherPath(), "--window"}, env);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    Bmp bmp;
    bmp.bytes = test::ReadText(shot).value_or("");
    return bmp;
  }

  test::TempFolder home_;
};

void ExpectBmpHeader(const Bmp& bmp, int width, int height) {
  ASSERT_GE(bmp.bytes.size(), 54u);
  EXPECT_EQ(bmp.bytes.substr(0, 2), "BM");
  EXPECT_EQ(bmp.U32(2), static_cast<std::uint32_t>(width * height * 4 + 54));
  EXPECT_EQ(bmp.U32(10), 54u);
  EXPECT_EQ(bmp.U32(14), 40u);
  EXPECT_EQ(bmp.Width(), width);
  EXPECT_EQ(bmp.Height(), height);
  EXPECT_EQ(bmp.U16(26), 1u);
  EXPECT_EQ(bmp.U16(28), 32u);
  ASSERT_EQ(bmp.bytes.size(), static_cast<size_t>(width) * static_cast<size_t>(height) * 4 + 54);
  // Every pixel is opaque.
  for (size_t at = 54 + 3; at < bmp.bytes.size(); at += 4 * 997) {
    EXPECT_EQ(static_cast<std::uint8_t>(bmp.bytes[at]), 255u);
  }
}

bool IsCyan(Bmp::Rgb c) { return c.r < 60 && c.g > 180 && c.b > 180; }
bool IsGreen(Bmp::Rgb c) { return c.r < 60 && c.g > 200 && c.b < 150; }
bool IsDark(Bmp::Rgb c) { return c.r < 40 && c.g < 40 && c.b < 50; }

// Places the layout fixes at scale 1: the header line at 46, the footer's top at H - 30, and in
// the console band (right column from x = 372 at widths above 1030) the progress bar's fill,
// cyan at its left end and green at its right.
void ExpectFrameLayout(const Bmp& bmp, int width, int height) {
  const int w = width;
  const int h = height;
  // Header band: the line at y = 46 stands out from the ground just below it.
  const auto line = bmp.At(w / 2, 46);
  const auto below = bmp.At(w / 2, 52);
  EXPECT_GT(line.g + line.b, below.g + below.b + 40) << "header line";
  // Footer: its hairline, then the near-black fill.
  EXPECT_GT(bmp.At(w / 2, h - 30).b, bmp.At(w / 2, h - 40).b) << "footer line";
  EXPECT_TRUE(IsDark(bmp.At(w / 2 + 100, h - 4))) << "footer fill";
  // Console band on the home screen: band = clamp(0.28 * (B - T), 110, 180).
  const float top = 60;
  const float bottom = static_cast<float>(h) - 44;
  const float band = std::min(180.0f, std::max(110.0f, 0.28f * (bottom - top)));
  const float deck = std::min(340.0f, std::max(260.0f, 0.33f * static_cast<float>(w)));
  const int x0 = static_cast<int>(18 + deck + 14 + 13);
  const int inner = static_cast<int>(static_cast<float>(w) - 18 - (18 + deck + 14) - 26);
  const int barMiddle = static_cast<int>(bottom - band + 10 + 11.5f + 1 + 3.5f);
  EXPECT_TRUE(IsCyan(bmp.At(x0 + 4, barMiddle))) << "bar fill, left";
  EXPECT_TRUE(IsGreen(bmp.At(x0 + inner - 4, barMiddle))) << "bar fill, right";
  // Not blank: the frame holds many colours.
  std::set<int> colours;
  for (int y = 0; y < h; y += 7) {
    for (int x = 0; x < w; x += 7) {
      const auto c = bmp.At(x, y);
      colours.insert((c.r << 16) | (c.g << 8) | c.b);
    }
  }
  EXPECT_GT(colours.size(), 100u);
}

TEST_F(LauncherWindowTest, ScreenshotAtTheDefaultSize) {
  const Bmp bmp = Shot({});
  ExpectBmpHeader(bmp, 1040, 660);
  if (HasFailure()) return;
  ExpectFrameLayout(bmp, 1040, 660);
}

TEST_F(LauncherWindowTest, ScreenshotAtAGivenSizeWithAPanel) {
  const Bmp bmp = Shot({{"VNR_LAUNCHER_SIZE", "1280x800"}, {"VNR_LAUNCHER_PANEL", "update"}});
  ExpectBmpHeader(bmp, 1280, 800);
  if (HasFailure()) return;
  // Behind a panel the console band is clamp(0.2 * (B - T), 96, 130) high.
  const float bottom = 800 - 44;
  const float band = std::min(130.0f, std::max(96.0f, 0.2f * (bottom - 60)));
  const int barMiddle = static_cast<int>(bottom - band + 10 + 11.5f + 1 + 3.5f);
  EXPECT_TRUE(IsCyan(bmp.At(18 + 340 + 14 + 13 + 4, barMiddle)));
}

TEST_F(LauncherWindowTest, AnUnreadableSizeIsIgnored) {
  const Bmp bmp = Shot({{"VNR_LAUNCHER_SIZE", "wide"}});
  ExpectBmpHeader(bmp, 1040, 660);
}

TEST_F(LauncherWindowTest, TheWindowHasItsIconAndHeaderPillsStoreTheirSwitches) {
  if (!test::LauncherWindow::Available()) GTEST_SKIP() << "no Xvfb or xdotool";
  auto env = Env();
  env["VNR_LAUNCHER_SIZE"] = "1040x660";
  test::LauncherWindow launcher;
  std::string error;
  ASSERT_TRUE(launcher.Start({"--window"}, env, error)) << error;
  EXPECT_EQ(test::WindowIconSize(launcher.display(), launcher.window()),
            (std::pair<long, long>{64, 64}));
  // At 1040 wide the SFX pill ends at x = 906 and SKIP LAUNCHER sits 8 to its left.
  launcher.Click(880, 23);
  launcher.Click(780, 23);
  launcher.Click(1040 - 24, 23);  // the close button
  int code = -1;
  ASSERT_TRUE(launcher.WaitForExit(60000, code));
  EXPECT_EQ(code, 0);

  const auto launcherIni = test::ReadText(dataDir() / "launcher.ini");
  ASSERT_TRUE(launcherIni.has_value());
  EXPECT_NE(launcherIni->find("Sfx=0"), std::string::npos) << *launcherIni;
  const auto settingsIni = test::ReadText(dataDir() / "settings.ini");
  ASSERT_TRUE(settingsIni.has_value());
  EXPECT_NE(settingsIni->find("SkipLauncher=1"), std::string::npos) << *settingsIni;
}

// Under a window manager and on frames as slow as a busy laptop's (a few a second), the header's
// free stretch maximises the window with a double-click and restores it to the place and size it
// had, every time, as the maximise button does. The header's press starts the manager's move of
// the window, which a press read late, or the double-click's second one, must not leave running.
TEST_F(LauncherWindowTest, OnSlowFramesTheHeaderDoubleClickMaximisesAndRestoresAsTheButtonDoes) {
  if (!test::LauncherWindow::Available() || !test::LauncherWindow::WindowManagerAvailable())
    GTEST_SKIP() << "no Xvfb, xdotool or openbox";
  auto env = Env();
  env["VNR_LAUNCHER_SIZE"] = "1040x660";
  env["VNR_LAUNCHER_SLOW_FRAMES"] = "0.25";  // four frames a second
  test::LauncherWindow launcher;
  launcher.UseWindowManager();
  std::string error;
  ASSERT_TRUE(launcher.Start({"--window"}, env, error)) << error;
  const auto before = launcher.WindowGeometry();
  ASSERT_TRUE(before.has_value());
  ASSERT_EQ(before->width, 1040);
  const auto maximised = [&] {
    return launcher.Maximised() &&
           launcher.WindowGeometry() == test::LauncherWindow::Geometry{0, 0, 1600, 1000};
  };
  const auto restored = [&] {
    return !launcher.Maximised() && launcher.WindowGeometry() == before;
  };
  struct Way {
    const char* name;
    std::function<void()> toggle;
  };
  const Way ways[] = {
      // The free stretch between the title and the first pill.
      {"the header's double-click", [&] { launcher.DoubleClick(340, 20); }},
      // The button sits 64 left of the window's right edge, wherever that is.
      {"the maximise button",
       [&] { launcher.Click(launcher.WindowGeometry().value_or(*before).width - 64, 23); }},
  };
  for (const Way& way : ways) {
    for (int round = 1; round <= 4; ++round) {
      way.toggle();
      ASSERT_TRUE(test::WaitUntil(maximised, std::chrono::seconds(10)))
          << way.name << ", round " << round << ": not maximised";
      way.toggle();
      ASSERT_TRUE(test::WaitUntil(restored, std::chrono::seconds(10)))
          << way.name << ", round " << round << ": not restored as it was";
    }
  }
  launcher.Click(1040 - 24, 23);  // the close button
  int code = -1;
  ASSERT_TRUE(launcher.WaitForExit(60000, code));
  EXPECT_EQ(code, 0);
}

// Xvfb cannot wait for a refresh, so the loop paces itself at the display's rate (60 when it
// does not say) instead of drawing the idle home screen as fast as the processor allows. The
// launcher counts its frames for VNR_LAUNCHER_FRAME_STATS: "<frames> <seconds>".
TEST_F(LauncherWindowTest, WithoutVsyncTheIdleHomeScreenIsPacedToTheRefreshRate) {
  if (!test::LauncherWindow::Available()) GTEST_SKIP() << "no Xvfb or xdotool";
  const fs::path stats = home_.path() / "frames.txt";
  auto env = Env();
  env["VNR_LAUNCHER_SIZE"] = "760x500";
  env["VNR_LAUNCHER_FRAME_STATS"] = stats.string();
  test::LauncherWindow launcher;
  std::string error;
  ASSERT_TRUE(launcher.Start({"--window"}, env, error)) << error;
  launcher.MoveTo(500, 300);  // the pointer over the window, as a player's would be
  launcher.Pause(3.0);        // the run measured
  launcher.Click(760 - 24, 23);
  int code = -1;
  ASSERT_TRUE(launcher.WaitForExit(60000, code));
  const auto text = test::ReadText(stats);
  ASSERT_TRUE(text.has_value());
  long frames = 0;
  double seconds = 0;
  ASSERT_EQ(std::sscanf(text->c_str(), "%ld %lf", &frames, &seconds), 2) << *text;
  ASSERT_GT(seconds, 2.0);
  const double perSecond = static_cast<double>(frames) / seconds;
  EXPECT_LE(perSecond, 63.0) << frames << " frames in " << seconds << " s";
  // A busy machine, or a build with the sanitizers, draws far fewer; the loop must only go on.
  EXPECT_GE(perSecond, 1.0) << frames << " frames in " << seconds << " s";
}

TEST(LauncherWithoutDisplay, EndsWithOne) {
  test::TempFolder home;
  const auto result = test::RunProgram({test::LauncherPath(), "--window"},
                                       {{"HOME", home.path().string()},
                                        {"DISPLAY", std::nullopt},
                                        {"WAYLAND_DISPLAY", std::nullopt},
                                        {"SDL_VIDEODRIVER", std::nullopt},
                                        {"XDG_RUNTIME_DIR", std::nullopt}});
  EXPECT_EQ(result.exitCode, 1);
  // (SDL's own probing of display servers may say more before it.)
  EXPECT_NE(result.err.find("OpenGL 3 is not available on this PC.\n"), std::string::npos)
      << result.err;
}

}  // namespace
