// The video, controls, readme and game-log panels in the running launcher: what each shows at the
// default size, a pick on the video panel landing in settings.ini, and "COPY LOG" filling the
// clipboard. Needs an X display (the test command provides Xvfb).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/locations.h"
#include "platform/key_store.h"
#include "support/launcher_window.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Rgb = test::WindowImage::Rgb;

// At the default size (1040 x 660, scale 1) the panel host's child spans x 390..1004 from y 74,
// and its rows and buttons sit where these constants say.
constexpr int kPanelLeft = 390;
constexpr int kPanelWidth = 614;
constexpr int kComboProbeX = 800;  // inside every selector's drop-down
constexpr int kFirstRowY = 133;

bool IsHairline(Rgb c) { return c.r < 20 && c.g > 55 && c.b > 65; }  // a selector's edge
bool IsGreen(Rgb c) { return c.r < 60 && c.g > 200 && c.b < 150; }
bool IsText(Rgb c) { return c.r > 150 && c.g > 150 && c.b > 150; }
bool IsButtonEdge(Rgb c) { return c.r < 10 && c.g > 110 && c.g < 160 && c.b > 130; }

// The groups of consecutive rows in [y0, y1) that have a pixel the predicate accepts within
// [x0, x1): lines of text, or the edges of frames.
std::vector<std::pair<int, int>> Bands(const test::WindowImage& image, int x0, int x1, int y0,
                                       int y1, bool (*accept)(Rgb)) {
  std::vector<std::pair<int, int>> bands;
  for (int y = y0; y < y1; ++y) {
    bool hit = false;
    for (int x = x0; x < x1 && !hit; ++x) hit = accept(image.At(x, y));
    if (!hit) continue;
    if (!bands.empty() && bands.back().second == y) {
      bands.back().second = y + 1;
    } else {
      bands.push_back({y, y + 1});
    }
  }
  return bands;
}

// Whether every pixel of row y in [x0, x1) is accepted: a frame's top or bottom edge, which the
// faint globe behind the panel never draws that long and straight.
bool Run(const test::WindowImage& image, int y, int x0, int x1, bool (*accept)(Rgb)) {
  for (int x = x0; x < x1; ++x)
    if (!accept(image.At(x, y))) return false;
  return true;
}

// The rows where the selectors' frames have their top and bottom edges, grouped.
std::vector<std::pair<int, int>> ComboEdges(const test::WindowImage& image) {
  std::vector<std::pair<int, int>> edges;
  for (int y = 110; y < 480; ++y) {
    if (!Run(image, y, kComboProbeX - 10, kComboProbeX + 10, IsHairline)) continue;
    if (!edges.empty() && edges.back().second == y) {
      edges.back().second = y + 1;
    } else {
      edges.push_back({y, y + 1});
    }
  }
  return edges;
}

// Where the first selector's frame begins: the left end of its top edge.
int ComboLeft(const test::WindowImage& image, int top) {
  for (int x = kPanelLeft; x < kComboProbeX; ++x)
    if (Run(image, top, x, x + 20, IsHairline)) return x;
  return -1;
}

class GamePanelsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || !test::LauncherWindow::Available())
      GTEST_SKIP() << "no X display, Xvfb or xdotool";
    fs::create_directories(dataDir());
  }

  fs::path dataDir() const { return home_.path() / ".local/share/VantrelRecomp"; }
  fs::path installDir() const { return home_.path() / "Games/VantrelRecomp"; }

  test::LauncherWindow::Env Env(const char* panel) const {
    return {{"HOME", home_.path().string()},
            {"XDG_DATA_HOME", std::nullopt},
            {"XDG_CONFIG_HOME", std::nullopt},
            {"VNR_UPDATE_API", "https://127.0.0.1:9/latest"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"VNR_LAUNCHER_SIZE", std::nullopt},
            {"VNR_LAUNCHER_PANEL", panel}};
  }

  // An install the launcher recognises, registered under this test's home, with a game log.
  void FakeInstall(const std::string& log) {
    test::WriteText(installDir() / "vantrel.exe", "");
    test::WriteText(installDir() / "game/default.img", "");
    test::WriteText(installDir() / "vantrel.log", log);
    test::ScopedEnv env{{"HOME", home_.path().string()}, {"XDG_CONFIG_HOME", std::nullopt}};
    ASSERT_TRUE(platform::KeyStoreWrite(core::kRegistryKey, core::kRegistryInstallLocation,
                                        installDir().wstring()));
  }

  // The launcher's screenshot of a panel at the default size.
  test::WindowImage Shot(const char* panel) {
    const test::LauncherShot shot = test::TakeLauncherShot(Env(panel), home_.path() / "shot.bmp");
    EXPECT_EQ(shot.run.exitCode, 0) << shot.run.err;
    const auto& image = shot.image;
    EXPECT_TRUE(image.has_value());
    if (image) {
      EXPECT_EQ(image->width, 1040);
    }
    return image.value_or(test::WindowImage{});
  }

  test::TempFolder home_;
};

