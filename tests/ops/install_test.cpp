// The install operation run in this process: what it writes, what it reports, and that a failed or
// cancelled run leaves the install folder exactly as it found it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>

#include "core/install_args.h"
#include "ops/event_recorder.h"
#include "ops/game_fixture.h"
#include "ops/hand_install.h"
#include "ops/install.h"
#include "ops/verify.h"
#include "platform/text.h"
#include "platform/temp_dir.h"
#include "sources/copy_engine.h"
#include "support/special_files.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Gives each test its own install folder, environment and operation context. Declaration order
// matters: dir_ and env_ are initialised from root_, so root_ has to stay declared before them,
// and because members are destroyed in reverse it is also the last of them to go.
class InstallTest : public ::testing::Test {
 protected:
  test::TempFolder root_;
  fs::path dir_ = root_.path() / "Vantrel Recomp";
  // HOME lies inside root_, so a test that installs outside data folder mode can look for its menu
  // entry and registry.ini under root_/home and leave the real user's files alone. The XDG
  // variables have no value here, since a set one would take precedence over the places below
  // HOME.
  test::ScopedEnv env_{{"HOME", (root_.path() / "home").string()},
                       {"XDG_DATA_HOME", std::nullopt},
                       {"XDG_CONFIG_HOME", std::nullopt},
                       {"XDG_DESKTOP_DIR", std::nullopt},
                       {"VNR_FREE_SPACE_LIMIT", std::nullopt},
                       // Installs share fixed names in the temporary folder: every test program
                       // that runs beside this one gets its own.
                       {"TMPDIR", root_.path().string()}};

  // A plain data folder, so that the installs leave the key store and the shortcuts alone.
  core::OperationContext context_{.DataFolderMode = true};

  // Builds arguments that should succeed for the given data. The failure tests start from these
  // and spoil one thing at a time, so that a refusal can only come from what they changed.
  core::InstallArgs Args(const test::GameData& data) const {
    core::InstallArgs args;
    args.disc1 = data.disc1.wstring();
    args.disc2 = data.disc2.wstring();
    args.titleUpdate = data.titleUpdate.wstring();
    args.installDir = dir_.wstring();
    return args;
  }

  // What runs left in the temporary folder: the title update unpacked, the image tool, their
  // run folders.
  static std::map<std::string, int64_t> TitleUpdateFiles() {
    // Works because env_ points TMPDIR into root_. The callers expect an empty map, so the folder
    // listed cannot be root_ itself, which also holds the game data and the install.
    return test::TreeOf(fs::path(platform::TempDir()));
  }
};

// Runs the same checks on a fresh install from disc images and then from disc folders, so both
// kinds of source have to give the same tree.
TEST_F(InstallTest, InstallsFromImagesAndFromFolders) {
  for (const bool folders : {false, true}) {
    SCOPED_TRACE(folders ? "folders" : "images");
    test::GameDataOptions options;
    options.folders = folders;
    const auto data = test::MakeGameData(root_.path() / (folders ? "folders" : "images"), options);
    // Without this the second round would be a reinstall, and files left by the first could
    // satisfy the checks below.
    fs::remove_all(dir_);
    test::EventRecorder events(context_);
    ASSERT_TRUE(core::Install(context_, Args(data))) << ::testing::PrintToString(events.Texts("log"));

    // ElementsAre wants exactly these texts in this order, so a step that is added, dropped or
    // moved fails here. Other tests hang their cancels and failures on the same texts.
    EXPECT_THAT(events.Texts("status"),
                ElementsAre("Reading the discs", "Checking the title update",
                            "Building the game image", "Copying the game files",
                            "Unpacking the HD Texture Pack", "Installing the program", "Installed"));
    EXPECT_THAT(events.Texts("done"), ElementsAre("Installed to " + dir_.string() + "."));
    EXPECT_TRUE(events.HasLog("Game image built from disc 1 + disc001 patch: hash matches."));
    EXPECT_FALSE(events.HasLog("Disc 1 and disc 2 were picked the other way round: swapped."));

    const fs::path game = dir_ / "game";
    // Every game file of both discs, disc 1's copy where both hold one.
    for (const auto* files : {&data.files1, &data.files2})
      for (const auto& file : *files) {
        // These files do not arrive unchanged under their own names. The two system folders are
        // left out, _dvd.layout is merged from both discs and so equals neither, and
        // SHARED/Common.ini differs only in case from shared/common.ini, where disc 1's copy has
        // to win. rfind(x, 0) == 0 is a test for "starts with".
        if (file.path.rfind("$SystemUpdate", 0) == 0 || file.path.rfind("Content/", 0) == 0 ||
            file.path == "_dvd.layout" || file.path == "SHARED/Common.ini")
          continue;
        EXPECT_EQ(test::ReadText(game / file.path), file.content) << file.path;
      }
    EXPECT_EQ(test::ReadText(game / "shared/common.ini"), "disc 1 wins");
    // On a file system that tells case apart, copying the second spelling as it stands would make
    // a second folder beside shared.
    EXPECT_FALSE(fs::exists(game / "SHARED"));
    EXPECT_FALSE(fs::exists(game / "$SystemUpdate"));
    EXPECT_FALSE(fs::exists(game / "Content"));
    // A missing file becomes an empty text, so the matchers below report a failure instead of an
    // exception ending the test.
    const auto layout = test::ReadText(game / "_dvd.layout").value_or("");
    // One entry from each disc shows that the tables were joined, not that one replaced the other.
    // The entries keep backslashes and CRLF line ends, and the table's entry for itself comes last
    // with size 0.
    EXPECT_THAT(layout, HasSubstr("data\\one\\level0.pak,1000\r\n"));
    EXPECT_THAT(layout, HasSubstr("data\\two\\level0.pak,1000\r\n"));
    EXPECT_THAT(layout, ::testing::EndsWith("\r\n_dvd.layout,0\r\n"));
    for (const char* name : {"default.img", "default.xexhdr", "default.xex"})
      EXPECT_TRUE(fs::is_regular_file(game / name)) << name;
    for (const char* package : {"HDPACK0", "HDPACK1"}) {
      const fs::path unpacked = game / "content_packages/00000002" / package;
      EXPECT_TRUE(fs::is_regular_file(unpacked / "textures/wall.dds")) << package;
      // The header lies beside the package's folder, not in it: for HDPACK0 the path is
      // HDPACK0.header. The 308 bytes are looked at in ContentHeaderCarriesThePackagesIdentity.
      EXPECT_EQ(fs::file_size(unpacked.string() + ".header"), 308u) << package;
    }
    EXPECT_TRUE(fs::is_regular_file(dir_ / "vantrel.exe"));
    EXPECT_EQ(test::ReadText(dir_ / "version.txt"), "0.1.1\n");
    EXPECT_FALSE(fs::exists(dir_ / "launcher.exe"));  // a data folder carries no launcher
    EXPECT_FALSE(fs::exists(dir_ / "hdpack.tmp"));
    EXPECT_TRUE(TitleUpdateFiles().empty());
  }
}

