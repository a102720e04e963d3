// The XDVDFS reader: the volume descriptor of the game partition and the binary-tree directory
// tables below it.
#include <array>
#include <string_view>
#include <unordered_set>

#include "core/byte_order.h"
#include "core/events.h"
#include "platform/text.h"
#include "sources/disc.h"

namespace core {
namespace {

constexpr uint64_t kSectorSize = 2048;
// The volume descriptor sits at sector 32 of the partition.
constexpr uint64_t kDescriptorOffset = 0x10000;
constexpr std::string_view kMagic = "MICROSOFT*XBOX*MEDIA";

// Where the game partition starts in the image kinds in circulation, in the order tried: a bare
// partition, then the full-disc layouts.
constexpr std::array<uint64_t, 4> kPartitionStarts = {0, 0x18300000, 0xFD90000, 0x2080000};

// Volume descriptor (only its head is read).
namespace descriptor {
constexpr size_t kMagicAt = 0;
constexpr size_t kRootSector = 20;
constexpr size_t kRootSize = 24;
constexpr size_t kLength = 28;
}  // namespace descriptor

// Directory table entry; children are offsets in 4-byte units from the table start.
namespace dirent {
constexpr size_t kLeft = 0;
constexpr size_t kRight = 2;
constexpr size_t kSector = 4;
constexpr size_t kSize = 8;
constexpr size_t kAttributes = 12;
constexpr size_t kNameLength = 13;
constexpr size_t kName = 14;
}  // namespace dirent

constexpr uint8_t kDirectoryAttribute = 0x10;
constexpr uint16_t kNoChild = 0xFFFF;
constexpr uint32_t kEmptySlotSector = 0xFFFFFFFF;
constexpr uint32_t kMaxTableSize = 0x4000000;
constexpr int kMaxDepth = 32;

bool IsUnsafeName(const std::wstring& name) {
  return name.empty() || name == L"." || name == L".." ||
         name.find_first_of(L"\\/:") != std::wstring::npos;
}

// Walks one image's directory tables into a list of entries. Damage inside is silent: a table
// that lies outside the image, or an entry that makes no sense, only shortens the list. A table
// the system cannot read is another matter: the list would silently lack files that are on the
// disc, so the walk stops and says so.
class DirectoryWalker {
 public:
  DirectoryWalker(const platform::ByteSource& image, uint64_t imageSize, uint64_t partitionBase,
                  std::vector<Entry>& entries)
      : image_(image), imageSize_(imageSize), partitionBase_(partitionBase), entries_(entries) {}

  void WalkImageDirectory(uint32_t sector, uint32_t size, const std::wstring& prefix, int depth);
  // True once a read failed in the system; the list is then incomplete.
  bool readFailed() const { return readFailed_; }

 private:
  bool ReadTable(uint32_t sector, uint32_t size, std::vector<unsigned char>& table);

