// Every file a step writes counts only once the system has accepted all of it, the close
// included; a digest counts only when the hash provider took every block.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/events.h"
#include "core/install_args.h"
#include "ops/content_header.h"
#include "ops/event_recorder.h"
#include "ops/game_fixture.h"
#include "ops/image_digest.h"
#include "ops/install.h"
#include "ops/program_install.h"
#include "platform/resources.h"
#include "platform/sha256.h"
#include "support/failing_calls.h"
#include "support/temp_folder.h"

namespace core {
namespace {

namespace fs = std::filesystem;

TEST(WriteResults, ACloseThatFailsFailsTheWriteAndLeavesNoFile) {
  test::TempFolder folder;
  const std::array<uint8_t, 256> displayName{};
  struct Case {
    const char* name;
    std::string file;
    std::function<bool(const test::TempFolder&)> write;
    bool removesWhatItWrote;  // else the caller's journal does
  };
  const Case cases[] = {
      {"a carried program", "vnr_xex_dump.exe",
       [](const test::TempFolder& f) {
         return WritePayload(platform::kResourceImageTool, f / "vnr_xex_dump.exe");
       },
       true},
      {"a content header", "HDPACK0.header",
       [&](const test::TempFolder& f) {
         return WriteContentHeader(2, displayName, f / "HDPACK0", "HDPACK0");
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      test::FailingCloses failing("/" + c.file);
      EXPECT_FALSE(c.write(folder));
    }
    if (c.removesWhatItWrote) {
      EXPECT_FALSE(fs::exists(folder.path() / c.file));
    }
    // The same write goes through once the system stops failing it.
    EXPECT_TRUE(c.write(folder));
  }
}

TEST(WriteResults, AnInstallFileWhoseCloseFailsFailsTheInstallWithTheSystemsReason) {
  // The file the system could not complete is named with what the system said, and not blamed on
  // the discs: neither "disc read or disk full" nor an image that does not match.
  struct Case {
    const char* suffix;
    const char* done;
  };
  const Case cases[] = {
      {"/game/_dvd.layout", "Copying _dvd.layout failed (cannot write it: input/output error)."},
      {"/game/default.xex", "Copying default.xex failed (cannot write it: input/output error)."},
      {"/game/shared/common.ini",
       "Copying shared/common.ini failed (cannot write it: input/output error)."},
  };
  test::TempFolder root;
  test::ScopedEnv env{{"HOME", (root.path() / "home").string()}, {"TMPDIR", root.path().string()}};
  const auto data = test::MakeGameData(root.path() / "data");
  InstallArgs args;
  args.disc1 = data.disc1.wstring();
  args.disc2 = data.disc2.wstring();
  args.titleUpdate = data.titleUpdate.wstring();
  args.installDir = (root.path() / "install").wstring();
  OperationContext context{.DataFolderMode = true};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suffix);
    test::EventRecorder events(context);
    bool ok = true;
    {
      test::FailingCloses failing(c.suffix);
      ok = Install(context, args);
    }
    EXPECT_FALSE(ok);
    EXPECT_THAT(events.Texts("done"), ::testing::ElementsAre(c.done));
    EXPECT_FALSE(fs::exists(root.path() / "install"));
  }
}

TEST(WriteResults, AHashProviderThatFailsGivesNoDigest) {
  test::TempFolder folder;
  test::WriteText(folder.path() / "default.img", "an image");
  test::FailingHashes failing;
  platform::Sha256 hash;
  hash.Update("abc", 3);
  hash.Finish();
  EXPECT_FALSE(hash.Ok());
  // Not the digest of nothing, which would pass for an image of another build.
  std::string digest = "stale";
  EXPECT_EQ(HashFile(folder / "default.img", digest), HashOutcome::ReadFailed);
  EXPECT_EQ(digest, "");
}

}  // namespace
}  // namespace core
