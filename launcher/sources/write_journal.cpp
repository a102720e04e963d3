#include "sources/write_journal.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <utility>

#include "core/test_park.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace core {
namespace {

using Record = WriteJournal::Record;

constexpr wchar_t kJournalFile[] = L"journal";
constexpr char kHeader[] = "vnr-journal 1 ";
// A journal is a few hundred bytes a file of the install: far below this.
constexpr uint64_t kJournalLimit = 1ull << 30;

std::wstring SlotPath(const std::wstring& folder, unsigned slot) {
  return folder + platform::kSep + std::to_wstring(slot);
}

std::string RecordLine(const Record& record) {
  switch (record.kind) {
    case Record::Kind::MadeRoot:
      return "root\n";
    case Record::Kind::Folder:
      return "dir " + EscapeName(record.relative) + "\n";
    case Record::Kind::Aside:
      return "aside " + std::to_string(record.slot) + " " + EscapeName(record.relative) + "\n";
    case Record::Kind::File:
      return "file " + EscapeName(record.relative) + "\n";
    case Record::Kind::Back:
      return "back " + EscapeName(record.relative) + "\n";
    case Record::Kind::Commit:
      return "commit\n";
  }
  return std::string();
}

// One line of the journal file; false for a line that no run of ours wrote.
bool ParseRecord(std::string_view line, Record& record) {
  const auto named = [&](std::string_view word, Record::Kind kind) {
    if (line.substr(0, word.size()) != word) return false;
    record.kind = kind;
    return UnescapeName(line.substr(word.size()), record.relative);
  };
  if (line == "root") {
    record.kind = Record::Kind::MadeRoot;
    return true;
  }
  if (line == "commit") {
    record.kind = Record::Kind::Commit;
    return true;
  }
  if (named("dir ", Record::Kind::Folder) || named("file ", Record::Kind::File) ||
      named("back ", Record::Kind::Back))
    return true;
  if (line.substr(0, 6) != "aside ") return false;
  const size_t space = line.find(' ', 6);
  if (space == std::string_view::npos || space == 6) return false;
  unsigned slot = 0;
  for (const char c : line.substr(6, space - 6)) {
    if (c < '0' || c > '9' || slot > 100000000) return false;
    slot = slot * 10 + static_cast<unsigned>(c - '0');
  }
  record.kind = Record::Kind::Aside;
  record.slot = slot;
  return UnescapeName(line.substr(space + 1), record.relative);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A file's write was taken back: its original is in place again, and neither step is undone.
void DropTakenBack(std::vector<Record>& records, const std::wstring& relative) {
  std::erase_if(records, [&](const Record& record) {
    return (record.kind == Record::Kind::File || record.kind == Record::Kind::Aside) &&
           record.relative == relative;
  });
}

// The kind and the records of a journal file. A last line without its line feed was being written
// when the run was stopped: the step it announced was never taken, so it is left out.
bool ReadJournal(const std::wstring& path, std::string& kind, std::vector<Record>& records) {
  std::string text;
  if (!platform::ReadWholeFile(path, text, kJournalLimit)) return false;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string_view line(text.data() + start, end - start);
    if (start == 0) {
      if (line.substr(0, sizeof kHeader - 1) != kHeader) return false;
      kind = line.substr(sizeof kHeader - 1);
      continue;
    }
    Record record;
    if (!ParseRecord(line, record)) return false;
    if (record.kind == Record::Kind::Back)
      DropTakenBack(records, record.relative);
    else
      records.push_back(std::move(record));
  }
  return true;
}

// Removes folder when nothing but empty folders is left below it. Only called on folders a run
// created, so whatever is inside them came from that run too.
void RemoveEmptyTree(const std::wstring& folder) {
  std::vector<platform::DirEntry> children;
  if (platform::ListDir(folder, children))
    for (const auto& child : children)
      if (child.isDir && !child.isLink) RemoveEmptyTree(folder + platform::kSep + child.name);
  platform::RemoveDir(folder);
}

std::wstring Below(const std::wstring& root, const std::wstring& relative) {
  return root + platform::kSep + relative;
}

// The steps of a run taken back, last first. Returns the asides whose originals could not be put
// back; everything else is as it was before the run. Taking the same steps back a second time (the
// run that took them back was killed too) changes nothing more: a file whose original is no
// longer under its number is that original, put back already or never moved.
std::vector<Record> Rewind(const std::wstring& root, const std::wstring& folder,
                           const std::vector<Record>& records) {
  std::map<std::wstring, unsigned> slots;
  for (const Record& record : records)
    if (record.kind == Record::Kind::Aside) slots[record.relative] = record.slot;
  const auto original = [&](const std::wstring& relative) {
    const auto it = slots.find(relative);
    return it == slots.end() ? std::wstring() : SlotPath(folder, it->second);
  };
  std::vector<Record> stranded;
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    const std::wstring path = Below(root, it->relative);
    switch (it->kind) {
      case Record::Kind::File: {
        const std::wstring waiting = original(it->relative);
        if (waiting.empty() || platform::KindOf(waiting, false) != platform::FileKind::Missing)
          platform::RemoveFile(path);
        break;
      }
      case Record::Kind::Folder:
        RemoveEmptyTree(path);
        break;
      case Record::Kind::Aside: {
        // No original under the number: the run stopped before it moved one, and the file is
        // still in its place.
        const std::wstring slot = SlotPath(folder, it->slot);
        if (platform::KindOf(slot, false) == platform::FileKind::Missing) break;
        if (!platform::Rename(slot, path)) stranded.push_back(*it);
        break;
      }
      case Record::Kind::MadeRoot:
      case Record::Kind::Back:
      case Record::Kind::Commit:
        break;
    }
  }
  return stranded;
}