TEST_F(InstallTest, InstallsFromDiscsOnBlockDevices) {
  // As from a drive, or from loop devices over the images: the same install as from the files.
  const auto data = test::MakeGameData(root_.path() / "data");
  // The images have to exist before a device can be set up over them, and the devices are declared
  // after the data so that they are released at the end of the test, before root_ is deleted.
  test::LoopDevice disc1(data.disc1);
  test::LoopDevice disc2(data.disc2);
  // An empty path means that no device could be had. That depends on the machine's rights and not
  // on the installer, so the test is skipped instead of failed.
  if (disc1.path().empty() || disc2.path().empty())
    GTEST_SKIP() << "no loop device can be had here (it needs root)";
  auto args = Args(data);
  // The device path is a UTF-8 string, while the arguments take wide strings as the paths from
  // Args do.
  args.disc1 = platform::Utf8ToWide(disc1.path());
  args.disc2 = platform::Utf8ToWide(disc2.path());
  test::EventRecorder events(context_);
  ASSERT_TRUE(core::Install(context_, args)) << ::testing::PrintToString(events.Texts("log"));
  EXPECT_EQ(test::ReadText(dir_ / "game/shared/common.ini"), "disc 1 wins");
  for (const auto* files : {&data.files1, &data.files2}) {
    for (const auto& file : *files) {
      // Only the files under data/ are compared, as they need none of the exceptions the image and
      // folder test makes for merged, skipped or doubly held files.
      if (file.path.rfind("data/", 0) != 0) continue;
      EXPECT_EQ(test::ReadText(dir_ / "game" / file.path), file.content) << file.path;
    }
  }
  EXPECT_TRUE(fs::is_regular_file(dir_ / "game/content_packages/00000002/HDPACK1/textures/wall.dds"));
  test::EventRecorder verify(context_);
  EXPECT_TRUE(core::VerifyInstall(context_, dir_.wstring()));
}

