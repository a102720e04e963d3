// The journal that lets an install be undone: what was there before comes back byte for byte, what
// the run made goes, and nothing of the journal's own is left behind either way.
#include "sources/write_journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/temp_folder.h"

namespace core {
namespace {

namespace fs = std::filesystem;

// Every name below root: files with their content, folders as "<folder>", links as where they lead.
std::map<std::string, std::string> Listing(const fs::path& root) {
  std::map<std::string, std::string> listing;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = fs::relative(it->path(), root).string();
    if (it->is_symlink()) listing[name] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_directory()) listing[name] = "<folder>";
    else listing[name] = test::ReadText(it->path()).value_or("<unreadable>");
  }
  return listing;
}

class WriteJournalTest : public ::testing::Test {
 protected:
  // A folder as a user or an earlier install left it: a file, a link that leads nowhere, a folder
  // with a file in it.
  void SetUp() override {
    test::WriteText(root() / "old.txt", "old content");
    fs::create_symlink("nowhere", root() / "link");
    test::WriteText(root() / "kept/inside.txt", "inside");
  }
  fs::path root() const { return folder_.path() / "install"; }
  std::wstring At(const std::string& name) const { return (root() / name).wstring(); }

  // What a run writes: a new file over each old name, a new file in a new folder.
  void WriteRun(WriteJournal& journal) {
    for (const char* name : {"old.txt", "link", "new.txt"}) {
      ASSERT_TRUE(journal.BeforeWrite(At(name))) << name;
      test::WriteText(root() / name, std::string("new ") + name);
    }
    ASSERT_TRUE(fs::create_directory(root() / "made"));
    journal.createdDirs()->push_back(At("made"));
    ASSERT_TRUE(fs::create_directories(root() / "made/deeper"));
    ASSERT_TRUE(journal.BeforeWrite(At("made/deeper/file")));
    test::WriteText(root() / "made/deeper/file", "made");
  }

  test::TempFolder folder_;
};

TEST_F(WriteJournalTest, UndoPutsBackWhatWasThereAndRemovesWhatTheRunMade) {
  const auto before = Listing(root());
  WriteJournal journal;
  WriteRun(journal);
  // A link is moved aside as a link: the write never followed it out of the folder.
  EXPECT_FALSE(fs::exists(folder_.path() / "install/nowhere"));
  journal.Undo();
  EXPECT_EQ(Listing(root()), before);
}

TEST_F(WriteJournalTest, KeepLeavesTheRunsFilesAndDropsTheOldOnes) {
  WriteJournal journal;
  WriteRun(journal);
  journal.Keep();
  EXPECT_EQ(Listing(root()), (std::map<std::string, std::string>{
                                 {"kept", "<folder>"},
                                 {"kept/inside.txt", "inside"},
                                 {"link", "new link"},
                                 {"made", "<folder>"},
                                 {"made/deeper", "<folder>"},
                                 {"made/deeper/file", "made"},
                                 {"new.txt", "new new.txt"},
                                 {"old.txt", "new old.txt"},
                             }));
}

TEST_F(WriteJournalTest, ASecondWriteOfOnePathKeepsTheOriginalAside) {
  // The image build copies the executable of one disc, then perhaps of the other, to one name:
  // the second copy must not take the first for the user's file.
  WriteJournal journal;
  ASSERT_TRUE(journal.BeforeWrite(At("old.txt")));
  test::WriteText(root() / "old.txt", "first copy");
  ASSERT_TRUE(journal.BeforeWrite(At("old.txt")));
  test::WriteText(root() / "old.txt", "second copy");
  journal.Undo();
  EXPECT_EQ(test::ReadText(root() / "old.txt"), "old content");
  EXPECT_EQ(Listing(root()).size(), 4u);
}

TEST_F(WriteJournalTest, AFolderInTheWayStaysWithEverythingInIt) {
  // A folder is not moved: the write then fails on it, and undoing the run touches nothing in it.
  const auto before = Listing(root());
  WriteJournal journal;
  EXPECT_TRUE(journal.BeforeWrite(At("kept")));
  journal.Undo();
  EXPECT_EQ(Listing(root()), before);
}

}  // namespace
}  // namespace core
