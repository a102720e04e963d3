// The game image build: which disc and patch folder it tries in which order, what counts as a
// match, and that the image tool never outlives the build.
#include "ops/game_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/events.h"
#include "ops/image_digest.h"
#include "platform/text.h"
#include "support/temp_folder.h"
#include "testdata/game_executable.h"

namespace core {
namespace {

namespace fs = std::filesystem;

// Two disc folders, an unpacked title update and a game folder, all in one scratch folder, with a
// private temporary folder so the tool's coming and going can be watched.
struct Build {
  test::TempFolder root;
  test::ScopedEnv tmp{{"TMPDIR", root.path().string()}};
  Disc discA, discB;
  std::string error;
  std::vector<std::string> events;
  OperationContext context{.EventSink = [this](const std::string& line) { events.push_back(line); }};

  Build() {
    fs::create_directories(root.path() / "game");
    fs::create_directories(root.path() / "disc1");
    fs::create_directories(root.path() / "disc2");
    fs::create_directories(root.path() / "run");
  }

  void Executable(const char* disc, const std::string& bytes) {
    test::WriteText(root.path() / disc / "default.xex", bytes);
  }
  void Patch(const char* folder, const std::string& bytes) {
    test::WriteText(root.path() / "tu" / folder / "default.xexp", bytes);
  }
  bool Open() {
    std::string openError;
    return discA.Open(root / "disc1", openError) && discB.Open(root / "disc2", openError);
  }
  bool Run(std::string_view expected = ExpectedImageDigest) {
    return BuildGameImageExpecting(context, expected, discA, discB, root / "tu", root / "game",
                                   toolFolder, error);
  }
  std::string Log() const {
    for (const auto& line : events)
      if (line.find("\"ev\":\"log\"") != std::string::npos) return JsonGetString(line, "text");
    return {};
  }
  bool ToolLeftBehind() const { return fs::exists(toolFolder + L"vnr_xex_dump.exe"); }

  // The run's own folder for the tool, with its trailing separator.
  std::wstring toolFolder = (root.path() / "run").wstring() + platform::kSep;
};

// A patch that applies cleanly to the demo executable but builds another image.
std::string OtherImagePatch() {
  return testdata::MakePatch(testdata::DemoExecutable(), {{0, "changed"}});
}
// The demo patch's records, for an executable other than the one it came with.
std::string PatchFor(const std::string& xex) {
  return testdata::MakePatch(xex, {{0, "x"}});
}

TEST(GameImage, OrderOfAttempts) {
  const std::string demo = testdata::DemoExecutable();
  const std::string other = testdata::MakeSeededExecutable(99, 64, 4096);
  struct Case {
    const char* name;
    std::string xexA, xexB;          // empty: the disc has no default.xex
    std::string patch001, patch002;  // empty: no patch in that folder
    bool unreadableA;                // disc 1's default.xex vanishes after the disc is opened
    const char* log;                 // empty: the build fails
  };
  const Case cases[] = {
      {"patch only in disc001", demo, demo, testdata::DemoPatch(), "", false,
       "Game image built from disc 1 + disc001 patch: hash matches."},
      {"patch only in disc002", demo, demo, "", testdata::DemoPatch(), false,
       "Game image built from disc 1 + disc002 patch: hash matches."},
      {"disc 1 unreadable, patch only in disc001", demo, demo, testdata::DemoPatch(), "", true,
       "Game image built from disc 2 + disc001 patch: hash matches."},
      {"disc 2 tries disc002 first", other, demo, testdata::DemoPatch(), testdata::DemoPatch(), false,
       "Game image built from disc 2 + disc002 patch: hash matches."},
      {"tool fails on disc 1, disc 2 fits disc001", other, demo, testdata::DemoPatch(), "", false,
       "Game image built from disc 2 + disc001 patch: hash matches."},
      {"first patch builds another image", demo, demo, OtherImagePatch(), testdata::DemoPatch(),
       false, "Game image built from disc 1 + disc002 patch: hash matches."},
      {"no default.xex on either disc", "", "", testdata::DemoPatch(), testdata::DemoPatch(), false,
       ""},
      {"no patch at all", demo, demo, "", "", false, ""},
      {"every patch is for another executable", demo, demo, PatchFor(other), PatchFor(other), false,
       ""},
      {"every image differs", demo, demo, OtherImagePatch(), OtherImagePatch(), false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Build build;
    if (!c.xexA.empty()) build.Executable("disc1", c.xexA);
    if (!c.xexB.empty()) build.Executable("disc2", c.xexB);
    if (!c.patch001.empty()) build.Patch("disc001", c.patch001);
    if (!c.patch002.empty()) build.Patch("disc002", c.patch002);
    ASSERT_TRUE(build.Open());
    if (c.unreadableA) fs::remove(build.root.path() / "disc1" / "default.xex");
    const bool ok = build.Run();
    EXPECT_EQ(ok, c.log[0] != '\0');
    EXPECT_EQ(build.Log(), c.log);
    EXPECT_FALSE(build.ToolLeftBehind());
    if (ok) {
      EXPECT_EQ(Sha256File(build.root / "game/default.img"), ExpectedImageDigest);
      EXPECT_TRUE(fs::exists(build.root.path() / "game/default.xexhdr"));
      EXPECT_EQ(test::ReadText(build.root.path() / "game/default.xex"), demo);
      EXPECT_NE(build.events.back().find("\"tone\":\"success\""), std::string::npos);
    } else {
      EXPECT_EQ(build.error, kImageMismatch);
    }
  }
}

TEST(GameImage, DigestMustMatchExactly) {
  std::string oneDigit = ExpectedImageDigest;
  oneDigit[63] = oneDigit[63] == '0' ? '1' : '0';
  std::string upper = ExpectedImageDigest;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& expected : {oneDigit, upper, std::string()}) {
    SCOPED_TRACE(expected);
    Build build;
    build.Executable("disc1", testdata::DemoExecutable());
    build.Patch("disc001", testdata::DemoPatch());
    ASSERT_TRUE(build.Open());
    EXPECT_FALSE(build.Run(expected));
    EXPECT_EQ(build.error, kImageMismatch);
    EXPECT_FALSE(build.ToolLeftBehind());
  }
}

TEST(GameImage, UnwritableTemporaryFolderFailsBeforeAnyAttempt) {
  Build build;
  build.Executable("disc1", testdata::DemoExecutable());
  build.Patch("disc001", testdata::DemoPatch());
  ASSERT_TRUE(build.Open());
  // The tool's folder is a plain file: nothing can be written there.
  test::WriteText(build.root.path() / "not-a-folder", "");
  build.toolFolder = (build.root.path() / "not-a-folder").wstring() + platform::kSep;
  EXPECT_FALSE(build.Run());
  EXPECT_EQ(build.error, kImageToolWriteFailed);
  EXPECT_FALSE(fs::exists(build.root.path() / "game/default.xex"));
}

}  // namespace
}  // namespace core
