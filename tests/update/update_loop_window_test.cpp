// The whole self-update loop between two builds, as a user lives it: an install made by this
// build; the forge publishes a newer build with its digest as a release publishes it (the setup
// and a ".sha256" companion in sha256sum's format, beside the Windows setup); the installed
// launcher finds it, downloads and checks it, and hands the install over; the new build updates
// the install in its own window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/launcher_window.h"
#include "support/run_program.h"
#include "support/sha256_hex.h"
#include "support/temp_folder.h"
#include "support/window_boxes.h"
#include "update/forge.h"

namespace {

namespace fs = std::filesystem;
using Rgb = test::WindowImage::Rgb;

// The launcher of the next version: this build's program with only its version changed.
constexpr const char* kNextLauncher = VNR_NEXT_LAUNCHER;
constexpr const char* kNextVersion = VNR_NEXT_VERSION;
constexpr const char* kVersion = VNR_THIS_VERSION;

// The window at its default size: the update panel's area and the header's close button.
constexpr test::Box kPanel{390, 74, 1004, 478};
constexpr int kCloseX = 1040 - 24;
constexpr int kCloseY = 23;

// The border of the enabled green button: DOWNLOAD.
bool IsGreenBorder(Rgb c) { return c.r < 80 && c.g > 120 && c.g > c.b + 50; }
bool IsBrightGreen(Rgb c) { return c.r < 80 && c.g > 220 && c.b < 160; }

// Each file under folder with the digest of its bytes and its modification time.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    if (!item.is_regular_file()) continue;
    const auto time = item.last_write_time().time_since_epoch().count();
    files[item.path().lexically_relative(folder).string()] =
        test::Sha256Hex(test::ReadText(item.path()).value_or("")) + " " + std::to_string(time);
  }
  return files;
}

std::string Asset(const std::string& name, const std::string& url) {
  return R"({"name": ")" + name + R"(", "browser_download_url": ")" + url + R"("})";
}

class UpdateLoopWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::LauncherWindow::Available()) GTEST_SKIP() << "no Xvfb or xdotool";
    ASSERT_TRUE(forge_.Running());
    fs::create_directories(root_.path() / "home");
    fs::create_directories(root_.path() / "tmp");
  }

  std::map<std::string, std::optional<std::string>> Env() const {
    auto env = forge_.Environment();
    env["HOME"] = (root_.path() / "home").string();
    env["XDG_DATA_HOME"] = std::nullopt;
    env["XDG_CONFIG_HOME"] = std::nullopt;
    env["TMPDIR"] = (root_.path() / "tmp").string();
    env["SDL_AUDIODRIVER"] = "dummy";
    env["VNR_UPDATE_API"] = forge_.Url("/files/latest.json");
    return env;
  }

  // The release of the next version, as scripts/release lays it out for a forge.
  void PublishNextVersion() {
    const std::string next = test::ReadText(kNextLauncher).value_or("");
    ASSERT_FALSE(next.empty());
    const std::string name = std::string("VantrelRecomp-Setup-") + kNextVersion + "-linux-x86_64";
    forge_.Put(name, next);
    forge_.Put(name + ".sha256", test::Sha256Hex(next) + "  " + name + "\n");
    forge_.Put("windows.exe", "MZ: the Windows setup, which this build must not take");
    const std::string windows = std::string("VantrelRecomp-Setup-") + kNextVersion + ".exe";
    forge_.Put("latest.json",
               std::string(R"({"tag_name": "v)") + kNextVersion +
                   R"(", "name": "Next", "body": "The next build.", "assets": [)" +
                   Asset(windows, forge_.Url("/files/windows.exe")) + ", " +
                   Asset(name + ".sha256", forge_.Url("/files/" + name + ".sha256")) + ", " +
                   Asset(name, forge_.Url("/files/" + name)) + "]}");
  }

  test::Forge forge_;
  test::TempFolder root_;
};

