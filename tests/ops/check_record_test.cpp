// The record of the last full check: which files a repair may take as whole without reading them,
// and which it must read again however alike they look.
#include "ops/check_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ops/damage_search.h"
#include "support/file_stamp_cases.h"
#include "support/sha256_hex.h"
#include "support/temp_folder.h"

namespace core {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Clock = std::chrono::system_clock;

TEST(CheckRecordText, RoundTripsAndRefusesWhatNoRecordHolds) {
  const std::string digest(64, 'a');
  const std::vector<CheckedFile> files = {
      {L"game/odd %name.pak", digest, {{7, 12345}, 10, -5, 1'700'000'000'123'456'789}},
      {L"game/default.img", std::string(64, '0'), {{7, 99}, 0, 1, 2}}};
  const Clock::time_point written = Clock::time_point(std::chrono::seconds(1'800'000'000));
  const std::string text = CheckRecordText(files, written);
  std::vector<CheckedFile> read;
  Clock::time_point readTime;
  ASSERT_TRUE(ParseCheckRecord(text, read, readTime));
  EXPECT_EQ(readTime, written);
  EXPECT_THAT(read, ElementsAre(files[1], files[0]));  // sorted by path

  const std::string line = digest + " 7 1 10 5 6 game/x\n";
  const struct {
    const char* name;
    std::string text;
  } refused[] = {
      {"another format", "vnr-checked 2 5\n" + line},
      {"no time", "vnr-checked 1 \n" + line},
      {"no closing line break", "vnr-checked 1 5\n" + line.substr(0, line.size() - 1)},
      {"a short digest", "vnr-checked 1 5\n" + line.substr(1)},
      {"a field missing", "vnr-checked 1 5\n" + digest + " 7 1 10 5 game/x\n"},
      {"a number that is not one", "vnr-checked 1 5\n" + digest + " 7 1 1O 5 6 game/x\n"},
      {"a broken escape", "vnr-checked 1 5\n" + digest + " 7 1 10 5 6 game/%G1\n"},
  };
  for (const auto& c : refused) EXPECT_FALSE(ParseCheckRecord(c.text, read, readTime)) << c.name;
}

// Folders of files old enough to be vouched for, checked once in full; each case then changes
// files as a player's tools would, and asks which files a repair may take as whole. What a case
// does to a file's times cannot be undone, so each takes a folder of its own, all written at once.
class SettledRecordTest : public ::testing::Test {
 protected:
  static constexpr int kFolders = 4;
  static void SetUpTestSuite() {
    shared_ = new test::TempFolder();
    for (int folder = 0; folder < kFolders; ++folder)
      for (const char* name : kNames)
        test::WriteText(shared_->path() / std::to_string(folder) / "game" / name,
                        std::string(4096, name[0]));
    // A file changed just before its check is not vouched for: the files must first settle.
    std::this_thread::sleep_for(kSettledAge + std::chrono::milliseconds(200));
  }
  static void TearDownTestSuite() { delete shared_; }

  void SetUp() override {
    ASSERT_LT(nextFolder_, kFolders);
    fs::rename(shared_->path() / std::to_string(nextFolder_++), dir_);
    for (const char* name : kNames) {
      const fs::path file = dir_ / "game" / name;
      entries_.push_back({Relative(name), fs::file_size(file),
                          test::Sha256Hex(*test::ReadText(file))});
    }
    CheckInFull(dir_);
  }

  // The full check a verify makes, and its record.
  void CheckInFull(const fs::path& folder) {
    DamageFound found;
    std::atomic<bool> cancel{false};
    ASSERT_TRUE(FindDamage(folder.wstring(), entries_, {}, cancel, found));
    ASSERT_THAT(found.damage, IsEmpty());
    WriteCheckRecord(folder.wstring(), found.whole);
  }
  std::set<std::wstring> StillWhole() { return FilesStillWhole(dir_.wstring(), entries_); }
  static std::wstring Relative(const char* name) { return (fs::path("game") / name).wstring(); }

  static constexpr const char* kNames[] = {"a.pak", "b.pak", "c.pak"};
  static inline test::TempFolder* shared_ = nullptr;
  static inline int nextFolder_ = 0;
  test::TempFolder root_;
  // Every run of the launcher keeps its records in the user's data folder: here, the test's own.
  test::ScopedEnv home_{{"HOME", root_.path().string()}, {"XDG_DATA_HOME", std::nullopt}};
  fs::path dir_ = root_.path() / "Vantrel Recomp";
  std::vector<ManifestEntry> entries_;
};

TEST_F(SettledRecordTest, FilesWrittenJustBeforeTheirCheckAreNotVouchedFor) {
  const fs::path copy = root_.path() / "copy";
  fs::copy(dir_, copy, fs::copy_options::recursive);
  CheckInFull(copy);
  EXPECT_THAT(FilesStillWhole(copy.wstring(), entries_), IsEmpty());
}

TEST_F(SettledRecordTest, WhatNoOneTouchedIsTakenAsWholeAndEveryWriteIsSeen) {
  EXPECT_EQ(StillWhole().size(), 3u);

  // Bytes of the same size written in place, the modification time put back.
  const fs::path a = dir_ / "game/a.pak";
  const auto modified = fs::last_write_time(a);
  test::OverwriteInPlace(a.wstring(), "z");
  fs::last_write_time(a, modified);
  // Another file of the same bytes moved into the place of one.
  const fs::path b = dir_ / "game/b.pak";
  test::WriteText(dir_ / "b.copy", *test::ReadText(b));
  fs::rename(dir_ / "b.copy", b);
  EXPECT_EQ(StillWhole(), std::set<std::wstring>{Relative("c.pak")});

  // An update that lists other bytes for a file the record vouched for.
  entries_[2].digest = std::string(64, 'f');
  EXPECT_THAT(StillWhole(), IsEmpty());
}

TEST_F(SettledRecordTest, ARecordThatIsOldFromTheFutureOrUnreadableVouchesForNothing) {
  const fs::path record = CheckRecordPath(dir_.wstring());
  const std::string text = *test::ReadText(record);
  const std::string body = text.substr(text.find('\n'));
  const auto recordAt = [&](Clock::time_point when) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
    test::WriteText(record, "vnr-checked 1 " + std::to_string(seconds) + body);
  };
  recordAt(Clock::now() - std::chrono::minutes(5));
  EXPECT_EQ(StillWhole().size(), 3u);
  recordAt(Clock::now() - kCheckRecordLife - std::chrono::minutes(1));
  EXPECT_THAT(StillWhole(), IsEmpty());
  recordAt(Clock::now() + std::chrono::minutes(5));
  EXPECT_THAT(StillWhole(), IsEmpty());
  test::WriteText(record, "vnr-checked 1 x\n");
  EXPECT_THAT(StillWhole(), IsEmpty());
}

TEST_F(SettledRecordTest, ACopyOfTheFolderElsewhereHasNoRecordOfItsOwn) {
  const fs::path copy = root_.path() / "copy";
  fs::copy(dir_, copy, fs::copy_options::recursive);
  EXPECT_THAT(FilesStillWhole(copy.wstring(), entries_), IsEmpty());
  // The same folder under another spelling of its path finds its record.
  EXPECT_EQ(FilesStillWhole((root_.path() / "copy" / ".." / "Vantrel Recomp").wstring(), entries_)
                .size(),
            3u);
}

}  // namespace
}  // namespace core