// Opening a pipe for reading blocks until someone opens it for writing, so an installer that
// simply opened what it was given would hang here. The kind of file has to be looked at first.
TEST_F(InstallTest, APipeGivenAsADiscOrTitleUpdateIsRefusedAtOnce) {
  const auto data = test::MakeGameData(root_.path() / "data");
  const fs::path pipe = root_.path() / "pipe";
  ASSERT_TRUE(test::MakePipe(pipe));
  struct Case {
    const char* name;
    // Puts the pipe in place of one path and leaves the others good, so the message must be about
    // that one.
    std::function<void(core::InstallArgs&)> adjust;
    std::string message;
  };
  const Case cases[] = {
      {"disc 1", [&](core::InstallArgs& a) { a.disc1 = pipe.wstring(); },
       pipe.string() + " is neither a disc image file nor a folder"},
      {"title update", [&](core::InstallArgs& a) { a.titleUpdate = pipe.wstring(); },
       "The title update could not be read (not a regular file). Pick Title Update 3: the file "
       "tu00000005_00000000 (or tu00000003/4/7_00000000) from 4B2E91D7\\000B0000."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto args = Args(data);
    c.adjust(args);
    test::EventRecorder events(context_);
    // Starts as true so that the check below fails if Install did not get as far as returning a
    // result.
    bool ok = true;
    EXPECT_TRUE(test::EndsWithoutAWriter(pipe, [&] { ok = core::Install(context_, args); }));
    EXPECT_FALSE(ok);
    EXPECT_THAT(events.Texts("done"), ElementsAre(c.message));
    EXPECT_FALSE(fs::exists(dir_));
  }
}

TEST_F(InstallTest, ContentHeaderCarriesThePackagesIdentity) {
  const auto data = test::MakeGameData(root_.path() / "data");
  test::EventRecorder events(context_);
  ASSERT_TRUE(core::Install(context_, Args(data)));
  // value() throws if the header is missing, which ends the test here instead of comparing against
  // nothing.
  const auto header = test::ReadText(dir_ / "game/content_packages/00000002/HDPACK1.header").value();
  ASSERT_EQ(header.size(), 308u);
  // The length is given because the text holds zero bytes: built from the literal alone, the
  // string would stop at the first of them and be empty. Read as two big-endian 32-bit numbers,
  // the eight bytes are 1 and 2.
  EXPECT_EQ(header.substr(0, 8), std::string("\0\0\0\1\0\0\0\2", 8));
  // The display name as the package stores it: UTF-16 big-endian.
  EXPECT_EQ(header.substr(8, 6), std::string("\0V\0a\0n", 6));
  // The package's name starts at byte 264. HDPACK1 is seven characters, so the eighth byte
  // compared is the zero after it.
  EXPECT_EQ(header.substr(264, 8), "HDPACK1" + std::string(1, '\0'));
  // From byte 271 to the end there are only zeros: the name's field has 44 bytes, 264 + 44 = 308
  // is the whole header, and 44 - 7 = 37 bytes of padding remain after the name.
  EXPECT_EQ(header.substr(264 + 7), std::string(44 - 7, '\0'));
}

// The counterpart to the data folder installs of the other tests: with the mode off, the launcher
// is copied, a menu entry is made and the folder is recorded in the key store.
TEST_F(InstallTest, ProgramInstallOutsideADataFolder) {
  context_.DataFolderMode = false;
  const auto data = test::MakeGameData(root_.path() / "data");
  test::EventRecorder events(context_);
  auto args = Args(data);
  // Turns off the desktop shortcut alone. The menu entry is still expected below, which shows that
  // the two are decided separately.
  args.desktopShortcut = false;
  ASSERT_TRUE(core::Install(context_, args));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "launcher.exe"));
  EXPECT_TRUE(fs::exists(root_.path() / "home/.local/share/applications/Halcrest Vantrel (Recomp).desktop"));
  EXPECT_FALSE(fs::exists(root_.path() / "home/Desktop/Halcrest Vantrel (Recomp).desktop"));
  EXPECT_THAT(test::ReadText(root_.path() / "home/.config/VantrelRecomp/registry.ini").value_or(""),
              HasSubstr(dir_.string()));
}

TEST_F(InstallTest, DiscsGivenTheOtherWayRoundAreSwapped) {
  const auto data = test::MakeGameData(root_.path() / "data");
  auto args = Args(data);
  std::swap(args.disc1, args.disc2);
  test::EventRecorder events(context_);
  ASSERT_TRUE(core::Install(context_, args));
  // The log line alone would not show that the swap was carried through, so the next check looks
  // at a file both discs hold, whose content tells which disc was taken as the first.
  EXPECT_TRUE(events.HasLog("Disc 1 and disc 2 were picked the other way round: swapped."));
  EXPECT_EQ(test::ReadText(dir_ / "game/shared/common.ini"), "disc 1 wins");
}

// Covers only the swap: exchanging two images of the same disc would change nothing, so the log
// must not claim it. The result is ignored here because the next test checks the refusal and its
// message.
TEST_F(InstallTest, TwoDiscTwosAreNotSwapped) {
  const auto data = test::MakeGameData(root_.path() / "data");
  auto args = Args(data);
  args.disc1 = args.disc2;
  test::EventRecorder events(context_);
  core::Install(context_, args);
  EXPECT_FALSE(events.HasLog("Disc 1 and disc 2 were picked the other way round: swapped."));
}

TEST_F(InstallTest, TwoDiscTwosAreRefusedWithTheMessageAboutDisc1) {
  // Either image of disc 2, twice: without this the install went through with no file of disc 1
  // and reported success.
  for (const bool folders : {false, true}) {
    SCOPED_TRACE(folders ? "folders" : "images");
    test::GameDataOptions options;
    options.folders = folders;
    const auto data = test::MakeGameData(root_.path() / (folders ? "folders" : "images"), options);
    auto args = Args(data);
    args.disc1 = args.disc2;
    test::EventRecorder events(context_);
    EXPECT_FALSE(core::Install(context_, args));
    // The message comes from what the images hold: the HD Texture Pack marks disc 2, so finding it
    // in both means that disc 1 is the one missing.
    EXPECT_THAT(events.Texts("done"),
                ElementsAre("Disc 1 (Campaign Part 1) is needed: both images have the HD Texture "
                            "Pack, so both are disc 2."));
    EXPECT_FALSE(fs::exists(dir_));
  }
}