TEST_F(UpdateLoopWindowTest, AnInstallOfThisBuildUpdatesItselfToTheNextOne) {
  ASSERT_EQ(std::string(kNextVersion), std::string(kVersion) + ".1");
  // The install, made by this build from the demo's discs.
  const fs::path discs = root_.path() / "discs";
  const auto made = test::RunProgram({test::ToolPath("vnr-testdata"), "demo", "--out",
                                      discs.string(), "--size-mib", "64", "--files", "10",
                                      "--hd-packages", "1"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const fs::path dir = root_.path() / "Games/Vantrel Recomp";
  auto env = Env();
  env["DISPLAY"] = std::nullopt;
  const auto install = test::RunProgram(
      {test::LauncherPath(), "--install", "--disc1", (discs / "disc1.iso").string(), "--disc2",
       (discs / "disc2.iso").string(), "--tu", (discs / "tu00000005_00000000").string(), "--dir",
       dir.string(), "--no-shortcuts"},
      env);
  ASSERT_EQ(install.exitCode, 0) << install.out;
  ASSERT_EQ(test::ReadText(dir / "version.txt"), std::string(kVersion) + "\n");
  const auto gameFiles = Snapshot(dir / "game");
  ASSERT_GT(gameFiles.size(), 10u);
  const fs::path keyStore = root_.path() / "home/.config/VantrelRecomp/registry.ini";
  PublishNextVersion();

  // The installed copy of the launcher offers the newer release on its update panel.
  env = Env();
  env["VNR_LAUNCHER_PANEL"] = "update";
  test::LauncherWindow window;
  std::string error;
  ASSERT_TRUE(window.StartProgram((dir / "launcher.exe").string(), {}, env, error)) << error;
  std::vector<test::Box> download;
  ASSERT_TRUE(test::WaitUntil(
      [&] {
        const auto image = window.Grab();
        if (!image) return false;
        download = test::OutlinedBoxes(*image, kPanel, IsGreenBorder, 100);
        return download.size() == 1 &&
               image->Count(download[0].x0, download[0].y0, download[0].x1, download[0].y0 + 1,
                            IsBrightGreen) > 80;
      },
      std::chrono::seconds(30)))
      << "no download button";
  window.Click(download[0].CentreX(), download[0].CentreY());
  int code = -1;
  ASSERT_TRUE(window.WaitForExit(60000, code)) << "the launcher stayed open";
  EXPECT_EQ(code, 0);

  // The downloaded setup opens its own window and updates the install there.
  ASSERT_TRUE(window.FollowNewWindow(error)) << error;
  ASSERT_TRUE(test::WaitUntil(
      [&] {
        return test::ReadText(dir / "version.txt") == std::string(kNextVersion) + "\n" &&
               test::ReadText(keyStore).value_or("").find(std::string("Version=\"") + kNextVersion +
                                                       "\"\n") != std::string::npos;
      },
      std::chrono::seconds(60)))
      << "the install was not updated: version.txt says "
      << test::ReadText(dir / "version.txt").value_or("nothing");
  // The record is written last; the launcher copy before it.
  EXPECT_EQ(test::ReadText(dir / "launcher.exe"), test::ReadText(kNextLauncher));
  EXPECT_EQ(Snapshot(dir / "game"), gameFiles);
  window.Click(kCloseX, kCloseY);
  EXPECT_TRUE(test::WaitUntil([&] { return window.WindowGone(); }, std::chrono::seconds(30)))
      << "the new build's window stayed open";

  env["DISPLAY"] = std::nullopt;
  const auto verify = test::RunProgram({(dir / "launcher.exe").string(), "--verify"}, env);
  EXPECT_EQ(verify.exitCode, 0) << verify.out;
  // Only the Linux setup and its digest were fetched, never the Windows one.
  for (const std::string& request : forge_.Requests())
    EXPECT_EQ(request.find("windows.exe"), std::string::npos) << request;
}

}  // namespace