  const platform::ByteSource& image_;
  const uint64_t imageSize_;
  const uint64_t partitionBase_;
  std::vector<Entry>& entries_;
  // On a sound image every directory has a table of its own. A table reached a second time comes
  // from a damaged or crafted image, and walking it again could repeat the work once per path
  // that leads to it (exponentially in the depth), so it is walked once.
  std::unordered_set<uint32_t> walkedTables_;
  bool readFailed_ = false;
};

bool DirectoryWalker::ReadTable(uint32_t sector, uint32_t size,
                                std::vector<unsigned char>& table) {
  const uint64_t start = partitionBase_ + sector * kSectorSize;
  // A table past the end of the image would fail to read anyway; checking first avoids
  // allocating up to 64 MiB for it.
  if (start > imageSize_ || size > imageSize_ - start) return false;
  table.assign(size, 0);
  const platform::ReadStatus status = image_.ReadAt(start, table.data(), table.size());
  if (status == platform::ReadStatus::Failed) readFailed_ = true;
  return status == platform::ReadStatus::Ok;
}

void DirectoryWalker::WalkImageDirectory(uint32_t sector, uint32_t size, const std::wstring& prefix,
                                         int depth) {
  if (readFailed_ || size == 0 || size > kMaxTableSize || depth > kMaxDepth) return;
  if (!walkedTables_.insert(sector).second) return;
  std::vector<unsigned char> table;
  if (!ReadTable(sector, size, table)) return;

  // Child offsets are 16-bit, so no entry starts past slot 0xFFFE whatever the table size.
  std::vector<bool> visited(std::min<size_t>(size / 4 + 1, 0x10000), false);
  std::vector<uint16_t> pending = {0};
  while (!pending.empty()) {
    const uint16_t slot = pending.back();
    pending.pop_back();
    const size_t at = static_cast<size_t>(slot) * 4;
    if (at + dirent::kName > size || visited[slot]) continue;
    visited[slot] = true;

    const unsigned char* record = table.data() + at;
    const uint16_t left = LoadLe16(record + dirent::kLeft);
    const uint16_t right = LoadLe16(record + dirent::kRight);
    const uint32_t dataSector = LoadLe32(record + dirent::kSector);
    const uint32_t dataSize = LoadLe32(record + dirent::kSize);
    const uint8_t attributes = record[dirent::kAttributes];
    const size_t nameLength = record[dirent::kNameLength];
    if ((left & right) == kNoChild && dataSector == kEmptySlotSector) continue;
    if (at + dirent::kName + nameLength > size) continue;

    // Names are 8-bit; each byte becomes the code unit of the same value (Latin-1).
    std::wstring name(record + dirent::kName, record + dirent::kName + nameLength);
    if (IsUnsafeName(name)) continue;  // its subtree in this table goes with it

    if (attributes & kDirectoryAttribute) {
      WalkImageDirectory(dataSector, dataSize, prefix + name + platform::kSep, depth + 1);
    } else {
      entries_.push_back({prefix + name, dataSize, dataSector});
    }
    // Last in, first out: the right subtree is walked before the left one.
    for (const uint16_t child : {left, right}) {
      if (child >= 1 && child <= 0xFFFE) pending.push_back(child);
    }
  }
}

}  // namespace

bool Disc::OpenImage(std::string& error) {
  isImage = true;
  image_ = &handleSource_;
  if (!handle.OpenRead(root, true)) {
    error = "cannot open " + PathForDisplay(root);
    return false;
  }
  return ReadImage(handleSource_, error);
}

bool Disc::OpenImageFrom(const platform::ByteSource& image, const std::wstring& name,
                         std::string& error) {
  root = name;
  isImage = true;
  image_ = &image;
  if (!ReadImage(image, error) || !RefuseUnsafeNames(error)) return false;
  BuildIndex();
  return true;
}

bool Disc::ReadImage(const platform::ByteSource& image, std::string& error) {
  const auto unreadable = [&] {
    entries.clear();
    error = "cannot read " + PathForDisplay(root);
    return false;
  };
  uint64_t imageSize = 0;
  if (!image.Size(imageSize)) return unreadable();

  unsigned char head[descriptor::kLength];
  for (const uint64_t start : kPartitionStarts) {
    const platform::ReadStatus status = image.ReadAt(start + kDescriptorOffset, head, sizeof head);
    // An image too short for this layout simply is not one; a drive that fails to read says
    // nothing about what the image is.
    if (status == platform::ReadStatus::Failed) return unreadable();
    if (status == platform::ReadStatus::PastEnd) continue;
    if (std::string_view(reinterpret_cast<const char*>(head + descriptor::kMagicAt),
                         kMagic.size()) != kMagic) {
      continue;
    }
    partitionBase = start;
    DirectoryWalker walker(image, imageSize, partitionBase, entries);
    walker.WalkImageDirectory(LoadLe32(head + descriptor::kRootSector),
                              LoadLe32(head + descriptor::kRootSize), std::wstring(), 0);
    if (walker.readFailed()) return unreadable();
    return true;
  }
  error = PathForDisplay(root) + " is not an Xbox 360 disc image";
  return false;
}

}  // namespace core
