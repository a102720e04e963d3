// The journal that lets an install be undone, by the run itself or by the next run after a kill:
// what was there before comes back byte for byte, what the run made goes, and nothing of the
// journal's own is left behind either way.
#include "sources/write_journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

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
    if (it->is_symlink())
      listing[name] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_directory())
      listing[name] = "<folder>";
    else
      listing[name] = test::ReadText(it->path()).value_or("<unreadable>");
  }
  return listing;
}

class WriteJournalTest : public ::testing::Test {
 protected:
  // A folder as a user or an earlier install left it: a file, a link that leads nowhere, a folder
  // with a file in it, and a file whose name a journal beside its files might once have used.
  void SetUp() override {
    test::WriteText(root() / "old.txt", "old content");
    fs::create_symlink("nowhere", root() / "link");
    test::WriteText(root() / "kept/inside.txt", "inside");
    test::WriteText(root() / "kept/.inside.txt.vnr-replaced", "a disc file of that name");
  }
  fs::path root() const { return folder_.path() / "install"; }
  std::wstring At(const std::string& name) const { return (root() / name).wstring(); }

  void Start(WriteJournal& journal) {
    std::string error;
    ASSERT_TRUE(journal.Start(root().wstring(), "install", false, error)) << error;
  }
  void Write(WriteJournal& journal, const std::string& name, const std::string& text) {
    std::string error;
    ASSERT_TRUE(journal.BeforeWrite(At(name), error)) << name << ": " << error;
    test::WriteText(root() / name, text);
  }

  // What a run does, one step at a time: a new file over each old name, a new file in a new
  // folder, and a new file under the name that looks like a journal's.
  std::vector<std::function<void(WriteJournal&)>> RunSteps() {
    return {
        [this](WriteJournal& j) { Write(j, "old.txt", "new old.txt"); },
        [this](WriteJournal& j) { Write(j, "link", "new link"); },
        [this](WriteJournal& j) { Write(j, "new.txt", "new new.txt"); },
        [this](WriteJournal& j) { j.EnsureFolder(At("made/deeper")); },
        [this](WriteJournal& j) { Write(j, "made/deeper/file", "made"); },
        [this](WriteJournal& j) { Write(j, "kept/inside.txt", "new inside"); },
        [this](WriteJournal& j) { Write(j, "kept/.inside.txt.vnr-replaced", "new disc file"); },
    };
  }
  void WriteRun(WriteJournal& journal) {
    for (const auto& step : RunSteps()) step(journal);
  }
  bool NoJournalLeft() const { return !fs::exists(root() / ".vnr-journal"); }

  test::TempFolder folder_;
};

TEST_F(WriteJournalTest, UndoPutsBackWhatWasThereAndRemovesWhatTheRunMade) {
  const auto before = Listing(root());
  WriteJournal journal;
  Start(journal);
  WriteRun(journal);
  // A link is moved aside as a link: the write never followed it out of the folder.
  EXPECT_FALSE(fs::exists(folder_.path() / "install/nowhere"));
  EXPECT_TRUE(journal.Undo());
  EXPECT_EQ(Listing(root()), before);
  EXPECT_TRUE(NoJournalLeft());
}

TEST_F(WriteJournalTest, KeepLeavesTheRunsFilesAndDropsTheOldOnes) {
  WriteJournal journal;
  Start(journal);
  WriteRun(journal);
  std::string error;
  ASSERT_TRUE(journal.Keep(error)) << error;
  // A file named like a private copy of another is the run's own file and stays.
  EXPECT_EQ(Listing(root()), (std::map<std::string, std::string>{
                                 {"kept", "<folder>"},
                                 {"kept/.inside.txt.vnr-replaced", "new disc file"},
                                 {"kept/inside.txt", "new inside"},
                                 {"link", "new link"},
                                 {"made", "<folder>"},
                                 {"made/deeper", "<folder>"},
                                 {"made/deeper/file", "made"},
                                 {"new.txt", "new new.txt"},
                                 {"old.txt", "new old.txt"},
                             }));
}

TEST_F(WriteJournalTest, ARunStoppedAfterAnyStepIsRolledBackByTheNext) {
  const auto before = Listing(root());
  const size_t steps = RunSteps().size();
  for (size_t taken = 0; taken <= steps; ++taken) {
    SCOPED_TRACE(taken);
    {
      WriteJournal journal;
      Start(journal);
      const auto run = RunSteps();
      for (size_t step = 0; step < taken; ++step) run[step](journal);
      // The journal goes without a word, as with a kill: only what is on disk is left.
    }
    const Recovery recovery = RecoverJournal(root().wstring());
    EXPECT_EQ(recovery.outcome,
              taken == 0 ? Recovery::Outcome::None : Recovery::Outcome::RolledBack);
    EXPECT_EQ(recovery.kind, "install");
    EXPECT_EQ(Listing(root()), before);
    EXPECT_TRUE(NoJournalLeft());
  }
}

TEST_F(WriteJournalTest, ARollBackStoppedHalfWayIsFinishedByTheNext) {
  const auto before = Listing(root());
  {
    WriteJournal journal;
    Start(journal);
    WriteRun(journal);
  }
  // The run that rolled it back was killed too, right after it had put the first original back.
  fs::remove(root() / "old.txt");
  fs::rename(root() / ".vnr-journal/1", root() / "old.txt");
  EXPECT_EQ(RecoverJournal(root().wstring()).outcome, Recovery::Outcome::RolledBack);
  EXPECT_EQ(Listing(root()), before);
  EXPECT_TRUE(NoJournalLeft());
}

