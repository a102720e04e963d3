/*
 * Collects directories, files and stray blocks in memory, then lays them out as one package file.
 * The add methods number each entry, choose its blocks and fill in its table slot; slots can be
 * altered until Write encodes them. Write gathers two maps keyed by block, one of contents and one
 * of chain links, and turns block numbers into file offsets only at the end. Because it is const
 * and keeps its choices local, it can be called again after further additions.
 */
#include "testdata/stfs_writer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "testdata/pattern.h"

namespace testdata {
namespace {

// The package body, from byte 0xB000 on, is a run of 4096-byte slots: hash tables between the
// data blocks. Each hash table covers the 170 data blocks that follow it. A second-level table
// (covering 170 hash tables) stands before the table of the second group and before every 170th
// group after it; a third-level table stands before group 170 as well.
constexpr uint64_t kBodyStart = 0xB000;
constexpr uint32_t kGroupBlocks = 170;
constexpr uint32_t kHashEntryBytes = 24;

// Counts the table slots that come before the first data block of group, its own hash table
// included. Group 0 gives 1, group 1 gives 3 and group 2 gives 4; group 170 gives 174, as both
// upper levels add a table there.
uint64_t TablesUpToGroup(uint64_t group) {
  uint64_t tables = 0;
  for (uint64_t g = 0; g <= group; ++g) {
    tables += 1;                                    // the group's own hash table
    if (g == 1) tables += 1;                        // the first second-level table
    if (g > 0 && g % kGroupBlocks == 0) tables += 1;  // one more second-level table
    if (g == kGroupBlocks) tables += 1;             // the third-level table
  }
  return tables;
}

// Header fields, offsets from the start of the file.
constexpr size_t kHeaderBytes = 0xB000;
constexpr size_t kMagicAt = 0x000;
constexpr size_t kHeaderSizeAt = 0x340;
constexpr size_t kContentTypeAt = 0x344;
constexpr size_t kTitleIdAt = 0x360;
constexpr size_t kDescriptorAt = 0x379;  // the volume descriptor: its length first
constexpr size_t kTableCountAt = 0x37C;
constexpr size_t kTableBlockAt = 0x37E;
constexpr size_t kAllocatedBlocksAt = 0x395;
constexpr size_t kDisplayNameAt = 0x411;
constexpr size_t kDisplayNameUnits = 128;

// File-table slot fields.
constexpr size_t kSlotBytes = 64;
constexpr size_t kSlotsPerBlock = 64;
constexpr size_t kNameField = 40;
constexpr size_t kFlagsAt = 0x28;
constexpr size_t kAllocatedAt = 0x29;
constexpr size_t kValidAt = 0x2C;
constexpr size_t kFirstBlockAt = 0x2F;
constexpr size_t kParentAt = 0x32;
constexpr size_t kSizeAt = 0x34;
constexpr size_t kTimesAt = 0x38;

// Hash entry fields: 20 bytes of block digest, a status byte, the next block.
constexpr size_t kStatusAt = 20;
constexpr size_t kNextAt = 21;

void PutBe(std::string& out, size_t at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * (bytes - 1 - i)));
  }
}
void PutLe(std::string& out, size_t at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
  }
}

// Block counts and block numbers are little-endian here, while the parent and the size are
// big-endian. A consecutive file with nameLength 5 gets flags 0x45; a parent of -1 becomes 0xFFFF
// in the cast to 16 bits.
std::string EncodeSlot(const StfsSlot& slot) {
  std::string raw(kSlotBytes, '\0');
  // Both counts stop at 40 bytes, so the replacement cannot lengthen the slot; a shorter name
  // keeps zeros behind it.
  raw.replace(0, std::min(slot.name.size(), kNameField), slot.name, 0, kNameField);
  raw[kFlagsAt] = static_cast<char>((slot.nameLength & 0x3F) | (slot.consecutive ? 0x40 : 0) |
                                    (slot.isDirectory ? 0x80 : 0));
  PutLe(raw, kAllocatedAt, slot.blocksAllocated, 3);
  PutLe(raw, kValidAt, slot.blocksAllocated, 3);
  PutLe(raw, kFirstBlockAt, slot.firstBlock, 3);
  PutBe(raw, kParentAt, static_cast<uint16_t>(slot.parent), 2);
  PutBe(raw, kSizeAt, slot.size, 4);
  PutBe(raw, kTimesAt, 0x4A2B3C4D5E6F7081ULL, 8);
  return raw;
}

