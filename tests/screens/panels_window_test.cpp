// The install and update panels in the running launcher: screenshots at the default size, an
// install typed in, aborted during its copy and then run to the end, and a newer release from a
// local forge shown with its notes and handed over to its setup. Needs an X display for the
// screenshots (the test command provides Xvfb) and Xvfb with xdotool for the driven windows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/launcher_window.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/window_boxes.h"
#include "update/forge.h"

namespace {

namespace fs = std::filesystem;
using test::WindowImage;
using Rgb = WindowImage::Rgb;

// The panel host's child at the default size (1040 x 660, scale 1): right of the deck's column,
// above the console band.
constexpr int kPanelLeft = 390;
constexpr int kPanelRight = 1004;
constexpr int kPanelTop = 74;
constexpr int kPanelBottom = 478;
constexpr int kCloseX = 1040 - 24;
constexpr int kCloseY = 23;

using test::Box;

// The border of a neutral button (cyan at half strength on the dark ground, a little brighter
// where the faded globe runs behind it): "BROWSE".
bool IsNeutralButtonBorder(Rgb c) {
  return c.r < 40 && c.g > 110 && c.g < 200 && c.b > 125 && c.b < 215;
}
// The border of a green button, bright when enabled, dimmer when not.
bool IsGreenBorder(Rgb c) { return c.r < 80 && c.g > 120 && c.g > c.b + 50; }
bool IsBrightGreen(Rgb c) { return c.r < 80 && c.g > 220 && c.b < 160; }
// Small green text, which antialiasing keeps from the full green.
bool IsGreenText(Rgb c) { return c.r < 80 && c.g > 150 && c.g > c.b + 60; }
// A child window's border (cyan at low strength, brighter over the globe): the notes box.
bool IsChildBorder(Rgb c) {
  return c.r < 40 && c.g > 50 && c.g < 135 && c.b > 60 && c.b < 150 && c.b > c.g;
}
bool IsBrightText(Rgb c) { return c.r > 150 && c.g > 150 && c.b > 150; }

// Rectangles outlined in the panel host.
std::vector<Box> OutlinedBoxes(const WindowImage& image, const std::function<bool(Rgb)>& accept,
                               int minWidth, int minHeight = 10, int maxHeight = 60) {
  return test::OutlinedBoxes(image, {kPanelLeft, kPanelTop, kPanelRight, kPanelBottom}, accept,
                             minWidth, minHeight, maxHeight);
}

// The rows of the box that hold bright text, counted as separate lines.
int TextLines(const WindowImage& image, const Box& box) {
  int lines = 0;
  bool inLine = false;
  for (int y = box.y0 + 2; y < box.y1 - 1; ++y) {
    const bool text = image.Count(box.x0 + 2, y, box.x1 - 2, y + 1, IsBrightText) > 0;
    if (text && !inLine) ++lines;
    inLine = text;
  }
  return lines;
}

std::string Sha256Hex(const fs::path& file) {
  const auto result = test::RunProgram({"/usr/bin/openssl", "dgst", "-sha256", "-r", file.string()});
  return result.out.substr(0, 64);
}

class PanelsWindowTest : public ::testing::Test {
 protected:
  // Settings, shortcuts and the key store stay in the test's own home; the release check goes to
  // a closed port unless a test names a forge.
  test::LauncherWindow::Env Env() const {
    return {{"HOME", (root_.path() / "home").string()},
            {"XDG_DATA_HOME", std::nullopt},
            {"XDG_CONFIG_HOME", std::nullopt},
            {"TMPDIR", (root_.path() / "tmp").string()},
            {"VNR_UPDATE_API", "https://127.0.0.1:9/latest"},
            {"SDL_AUDIODRIVER", "dummy"}};
  }

  void SetUp() override {
    fs::create_directories(root_.path() / "home");
    fs::create_directories(root_.path() / "tmp");
  }

  // The launcher's screenshot of a panel at the default size.
  WindowImage Shot(test::LauncherWindow::Env extra) {
    auto env = Env();
    for (auto& [name, value] : extra) env[name] = value;
    const test::LauncherShot shot = test::TakeLauncherShot(env, root_.path() / "shot.bmp");
    EXPECT_EQ(shot.run.exitCode, 0) << shot.run.err;
    const WindowImage image = shot.image.value_or(WindowImage{});
    EXPECT_EQ(image.width, 1040);
    EXPECT_EQ(image.height, 660);
    return image;
  }