// The bar has a fixed shape: it starts at 3, climbs no further than 95 while the game is copied
// and unpacked, and reaches 100 in one jump at the end. The count is asserted first because the
// check of the last but one value indexes with size() - 2.
TEST_F(InstallTest, ProgressRisesToNinetyFiveThenJumpsToHundred) {
  const auto data = test::MakeGameData(root_.path() / "data");
  test::EventRecorder events(context_);
  ASSERT_TRUE(core::Install(context_, Args(data)));
  const auto progress = events.Progress();
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front(), 3.0);
  EXPECT_EQ(progress.back(), 100.0);
  EXPECT_EQ(progress[progress.size() - 2], 95.0);
  // is_sorted accepts equal neighbours, so a value may be repeated but the bar may not go back.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // Nothing before the image is built.
  const auto& all = events.events();
  // Finds the first progress event. The check after it looks only at the events before that one,
  // so it shows that the bar has already moved when the copy is announced.
  const auto built = std::find_if(all.begin(), all.end(), [](const test::RecordedEvent& e) {
    return e.kind == "progress";
  });
  EXPECT_TRUE(std::none_of(all.begin(), built, [](const test::RecordedEvent& e) {
    return e.kind == "status" && e.text == "Copying the game files";
  }));
}

TEST_F(InstallTest, ReportsEveryHundredCopiedFiles) {
  test::GameDataOptions options;
  options.filesPerDisc = 120;
  const auto data = test::MakeGameData(root_.path() / "data", options);
  test::EventRecorder events(context_);
  ASSERT_TRUE(core::Install(context_, Args(data)));
  // 122 planned files of disc 1 (default.xex among them) and 120 of disc 2.
  std::vector<std::string> copied;
  // With 242 files the hundreds fall at 100 and 200. The remaining 42 get no line of the "of 242"
  // kind; the closing line gives the total instead.
  for (const auto& text : events.Texts("log"))
    if (text.rfind("Copied ", 0) == 0) copied.push_back(text);
  EXPECT_THAT(copied, ElementsAre("Copied 100 of 242 files", "Copied 200 of 242 files",
                                  "Copied 242 files; file tables merged."));
}

// One way for an install to fail. shape changes the game data before it is made, adjust changes
// the arguments, and prepare changes the install folder. Each may be null, and the loop has to
// test it first, since calling an empty std::function throws.
struct FailureCase {
  const char* name;
  std::function<void(test::GameDataOptions&)> shape;
  std::function<void(core::InstallArgs&)> adjust;
  // Empty where the text holds paths that are known only once the case runs; the loop then fills
  // it in by the case's name, so renaming such a case means changing the loop too.
  std::string message;
  // Shapes the install folder before the run (and before the snapshot it is compared with).
  std::function<void(const fs::path&)> prepare = nullptr;
};