// After a commit the originals are no longer wanted.
void DropOriginals(const std::wstring& folder, const std::vector<Record>& records) {
  for (const Record& record : records) {
    if (record.kind != Record::Kind::Aside) continue;
    platform::RemoveFile(SlotPath(folder, record.slot));
    ParkIfAsked("original-dropped");
  }
}

std::string StrandedText(const std::wstring& root, const std::wstring& folder,
                         const Record& record) {
  return platform::WideToUtf8(Below(root, record.relative)) + " (in " +
         platform::WideToUtf8(SlotPath(folder, record.slot)) + ")";
}

// Leaves a journal of only the asides still to be put back, for the next run to try again.
void KeepStranded(const std::wstring& path, std::string_view kind,
                  const std::vector<Record>& stranded) {
  std::string text = std::string(kHeader) + std::string(kind) + "\n";
  for (auto it = stranded.rbegin(); it != stranded.rend(); ++it) text += RecordLine(*it);
  platform::WriteFileAtomic(path, text);
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

// The journal folder is the run's own: what a disc or a package names there is refused, in any
// letter case, as the file systems of Windows do not tell the cases apart.
bool InJournalFolder(const std::wstring& relative) {
  return SameName(std::wstring_view(relative).substr(0, relative.find(platform::kSep)),
                  kJournalFolder);
}

}  // namespace

std::string EscapeName(const std::wstring& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char c : platform::PathToUtf8(name)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '%') {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 15];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

bool UnescapeName(std::string_view text, std::wstring& name) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  name = platform::Utf8ToWide(bytes);
  return !name.empty();
}

std::wstring JournalFolderOf(const std::wstring& root) {
  return platform::JoinPath(root, kJournalFolder);
}

WriteJournal::~WriteJournal() { journal_.Close(); }

bool WriteJournal::Start(const std::wstring& root, std::string_view kind, bool madeRoot,
                         std::string& error) {
  root_ = root;
  kind_ = kind;
  while (root_.size() > 1 && root_.back() == platform::kSep && !platform::IsVolumeRoot(root_))
    root_.pop_back();
  folder_ = JournalFolderOf(root_);
  const std::wstring path = folder_ + platform::kSep + kJournalFile;
  if (platform::CreateDir(folder_) == platform::DirCreate::Failed) {
    error = platform::LastErrorReason();
    return false;
  }
  if (platform::PathExists(path)) {
    error = "an interrupted run left its journal in " + platform::WideToUtf8(folder_);
    return false;
  }
  const std::string header = std::string(kHeader) + std::string(kind) + "\n";
  if (!journal_.Create(path) || !journal_.Write(header.data(), header.size()) ||
      (madeRoot && !Append({Record::Kind::MadeRoot, {}}, false)) || !journal_.Flush()) {
    error = platform::LastErrorReason();
    journal_.Close();
    platform::RemoveFile(path);
    return false;
  }
  return true;
}

bool WriteJournal::Append(const Record& record, bool durable) {
  const std::string line = RecordLine(record);
  if (!journal_.Write(line.data(), line.size())) return false;
  records_.push_back(record);
  return !durable || journal_.Flush();
}

bool WriteJournal::Relative(const std::wstring& path, std::wstring& relative,
                            std::string& error) const {
  const bool below = path.size() > root_.size() + 1 && path.compare(0, root_.size(), root_) == 0 &&
                     path[root_.size()] == platform::kSep;
  if (!started() || !below) {
    error = "not inside " + platform::WideToUtf8(root_);
    return false;
  }
  relative = path.substr(root_.size() + 1);
  while (!relative.empty() && relative.front() == platform::kSep) relative.erase(0, 1);
  if (relative.empty() || InJournalFolder(relative)) {
    error = "unsafe file name: " + platform::WideToUtf8(relative) + " is the install's own journal";
    return false;
  }
  return true;
}

bool WriteJournal::BeforeWrite(const std::wstring& path) {
  std::string ignored;
  return BeforeWrite(path, ignored);
}

