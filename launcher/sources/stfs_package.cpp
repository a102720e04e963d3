#include "sources/stfs_package.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "core/byte_order.h"
#include "core/events.h"
#include "platform/text.h"

namespace core {
namespace {

// Package header, offsets from the start of the file.
namespace header {
constexpr size_t kReadSize = 1024;
constexpr size_t kMagic = 0x000;
constexpr size_t kHeaderSize = 0x340;  // big-endian u32; only the low 16 bits count
constexpr size_t kContentType = 0x344;
constexpr size_t kTitleId = 0x360;
constexpr size_t kTableBlockCount = 0x37C;  // little-endian u16, in the volume descriptor at 0x379
constexpr size_t kTableFirstBlock = 0x37E;  // little-endian u24
constexpr uint64_t kDisplayName = 0x411;    // 256 bytes of UTF-16 big-endian
}  // namespace header

// One 64-byte entry of the file table.
namespace entry {
constexpr size_t kSize = 64;
constexpr size_t kPerBlock = 64;
constexpr size_t kName = 0x00;
constexpr size_t kFlags = 0x28;  // bits 0-5 name length, bit 7 directory
constexpr size_t kBlocksAllocated = 0x29;  // little-endian u24
constexpr size_t kFirstBlock = 0x2F;       // little-endian u24
constexpr size_t kPathIndicator = 0x32;    // big-endian s16, negative for the root
constexpr size_t kFileSize = 0x34;         // big-endian u32
constexpr uint8_t kNameLengthMask = 0x3F;
constexpr uint8_t kDirectoryBit = 0x80;
}  // namespace entry

// Block layout with one copy of each hash table: a table of 170 hash entries precedes every 170
// data blocks, a second-level table precedes each run of 170 of those, a third-level table the
// run after block 28900.
constexpr uint64_t kBlockSize = 4096;
constexpr uint32_t kBlocksPerTable = 170;
constexpr uint32_t kBlocksPerLevel1 = 28900;
constexpr uint64_t kFirstHashTable = 0xB000;
constexpr uint64_t kFirstDataBlock = 0xC000;
constexpr uint64_t kHashEntrySize = 24;
constexpr uint64_t kNextBlockInHashEntry = 21;  // big-endian u24
constexpr uint32_t kEndOfChain = 0xFFFFFF;
// Path indicators are followed this far at most, so a cycle among them ends.
constexpr int kMaxParents = 64;

constexpr std::string_view kUnsafeNameCharacters("\\/:\0", 4);

// Hash tables that lie before the data of block b, beyond the first one.
uint64_t HashTablesBefore(uint64_t b) {
  if (b < kBlocksPerTable) return 0;
  if (b < kBlocksPerLevel1) return b / kBlocksPerTable + 1;
  return b / kBlocksPerTable + b / kBlocksPerLevel1 + 2;
}

uint64_t BlockDataOffset(uint32_t b) {
  return kFirstDataBlock + kBlockSize * (b + HashTablesBefore(b));
}

uint64_t HashEntryOffset(uint32_t b) {
  const uint64_t group = b / kBlocksPerTable;
  return kFirstHashTable + kBlockSize * (kBlocksPerTable * group + HashTablesBefore(b)) +
         kHashEntrySize * (b % kBlocksPerTable);
}

// The next-block links of a package, read a whole hash table at a time: a file's chain walks
// through the 170 entries of one table before it moves on, so one read serves them all. read(offset,
// buffer, n) reads exactly n bytes of the package or fails.
template <typename ReadFn>
class ChainLinks {
 public:
  explicit ChainLinks(ReadFn read) : read_(std::move(read)) {}

  // The block after this one in its chain; the end of the chain when the link cannot be read.
  uint32_t Next(uint32_t block) {
    const uint32_t slot = block % kBlocksPerTable;
    const uint64_t table = HashEntryOffset(block - slot);
    if (table != tableOffset_) {
      tableOffset_ = table;
      haveTable_ = read_(table, table_.data(), table_.size());
    }
    const uint64_t at = kHashEntrySize * slot + kNextBlockInHashEntry;
    if (haveTable_) return LoadBe24(table_.data() + at);
    // A table cut short by the end of the package may still hold this entry.
    uint8_t next[3];
    return read_(table + at, next, sizeof next) ? LoadBe24(next) : kEndOfChain;
  }