std::string EncodeHeader(const StfsBuilder& b, uint32_t tableFirst, uint32_t tableCount,
                         uint32_t allocatedBlocks) {
  std::string head(kHeaderBytes, '\0');
  // Four spaces are appended before the cut, so a magic shorter than four characters still fills
  // its field and the header keeps its length.
  head.replace(kMagicAt, 4, (b.magic + "    ").substr(0, 4));
  PutBe(head, kHeaderSizeAt, b.headerSize, 4);
  PutBe(head, kContentTypeAt, b.contentType, 4);
  PutBe(head, kTitleIdAt, b.titleId, 4);
  head[kDescriptorAt] = 0x24;
  PutLe(head, kTableCountAt, tableCount, 2);
  PutLe(head, kTableBlockAt, tableFirst, 3);
  PutBe(head, kAllocatedBlocksAt, allocatedBlocks, 4);
  for (size_t unit = 0; unit < std::min(b.displayName.size(), kDisplayNameUnits); ++unit) {
    PutBe(head, kDisplayNameAt + 2 * unit, b.displayName[unit], 2);
  }
  return head;
}

bool WriteAt(std::fstream& out, uint64_t offset, const std::string& bytes) {
  out.seekp(static_cast<std::streamoff>(offset));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

uint64_t StfsBlockOffset(uint32_t block) {
  // Block 0 lies at 0xC000, behind one hash table. Block 170 is in group 1, so it has 3 tables
  // before it and lies at 0xB000 + 4096 * 173 = 0xB8000.
  return kBodyStart + uint64_t{kStfsBlockSize} * (block + TablesUpToGroup(block / kGroupBlocks));
}

uint64_t StfsHashEntryOffset(uint32_t block) {
  const uint32_t firstOfGroup = block - block % kGroupBlocks;
  // The group's hash table is the slot right before its first data block, also where upper tables
  // stand ahead of it. Block 171 has entry 1 of the table at 0xB7000, hence 0xB7018.
  return StfsBlockOffset(firstOfGroup) - kStfsBlockSize +
         uint64_t{kHashEntryBytes} * (block % kGroupBlocks);
}

int StfsBuilder::AddEntry(StfsSlot slot, Content content) {
  slot.nameLength = static_cast<uint8_t>(std::min<size_t>(slot.name.size(), 0x3F));
  slot.firstBlock = content.blocks.empty() ? 0 : content.blocks.front();
  slot.blocksAllocated = static_cast<uint32_t>(content.blocks.size());
  slots_.push_back(std::move(slot));
  // Empty slots take a place in slots_ but no entry number, so the two are mapped here: after a
  // directory, an empty slot and a file, the file is entry 1 in slots_[2].
  slotOfEntry_.push_back(slots_.size() - 1);
  contentOfEntry_.push_back(std::move(content));
  return static_cast<int>(slotOfEntry_.size() - 1);
}

std::vector<uint32_t> StfsBuilder::AllocateBlocks(uint64_t count) {
  std::vector<uint32_t> blocks;
  while (blocks.size() < count) {
    // Blocks claimed by AddFileAt or PutBlock are stepped over: with block 1 taken, two blocks
    // from 0 are 0 and 2, and nextFree_ ends at 3.
    if (!used_.count(nextFree_)) {
      blocks.push_back(nextFree_);
      used_[nextFree_] = true;
    }
    ++nextFree_;
  }
  return blocks;
}

int StfsBuilder::AddDirectory(const std::string& name, int parent) {
  StfsSlot slot;
  slot.name = name;
  slot.isDirectory = true;
  slot.parent = parent;
  return AddEntry(slot, Content{});
}

int StfsBuilder::AddFile(const std::string& name, const std::string& content, int parent) {
  // Rounds up: 4096 bytes need one block, 4097 need two, and empty content needs none, which
  // leaves firstBlock at 0.
  const uint64_t count = (content.size() + kStfsBlockSize - 1) / kStfsBlockSize;
  return AddFileAt(name, content, AllocateBlocks(count), parent);
}

int StfsBuilder::AddFileAt(const std::string& name, const std::string& content,
                           const std::vector<uint32_t>& blocks, int parent) {
  // Marking only steers later allocation. A block that already belongs to another entry is
  // accepted here and makes Write fail.
  for (uint32_t block : blocks) used_[block] = true;
  StfsSlot slot;
  slot.name = name;
  slot.parent = parent;
  slot.size = static_cast<uint32_t>(content.size());
  slot.consecutive = true;
  Content stored;
  stored.bytes = content;
  stored.blocks = blocks;
  return AddEntry(slot, std::move(stored));
}

int StfsBuilder::AddPatternFile(const std::string& name, uint64_t size, uint32_t seed,
                                int parent) {
  StfsSlot slot;
  slot.name = name;
  slot.parent = parent;
  slot.size = static_cast<uint32_t>(size);
  Content stored;
  stored.isPattern = true;
  stored.patternSize = size;
  stored.seed = seed;
  stored.blocks = AllocateBlocks((size + kStfsBlockSize - 1) / kStfsBlockSize);
  return AddEntry(slot, std::move(stored));
}

void StfsBuilder::AddEmptySlot() { slots_.push_back(StfsSlot{}); }

// The reference points into slots_, so it is good only until the next slot is added.
StfsSlot& StfsBuilder::Slot(int entry) { return slots_[slotOfEntry_[static_cast<size_t>(entry)]]; }

const std::vector<uint32_t>& StfsBuilder::Blocks(int entry) const {
  return contentOfEntry_[static_cast<size_t>(entry)].blocks;
}

void StfsBuilder::PutBlock(uint32_t block, const std::string& data, uint32_t next) {
  used_[block] = true;
  looseBlocks_[block] = {data.substr(0, kStfsBlockSize), next};
}

bool StfsBuilder::Write(const std::string& path, std::string& error) const {
  // An empty package still gets one table block; 64 slots fit in one and 65 need two.
  const size_t tableNeeded = std::max<size_t>(1, (slots_.size() + kSlotsPerBlock - 1) / kSlotsPerBlock);
  std::vector<uint32_t> table = tableBlocks;
  if (table.empty()) {
    // Starting at nextFree_ puts the table behind the allocated blocks; used_ is still checked
    // because AddFileAt or PutBlock may have claimed blocks further on.
    for (uint32_t block = nextFree_; table.size() < tableNeeded; ++block) {
      if (!used_.count(block)) table.push_back(block);
    }
  } else if (table.size() < tableNeeded) {
    error = "the file table needs " + std::to_string(tableNeeded) + " blocks";
    return false;
  }

  // Every block's content and the link its hash entry carries.
  std::map<uint32_t, std::string> data;
  std::map<uint32_t, uint32_t> next;
  const auto chain = [&next](const std::vector<uint32_t>& blocks) {
    for (size_t i = 0; i < blocks.size(); ++i) {
      next[blocks[i]] = i + 1 < blocks.size() ? blocks[i + 1] : kStfsEndOfChain;
    }
  };
  const auto place = [&data, &error](uint32_t block, std::string bytes) {
    // The table, the files and the loose blocks all pass through here, so an overlap among them is
    // caught before the output file is opened.
    if (data.count(block)) {
      error = "block " + std::to_string(block) + " is used twice";
      return false;
    }
    // Padding that is not zero, so that a reader taking too much from a last block shows it.
    bytes.resize(kStfsBlockSize, '\xCD');
    data[block] = std::move(bytes);
    return true;
  };

  std::string tableBytes;
  for (const StfsSlot& slot : slots_) tableBytes += EncodeSlot(slot);
  tableBytes.resize(table.size() * kStfsBlockSize, '\0');
  for (size_t i = 0; i < table.size(); ++i) {
    if (!place(table[i], tableBytes.substr(i * kStfsBlockSize, kStfsBlockSize))) return false;
  }
  chain(table);

  for (const Content& content : contentOfEntry_) {
    const uint64_t size = content.isPattern ? content.patternSize : content.bytes.size();
    if (uint64_t{content.blocks.size()} * kStfsBlockSize < size) {
      error = "a file has fewer blocks than its content needs";
      return false;
    }
    for (size_t i = 0; i < content.blocks.size(); ++i) {
      const uint64_t from = uint64_t{i} * kStfsBlockSize;
      // A 5000-byte file puts 4096 bytes in its first block and 904 in its second, where place
      // pads the other 3192.
      const size_t n = static_cast<size_t>(std::min<uint64_t>(kStfsBlockSize, size > from ? size - from : 0));
      std::string bytes;
      if (content.isPattern) {
        bytes.resize(n);
        FillPattern(content.seed, from, reinterpret_cast<unsigned char*>(bytes.data()), n);
      } else {
        bytes = content.bytes.substr(static_cast<size_t>(from), n);
      }
      if (!place(content.blocks[i], std::move(bytes))) return false;
    }
    chain(content.blocks);
  }
  for (const auto& [block, loose] : looseBlocks_) {
    if (!place(block, loose.first)) return false;
    next[block] = loose.second;
  }
  // Overrides come after all chains so that they win. One for a block without content still
  // produces a hash entry.
  for (const auto& [block, link] : nextOverrides_) next[block] = link;

  // Hash tables, one 4096-byte table per group of 170 blocks that has any link in it.
  std::map<uint64_t, std::string> hashTables;
  for (const auto& [block, link] : next) {
    const uint64_t at = StfsHashEntryOffset(block);
    // Stepping back by the block's place in its group gives the table's start, which is the same
    // key for all 170 blocks.
    const uint64_t tableAt = at - uint64_t{kHashEntryBytes} * (block % kGroupBlocks);
    std::string& hashes = hashTables[tableAt];
    if (hashes.empty()) hashes.assign(kStfsBlockSize, '\0');
    const size_t entryAt = static_cast<size_t>(at - tableAt);
    hashes.replace(entryAt, kStatusAt, kStatusAt, '\xEE');  // stands in for the block's digest
    hashes[entryAt + kStatusAt] = static_cast<char>(0x80);
    PutBe(hashes, entryAt + kNextAt, link, 3);
  }

  std::fstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot create " + path;
    return false;
  }
  const uint32_t declared = declaredTableBlocks >= 0 ? static_cast<uint32_t>(declaredTableBlocks)
                                                     : static_cast<uint32_t>(table.size());
  bool ok = WriteAt(out, 0, EncodeHeader(*this, table.front(), declared,
                                          static_cast<uint32_t>(data.size())));
  for (const auto& [block, bytes] : data) ok = ok && WriteAt(out, StfsBlockOffset(block), bytes);
  for (const auto& [offset, hashes] : hashTables) ok = ok && WriteAt(out, offset, hashes);
  // Closing flushes what is buffered, so errors that show up only then are seen by the test below,
  // and the cut works on the finished file.
  out.close();
  if (!ok || !out) {
    error = "cannot write " + path;
    return false;
  }
  if (truncateTo != 0) {
    std::error_code failure;
    std::filesystem::resize_file(path, truncateTo, failure);
    if (failure) {
      error = "cannot cut " + path;
      return false;
    }
  }
  return true;
}

}  // namespace testdata