TEST_F(InstallTest, FailuresRemoveEverythingTheRunWrote) {
  // Shared by the two cases where the file can be read but is not the right package: one with
  // another title id, one with another content type.
  const std::string update =
      "This file is not a Halcrest: Vantrel title update. Pick Title Update 3: "
      "tu00000005_00000000 (or tu00000003/4/7_00000000).";
  const FailureCase cases[] = {
      {"two disc 1s", nullptr, [](core::InstallArgs& a) { a.disc2 = a.disc1; },
       "Disc 2 (Campaign Part 2 & HD Texture Pack) is needed: neither image has the HD Texture "
       "Pack, so both are disc 1 or not Vantrel."},
      {"no default.xex on disc 2", [](test::GameDataOptions& o) { o.xexOnDisc2 = false; }, nullptr,
       "default.xex is missing: these are not Halcrest: Vantrel discs for the Xbox 360."},
      {"no _dvd.layout on disc 1", [](test::GameDataOptions& o) { o.layoutOnDisc1 = false; },
       nullptr, "_dvd.layout is missing on a disc: not Halcrest: Vantrel."},
      {"title update of another game", [](test::GameDataOptions& o) { o.tuTitleId = 0x4D5307E6; },
       nullptr, update},
      {"content package, not a title update",
       [](test::GameDataOptions& o) { o.tuContentType = 2; }, nullptr, update},
      {"unreadable title update", [](test::GameDataOptions& o) { o.tuReadable = false; }, nullptr,
       "The title update could not be read (file too small for an STFS header). Pick Title Update "
       "3: the file tu00000005_00000000 (or tu00000003/4/7_00000000) from 4B2E91D7\\000B0000."},
      {"image of another build", [](test::GameDataOptions& o) { o.tuOfAnotherBuild = true; },
       nullptr,
       "The game image does not match this build. Use the USA/Europe discs and Title Update 3 "
       "(tu00000005_00000000, or tu00000003/4/7_00000000)."},
      {"editions differ", [](test::GameDataOptions& o) { o.sku2 = "sku:vantrel-jpn"; }, nullptr,
       "The two discs' file tables (_dvd.layout) could not be merged: are both discs the same "
       "edition?"},
      {"HD package of another kind", [](test::GameDataOptions& o) { o.hdPackContentType = 0xB0000; },
       nullptr, "Unpacking the HD Texture Pack failed: not the HD Texture Pack"},
      {"game executable not writable (the last step)", nullptr, nullptr,
       "Cannot write vantrel.exe.",
       [](const fs::path& dir) { fs::create_directories(dir / "vantrel.exe/in the way"); }},
      {"missing disc", nullptr, [](core::InstallArgs& a) { a.disc1 += L".gone"; }, ""},
      {"too little free space", nullptr,
       [](core::InstallArgs&) { setenv("VNR_FREE_SPACE_LIMIT", "1048576", 1); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::GameDataOptions options;
    if (c.shape) c.shape(options);
    const auto data = test::MakeGameData(root_.path() / c.name, options);
    // The folder existed before, with something of the user's in it: both stay.
    fs::remove_all(dir_);
    test::WriteText(dir_ / "notes.txt", "mine");
    if (c.prepare) c.prepare(dir_);
    // Taken after prepare, so what the case itself put in the way counts as the user's and has to
    // survive as well.
    const auto before = test::TreeOf(dir_);
    auto args = Args(data);
    if (c.adjust) c.adjust(args);
    test::EventRecorder events(context_);
    EXPECT_FALSE(core::Install(context_, args));
    // The free space case sets this variable for the whole process. It is removed right after the
    // run so that a case added below it would not fail for lack of space.
    unsetenv("VNR_FREE_SPACE_LIMIT");
    std::string message = c.message;
    // The two messages with paths are put together here. adjust appended .gone to disc 1's path,
    // so the same ending is appended to the expected text.
    if (std::string(c.name) == "missing disc") message = "not found: " + data.disc1.string() + ".gone";
    if (std::string(c.name) == "too little free space")
      message = "Not enough free space: the game needs 0 GB in " + dir_.string() + ", there are 0 GB.";
    // A single element: the failure is announced once, even though it is found deep in the run and
    // the rollback follows it.
    EXPECT_THAT(events.Texts("done"), ElementsAre(message));
    ASSERT_FALSE(events.events().empty());
    // The last event of the run is the structured result. find has to return exactly 13, so these
    // fields must follow directly after the line's first 13 characters; a line without them gives
    // npos and fails too.
    EXPECT_EQ(events.events().back().line.find("\"op\":\"install\",\"ok\":false"), 13u);
    const auto statuses = events.Texts("status");
    EXPECT_EQ(statuses.back(), "Install failed");
    // A failure also leaves its message as the last log line. A cancel does not, as
    // CancelTakesEffectAtTheNextStepThatLooks checks.
    EXPECT_EQ(events.Texts("log").back(), message);
    EXPECT_EQ(test::TreeOf(dir_), before);
    EXPECT_TRUE(TitleUpdateFiles().empty());
  }
}

// Makes every write of this process (and of the programs it starts) into a regular file fail from
// the moment Arm is called, as a full disk would, until the object goes. Renames and deletions still
// work, as they do on a full disk.
class DiskFullFromNowOn {
 public:
  // The limit is saved at once and not in Arm, so the destructor can put it back whether or not
  // the object was armed.
  DiskFullFromNowOn() { getrlimit(RLIMIT_FSIZE, &saved_); }
  // The limit goes back before the signal's action. In the other order a write between the two
  // calls could raise SIGXFSZ with its default action, which ends the process. The action is
  // restored only when armed, because savedAction_ holds nothing before that.
  ~DiskFullFromNowOn() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    if (armed_) sigaction(SIGXFSZ, &savedAction_, nullptr);
  }
  // A copy would restore the limit and the signal a second time, perhaps while the other object
  // still needs them changed.
  DiskFullFromNowOn(const DiskFullFromNowOn&) = delete;
  DiskFullFromNowOn& operator=(const DiskFullFromNowOn&) = delete;

  void Arm() {
    // Arm can be called for several events in a row. A second pass would save the ignoring action
    // as the original one, and the destructor would then leave SIGXFSZ ignored for the rest of the
    // process.
    if (armed_) return;
    armed_ = true;
    // The write then fails with an error instead of the signal ending the process.
    struct sigaction ignore {};
    // The signal is ignored before the limit drops, so no write can meet the new limit with the
    // default action in force. Both an ignored signal and the limit pass to programs started from
    // here, whose writes then fail with "file too large" as well.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &savedAction_);
    rlimit none = saved_;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft one again without special rights.
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }

 private:
  rlimit saved_{};
  // Filled by Arm, and meaningful only while armed_ is true.
  struct sigaction savedAction_ {};
  bool armed_ = false;
};

// One way for a reinstall over a working install to fail. Either when picks the moment for a
// cancel or a full disk, or shape builds discs that fail by themselves and when stays null.
struct ReinstallFailure {
  const char* name;
  // When this event arrives the failure is set off; null for a failure the inputs carry.
  std::function<bool(const test::RecordedEvent&)> when;
  bool diskFull;  // else a cancel
  std::string message;  // the done text begins with it
  std::function<void(test::GameDataOptions&)> shape = nullptr;
};

// Installs once, then runs a failing reinstall over that same folder for each case. The install is
// not rebuilt between cases, so anything one case leaves behind also shows in the ones after it.
TEST_F(InstallTest, AReinstallThatFailsAtAnyStepLeavesTheWorkingInstallAsItWas) {
  const auto status = [](const char* text) {
    return [text](const test::RecordedEvent& e) { return e.kind == "status" && e.text == text; };
  };
  // Stays true for each later progress event too, so the failure may be set off repeatedly. That
  // does no harm: Arm returns early and the cancel flag is only set again.
  const auto progressPast = [](double pct) {
    return [pct](const test::RecordedEvent& e) { return e.kind == "progress" && e.pct >= pct; };
  };
  const std::string hdFailed = "Unpacking the HD Texture Pack failed: ";
  const ReinstallFailure failures[] = {
      {"cancel while the title update is read", status("Checking the title update"), false,
       "Installation cancelled."},
      {"cancel while the image is built", status("Building the game image"), false,
       "Installation cancelled."},
      {"cancel during the copy", progressPast(20.0), false, "Installation cancelled."},
      {"cancel before the HD pack", status("Unpacking the HD Texture Pack"), false,
       "Installation cancelled."},
      {"cancel while the HD pack is unpacked", progressPast(95.0), false, "Installation cancelled."},
      // A full disk refuses the journal's next record first: the step fails before it writes.
      {"disk full while the title update is unpacked", status("Checking the title update"), true,
       "The title update could not be unpacked: file too large"},
      {"disk full while the image is built", status("Building the game image"), true,
       "Cannot replace " + (dir_ / "game/default.img").string() +
           ": cannot write the journal: file too large."},
      {"disk full during the copy", status("Copying the game files"), true, "Cannot replace "},
      {"disk full while the HD pack is unpacked", status("Unpacking the HD Texture Pack"), true,
       hdFailed + "cannot replace "},
      {"disk full when the game is written", status("Installing the program"), true,
       "Cannot replace " + (dir_ / "vantrel.exe").string() +
           ": cannot write the journal: file too large."},
      {"title update of another build", nullptr, false, "The game image does not match this build.",
       [](test::GameDataOptions& o) { o.tuOfAnotherBuild = true; }},
      {"discs of two editions", nullptr, false,
       "The two discs' file tables (_dvd.layout) could not be merged",
       [](test::GameDataOptions& o) { o.sku2 = "sku:vantrel-jpn"; }},
      {"second HD package of another kind", nullptr, false, hdFailed + "not the HD Texture Pack",
       [](test::GameDataOptions& o) { o.hdPackContentType = 0xB0000; }},
  };
  // A working install, with something of the user's beside it and a file the user put at a path
  // the discs hold too.
  test::GameDataOptions sound;
  sound.filesPerDisc = 40;
  const auto good = test::MakeGameData(root_.path() / "good", sound);
  {
    test::EventRecorder events(context_);
    ASSERT_TRUE(core::Install(context_, Args(good)));
  }
  test::WriteText(dir_ / "notes.txt", "mine");
  // A complete reinstall would replace this file with the disc's copy. After a failed one the
  // user's bytes must be back, not those of the first install.
  test::WriteText(dir_ / "game/data/one/level3.pak", "the user's own level");
  // Digests are compared here because a reinstall writes mostly files of the same names and sizes,
  // so a tree of sizes could not tell a restored file from a replaced one.
  const auto before = test::TreeWithDigests(dir_);

  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    test::GameDataOptions options = sound;
    if (failure.shape) failure.shape(options);
    // Only the cases with a shape need discs of their own. The others reinstall from the good
    // data, so their failure comes from the event alone.
    const auto data =
        failure.shape ? test::MakeGameData(root_.path() / failure.name, options) : good;
    bool ok = true;
    test::EventRecorder events(context_);
    {
      // Lives only in this block, so that the write limit is lifted before the checks below and
      // before the next case makes its data.
      DiskFullFromNowOn disk;
      events.onEvent = [&](const test::RecordedEvent& e) {
        // Does nothing for the cases whose inputs carry the failure; calling their null when would
        // throw.
        if (!failure.when || !failure.when(e)) return;
        if (failure.diskFull) disk.Arm();
        else context_.CancelRequested = true;
      };
      ok = core::Install(context_, Args(data));
    }
    // Install does not clear this flag itself, so if it stayed set the next case would be
    // cancelled at its start.
    context_.CancelRequested = false;
    EXPECT_FALSE(ok);
    ASSERT_FALSE(events.Texts("done").empty());
    EXPECT_THAT(events.Texts("done").back(), ::testing::StartsWith(failure.message));
    EXPECT_EQ(test::TreeWithDigests(dir_), before);
    EXPECT_TRUE(TitleUpdateFiles().empty());
    // The working install is whole but for the file the user changed, which its list names.
    test::EventRecorder verify(context_);
    // Expected to fail: the list of the first install is back in place and does not match the
    // level the user changed. Naming that file shows that the list itself survived the failed run.
    EXPECT_FALSE(core::VerifyInstall(context_, dir_.wstring()));
    EXPECT_THAT(verify.Texts("log"),
                Contains(::testing::StartsWith("Damaged: game/data/one/level3.pak (")));
    EXPECT_THAT(verify.Texts("log"), Not(Contains(::testing::StartsWith("... and "))));
  }
}

