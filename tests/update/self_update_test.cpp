// The self-update from the release record to the started setup: the download from a local forge,
// the check against the published digest, the command line the setup receives, the events, and
// the launcher's download job.
#include "update/self_update.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "core/events.h"
#include "platform/text.h"
#include "support/sha256_hex.h"
#include "support/temp_folder.h"
#include "update/forge.h"

namespace core {
namespace {


// A stand-in setup that writes how it was started (its path, then each argument on a line) to the
// file named by VNR_TEST_SETUP_RECORD. The comment lines make the download several pieces long.
std::string StandInSetup() {
  // The record is written under a ".part" name and then renamed, so a reader that polls for the
  // final name sees the whole command line or no file, not a half-written one.
  std::string script =
      "#!/bin/sh\n"
      "printf '%s\\n' \"$0\" \"$@\" > \"$VNR_TEST_SETUP_RECORD.part\"\n"
      "mv \"$VNR_TEST_SETUP_RECORD.part\" \"$VNR_TEST_SETUP_RECORD\"\n"
      "exit 0\n";
  while (script.size() < 300000) script += "# stand-in setup padding\n";
  // The padding sits after "exit 0", so the shell leaves before reaching it. Whole 25-byte lines
  // are added until the script holds at least 300000 bytes.
  return script;
}

// Member order matters here: the environment members read forge_ and scratch_ in their
// initialisers, and download_ reads scratch_, so those two must stay declared first. Destruction
// runs in reverse, which drops the environment overrides before the forge and the folder they
// name.
class SelfUpdateTest : public ::testing::Test {
 protected:
  test::Forge forge_;
  test::TempFolder scratch_;
  test::ScopedEnv env_{forge_.Environment()};
  test::ScopedEnv temp_{{"TMPDIR", scratch_.path().string()},
                        {"VNR_TEST_SETUP_RECORD", (scratch_.path() / "record.txt").string()}};
  const std::string setup_ = StandInSetup();
  // The file name is built from the version, not from the URL, which ends in "setup.exe". The
  // "0.1.2" here must match NewerRelease(), and the folder carries the user's id.
  const std::filesystem::path download_ = scratch_.path() /
                                          ("vantrelrecomp-" + std::to_string(getuid())) /
                                          "VantrelRecomp-Setup-0.1.2-linux-x86_64";

  void SetUp() override {
    // A fatal failure in SetUp also skips the test body, so no test runs against a forge that is
    // down.
    ASSERT_TRUE(forge_.Running());
    forge_.Put("setup.exe", setup_);
  }

  // Filled by context_'s sink in the order the events are sent. A test that makes several runs
  // clears it between them.
  std::vector<std::string> events_;
  OperationContext context_{.EventSink = [this](const std::string& line) { events_.push_back(line); }};

  Release NewerRelease() const {
    Release release;
    release.ok = release.newer = true;
    release.version = "0.1.2";
    release.setup_url = forge_.Url("/files/setup.exe");
    // The digest is taken from setup_, not from what the forge currently serves: a test that puts
    // other bytes under "setup.exe" must set a new digest too.
    release.setup_sha256 = test::Sha256Hex(setup_);
    return release;
  }