  test::TempFolder root_;
};

class PanelWindowShotTest : public PanelsWindowTest {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    PanelsWindowTest::SetUp();
  }
};

class PanelWindowDrivenTest : public PanelsWindowTest {
 protected:
  void SetUp() override {
    if (!test::LauncherWindow::Available()) GTEST_SKIP() << "no Xvfb or xdotool";
    PanelsWindowTest::SetUp();
  }
};

TEST_F(PanelWindowShotTest, InstallPanelShowsFourPathRowsAndAStartButtonThatWaitsForThem) {
  const WindowImage image = Shot({{"VNR_LAUNCHER_PANEL", "install"}});
  ASSERT_FALSE(image.pixels.empty());
  const auto browse = OutlinedBoxes(image, IsNeutralButtonBorder, 40);
  ASSERT_EQ(browse.size(), 4u);
  for (const Box& box : browse) {
    EXPECT_NEAR(box.x1, browse[0].x1, 1) << "the BROWSE buttons line up";
    EXPECT_GT(box.x0, 800) << "each row's field takes the width left of its BROWSE";
  }
  const auto green = OutlinedBoxes(image, IsGreenBorder, 60);
  ASSERT_EQ(green.size(), 1u) << "BEGIN INSTALL";
  EXPECT_GT(green[0].y0, browse[3].y1);
  // The discs are not given yet, so the button is disabled: its border is dimmed.
  EXPECT_EQ(image.Count(green[0].x0, green[0].y0, green[0].x1, green[0].y0 + 1, IsBrightGreen), 0);
}

