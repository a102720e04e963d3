// "--verify" and "--repair" through the built program, on an install damaged as disks, interrupted
// copies and tidying tools damage one: the verify names what is damaged, the repair writes again
// only that, from the discs, and the install ends whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ops/check_record.h"
#include "ops/game_fixture.h"
#include "ops/hand_install.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

class RepairTest : public ::testing::Test {
 protected:
  // One install of the test discs for the whole program; each case damages a copy of it.
  static void SetUpTestSuite() {
    shared_ = new test::TempFolder();
    test::GameDataOptions options;
    options.filesPerDisc = 30;
    data_ = new test::GameData(test::MakeGameData(shared_->path() / "data", options));
    const fs::path golden = shared_->path() / "golden";
    const auto install =
        Run(shared_->path(),
            {"--install", "--disc1", data_->disc1.string(), "--disc2", data_->disc2.string(),
             "--tu", data_->titleUpdate.string(), "--data", golden.string()});
    ASSERT_EQ(install.exitCode, 0) << install.out;
    goldenTree_ = new std::map<std::string, std::string>(test::TreeWithDigests(golden));
  }
  static void TearDownTestSuite() {
    delete goldenTree_;
    delete data_;
    delete shared_;
  }

  static test::ProgramResult Run(const fs::path& root, const std::vector<std::string>& args) {
    return test::RunLauncherAsNewUser(root, args);
  }
  test::ProgramResult Verify() { return Run(root_.path(), {"--verify", "--dir", dir_.string()}); }
  test::ProgramResult Repair(const test::GameData& data) {
    // A data folder, as the install that is repaired was made.
    return Run(root_.path(),
               {"--repair", "--disc1", data.disc1.string(), "--disc2", data.disc2.string(), "--tu",
                data.titleUpdate.string(), "--data", dir_.string()});
  }
  void PlaceInstall() { fs::copy(shared_->path() / "golden", dir_, fs::copy_options::recursive); }

  test::TempFolder root_;
  fs::path dir_ = root_.path() / "Vantrel Recomp";

  static test::TempFolder* shared_;
  static test::GameData* data_;
  static std::map<std::string, std::string>* goldenTree_;
};

test::TempFolder* RepairTest::shared_ = nullptr;
test::GameData* RepairTest::data_ = nullptr;
std::map<std::string, std::string>* RepairTest::goldenTree_ = nullptr;

// The names where two trees differ, to show in a failure.
std::vector<std::string> Differences(const std::map<std::string, std::string>& a,
                                     const std::map<std::string, std::string>& b) {
  std::vector<std::string> names;
  for (const auto& [name, what] : a)
    if (!b.count(name) || b.at(name) != what) names.push_back(name);
  for (const auto& [name, what] : b)
    if (!a.count(name)) names.push_back(name);
  return names;
}

void FlipFirstByte(const fs::path& file) {
  std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
  char byte = 0;
  stream.read(&byte, 1);
  stream.seekp(0);
  byte = static_cast<char>(byte ^ 0x5A);
  stream.write(&byte, 1);
}

struct DamageCase {
  const char* name;
  std::function<void(const fs::path&)> damage;
  // The line the verify names the damage with; empty when the verify passes.
  std::string verifyLine;
  // The repair writes the install again whole, having no list to go by.
  bool wholeAgain = false;
};