TEST_F(InstallTest, AFolderThatDidNotExistIsRemovedAgain) {
  test::GameDataOptions options;
  // This fault shows only when the built image is compared, so the run is well under way when it
  // has to be undone.
  options.tuOfAnotherBuild = true;
  const auto data = test::MakeGameData(root_.path() / "data", options);
  auto args = Args(data);
  args.installDir = (root_.path() / "new/deep/install").wstring();
  test::EventRecorder events(context_);
  EXPECT_FALSE(core::Install(context_, args));
  // Looks at the topmost of the three folders: the parents made on the way have to go too, not
  // just the install folder.
  EXPECT_FALSE(fs::exists(root_.path() / "new"));
}

TEST_F(InstallTest, AnInstallFolderThatCannotBeMadeIsNamedBeforeAnyDiscIsRead) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> prepare;  // shapes root_/"target"
    // Not always the same as the target: in the last case the target is a file and the install
    // folder would lie beneath it.
    std::string dir;                                // below root_
  };
  const Case cases[] = {
      {"an existing file", [](const fs::path& t) { test::WriteText(t, "a file"); }, "target"},
      {"a link that leads nowhere", [](const fs::path& t) { fs::create_symlink("gone", t); },
       "target"},
      {"below a file", [](const fs::path& t) { test::WriteText(t, "a file"); }, "target/Vantrel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = root_.path() / "target";
    // Clears what the case before left. For a link this removes the link itself.
    fs::remove_all(target);
    c.prepare(target);
    core::InstallArgs args;
    // Discs that are not there: the folder must be the first thing that is looked at.
    args.disc1 = (root_.path() / "no disc 1").wstring();
    args.disc2 = (root_.path() / "no disc 2").wstring();
    args.titleUpdate = (root_.path() / "no title update").wstring();
    const fs::path dir = root_.path() / c.dir;
    args.installDir = dir.wstring();
    test::EventRecorder events(context_);
    EXPECT_FALSE(core::Install(context_, args));
    // If a disc were looked at first, the text would be about a disc that was not found, as in the
    // missing disc case above.
    EXPECT_THAT(events.Texts("done"),
                ElementsAre("Cannot install into " + dir.string() + ": not a directory."));
    // No "Reading the discs" comes before it, which shows that the folder was refused before that
    // step began.
    EXPECT_THAT(events.Texts("status"), ElementsAre("Install failed"));
    // symlink_status looks at the link and does not follow it. A plain exists on the link that
    // leads nowhere would be false even though the link is still there.
    EXPECT_TRUE(fs::exists(fs::symlink_status(target)));
  }
}