TEST_F(WriteJournalTest, ARunStoppedAfterItsCommitIsFinishedByTheNext) {
  {
    WriteJournal journal;
    Start(journal);
    WriteRun(journal);
    // The commit record reached the disk; the run was stopped before it dropped the originals.
    std::ofstream(root() / ".vnr-journal/journal", std::ios::app) << "commit\n";
  }
  const Recovery recovery = RecoverJournal(root().wstring());
  EXPECT_EQ(recovery.outcome, Recovery::Outcome::Finished);
  EXPECT_EQ(test::ReadText(root() / "old.txt"), "new old.txt");
  EXPECT_EQ(test::ReadText(root() / "made/deeper/file"), "made");
  EXPECT_TRUE(NoJournalLeft());
}

TEST_F(WriteJournalTest, AMoveThatNeverHappenedLeavesTheFileInItsPlace) {
  // Stopped between the record of a move and the move itself, and with half a record written.
  fs::create_directories(root() / ".vnr-journal");
  std::ofstream(root() / ".vnr-journal/journal")
      << "vnr-journal 1 update\naside 1 old.txt\nfile old";
  const Recovery recovery = RecoverJournal(root().wstring());
  EXPECT_EQ(recovery.outcome, Recovery::Outcome::RolledBack);
  EXPECT_EQ(test::ReadText(root() / "old.txt"), "old content");
  EXPECT_TRUE(NoJournalLeft());
}

TEST_F(WriteJournalTest, AnOriginalThatCannotBePutBackIsNamedAndTriedAgainLater) {
  WriteJournal journal;
  Start(journal);
  Write(journal, "kept/inside.txt", "new inside");
  Write(journal, "old.txt", "new old.txt");
  // Something takes the old name meanwhile, as a folder with a file in it: nothing can be put
  // back onto it, while the other file goes back as usual.
  fs::remove(root() / "old.txt");
  test::WriteText(root() / "old.txt/blocker", "x");
  std::vector<std::string> stranded;
  EXPECT_FALSE(journal.Undo(&stranded));
  ASSERT_EQ(stranded.size(), 1u);
  EXPECT_EQ(stranded[0],
            (root() / "old.txt").string() + " (in " + (root() / ".vnr-journal/2").string() + ")");
  EXPECT_EQ(test::ReadText(root() / "kept/inside.txt"), "inside");
  // The journal stays for the next run, which puts back only what is still missing.
  fs::remove_all(root() / "old.txt");
  const Recovery recovery = RecoverJournal(root().wstring());
  EXPECT_EQ(recovery.outcome, Recovery::Outcome::RolledBack);
  EXPECT_EQ(test::ReadText(root() / "old.txt"), "old content");
  EXPECT_EQ(test::ReadText(root() / "kept/inside.txt"), "inside");
  EXPECT_TRUE(NoJournalLeft());
}

TEST_F(WriteJournalTest, ASecondWriteOfOnePathKeepsTheOriginalAside) {
  // The image build copies the executable of one disc, then perhaps of the other, to one name:
  // the second copy must not take the first for the user's file.
  WriteJournal journal;
  Start(journal);
  Write(journal, "old.txt", "first copy");
  Write(journal, "old.txt", "second copy");
  EXPECT_TRUE(journal.Undo());
  EXPECT_EQ(test::ReadText(root() / "old.txt"), "old content");
}

TEST_F(WriteJournalTest, AWriteTakenBackKeepsTheOriginalThroughTheCommit) {
  WriteJournal journal;
  Start(journal);
  Write(journal, "old.txt", "a copy that failed half way");
  Write(journal, "new.txt", "new");
  EXPECT_TRUE(journal.Revert(At("old.txt")));
  std::string error;
  ASSERT_TRUE(journal.Keep(error)) << error;
  EXPECT_EQ(test::ReadText(root() / "old.txt"), "old content");
  EXPECT_EQ(test::ReadText(root() / "new.txt"), "new");
  EXPECT_TRUE(NoJournalLeft());
}

TEST_F(WriteJournalTest, AFolderInTheWayStaysWithEverythingInIt) {
  // A folder is not moved: the write then fails on it, and undoing the run touches nothing in it.
  const auto before = Listing(root());
  WriteJournal journal;
  Start(journal);
  EXPECT_TRUE(journal.BeforeWrite(At("kept")));
  EXPECT_TRUE(journal.Undo());
  EXPECT_EQ(Listing(root()), before);
}

TEST_F(WriteJournalTest, RefusesWhatIsNotItsOwnToWrite) {
  WriteJournal journal;
  Start(journal);
  for (const std::string name : {".vnr-journal/1", ".VNR-Journal/journal", ".vnr-journal"}) {
    std::string error;
    EXPECT_FALSE(journal.BeforeWrite(At(name), error)) << name;
    EXPECT_NE(error.find("the install's own journal"), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(journal.BeforeWrite((folder_.path() / "outside").wstring(), error));
  journal.EnsureFolder(At(".vnr-journal/made"));
  EXPECT_FALSE(fs::exists(root() / ".vnr-journal/made"));
  // A journal already there belongs to a run that has not been rolled back.
  WriteJournal second;
  EXPECT_FALSE(second.Start(root().wstring(), "install", false, error));
}

TEST_F(WriteJournalTest, ALongNameIsReplacedAndPutBackWithoutGrowing) {
  // The longest name the file system takes: a private name beside it could not be longer.
  const std::string longest(255, 'n');
  test::WriteText(root() / longest, "long");
  WriteJournal journal;
  Start(journal);
  Write(journal, longest, "new long");
  EXPECT_TRUE(journal.Undo());
  EXPECT_EQ(test::ReadText(root() / longest), "long");
}

}  // namespace
}  // namespace core