TEST_F(PanelWindowDrivenTest, InstallTypedInAbortedDuringTheCopyThenRunToTheEnd) {
  // Many small files make a copy that lasts long enough to be interrupted.
  const fs::path discs = root_.path() / "d";
  const auto made = test::RunProgram({test::ToolPath("vnr-testdata"), "demo", "--out",
                                      discs.string(), "--size-mib", "64", "--files", "30000",
                                      "--hd-packages", "1"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  // The folder picker answers with a folder that is no install: the product folder is added.
  const fs::path bin = root_.path() / "bin";
  const fs::path games = root_.path() / "Games";
  const fs::path installDir = games / "VantrelRecomp";
  test::WriteText(bin / "zenity", "#!/bin/sh\necho '" + games.string() + "'\n");
  fs::permissions(bin / "zenity", fs::perms::owner_all);

  fs::create_directories(root_.path() / "home/Desktop");
  auto env = Env();
  env["VNR_LAUNCHER_PANEL"] = "install";
  env["PATH"] = bin.string() + ":" + std::getenv("PATH");
  test::LauncherWindow window;
  std::string error;
  ASSERT_TRUE(window.Start({"--window"}, env, error)) << error;
  auto image = window.Grab();
  ASSERT_TRUE(image.has_value());
  const auto browse = OutlinedBoxes(*image, IsNeutralButtonBorder, 40);
  ASSERT_EQ(browse.size(), 4u);
  // The green action button, once it is enabled: BEGIN INSTALL with all four fields holding a
  // path and no job running, INSTALL AGAIN after an install (ABORT INSTALL is not green).
  std::vector<Box> start;
  auto startEnabled = [&] {
    const auto shot = window.Grab();
    if (!shot) return false;
    start = OutlinedBoxes(*shot, IsGreenBorder, 60);
    return start.size() == 1 &&
           shot->Count(start[0].x0, start[0].y0, start[0].x1, start[0].y0 + 1, IsBrightGreen) > 40;
  };
  // The right end of the install folder's text: the picked folder is shorter than the default
  // one (".../home/Games/VantrelRecomp").
  auto folderTextEnd = [&] {
    const auto shot = window.Grab();
    int end = 0;
    if (!shot) return end;
    const int y = browse[3].CentreY();
    for (int x = kPanelLeft; x < browse[3].x0 - 8; ++x) {
      if (shot->Count(x, y - 7, x + 1, y + 7, IsBrightText) > 0) end = x;
    }
    return end;
  };
  const int defaultFolderEnd = folderTextEnd();
  const char* typed[] = {"disc1.iso", "disc2.iso", "tu00000005_00000000"};
  for (int row = 0; row < 3; ++row) {
    window.Click(kPanelLeft + 100, browse[static_cast<size_t>(row)].CentreY());
    window.Type((discs / typed[row]).string());
  }
  window.Click(browse[3].CentreX(), browse[3].CentreY());
  ASSERT_TRUE(test::WaitUntil([&] { return folderTextEnd() < defaultFolderEnd - 20; },
                              std::chrono::seconds(30)))
      << "the picked folder never showed";
  ASSERT_TRUE(test::WaitUntil(startEnabled, std::chrono::seconds(30)))
      << "BEGIN INSTALL is enabled once all four fields hold a path";

  // ABORT INSTALL comes a moment after BEGIN INSTALL, on the same button: the cancel is seen at
  // the latest by the copy's first file, and tens of thousands of files keep the install from
  // ending before the click arrives even on an idle machine. The aborted install has ended once
  // the status line has changed and BEGIN INSTALL is enabled again.
  auto statusLine = [&] {
    std::vector<Rgb> strip;
    if (const auto shot = window.Grab()) {
      for (int y = 512; y < 530; ++y)
        for (int x = kPanelLeft; x < 900; ++x) strip.push_back(shot->At(x, y));
    }
    return strip;
  };
  auto sameStrip = [](const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
    }
    return true;
  };
  const std::vector<Rgb> statusBefore = statusLine();
  window.ClickTwice(start[0].CentreX(), start[0].CentreY(), 0.35);
  ASSERT_TRUE(test::WaitUntil(
      [&] { return !sameStrip(statusLine(), statusBefore) && startEnabled(); },
      std::chrono::seconds(180)))
      << "the install did not start and end"
      << (fs::exists(installDir / "version.txt") ? " (it ran to its end: the abort was lost)"
          : fs::exists(games)                    ? " (its folder is still there)"
                                                 : "");
  EXPECT_FALSE(fs::exists(games)) << "the aborted install left its folder behind"
                                  << (fs::exists(installDir / "version.txt") ? " (it ran to its end)"
                                                                             : "");
  std::error_code ec;
  for (const auto& item : fs::recursive_directory_iterator(root_.path() / "tmp", ec)) {
    EXPECT_FALSE(item.is_regular_file()) << item.path() << " left behind";
  }

  // The fields keep their text: the same button starts the install again.
  window.Click(start[0].CentreX(), start[0].CentreY());
  // Closing the window during an install cancels it, so the window is closed only once the
  // launcher has taken in the install's end: the footer then names the install in green instead
  // of "NONE" in amber.
  ASSERT_TRUE(test::WaitUntil(
      [&] {
        const auto shot = window.Grab();
        return shot && shot->Count(405, 630, 900, 656, IsGreenText) > 60;
      },
      std::chrono::seconds(240)))
      << "the install did not finish"
      << (fs::exists(installDir / "version.txt") ? " (version.txt is there)" : "");
  window.Click(kCloseX, kCloseY);
  int code = -1;
  ASSERT_TRUE(window.WaitForExit(30000, code));
  EXPECT_EQ(code, 0);

  EXPECT_TRUE(fs::exists(installDir / "vantrel.exe"));
  EXPECT_TRUE(fs::exists(installDir / "launcher.exe"));
  EXPECT_TRUE(fs::exists(installDir / "game/default.img"));
  // Both shortcut boxes start ticked.
  EXPECT_TRUE(fs::exists(root_.path() / "home/Desktop/Halcrest Vantrel (Recomp).desktop"));
  EXPECT_TRUE(
      fs::exists(root_.path() / "home/.local/share/applications/Halcrest Vantrel (Recomp).desktop"));
  const auto verified = test::RunProgram(
      {test::LauncherPath(), "--verify", "--dir", installDir.string()}, Env());
  EXPECT_EQ(verified.exitCode, 0) << verified.out;
}

// A release newer than this build, with notes over several lines and a setup whose digest the
// release publishes. The stand-in setup writes how it was started to VNR_TEST_SETUP_RECORD.
class UpdatePanelTest {
 public:
  explicit UpdatePanelTest(const fs::path& scratch) {
    const fs::path setup = scratch / "setup.exe";
    test::WriteText(setup, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$VNR_TEST_SETUP_RECORD\"\n");
    forge_.Put("setup.exe", test::ReadText(setup).value_or(""));
    forge_.Put("latest.json", R"({"tag_name": "v0.2.0", "name": "Relay release",
      "body": "## Changes\n- Faster install\n- The globe turns smoother\n- Fixed the log panel\n- New readme",
      "assets": [{"name": "VantrelRecomp-Setup-0.2.0.exe", "browser_download_url": ")" +
                                 forge_.Url("/files/windows.exe") + R"("},
                 {"name": "VantrelRecomp-Setup-0.2.0-linux-x86_64", "digest": "sha256:)" +
                                 Sha256Hex(setup) + R"(", "browser_download_url": ")" +
                                 forge_.Url("/files/setup.exe") + R"("}]})");
  }

  bool Running() const { return forge_.Running(); }

  test::LauncherWindow::Env Env(test::LauncherWindow::Env env) const {
    for (const auto& [name, value] : forge_.Environment()) env[name] = value;
    env["VNR_UPDATE_API"] = forge_.Url("/files/latest.json");
    env["VNR_LAUNCHER_PANEL"] = "update";
    return env;
  }

 private:
  test::Forge forge_;
};