TEST_F(InstallTest, ADriveRootIsRefusedBeforeAnythingIsRead) {
  // No folder at all, and the root in its Unix and its drive letter form. All three get the same
  // request to choose a folder.
  for (const std::wstring dir : {L"", L"/", L"C:/"}) {
    core::InstallArgs args;
    // A path that does not exist, so an installer that read the disc first would end with a
    // different message.
    args.disc1 = L"/nonexistent";
    args.installDir = dir;
    test::EventRecorder events(context_);
    EXPECT_FALSE(core::Install(context_, args));
    EXPECT_THAT(events.Texts("done"), ElementsAre("Choose an install folder."));
    EXPECT_THAT(events.Texts("status"), ElementsAre("Install failed"));
  }
}

struct CancelCase {
  const char* name;
  std::function<bool(const test::RecordedEvent&)> when;
  std::string message;  // empty: the install completes
};

// A cancel only sets a flag, which the install notices at its next look. The cases set it at
// points along the run up to the last step, where the install no longer looks and completes.
TEST_F(InstallTest, CancelTakesEffectAtTheNextStepThatLooks) {
  const auto isStatus = [](const char* text) {
    return [text](const test::RecordedEvent& e) { return e.kind == "status" && e.text == text; };
  };
  const CancelCase cases[] = {
      {"while the title update is read",
       [](const test::RecordedEvent& e) {
         return e.kind == "log" && e.text.rfind("Reading the title update: ", 0) == 0;
       },
       "Installation cancelled."},
      {"while the image is built", isStatus("Building the game image"), "Installation cancelled."},
      {"before the copy", isStatus("Copying the game files"), "Installation cancelled."},
      {"during the copy",
       [](const test::RecordedEvent& e) { return e.kind == "progress" && e.pct > 20.0; },
       "Installation cancelled."},
      {"before the HD pack", isStatus("Unpacking the HD Texture Pack"),
       "Installation cancelled."},
      {"after the last HD package is read",
       [](const test::RecordedEvent& e) { return e.kind == "progress" && e.pct == 95.0; },
       "Installation cancelled."},
      {"after the HD pack", isStatus("Installing the program"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::GameDataOptions options;
    options.hdPackages = 1;
    options.filesPerDisc = 40;
    const auto data = test::MakeGameData(root_.path() / "data", options);
    // Each case starts without a folder, so a cancelled one must leave none, and the case that
    // completes does not depend on an earlier one.
    fs::remove_all(dir_);
    context_.CancelRequested = false;  // as the launcher clears it for each job
    test::EventRecorder events(context_);
    events.onEvent = [&](const test::RecordedEvent& e) {
      if (c.when(e)) context_.CancelRequested = true;
    };
    const bool ok = core::Install(context_, Args(data));
    // Ties both outcomes to one field: an empty message means that the install must succeed, any
    // other that it must not.
    EXPECT_EQ(ok, c.message.empty());
    if (!c.message.empty()) {
      // Said once, as a cancel and not a failure, with the bar back at the start.
      EXPECT_THAT(events.Texts("done"), ElementsAre(c.message));
      EXPECT_EQ(events.Texts("status").back(), "Install cancelled");
      EXPECT_THAT(events.Texts("log"), Not(Contains(c.message)));
      ASSERT_FALSE(events.Progress().empty());
      // Only a cancelled run takes the bar back; the run that completes skips these checks.
      EXPECT_EQ(events.Progress().back(), 0.0);
      EXPECT_FALSE(fs::exists(dir_));
      EXPECT_TRUE(TitleUpdateFiles().empty());
    }
  }
  context_.CancelRequested = false;
}

// ABORT INSTALL can be pressed before the job's thread has reached the install: that cancel
// must stop it, not be wiped by the install's own start.
TEST_F(InstallTest, ACancelAskedBeforeTheStartIsHeeded) {
  const auto data = test::MakeGameData(root_.path() / "data");
  // Set before Install is called, so there is no event to wait for: the flag has to be seen by the
  // run's own first look.
  context_.CancelRequested = true;
  test::EventRecorder events(context_);
  EXPECT_FALSE(core::Install(context_, Args(data)));
  context_.CancelRequested = false;
  EXPECT_THAT(events.Texts("done"), ElementsAre("Installation cancelled."));
  EXPECT_FALSE(fs::exists(dir_));
  EXPECT_TRUE(TitleUpdateFiles().empty());
}

}  // namespace

namespace {

TEST_F(InstallTest, APutBackThatFailsIsSaidAndTriedAgainByTheNextRun) {
  test::GameDataOptions options;
  options.filesPerDisc = 20;
  const auto data = test::MakeGameData(root_.path() / "data", options);
  {
    test::EventRecorder events(context_);
    ASSERT_TRUE(core::Install(context_, Args(data)));
  }
  // Taken after the good install, so the comparison at the end also fails if anything of the
  // journal is still in the folder.
  const auto before = test::TreeWithDigests(dir_);
  // Once the copy is done, something takes a replaced file's name as a folder with a file in it:
  // that original cannot go back, every other one does.
  const fs::path taken = dir_ / "game/shared/common.ini";
  test::EventRecorder events(context_);
  events.onEvent = [&](const test::RecordedEvent& e) {
    // By this status the copy has replaced common.ini and its original waits in the journal.
    // Putting a folder with a file in it at that name blocks the way back, since a file cannot be
    // renamed over a folder, and the cancel then starts the rollback.
    if (e.kind != "status" || e.text != "Unpacking the HD Texture Pack") return;
    fs::remove(taken);
    test::WriteText(taken / "in the way", "x");
    context_.CancelRequested = true;
  };
  EXPECT_FALSE(core::Install(context_, Args(data)));
  context_.CancelRequested = false;
  // Differs from the plain "Install cancelled" so that a user is not told the folder is as before
  // when one file is still missing from it.
  EXPECT_EQ(events.Texts("status").back(), "Install cancelled: the folder is not as before");
  // The log gives the number of files, where the originals wait, and for each the path it belongs
  // to and its name in the journal. The 4 is that name, so a change in how the journal numbers its
  // entries shows up here.
  EXPECT_THAT(events.Texts("log"),
              Contains("The folder is not as before: 1 file could not be put back and waits in " +
                       (dir_ / ".vnr-journal").string() + " for the next run to try again: " +
                       taken.string() + " (in " + (dir_ / ".vnr-journal").string() + "/4)."));
  // The next run tries again, and says so while the way is still blocked.
  {
    test::EventRecorder verify(context_);
    // VerifyInstall tries the pending rollback before it checks anything. With the folder still in
    // the way it has to fail and keep the journal, or the try further down would have nothing to
    // put back.
    EXPECT_FALSE(core::VerifyInstall(context_, dir_.wstring()));
    EXPECT_THAT(verify.Texts("log"), Contains("An interrupted install could not be rolled back."));
  }
  fs::remove_all(taken);
  test::EventRecorder verify(context_);
  // With the way clear, the same call finishes the rollback and then finds the install whole.
  EXPECT_TRUE(core::VerifyInstall(context_, dir_.wstring()));
  EXPECT_THAT(verify.Texts("log"), Contains("An interrupted install was rolled back."));
  EXPECT_EQ(test::TreeWithDigests(dir_), before);
}

TEST_F(InstallTest, AFileWhereAnHdPackageFolderGoesIsNamedWithTheReason) {
  const auto data = test::MakeGameData(root_.path() / "data");
  const fs::path package = dir_ / "game/content_packages/00000002/HDPACK0";
  // The package has to be unpacked into a folder of this name, so the file blocks it. The
  // installer must report that and not remove the file to make room.
  test::WriteText(package, "a file of the user's");
  test::EventRecorder events(context_);
  EXPECT_FALSE(core::Install(context_, Args(data)));
  ASSERT_FALSE(events.Texts("done").empty());
  // Checked only up to the slash and then from the end, so the test does not depend on which file
  // of the package is written first.
  EXPECT_THAT(events.Texts("done").back(),
              ::testing::StartsWith("Unpacking the HD Texture Pack failed: cannot write " +
                                    package.string() + "/"));
  EXPECT_THAT(events.Texts("done").back(), ::testing::EndsWith(": not a directory"));
  EXPECT_EQ(test::ReadText(package), "a file of the user's");
}

}  // namespace