  // The setup's command line, once it has recorded it.
  std::vector<std::string> RecordedStart() const {
    // The setup is a separate process that may still be running when DownloadAndRunSetup returns,
    // so the record is polled for up to ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (const auto text = test::ReadText(scratch_.path() / "record.txt")) {
        std::vector<std::string> lines;
        std::istringstream in(*text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A timeout gives an empty list, which fails the caller's comparison because a real record has
    // at least the program's path.
    return {};
  }
  // Looks once without waiting, so a test that expects no start must first leave time for one.
  bool SetupStarted() const { return std::filesystem::exists(scratch_.path() / "record.txt"); }
};

TEST_F(SelfUpdateTest, DownloadsChecksAndStartsTheSetupOnTheInstall) {
  // Spaces and double quotes show that the folder arrives as one argument, with nothing split or
  // stripped on the way.
  const std::string installDir = "/home/ana/My Games/Vantrel \"Recomp\"";
  // A file already at the target path must be replaced; the comparison with setup_ further down
  // would catch old bytes left behind.
  test::WriteText(download_, "an older download of the same name");
  std::string error = "untouched";
  ASSERT_TRUE(DownloadAndRunSetup(context_, NewerRelease(), platform::Utf8ToWide(installDir), false, error))
      << error;
  EXPECT_EQ(error, "untouched");
  EXPECT_EQ(RecordedStart(),
            (std::vector<std::string>{download_.string(), "--update", "--dir", installDir}));
  EXPECT_EQ(test::ReadText(download_), setup_);

  // Fatal, because front() and back() need a non-empty list. Three events mean the status and at
  // least two progress reports.
  ASSERT_GE(events_.size(), 3u);
  EXPECT_EQ(events_.front(), R"({"ev":"status","text":"Downloading 0.1.2","tone":"info"})");
  EXPECT_EQ(events_.back(), R"({"ev":"progress","pct":100.0})");
  for (size_t i = 1; i < events_.size(); ++i)
    EXPECT_EQ(events_[i].rfind(R"({"ev":"progress","pct":)", 0), 0u) << events_[i];
}

TEST_F(SelfUpdateTest, TheSetupsSwitchesFollowTheRequest) {
  const struct {
    std::wstring installDir;
    bool play;
    std::vector<std::string> arguments;
  } cases[] = {
      {L"/games/vantrel", true, {"--update", "--dir", "/games/vantrel", "--play"}},
      {L"", false, {}},
      {L"", true, {}},  // without an install the setup runs as it would on its own
  };
  for (const auto& c : cases) {
    // Without this, RecordedStart() would return the previous case's record at once. The last two
    // cases expect the same command line, so a stale record would even pass.
    std::filesystem::remove(scratch_.path() / "record.txt");
    std::string error;
    ASSERT_TRUE(DownloadAndRunSetup(context_, NewerRelease(), c.installDir, c.play, error)) << error;
    std::vector<std::string> expected = {download_.string()};
    expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(RecordedStart(), expected);
  }
}

TEST_F(SelfUpdateTest, AChecksumAssetVouchesForTheSetup) {
  Release release = NewerRelease();
  // With the digest in the release itself gone, the checksum file is the one source left to check
  // against.
  release.setup_sha256.clear();
  release.setup_sha256_url = forge_.Url("/files/setup.exe.sha256");
  // The name in the checksum file is neither the served name nor the saved one, and the setup is
  // still accepted: the digest decides, not the name.
  forge_.Put("setup.exe.sha256", test::Sha256Hex(setup_) + "  VantrelRecomp-Setup-0.1.2.exe\n");
  std::string error;
  ASSERT_TRUE(DownloadAndRunSetup(context_, release, L"/games/vantrel", false, error)) << error;
  // Four lines: the setup's path, "--update", "--dir" and the folder.
  EXPECT_EQ(RecordedStart().size(), 4u);
}

TEST_F(SelfUpdateTest, NothingUnverifiedEverRuns) {
  std::string wrongDigest = test::Sha256Hex(setup_);
  // Changes one digit and keeps the text valid hex of the same length: '0' becomes '1', and any
  // other digit, such as 'a', becomes '0'. The refusal therefore comes from the comparison, not
  // from the digest's form.
  wrongDigest[10] = wrongDigest[10] == '0' ? '1' : '0';
  const struct {
    std::string what;
    std::function<void(Release&)> change;
    std::string checksumFile;
    std::string error;
    // False for a release refused before any event is sent, true when the failure comes after the
    // download was announced.
    bool statusSent;
  } cases[] = {
      {"no setup", [](Release& r) { r.setup_url.clear(); }, "",
       "the release has no setup for Linux", false},
      {"plain http", [](Release& r) { r.setup_url = "http://127.0.0.1:9/setup.exe"; }, "",
       "refusing a plain http URL", false},
      {"no digest", [](Release& r) { r.setup_sha256.clear(); }, "",
       "the release publishes no SHA-256 digest for its setup", false},
      {"a version that climbs folders", [](Release& r) { r.version = "0.1.2/../../x"; }, "",
       "the release's version cannot name a file", false},
      {"digest differs in one digit", [&](Release& r) { r.setup_sha256 = wrongDigest; }, "",
       "the downloaded setup does not match its published digest", true},
      {"checksum file without a digest",
       [&](Release& r) {
         r.setup_sha256.clear();
         r.setup_sha256_url = forge_.Url("/files/setup.exe.sha256");
       },
       "see the release notes\n", "the release publishes no SHA-256 digest for its setup", true},
      {"checksum file of another hash",
       [&](Release& r) {
         r.setup_sha256.clear();
         r.setup_sha256_url = forge_.Url("/files/setup.exe.sha256");
       },
       test::Sha256Hex(setup_) + test::Sha256Hex(setup_) + "  VantrelRecomp-Setup-0.1.2.exe\n",
       "the release publishes no SHA-256 digest for its setup", true},
      {"checksum file missing",
       [&](Release& r) {
         r.setup_sha256.clear();
         r.setup_sha256_url = forge_.Url("/files/nothing.sha256");
       },
       "", "the forge answered 404", true},
      {"setup missing", [&](Release& r) { r.setup_url = forge_.Url("/files/gone.exe"); }, "",
       "the forge answered 404", true},
      {"setup cut short", [&](Release& r) { r.setup_url = forge_.Url("/short/setup.exe"); }, "",
       "the download stopped early", true},
  };
  for (const auto& c : cases) {
    events_.clear();
    // Served anew for each case, also for those that don't read it, so no case sees the checksum
    // file of the one before.
    forge_.Put("setup.exe.sha256", c.checksumFile);
    Release release = NewerRelease();
    c.change(release);
    std::string error;
    EXPECT_FALSE(DownloadAndRunSetup(context_, release, L"/games/vantrel", false, error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    // No failed case may leave a file at the download path, whether it was refused early, cut
    // short or had the wrong digest.
    EXPECT_FALSE(std::filesystem::exists(download_)) << c.what;
    EXPECT_EQ(!events_.empty(), c.statusSent) << c.what;
  }
  // A setup started by mistake would need a moment to write its record. One check after the loop
  // covers all the cases, since nothing in the loop removes the record.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(SetupStarted());
}

TEST_F(SelfUpdateTest, ASetupThatCannotStartIsKept) {
  // These bytes have neither a "#!" line nor a full ELF signature, so the system cannot execute
  // them.
  const std::string notAProgram(70000, '\x7f');
  forge_.Put("setup.exe", notAProgram);
  Release release = NewerRelease();
  // The digest matches the unusable bytes, so the check passes and the failure comes from the
  // start itself. Unlike a failed check, this leaves the file in place.
  release.setup_sha256 = test::Sha256Hex(notAProgram);
  std::string error;
  EXPECT_FALSE(DownloadAndRunSetup(context_, release, L"/games/vantrel", false, error));
  EXPECT_EQ(error, "could not start the downloaded setup");
  EXPECT_EQ(test::ReadText(download_), notAProgram);
}

TEST_F(SelfUpdateTest, TheDownloadJobReportsAndClosesTheLauncher) {
  // The download's status and progress go the same way; the job's outcome is its log line.
  const auto logLines = [this] {
    std::vector<std::string> lines;
    for (const std::string& line : events_)
      if (line.rfind(R"({"ev":"log")", 0) == 0) lines.push_back(line);
    return lines;
  };
  // The zero time point stands for "close was not called", which the failed job below is checked
  // against.
  std::chrono::steady_clock::time_point closedAt{};
  const auto close = [&] { closedAt = std::chrono::steady_clock::now(); };

  Release broken = NewerRelease();
  broken.setup_url.clear();
  RunDownloadJob(context_, broken, L"/games/vantrel", close);
  EXPECT_EQ(logLines(), std::vector<std::string>{
                           R"({"ev":"log","text":"Update download failed: the release has no setup for Linux","tone":"warn"})"});
  EXPECT_EQ(closedAt, std::chrono::steady_clock::time_point{});

  // Drops the first job's warning, which logLines() would otherwise return along with the success
  // line.
  events_.clear();
  const auto started = std::chrono::steady_clock::now();
  RunDownloadJob(context_, NewerRelease(), L"/games/vantrel", close);
  EXPECT_EQ(logLines(), std::vector<std::string>{
                           R"({"ev":"log","text":"Setup started: closing the launcher.","tone":"success"})"});
  // The launcher stays open for at least 600 ms, counted from before the download. Had close not
  // been called, closedAt would still be zero and the difference negative, failing here too.
  EXPECT_GE(closedAt - started, std::chrono::milliseconds(600));
  // The setup is asked for an update only: the launcher's job never asks it to start the game.
  EXPECT_EQ(RecordedStart(),
            (std::vector<std::string>{download_.string(), "--update", "--dir", "/games/vantrel"}));
}

// What an earlier update left in the temporary folder goes at the next start: this system's
// setups, but not the program that runs, nor anything else there.
TEST(LeftSetups, GoAtTheNextStartAndNothingElseDoes) {
  namespace fs = std::filesystem;
  test::TempFolder temp;
  const fs::path elsewhere = temp.path() / "elsewhere";
  test::WriteText(elsewhere / "kept.bin", "not ours to remove");
  struct Case {
    std::string name;
    bool removed;
  };
  const Case cases[] = {
      {SetupFileName("0.1.2"), true},
      {SetupFileName("0.1.1.1"), true},
      {SetupFileName("0.1.3"), false},  // the running program
      {SetupFileName("0.1.2") + ".sha256", false},
      {"VantrelRecomp-Setup-0.1.2.exe.part", false},
      {"vnr_xex_dump.exe", false},
      {"notes.txt", false},
  };
  for (const Case& c : cases) test::WriteText(temp.path() / "tmp" / c.name, "x");
  // A folder and a symbolic link that bear a setup's name: the name alone must not be enough for
  // removal.
  fs::create_directories(temp.path() / "tmp" / SetupFileName("0.1.4") / "inside");
  fs::create_symlink(elsewhere / "kept.bin", temp.path() / "tmp" / SetupFileName("0.1.5"));

  // The second argument is the running program's path, which spares 0.1.3 although its name fits
  // the pattern as well as 0.1.2 does.
  RemoveLeftSetups(temp / "tmp/", temp / ("tmp/" + SetupFileName("0.1.3")));
  for (const Case& c : cases)
    EXPECT_EQ(fs::exists(temp.path() / "tmp" / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(temp.path() / "tmp" / SetupFileName("0.1.4") / "inside"));
  // is_symlink looks at the link itself, while the next check makes sure that its target outside
  // the folder survived.
  EXPECT_TRUE(fs::is_symlink(temp.path() / "tmp" / SetupFileName("0.1.5")));
  EXPECT_TRUE(fs::exists(elsewhere / "kept.bin"));
}

}  // namespace
}  // namespace core