TEST_F(PanelWindowShotTest, UpdatePanelShowsANewerReleaseWithItsNotes) {
  UpdatePanelTest forge(root_.path());
  ASSERT_TRUE(forge.Running());
  const WindowImage image = Shot(forge.Env({}));
  ASSERT_FALSE(image.pixels.empty());
  // The release's name in green right under the heading.
  EXPECT_GT(image.Count(kPanelLeft, kPanelTop + 30, kPanelLeft + 200, kPanelTop + 70, IsBrightGreen),
            20);
  // The notes box with its lines of text (not the one line of "(no release notes)"), and the
  // enabled download button below it.
  const auto notes = OutlinedBoxes(image, IsChildBorder, 400, 60, 400);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_GE(TextLines(image, notes[0]), 4);
  const auto download = OutlinedBoxes(image, IsGreenBorder, 100);
  ASSERT_EQ(download.size(), 1u);
  EXPECT_GT(download[0].y0, notes[0].y1);
  EXPECT_GT(image.Count(download[0].x0, download[0].y0, download[0].x1, download[0].y0 + 1,
                        IsBrightGreen),
            80);
}

TEST_F(PanelWindowDrivenTest, DownloadHandsTheInstallOverToTheNewSetupAndCloses) {
  UpdatePanelTest forge(root_.path());
  ASSERT_TRUE(forge.Running());
  const fs::path record = root_.path() / "record.txt";
  auto env = forge.Env(Env());
  env["VNR_TEST_SETUP_RECORD"] = record.string();
  test::LauncherWindow window;
  std::string error;
  ASSERT_TRUE(window.Start({"--window"}, env, error)) << error;
  std::vector<Box> download;
  ASSERT_TRUE(test::WaitUntil(
      [&] {
        const auto image = window.Grab();
        if (image) download = OutlinedBoxes(*image, IsGreenBorder, 100);
        return download.size() == 1;
      },
      std::chrono::seconds(30)))
      << "no download button";
  window.Click(download[0].CentreX(), download[0].CentreY());
  int code = -1;
  ASSERT_TRUE(window.WaitForExit(60000, code)) << "the launcher stayed open";
  EXPECT_EQ(code, 0);
  // Without an install the setup starts in its own interactive mode, with no switches.
  ASSERT_TRUE(test::WaitUntil([&] { return fs::exists(record); }, std::chrono::seconds(10)));
  const std::string setup = (root_.path() / "tmp" / ("vantrelrecomp-" + std::to_string(getuid())) /
                             "VantrelRecomp-Setup-0.2.0-linux-x86_64")
                                .string();
  EXPECT_EQ(test::ReadText(record), setup + "\n");
}

}  // namespace