TEST_F(RepairTest, EachDamageIsNamedAndRepairedFromTheDiscs) {
  const char* const level = "game/data/one/level7.pak";
  const DamageCase cases[] = {
      {"a file missing", [&](const fs::path& d) { fs::remove(d / level); },
       "Damaged: " + std::string(level) + " (missing)"},
      {"a file cut short", [&](const fs::path& d) { fs::resize_file(d / level, 10); },
       "Damaged: " + std::string(level) + " (wrong size)"},
      {"one byte flipped", [&](const fs::path& d) { FlipFirstByte(d / level); },
       "Damaged: " + std::string(level) + " (wrong content)"},
      {"an HD pack file flipped",
       [](const fs::path& d) {
         FlipFirstByte(d / "game/content_packages/00000002/HDPACK1/textures/wall.dds");
       },
       "Damaged: game/content_packages/00000002/HDPACK1/textures/wall.dds (wrong content)"},
      {"the image damaged", [](const fs::path& d) { FlipFirstByte(d / "game/default.img"); },
       "Damaged: game/default.img (wrong content)"},
      {"the file table missing", [](const fs::path& d) { fs::remove(d / "game/_dvd.layout"); },
       "Damaged: game/_dvd.layout (missing)"},
      {"the game missing", [](const fs::path& d) { fs::remove(d / "vantrel.exe"); }, ""},
      {"a file the player added",
       [](const fs::path& d) { test::WriteText(d / "game/mods/mine.pak", "a mod"); }, ""},
      {"the list damaged", [](const fs::path& d) { test::WriteText(d / "vnr-manifest.txt", "x"); },
       "The install's list of its files (vnr-manifest.txt) is damaged: install again from the "
       "discs.",
       true},
      {"the list missing", [](const fs::path& d) { fs::remove(d / "vnr-manifest.txt"); }, "", true},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    PlaceInstall();
    c.damage(dir_);
    const bool playerFile = fs::exists(dir_ / "game/mods/mine.pak");
    const auto verify = Verify();
    if (!c.verifyLine.empty()) {
      EXPECT_EQ(verify.exitCode, 1) << verify.out;
      EXPECT_THAT(test::Lines(verify.out), Contains(c.verifyLine));
    }
    const auto repair = Repair(*data_);
    EXPECT_EQ(repair.exitCode, 0) << repair.out;
    if (!c.wholeAgain && !c.verifyLine.empty()) {
      EXPECT_THAT(test::Lines(repair.out),
                  Contains("DONE Repaired 1 file in " + dir_.string() + "."));
    }
    // Whole again, and what the player added is still there and never called damaged.
    auto tree = test::TreeWithDigests(dir_);
    if (playerFile) {
      EXPECT_EQ(tree.erase("game/mods/mine.pak"), 1u);
      EXPECT_EQ(tree.erase("game/mods"), 1u);
    }
    EXPECT_THAT(Differences(tree, *goldenTree_), ::testing::IsEmpty());
    const auto after = Verify();
    EXPECT_EQ(after.exitCode, 0) << after.out;
    EXPECT_THAT(after.out, Not(HasSubstr("Damaged:")));
  }
}

// Soon after a verify, a repair takes the verify's word for the files it found whole and that no
// one wrote since, and still finds every file changed after it, even one whose size and
// modification time were put back.
TEST_F(RepairTest, ARepairSoonAfterAVerifyReadsOnlyWhatChangedSince) {
  PlaceInstall();
  // Files written just before a check are not vouched for by it.
  std::this_thread::sleep_for(core::kSettledAge + std::chrono::milliseconds(200));
  const auto verify = Verify();
  ASSERT_EQ(verify.exitCode, 0) << verify.out;
  const fs::path flipped = dir_ / "game/data/one/level7.pak";
  const auto modified = fs::last_write_time(flipped);
  FlipFirstByte(flipped);
  fs::last_write_time(flipped, modified);
  fs::remove(dir_ / "game/data/one/level3.pak");

  const auto repair = Repair(*data_);
  EXPECT_EQ(repair.exitCode, 0) << repair.out;
  const size_t listed = test::Lines(*test::ReadText(dir_ / "vnr-manifest.txt")).size() - 1;
  EXPECT_THAT(test::Lines(repair.out),
              Contains(std::to_string(listed - 2) +
                       " files found whole by a check in the last hour and unchanged since are "
                       "not read again."));
  EXPECT_THAT(test::Lines(repair.out),
              Contains("Damaged: game/data/one/level7.pak (wrong content)"));
  EXPECT_THAT(test::Lines(repair.out), Contains("Damaged: game/data/one/level3.pak (missing)"));
  EXPECT_THAT(test::Lines(repair.out), Contains("DONE Repaired 2 files in " + dir_.string() + "."));
  EXPECT_THAT(Differences(test::TreeWithDigests(dir_), *goldenTree_), ::testing::IsEmpty());
  EXPECT_EQ(Verify().exitCode, 0);
}

TEST_F(RepairTest, AWholeInstallIsLeftAsItIs) {
  PlaceInstall();
  const auto repair = Repair(*data_);
  EXPECT_EQ(repair.exitCode, 0);
  EXPECT_THAT(test::Lines(repair.out),
              Contains("DONE Nothing to repair: every file of the install is whole."));
  EXPECT_EQ(test::TreeWithDigests(dir_), *goldenTree_);
}

TEST_F(RepairTest, DiscsWithOtherBytesAreNamedAndTheInstallIsLeftAsItWas) {
  // Discs of another edition merge into another file table.
  test::GameDataOptions other;
  other.filesPerDisc = 30;
  other.sku1 = other.sku2 = "sku:vantrel-jpn";
  const auto otherData = test::MakeGameData(root_.path() / "other", other);
  PlaceInstall();
  fs::remove(dir_ / "game/_dvd.layout");
  const auto before = test::TreeWithDigests(dir_);
  const auto repair = Repair(otherData);
  EXPECT_EQ(repair.exitCode, 1);
  EXPECT_THAT(test::Lines(repair.out),
              Contains("DONE Repairing game/_dvd.layout failed: the discs' file tables gave other "
                       "bytes than this install was made from."));
  EXPECT_EQ(test::TreeWithDigests(dir_), before);
}

}  // namespace