 private:
  ReadFn read_;
  std::array<uint8_t, kBlocksPerTable * kHashEntrySize> table_{};
  uint64_t tableOffset_ = UINT64_MAX;
  bool haveTable_ = false;
};

// A name that could reach outside the folder the package is unpacked into, that the file system
// would cut short (a NUL ends a path), or that would forge lines wherever it is shown.
bool IsUnsafeName(std::string_view name) {
  return name == "." || name == ".." ||
         name.find_first_of(kUnsafeNameCharacters) != std::string_view::npos ||
         HasControlCharacters(name);
}

// An entry as it stands in the table, before its path is known.
struct TableEntry {
  std::string name;
  int16_t parent = -1;
  uint32_t size = 0;
  uint32_t firstBlock = 0;
  uint32_t blocksAllocated = 0;
  bool isDirectory = false;
};

TableEntry ParseEntry(const uint8_t* raw, size_t nameLength) {
  TableEntry parsed;
  parsed.name.assign(reinterpret_cast<const char*>(raw + entry::kName), nameLength);
  parsed.parent = static_cast<int16_t>(LoadBe16(raw + entry::kPathIndicator));
  parsed.size = LoadBe32(raw + entry::kFileSize);
  parsed.firstBlock = LoadLe24(raw + entry::kFirstBlock);
  parsed.blocksAllocated = LoadLe24(raw + entry::kBlocksAllocated);
  parsed.isDirectory = (raw[entry::kFlags] & entry::kDirectoryBit) != 0;
  return parsed;
}

std::string FullPath(const std::vector<TableEntry>& table, size_t index) {
  std::vector<const std::string*> names{&table[index].name};
  int parent = table[index].parent;
  while (parent >= 0 && static_cast<size_t>(parent) < table.size() && names.size() <= kMaxParents) {
    names.push_back(&table[static_cast<size_t>(parent)].name);
    parent = table[static_cast<size_t>(parent)].parent;
  }
  std::string path;
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (!path.empty()) path += static_cast<char>(platform::kSep);
    path += **name;
  }
  return path;
}

}  // namespace

bool StfsPackage::Open(const std::wstring& path, std::string* error) {
  return OpenWithin(path, 0, UINT64_MAX, error);
}

bool StfsPackage::OpenWithin(const std::wstring& path, uint64_t offset, uint64_t size,
                             std::string* error) {
  files.clear();
  uint64_t fileSize = 0;
  // A pipe or a socket given as the package is refused by name, not only as a file that would
  // not open. A block device reads like a file (the HD pack is read out of a disc on one).
  const char* refused = platform::KindOf(path) == platform::FileKind::Other ? "not a regular file"
                        : !file_.OpenRead(path) || !file_.Size(fileSize) ? "cannot open file"
                                                                          : nullptr;
  if (refused != nullptr) {
    if (error != nullptr) *error = refused;
    return false;
  }
  within_.emplace(fileSource_, offset, size);
  return OpenFrom(*within_, error);
}

bool StfsPackage::OpenFrom(const platform::ByteSource& source, std::string* error) {
  files.clear();
  source_ = &source;
  if (!source.Size(fileLength_)) {
    if (error != nullptr) *error = "cannot read file";
    return false;
  }
  return ReadTables(error);
}

bool StfsPackage::ReadTables(std::string* error) {
  const auto fail = [error](const char* text) {
    if (error != nullptr) *error = text;
    return false;
  };
  // A read the system fails says nothing about the package; only missing bytes do.
  const auto failRead = [&](platform::ReadStatus status, const char* pastEnd) {
    return fail(status == platform::ReadStatus::Failed ? "cannot read file" : pastEnd);
  };

  std::array<uint8_t, header::kReadSize> head{};
  platform::ReadStatus status = Read(0, head.data(), head.size());
  if (status != platform::ReadStatus::Ok) {
    return failRead(status, "file too small for an STFS header");
  }
  const std::string_view magic(reinterpret_cast<const char*>(head.data() + header::kMagic), 4);
  if (magic != "LIVE" && magic != "PIRS" && magic != "CON ") {
    return fail("not an STFS package (no LIVE/PIRS/CON magic)");
  }
  titleId = LoadBe32(&head[header::kTitleId]);
  contentType = LoadBe32(&head[header::kContentType]);

  displayName.fill(0);
  status = Read(header::kDisplayName, displayName.data(), displayName.size());
  if (status != platform::ReadStatus::Ok) {
    return failRead(status, "file too small for an STFS display name");
  }

  // The header rounded up to whole blocks must end where the first hash table begins; a header
  // of another size means a layout with two copies of each hash table.
  const uint32_t headerSize = LoadBe32(&head[header::kHeaderSize]) & 0xFFFF;
  if (((headerSize + 0xFFF) & 0xF000) != kFirstHashTable) {
    return fail("unsupported STFS layout (two hash-table copies)");
  }

  fileTableBlocks = LoadLe16(&head[header::kTableBlockCount]);
  uint32_t block = LoadLe24(&head[header::kTableFirstBlock]);
  std::vector<TableEntry> table;
  std::unordered_set<uint32_t> tableBlocksRead;
  std::array<uint8_t, kBlockSize> data{};
  ChainLinks links(Reader());
  for (uint32_t read = 0; read < fileTableBlocks && block != kEndOfChain; ++read) {
    // A chain that comes back to a block already read has nothing more to give.
    if (!tableBlocksRead.insert(block).second) break;
    status = Read(BlockDataOffset(block), data.data(), data.size());
    if (status != platform::ReadStatus::Ok) {
      return failRead(status, "file table outside the package");
    }
    for (size_t slot = 0; slot < entry::kPerBlock; ++slot) {
      const uint8_t* raw = data.data() + slot * entry::kSize;
      const size_t nameLength = raw[entry::kFlags] & entry::kNameLengthMask;
      if (nameLength == 0) continue;
      TableEntry parsed = ParseEntry(raw, nameLength);
      if (IsUnsafeName(parsed.name)) return fail("unsafe file name in package");
      table.push_back(std::move(parsed));
    }
    block = links.Next(block);
  }
  if (table.empty()) return fail("empty file table");

  files.reserve(table.size());
  for (size_t index = 0; index < table.size(); ++index) {
    const TableEntry& item = table[index];
    files.push_back({FullPath(table, index), item.size, item.firstBlock, item.blocksAllocated,
                     item.isDirectory});
  }
  return true;
}