namespace {

// The deck at the default size and scale 1: six slots 52 high and 59 apart from y = 166, between
// x = 30 and 346.
constexpr int kSlotHeight = 52;
constexpr int kSlotX = 188;
int SlotTop(int slot) { return 166 + 59 * slot; }
int SlotY(int slot) { return SlotTop(slot) + kSlotHeight / 2; }

// The demo discs, and a whole install made from them by the command line, with its game files
// in order.
class InstalledWindowTest : public PanelWindowDrivenTest {
 protected:
  void SetUp() override {
    PanelWindowDrivenTest::SetUp();
    if (IsSkipped()) return;
    const auto made = test::RunProgram({test::ToolPath("vnr-testdata"), "demo", "--out",
                                        discs.string(), "--size-mib", "64", "--files", "200",
                                        "--hd-packages", "1"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto install = test::RunProgram(
        {test::LauncherPath(), "--install", "--disc1", (discs / "disc1.iso").string(), "--disc2",
         (discs / "disc2.iso").string(), "--tu", (discs / "tu00000005_00000000").string(),
         "--dir", installDir.string(), "--no-shortcuts"},
        Env());
    ASSERT_EQ(install.exitCode, 0) << install.out;
    for (const auto& item : fs::recursive_directory_iterator(installDir / "game/data"))
      if (item.is_regular_file()) games.push_back(item.path());
    std::sort(games.begin(), games.end());
    ASSERT_GE(games.size(), 2u);
  }

  const fs::path discs = root_.path() / "d";
  const fs::path installDir = root_.path() / "Games/VantrelRecomp";
  std::vector<fs::path> games;
};

bool IsAmberText(Rgb c) { return c.r > 200 && c.g > 140 && c.g < 210 && c.b < 60; }

// Each verify's verdict shows in the install panel's heading, which stays open beside the deck:
// after a failed one it warns in amber and offers the repair (a narrower button than INSTALL
// AGAIN) while the install lists its files, or installing again when it does not; after one that
// passed it is the installed heading again.
TEST_F(InstalledWindowTest, TheInstallPanelsHeadingFollowsEachVerifysVerdict) {
  const fs::path lost = games[0];
  const std::string lostBytes = test::ReadText(lost).value_or("");
  // An install made before installs listed their files, whose disc layout is lost: damaged, and
  // with no list to repair from.
  const fs::path fileList = installDir / "vnr-manifest.txt";
  const fs::path layout = installDir / "game/_dvd.layout";
  ASSERT_TRUE(fs::exists(fileList) && fs::exists(layout));
  struct Step {
    const char* change;
    std::function<void()> make;
    bool warns;
    bool repairs;  // the action is REPAIR rather than INSTALL AGAIN
  };
  const Step steps[] = {
      {"a game file lost", [&] { fs::remove(lost); }, true, true},
      {"the file back", [&] { test::WriteText(lost, lostBytes); }, false, false},
      {"no list of files, the disc layout lost",
       [&] { fs::remove(fileList), fs::remove(layout); }, true, false},
  };

  auto env = Env();
  env["VNR_LAUNCHER_PANEL"] = "install";
  test::LauncherWindow window;
  std::string error;
  ASSERT_TRUE(window.Start({"--window"}, env, error)) << error;
  // The heading: the panel's top down to the first row's BROWSE.
  struct Heading {
    int amber = -1;
    int actionWidth = -1;
  };
  const auto read = [&] {
    Heading heading;
    const auto shot = window.Grab();
    if (!shot) return heading;
    const auto browse = OutlinedBoxes(*shot, IsNeutralButtonBorder, 40);
    const auto action = OutlinedBoxes(*shot, IsGreenBorder, 40);
    if (browse.empty() || action.size() != 1) return heading;
    heading.amber = shot->Count(kPanelLeft, kPanelTop, kPanelRight, browse[0].y0, IsAmberText);
    heading.actionWidth = action[0].x1 - action[0].x0;
    return heading;
  };
  Heading installed;
  ASSERT_TRUE(test::WaitUntil([&] { return (installed = read()).actionWidth > 0; },
                              std::chrono::seconds(30)))
      << "the install panel did not show";
  EXPECT_LT(installed.amber, 20) << "the heading warns before any verify";
  for (const Step& step : steps) {
    step.make();
    window.Click(kSlotX, SlotY(4));  // VERIFY INTEGRITY
    Heading now;
    const bool shows = test::WaitUntil(
        [&] {
          now = read();
          const bool warns = now.amber > 150;
          const bool repairs = now.actionWidth > 0 && now.actionWidth < installed.actionWidth - 20;
          const bool again = std::abs(now.actionWidth - installed.actionWidth) <= 2;
          return warns == step.warns && (step.repairs ? repairs : again);
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(shows) << step.change << ": " << now.amber << " amber pixels, the action "
                       << now.actionWidth << " wide (INSTALL AGAIN: " << installed.actionWidth
                       << ")";
  }
  window.Click(kCloseX, kCloseY);
  int code = -1;
  ASSERT_TRUE(window.WaitForExit(30000, code));
  EXPECT_EQ(code, 0);
}

TEST_F(InstalledWindowTest, AFailedVerifyLeadsToARepairOfTheDamagedFileAlone) {
  // One game file goes missing; another one's place on the disk shows whether it was written.
  const fs::path lost = games[0];
  const std::string lostBytes = test::ReadText(lost).value_or("");
  fs::remove(lost);
  struct stat untouched {};
  ASSERT_EQ(stat(games[1].c_str(), &untouched), 0);

  auto env = Env();
  test::LauncherWindow window;
  std::string error;
  ASSERT_TRUE(window.Start({"--window"}, env, error)) << error;
  // Slot 02, whose label follows the install's state: CHECK FOR UPDATES for a whole install, the
  // way to the repair after a failed verify.
  const auto slot01 = [&] {
    std::vector<Rgb> strip;
    if (const auto shot = window.Grab())
      for (int y = SlotTop(1) + 4; y < SlotTop(1) + kSlotHeight - 4; ++y)
        for (int x = 40; x < 300; ++x) strip.push_back(shot->At(x, y));
    return strip;
  };
  const auto same = [](const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](Rgb x, Rgb y) {
             return x.r == y.r && x.g == y.g && x.b == y.b;
           });
  };
  const std::vector<Rgb> before = slot01();
  // VERIFY INTEGRITY; its failure turns slot 02 into the way to the repair.
  window.Click(kSlotX, SlotY(4));
  ASSERT_TRUE(test::WaitUntil([&] { return !same(slot01(), before); }, std::chrono::seconds(60)))
      << "the verify did not end in a damaged install";
  window.Click(kSlotX, SlotY(1));
  std::vector<Box> browse;
  ASSERT_TRUE(test::WaitUntil(
      [&] {
        const auto shot = window.Grab();
        if (!shot) return false;
        browse = OutlinedBoxes(*shot, IsNeutralButtonBorder, 40);
        return browse.size() == 4;
      },
      std::chrono::seconds(30)))
      << "the install panel did not open";
  const char* typed[] = {"disc1.iso", "disc2.iso", "tu00000005_00000000"};
  for (int row = 0; row < 3; ++row) {
    window.Click(kPanelLeft + 100, browse[static_cast<size_t>(row)].CentreY());
    window.Type((discs / typed[row]).string());
  }
  // The green action button, enabled: REPAIR once the fields are filled.
  std::vector<Box> start;
  const auto startEnabled = [&] {
    const auto shot = window.Grab();
    if (!shot) return false;
    start = OutlinedBoxes(*shot, IsGreenBorder, 40);
    return start.size() == 1 &&
           shot->Count(start[0].x0, start[0].y0, start[0].x1, start[0].y0 + 1, IsBrightGreen) > 20;
  };
  ASSERT_TRUE(test::WaitUntil(startEnabled, std::chrono::seconds(30))) << "REPAIR is not enabled";
  window.Click(start[0].CentreX(), start[0].CentreY());
  // A repair that ended well takes the player back to the home screen, as an install does.
  const auto panelGone = [&] {
    const auto shot = window.Grab();
    return shot && OutlinedBoxes(*shot, IsNeutralButtonBorder, 40).empty();
  };
  ASSERT_TRUE(test::WaitUntil([&] { return fs::exists(lost) && panelGone(); },
                              std::chrono::seconds(120)))
      << "the repair did not write the lost file again and end";
  window.Click(kCloseX, kCloseY);
  int code = -1;
  ASSERT_TRUE(window.WaitForExit(30000, code));
  EXPECT_EQ(code, 0);

  EXPECT_EQ(test::ReadText(lost).value_or(""), lostBytes);
  struct stat after {};
  ASSERT_EQ(stat(games[1].c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, untouched.st_ino) << "a whole file was written again";
  const auto verified =
      test::RunProgram({test::LauncherPath(), "--verify", "--dir", installDir.string()}, Env());
  EXPECT_EQ(verified.exitCode, 0) << verified.out;
}

}  // namespace
