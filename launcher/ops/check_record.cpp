/*
 * Remembers which files a full check read and found whole, so that a later run can skip reading
 * them. HashWithStamp yields a digest together with a stamp when the file was settled;
 * CheckedFiles built from such results go to WriteCheckRecord, which saves them as text under a
 * name taken from the folder's identity. FilesStillWhole goes the other way: it loads that text,
 * drops it when its age is wrong, and compares each entry with the recorded digest and the stamp
 * on disk now. A failure on that side only makes the answer smaller, which costs a read.
 * CheckRecordText and ParseCheckRecord share one field order and must change together.
 */
#include "ops/check_record.h"

#include <charconv>
#include <map>

#include "core/locations.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace core {
namespace {

using Clock = std::chrono::system_clock;

// The closing space belongs to the prefix: the seconds begin right after it. A record that starts
// with any other word fails to parse and is ignored as a whole.
constexpr std::string_view kFormatWord = "vnr-checked 1 ";
// A record is about 150 bytes a file: far below this.
constexpr uint64_t kRecordLimit = 256ull << 20;

int64_t NanosecondsOf(Clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& number) {
  // from_chars skips no leading spaces and stops at the first character that does not fit, so the
  // test on end is what refuses "12x"; a number too large for the type comes back as an error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The fields of a line, split at its first count spaces; the last field is the rest of the line.
std::vector<std::string_view> SplitFields(std::string_view line, size_t count) {
  std::vector<std::string_view> fields;
  for (size_t i = 0; i < count; ++i) {
    const size_t space = line.find(' ');
    // Too few spaces give an empty list, which ParseLine refuses by its count. With count 6, a
    // path such as "a b.txt" stays whole as the seventh field.
    if (space == std::string_view::npos) return {};
    fields.push_back(line.substr(0, space));
    line.remove_prefix(space + 1);
  }
  fields.push_back(line);
  return fields;
}

std::optional<CheckedFile> ParseLine(std::string_view line) {
  const std::vector<std::string_view> fields = SplitFields(line, 6);
  CheckedFile file;
  // The count is tested first, as the tests after it index up to fields[6]. The fields are views
  // into line, so the digest is copied out below.
  if (fields.size() != 7 || !IsDigestText(fields[0]) ||
      !ParseNumber(fields[1], file.stamp.identity.volume) ||
      !ParseNumber(fields[2], file.stamp.identity.node) ||
      !ParseNumber(fields[3], file.stamp.size) || !ParseNumber(fields[4], file.stamp.modifiedNs) ||
      !ParseNumber(fields[5], file.stamp.changedNs) || !ParseListedPath(fields[6], file.relative))
    return std::nullopt;
  file.digest = std::string(fields[0]);
  return file;
}

std::wstring RecordsFolder() { return UserDataDir() + platform::NativePath(L"/checks"); }

// A record past its life vouches for nothing: the records of installs long gone do not pile up.
void RemoveOutlivedRecords() {
  std::vector<platform::DirEntry> entries;
  if (!platform::ListDir(RecordsFolder(), entries)) return;
  // The age here is the record file's own modification time, not the seconds in its first line, so
  // no record has to be opened.
  const int64_t oldest = NanosecondsOf(Clock::now() - kCheckRecordLife);
  for (const platform::DirEntry& entry : entries) {
    const std::wstring path = platform::JoinPath(RecordsFolder(), entry.name);
    platform::FileStamp stamp;
    if (entry.isRegular && platform::GetFileStamp(path, stamp) && stamp.modifiedNs < oldest)
      platform::RemoveFile(path);
  }
}

}  // namespace

StampedHash HashWithStamp(const std::wstring& path, const std::atomic<bool>* cancel,
                          const std::function<void(size_t)>& onBlock) {
  StampedHash hashed;
  // Taken before the first stamp, so that time spent reading does not make a fresh change look
  // settled. With a read starting at second 100 and an age of 3, a change at 96 is settled, while
  // one at 97 or later is not.
  const int64_t readStart = NanosecondsOf(Clock::now());
  platform::FileStamp before, after;
  const bool stampedBefore = platform::GetFileStamp(path, before);
  hashed.outcome = HashFile(path, hashed.digest, cancel, onBlock);
  const int64_t settled =
      readStart - std::chrono::duration_cast<std::chrono::nanoseconds>(kSettledAge).count();
  // The second stamp is taken after the read, so a write during it shows as a difference. When any
  // test fails the digest is still returned, only without a stamp: the file can be judged now but
  // not vouched for later.
  if (hashed.outcome == HashOutcome::Hashed && stampedBefore &&
      platform::GetFileStamp(path, after) && after == before && before.changedNs < settled &&
      before.modifiedNs < settled)
    hashed.stamp = before;
  return hashed;
}

std::string CheckRecordText(std::vector<CheckedFile> files, Clock::time_point written) {
  // files is the function's own copy, so sorting leaves the caller's order alone; the same set of
  // files gives the same text whatever order it came in.
  std::sort(files.begin(), files.end(), [](const CheckedFile& a, const CheckedFile& b) {
    return a.relative < b.relative;
  });
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count();
  std::string text = std::string(kFormatWord) + std::to_string(seconds) + "\n";
  for (const CheckedFile& file : files) {
    const platform::FileStamp& stamp = file.stamp;
    // ParseLine reads this exact order. The path stands last because it is the one field that may
    // hold spaces.
    text += file.digest + " " + std::to_string(stamp.identity.volume) + " " +
            std::to_string(stamp.identity.node) + " " + std::to_string(stamp.size) + " " +
            std::to_string(stamp.modifiedNs) + " " + std::to_string(stamp.changedNs) + " " +
            ListedPathText(file.relative) + "\n";
  }
  return text;
}

bool ParseCheckRecord(std::string_view text, std::vector<CheckedFile>& files,
                      Clock::time_point& written) {
  // On false, files may still hold the lines parsed before the bad one, so a caller must not use
  // it then.
  files.clear();
  const size_t firstEnd = text.find('\n');
  int64_t seconds = 0;
  // The format word holds no line break, so once it matches, firstEnd is at least its length and
  // the subtraction cannot wrap: in "vnr-checked 1 1000\n" the word takes 14 characters, the break
  // is at 18, and 4 characters are parsed. The closing line break refuses a text cut off inside a
  // line, and lets the loop below find an end for each line.
  if (!text.starts_with(kFormatWord) || firstEnd == std::string_view::npos ||
      !text.ends_with('\n') ||
      !ParseNumber(text.substr(kFormatWord.size(), firstEnd - kFormatWord.size()), seconds))
    return false;
  written = Clock::time_point(std::chrono::seconds(seconds));
  for (size_t start = firstEnd + 1; start < text.size();) {
    const size_t end = text.find('\n', start);
    std::optional<CheckedFile> file = ParseLine(text.substr(start, end - start));
    // One bad line refuses the whole record; an empty line counts as bad too.
    if (!file) return false;
    files.push_back(std::move(*file));
    start = end + 1;
  }
  return true;
}

std::wstring CheckRecordPath(const std::wstring& installDir) {
  platform::FileIdentity folder;
  // The empty path is how both the writer and the reader learn that there is no record to use.
  if (!platform::GetFileIdentity(installDir, folder)) return {};
  return platform::JoinPath(RecordsFolder(), std::to_wstring(folder.volume) + L"-" +
                                                 std::to_wstring(folder.node) + L".txt");
}

void WriteCheckRecord(const std::wstring& installDir, const std::vector<CheckedFile>& files) {
  const std::wstring path = CheckRecordPath(installDir);
  if (path.empty() || !platform::CreateDirs(RecordsFolder())) return;
  // This may also remove this install's own outlived record, which the next line writes anew.
  RemoveOutlivedRecords();
  platform::WriteFileAtomic(path, CheckRecordText(files, Clock::now()));
}

std::set<std::wstring> FilesStillWhole(const std::wstring& installDir,
                                       const std::vector<ManifestEntry>& entries) {
  std::string text;
  std::vector<CheckedFile> files;
  Clock::time_point written;
  const std::wstring path = CheckRecordPath(installDir);
  if (path.empty() || !platform::PathExists(path) ||
      !platform::ReadWholeFile(path, text, kRecordLimit) || !ParseCheckRecord(text, files, written))
    return {};
  // A record from the future is as untrustworthy as an old one: the clock it was made by is not
  // this one.
  const Clock::time_point now = Clock::now();
  // The written time was cut down to whole seconds, so a record read back within the same second
  // does not seem to come from the future. An age of exactly kCheckRecordLife still counts.
  if (written > now || now - written > kCheckRecordLife) return {};
  std::map<std::wstring, const CheckedFile*> checked;
  // The map points into files, which must not change from here on. If a path is listed twice, the
  // later line wins.
  for (const CheckedFile& file : files) checked[file.relative] = &file;
  std::set<std::wstring> whole;
  for (const ManifestEntry& entry : entries) {
    const auto found = checked.find(entry.relative);
    platform::FileStamp stamp;
    // The comparisons in memory come first, so the disk is asked only about files whose digest and
    // size already agree with the list. A digest that the list has changed since the record was
    // written therefore drops the file.
    if (found == checked.end() || found->second->digest != entry.digest ||
        found->second->stamp.size != entry.size ||
        !platform::GetFileStamp(platform::JoinPath(installDir, entry.relative), stamp) ||
        stamp != found->second->stamp)
      continue;
    whole.insert(entry.relative);
  }
  return whole;
}

}  // namespace core
