// What one run writes into a folder tree, recorded on disk before it is written, so that the run
// can be undone to the last byte, by itself or, after a kill or a power cut, by the next run: the
// files it created are deleted, the files it replaced come back as they were, and the folders it
// made go again once they are empty.
//
// The journal lives in one reserved folder at the root of the tree. A file that a write would
// replace is first moved into that folder under a number, so that no name in the tree ever grows;
// the journal's own file lists every step, each written before the step is taken, so that the
// steps of a killed run can be replayed backwards from it. A run that ends well writes a commit
// record first: from then on the next run finishes the clean-up instead of undoing the run.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace core {

// The reserved folder's name at the root of an install or data folder. No game file has it, and
// nothing from a disc or a package may be written into it.
inline constexpr std::wstring_view kJournalFolder = L".vnr-journal";

// A name below a folder as one line of a record file of ours: UTF-8, with its control bytes and
// '%' written as %XX, so that whatever a disc names its files, a record stays one line.
std::string EscapeName(const std::wstring& name);
// The name back; false for text that no EscapeName wrote.
bool UnescapeName(std::string_view text, std::wstring& name);

// The journal folder of root.
std::wstring JournalFolderOf(const std::wstring& root);

class WriteJournal {
 public:
  WriteJournal() = default;
  ~WriteJournal();
  WriteJournal(const WriteJournal&) = delete;
  WriteJournal& operator=(const WriteJournal&) = delete;

  // Opens a journal for writes under root (a folder that exists) and syncs it to the disk before
  // anything is written. kind names the run ("install", "update") in what a later run reports;
  // madeRoot says that this run created root itself, so that a later run may remove it again.
  // Fails with the system's reason, or when a journal is already there: a run that was killed
  // must be rolled back first (RecoverJournal).
  bool Start(const std::wstring& root, std::string_view kind, bool madeRoot, std::string& error);
  bool started() const { return journal_.IsOpen(); }

  // Call before a file is created or replaced at path, a path below root. Whatever stands there
  // already (a file or a link; a folder is left alone, and the write then fails on it) is first
  // moved into the journal folder, so that Undo can put it back; a second write of the same path
  // in one run leaves the run's own first file where it is. False, with error and nothing
  // changed, when the path is not below root, lies in the journal folder, or the file there
  // cannot be moved aside: the caller must not write then.
  bool BeforeWrite(const std::wstring& path, std::string& error);
  bool BeforeWrite(const std::wstring& path);

  // Creates folder (below root) and its missing parents, parents first, each recorded before it
  // is made. Failures are silent, as the next write into the folder reports them; a folder in the
  // journal folder is never made.
  void EnsureFolder(const std::wstring& folder);

  // Takes back one write of this run that failed (a launcher copy that could not be made): the
  // new file goes and the original, when there was one, is back in its place, so that committing
  // the run keeps the old file rather than losing it. True when it is back.
  bool Revert(const std::wstring& path);

  // Every path handed to BeforeWrite, and every folder EnsureFolder made, in order.
  const std::vector<std::wstring>& written() const { return written_; }
  const std::vector<std::wstring>& createdFolders() const { return createdFolders_; }

  // Deletes every file written, last first, puts back every file moved aside, and removes the
  // created folders that nothing but empty folders is left in. True when the tree is as it was.
  // Otherwise stranded receives each original that could not be put back, as "<its path> (in
  // <the journal folder>)", and the journal stays on disk for the next run to try again.
  bool Undo(std::vector<std::string>* stranded = nullptr);
  // Keeps what the run wrote: the commit record first, then the files moved aside go. False only
  // when the commit record could not be written; the run is then undone instead.
  bool Keep(std::string& error);

  // One step of a run, as the journal file holds it.
  struct Record {
    enum class Kind { MadeRoot, Folder, Aside, File, Back, Commit };
    Kind kind;
    std::wstring relative;  // below root
    unsigned slot = 0;      // Aside: the number the original waits under
  };

 private:
  bool Append(const Record& record, bool durable);
  bool Relative(const std::wstring& path, std::wstring& relative, std::string& error) const;
  void Finish();

  std::vector<Record> records_;
  std::wstring root_;
  std::string kind_;
  std::wstring folder_;
  platform::File journal_;
  std::vector<std::wstring> written_;
  std::set<std::wstring> seen_;
  std::vector<std::wstring> createdFolders_;
  unsigned asides_ = 0;
};

// What the next run found of a run that did not end.
struct Recovery {
  enum class Outcome {
    // No journal: the last run ended on its own.
    None,
    // The killed run was undone: the tree is as it was before it.
    RolledBack,
    // The killed run had committed: its clean-up was finished.
    Finished,
    // Some originals could not be put back; the journal is kept for the next try.
    Incomplete,
  };
  Outcome outcome = Outcome::None;
  std::string kind;       // the killed run's kind, as given to Start
  bool madeRoot = false;  // the killed run created root itself
  std::vector<std::string> stranded;
};

// Replays a journal that a killed run left under root. Call it only while no other run can
// write there (holding the folder's lock).
Recovery RecoverJournal(const std::wstring& root);

}  // namespace core