bool StfsPackage::FileExtents(const StfsFile& file, std::vector<StfsExtent>& extents,
                              std::string& error) const {
  extents.clear();
  if (file.size == 0) return true;
  const auto fail = [&](const char* reason) {
    error = reason + EscapeControls(file.path);
    extents.clear();
    return false;
  };
  // Each block of a chain lies inside the package, so a file larger than the package can only
  // come from a chain that runs in circles; refusing it up front keeps such a table from filling
  // memory and disk with repeats.
  if (file.size > fileLength_) return fail("block chain shorter than the file: ");
  const uint64_t blocksNeeded = (file.size + kBlockSize - 1) / kBlockSize;

  ChainLinks links(Reader());
  uint32_t block = file.startBlock;
  uint64_t remaining = file.size;
  // The count is checked before each block, so a file may use one block more than allocated.
  for (uint64_t blocksRead = 0;;) {
    if (blocksRead > file.blockCount) return fail("block chain shorter than the file: ");
    // Blocks that follow each other both in the chain and on disk (no hash table between them)
    // make one extent, each still held to the allocation.
    uint32_t last = block;
    uint64_t run = 1;
    while (block != kEndOfChain && blocksRead + run < blocksNeeded &&
           blocksRead + run <= file.blockCount) {
      const uint32_t next = links.Next(last);
      if (next != last + 1 || next == kEndOfChain || next % kBlocksPerTable == 0) break;
      last = next;
      ++run;
    }
    // Whole blocks must lie in the package, also the last one, which the file may not fill.
    if (block == kEndOfChain || BlockDataOffset(block) + run * kBlockSize > fileLength_)
      return fail("block chain shorter than the file: ");
    const uint64_t size = std::min(remaining, run * kBlockSize);
    extents.push_back({BlockDataOffset(block), size});
    remaining -= size;
    blocksRead += run;
    if (blocksRead == blocksNeeded) return true;
    block = links.Next(last);
  }
}

bool StfsPackage::ReadFile(const StfsFile& file, std::vector<uint8_t>& bytes,
                           std::string& error) const {
  bytes.clear();
  std::vector<StfsExtent> extents;
  if (!FileExtents(file, extents, error)) return false;
  bytes.resize(file.size);
  uint8_t* out = bytes.data();
  for (const StfsExtent& extent : extents) {
    const platform::ReadStatus status = Read(extent.offset, out, extent.size);
    if (status != platform::ReadStatus::Ok) {
      error = (status == platform::ReadStatus::Failed ? "cannot read "
                                                      : "block chain shorter than the file: ") +
              EscapeControls(file.path);
      bytes.clear();
      return false;
    }
    out += extent.size;
  }
  return true;
}

bool StfsPackage::CopyExtents(const std::vector<StfsExtent>& extents, platform::File& destination,
                              void* buffer, size_t bufferSize) const {
  for (const StfsExtent& extent : extents) {
    for (uint64_t done = 0; done < extent.size;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(bufferSize, extent.size - done));
      if (!source_->CopyRangeTo(extent.offset + done, n, destination, buffer)) return false;
      done += n;
    }
  }
  return true;
}

platform::ReadStatus StfsPackage::Read(uint64_t offset, void* buffer, size_t n) const {
  // Never past the package's own end, also when more of the file follows it.
  if (offset > fileLength_ || n > fileLength_ - offset) return platform::ReadStatus::PastEnd;
  return source_->ReadAt(offset, buffer, n);
}

void StfsPackage::Close() {
  source_ = &fileSource_;
  within_.reset();
  file_.Close();
  fileLength_ = 0;
  files.clear();
  files.shrink_to_fit();
  displayName.fill(0);
}

}  // namespace core