TEST_F(GamePanelsWindowTest, TheVideoPanelShowsItsSelectorsAtTheirColumn) {
  const test::WindowImage image = Shot("video");
  if (HasFailure()) return;
  // Each selector is a framed drop-down: two hairlines a row. The panel scrolls, so only the
  // rows that fit are seen; at this size twelve do.
  const auto edges = ComboEdges(image);
  ASSERT_GE(edges.size(), 24u);
  // The drop-downs start at 42 % of the rows' width (less the scroll bar), not after the caption.
  const int left = ComboLeft(image, edges[0].first);
  EXPECT_GE(left, kPanelLeft + static_cast<int>(0.42 * (kPanelWidth - 14)));
  EXPECT_LE(left, kPanelLeft + static_cast<int>(0.42 * kPanelWidth) + 2);
}

// The panel's scroll bar (its grab, faint cyan on the dark view) and bright cyan text.
bool IsScrollGrab(Rgb c) { return c.r < 20 && c.g >= 50 && c.g <= 100 && c.b >= 60 && c.b <= 115; }
bool IsCyan(Rgb c) { return c.r < 80 && c.g > 160 && c.b > 180; }

// At UI scale 1.5 in the smallest window (1140 x 750) the video panel scrolls: the scroll bar runs
// down its right side, clear of BACK TO MAP's text left of it, and the MORE BELOW caret at the
// bottom stands clear of the half-hidden row under it (whose drop-down arrow is the only thing
// there with red in it: the caret and the ground have none).
TEST_F(GamePanelsWindowTest, AtScale15TheScrollBarAndTheMoreBelowCaretKeepClearOfThePanel) {
  auto env = Env("video");
  env["VNR_LAUNCHER_SIZE"] = "1140x750";
  env["SDL_VIDEO_X11_SCALING_FACTOR"] = "1.5";
  const test::LauncherShot shot = test::TakeLauncherShot(env, home_.path() / "shot.bmp");
  ASSERT_EQ(shot.run.exitCode, 0) << shot.run.err;
  ASSERT_TRUE(shot.image.has_value());
  const test::WindowImage& image = *shot.image;
  ASSERT_EQ(image.width, 1140);
  // The scroll bar: the first column from the right part of the window down which its grab runs.
  int scrollBar = -1;
  for (int x = image.width - 120; x < image.width && scrollBar < 0; ++x) {
    int run = 0;
    for (int y = 100; y < 400 && scrollBar < 0; ++y) {
      run = IsScrollGrab(image.At(x, y)) ? run + 1 : 0;
      if (run >= 20) scrollBar = x;
    }
  }
  ASSERT_GT(scrollBar, 0) << "the video panel shows no scroll bar";
  int textRight = -1;
  for (int y = 90; y < 150; ++y)
    for (int x = scrollBar - 200; x < scrollBar; ++x)
      if (IsCyan(image.At(x, y))) textRight = std::max(textRight, x);
  ASSERT_GT(textRight, 0) << "no BACK TO MAP";
  EXPECT_GE(scrollBar - textRight, 4) << "BACK TO MAP runs into the scroll bar";
  // The caret: the cyan in the last 30 columns left of the scroll bar, low in the panel.
  int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
  for (int y = 350; y < 600; ++y) {
    for (int x = scrollBar - 30; x < scrollBar; ++x) {
      if (!IsCyan(image.At(x, y))) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  ASSERT_GT(x1, 0) << "no MORE BELOW caret";
  EXPECT_EQ(image.Count(x0 - 3, y0 - 3, x1 + 4, y1 + 4, [](Rgb c) { return c.r > 45; }), 0)
      << "the half-hidden row shows beside the caret";
}

TEST_F(GamePanelsWindowTest, TheControlsPanelShowsItsSixSelectors) {
  const test::WindowImage image = Shot("controls");
  if (HasFailure()) return;
  const auto edges = ComboEdges(image);
  ASSERT_EQ(edges.size(), 12u);
  EXPECT_NEAR(ComboLeft(image, edges[0].first), kPanelLeft + 0.42 * kPanelWidth, 2.5);
}

TEST_F(GamePanelsWindowTest, TheReadmeShowsItsSectionsAndPageButtons) {
  const test::WindowImage image = Shot("readme");
  if (HasFailure()) return;
  // Section headings are green; three fit above the buttons at this size.
  const auto headings = Bands(image, kPanelLeft, kPanelLeft + 300, 120, 440, IsGreen);
  EXPECT_GE(headings.size(), 3u);
  // The three page buttons share one line below the text: three framed boxes, so just inside
  // their top edge a row crosses six upright edges.
  const auto tops = Bands(image, kPanelLeft + 4, kPanelLeft + 8, 400, 480, IsButtonEdge);
  ASSERT_FALSE(tops.empty());
  const int y = tops.front().first + 2;
  int edges = 0;
  for (int x = kPanelLeft - 2; x < kPanelLeft + kPanelWidth; ++x)
    if (IsButtonEdge(image.At(x, y)) && !IsButtonEdge(image.At(x - 1, y))) ++edges;
  EXPECT_EQ(edges, 6);
}

TEST_F(GamePanelsWindowTest, TheGameLogShowsTheLogsEnd) {
  std::string log;
  for (int i = 1; i <= 200; ++i) log += "[boot] line " + std::to_string(i) + "\n";
  log += std::string(90, 'M') + "\n";  // the only line that reaches across the view
  FakeInstall(log);
  const test::WindowImage image = Shot("log");
  if (HasFailure()) return;
  // Opened on the log, the view follows it to its end: the long last line is in sight, low in
  // the view.
  const auto wide = Bands(image, kPanelLeft + 500, kPanelLeft + 560, 120, 440, IsText);
  // (The subtitle above the view is as wide, but ends above y = 120.)
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_GT(wide[0].first, 360);
}

TEST_F(GamePanelsWindowTest, APickOnTheVideoPanelIsWrittenToTheSettingsFile) {
  test::LauncherWindow launcher;
  std::string error;
  ASSERT_TRUE(launcher.Start({"--window"}, Env("video"), error)) << error;
  // Below the row the closed selectors show their choices; the opened list covers them with its
  // own: Windowed, Borderless, Fullscreen (a busy machine may take a few frames to show it).
  const auto textBelow = [](const test::WindowImage& image) {
    return Bands(image, kComboProbeX - 140, kComboProbeX, kFirstRowY + 12, kFirstRowY + 120,
                 IsText);
  };
  const auto closed = launcher.Grab();
  ASSERT_TRUE(closed.has_value());
  const auto before = textBelow(*closed);
  launcher.Click(kComboProbeX, kFirstRowY);  // "Window": Windowed
  // The list is taken once two grabs in a row agree: a slow frame can show it half drawn.
  std::vector<std::pair<int, int>> items;
  std::vector<std::pair<int, int>> previous;
  test::WaitUntil(
      [&] {
        const auto open = launcher.Grab();
        previous = items;
        if (open) items = textBelow(*open);
        return items != before && items.size() >= 3 && items == previous;
      },
      std::chrono::seconds(15));
  ASSERT_NE(items, before);
  ASSERT_GE(items.size(), 3u);
  launcher.Click(kComboProbeX, (items[1].first + items[1].second) / 2);
  launcher.Click(1040 - 24, 23);  // the close button
  int code = -1;
  ASSERT_TRUE(launcher.WaitForExit(60000, code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(test::ReadText(dataDir() / "settings.ini"), "[Display]\nMode=borderless\n");
}

TEST_F(GamePanelsWindowTest, CopyLogFillsTheClipboardAndRefreshFollowsTheNewEnd) {
  std::string log = "[boot] Vantrel stand-in\n[render] 1280x720 \xC3\xBC\n\n";
  for (int i = 1; i <= 120; ++i) log += "[frame] " + std::to_string(i) + "\n";
  FakeInstall(log);
  test::LauncherWindow launcher;
  std::string error;
  ASSERT_TRUE(launcher.Start({"--window"}, Env("log"), error)) << error;
  launcher.Click(505, 451);  // "COPY LOG"
  // The launcher owns the clipboard once the click's frame has run, and hands the text to
  // whoever asks while it runs.
  test::ProgramResult pasted;
  test::WaitUntil(
      [&] {
        pasted = test::RunProgram({"/usr/bin/timeout", "10", "/usr/bin/xclip", "-selection",
                                   "clipboard", "-o", "-t", "UTF8_STRING"},
                                  {{"DISPLAY", launcher.display()}});
        return pasted.exitCode == 0;
      },
      std::chrono::seconds(15));
  EXPECT_EQ(pasted.exitCode, 0) << pasted.err;
  EXPECT_TRUE(pasted.out == log) << pasted.out.substr(0, 200);

  // The game writes on; "REFRESH" brings the new lines and the view follows them to the end,
  // where the long new last line shows low in the view.
  test::WriteText(installDir() / "vantrel.log", log + std::string(90, 'M') + "\n");
  launcher.Click(424, 451);  // "REFRESH"
  std::vector<std::pair<int, int>> wide;
  test::WaitUntil(
      [&] {
        const auto image = launcher.Grab();
        if (image) wide = Bands(*image, kPanelLeft + 500, kPanelLeft + 560, 120, 440, IsText);
        return wide.size() == 1;
      },
      std::chrono::seconds(15));
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_GT(wide[0].first, 360);

  launcher.Click(1040 - 24, 23);
  int code = -1;
  ASSERT_TRUE(launcher.WaitForExit(60000, code));
}

}  // namespace
