// What one run writes into a folder tree, recorded before it is written, so that the run can be
// undone to the last byte: the files it created are deleted, the files it replaced come back as
// they were, and the folders it made go again once they are empty.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace core {

class WriteJournal {
 public:
  WriteJournal() = default;
  WriteJournal(const WriteJournal&) = delete;
  WriteJournal& operator=(const WriteJournal&) = delete;

  // Call before a file is created or replaced at path. Whatever stands there already (a file or a
  // link; a folder is left alone, and the write then fails on it) is first moved aside under a
  // private name in the same folder, so that Undo can put it back; a second write of the same
  // path in one run leaves the run's own first file where it is. False, with nothing changed, when
  // the file there cannot be moved aside: the caller must not write then.
  bool BeforeWrite(const std::wstring& path);

  // The list that EnsureDirectory fills with the folders it creates for this run.
  std::vector<std::wstring>* createdDirs() { return &createdDirs_; }
  // Every path handed to BeforeWrite, in order.
  const std::vector<std::wstring>& written() const { return written_; }

  // Deletes every file written, last first, puts back every file moved aside, and removes the
  // created folders that nothing but empty folders is left in. The journal is empty afterwards.
  void Undo();
  // Keeps what the run wrote: the files moved aside are deleted. The journal is empty afterwards.
  void Keep();

 private:
  void Clear();

  std::vector<std::wstring> written_;
  std::set<std::wstring> seen_;
  // (the original path, the private name it waits under)
  std::vector<std::pair<std::wstring, std::wstring>> movedAside_;
  std::vector<std::wstring> createdDirs_;
};

}  // namespace core