bool WriteJournal::BeforeWrite(const std::wstring& path, std::string& error) {
  if (seen_.count(path) != 0) return true;
  std::wstring relative;
  if (!Relative(path, relative, error)) return false;
  const platform::FileKind kind = platform::KindOf(path, false);
  if (kind != platform::FileKind::Missing && kind != platform::FileKind::Directory) {
    // The record reaches the disk before the move: a run stopped between the two leaves a record
    // of a move that never happened, which the undo recognises, never a file that nobody knows of.
    // A number is never given twice, whether its move then happens or not.
    const Record aside{Record::Kind::Aside, relative, ++asides_};
    if (!Append(aside, true)) {
      error = "cannot write the journal: " + platform::LastErrorReason();
      return false;
    }
    if (!platform::Rename(path, SlotPath(folder_, aside.slot))) {
      error = "the file there could not be moved aside: " + platform::LastErrorReason();
      return false;
    }
    ParkIfAsked("moved-aside");
  }
  if (!Append({Record::Kind::File, relative}, false)) {
    error = "cannot write the journal: " + platform::LastErrorReason();
    return false;
  }
  seen_.insert(path);
  written_.push_back(path);
  return true;
}

bool WriteJournal::Revert(const std::wstring& path) {
  std::wstring relative;
  std::string ignored;
  if (seen_.count(path) == 0 || !Relative(path, relative, ignored)) return false;
  const auto aside = std::find_if(records_.begin(), records_.end(), [&](const Record& record) {
    return record.kind == Record::Kind::Aside && record.relative == relative;
  });
  const std::wstring slot = aside != records_.end() ? SlotPath(folder_, aside->slot) : L"";
  if (!Append({Record::Kind::Back, relative}, true)) return false;
  records_.pop_back();
  platform::RemoveFile(path);
  const bool back = slot.empty() || platform::Rename(slot, path);
  DropTakenBack(records_, relative);
  seen_.erase(path);
  std::erase(written_, path);
  return back;
}

void WriteJournal::EnsureFolder(const std::wstring& folder) {
  std::vector<std::wstring> missing;
  for (std::wstring at = folder; at.size() > root_.size() && !platform::PathExists(at);
       at = platform::ParentPath(at))
    missing.push_back(at);
  std::string ignored;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    std::wstring relative;
    if (!Relative(*it, relative, ignored) || !Append({Record::Kind::Folder, relative}, false))
      return;
    if (platform::CreateDir(*it) != platform::DirCreate::Created) return;
    createdFolders_.push_back(*it);
  }
}

bool WriteJournal::Undo(std::vector<std::string>* stranded) {
  if (!started()) return true;
  journal_.Close();
  const std::vector<Record> left = Rewind(root_, folder_, records_);
  if (!left.empty()) {
    KeepStranded(folder_ + platform::kSep + kJournalFile, kind_, left);
    if (stranded != nullptr)
      for (const Record& record : left) stranded->push_back(StrandedText(root_, folder_, record));
    records_.clear();
    return false;
  }
  Finish();
  return true;
}

bool WriteJournal::Keep(std::string& error) {
  if (!started()) return true;
  if (!Append({Record::Kind::Commit, {}}, true)) {
    error = "cannot write the journal: " + platform::LastErrorReason();
    return false;
  }
  journal_.Close();
  ParkIfAsked("committed");
  DropOriginals(folder_, records_);
  Finish();
  return true;
}

void WriteJournal::Finish() {
  journal_.Close();
  platform::RemoveFile(folder_ + platform::kSep + kJournalFile);
  // The lock file of the folder's writer may still be in there; the writer removes the folder.
  platform::RemoveDir(folder_);
  records_.clear();
  written_.clear();
  seen_.clear();
  createdFolders_.clear();
  asides_ = 0;
}

Recovery RecoverJournal(const std::wstring& root) {
  Recovery recovery;
  const std::wstring folder = JournalFolderOf(root);
  const std::wstring path = folder + platform::kSep + kJournalFile;
  if (!platform::PathExists(path)) return recovery;
  std::vector<Record> records;
  if (!ReadJournal(path, recovery.kind, records)) {
    // Not a journal any run of ours wrote: nothing is replayed from it, and it stays.
    recovery.outcome = Recovery::Outcome::Incomplete;
    recovery.stranded.push_back(platform::WideToUtf8(path) + " (unreadable)");
    return recovery;
  }
  bool committed = false, acted = false;
  for (const Record& record : records) {
    if (record.kind == Record::Kind::Commit) committed = true;
    if (record.kind == Record::Kind::MadeRoot)
      recovery.madeRoot = true;
    else
      acted = true;
  }
  if (committed) {
    DropOriginals(folder, records);
    recovery.outcome = Recovery::Outcome::Finished;
  } else {
    const std::vector<Record> left = Rewind(root, folder, records);
    for (const Record& record : left)
      recovery.stranded.push_back(StrandedText(root, folder, record));
    if (!left.empty()) {
      KeepStranded(path, recovery.kind, left);
      recovery.outcome = Recovery::Outcome::Incomplete;
      return recovery;
    }
    recovery.outcome = acted ? Recovery::Outcome::RolledBack : Recovery::Outcome::None;
  }
  platform::RemoveFile(path);
  platform::RemoveDir(folder);
  return recovery;
}

}  // namespace core
