// Writes STFS packages (the layout with one copy of each hash table) for tests, benchmarks and the
// demo. Every field of the file table is written exactly as given, so a broken table is as easy to
// state as a sound one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testdata {

inline constexpr uint32_t kStfsBlockSize = 4096;
inline constexpr uint32_t kStfsEndOfChain = 0xFFFFFF;
inline constexpr int kStfsRoot = -1;

// Byte offsets in the package file of block b's data and of its 24-byte hash entry.
uint64_t StfsBlockOffset(uint32_t block);
uint64_t StfsHashEntryOffset(uint32_t block);

// One slot of the file table as it is written.
struct StfsSlot {
  std::string name;  // the first 40 bytes land in the name field
  // Written into bits 0-5 of the flags byte; 0 marks an empty slot.
  uint8_t nameLength = 0;
  bool isDirectory = false;
  // Bit 6, which real packages set for files stored in consecutive blocks.
  bool consecutive = false;
  uint32_t blocksAllocated = 0;
  uint32_t firstBlock = 0;
  // Position of the parent among the non-empty slots; kStfsRoot (written 0xFFFF) for the root.
  int parent = kStfsRoot;
  uint32_t size = 0;
};

class StfsBuilder {
 public:
  // Header fields.
  std::string magic = "LIVE";  // "LIVE", "PIRS" or "CON "
  uint32_t headerSize = 0xAD0E;
  uint32_t titleId = 0x4B2E91D7;
  uint32_t contentType = 0xB0000;
  std::u16string displayName;

  // Where the file table lies; empty: in free blocks after every file. Its chain follows the
  // list, the last block ending it.
  std::vector<uint32_t> tableBlocks;
  // The table's block count as the header declares it; negative: the number of table blocks.
  int declaredTableBlocks = -1;
  // The package file is cut to this length after writing; 0 keeps it whole.
  uint64_t truncateTo = 0;

  // Each Add returns the entry's position among the non-empty slots, which is what children name
  // as their parent.
  int AddDirectory(const std::string& name, int parent = kStfsRoot);
  // The content goes into the next free blocks, chained in order.
  int AddFile(const std::string& name, const std::string& content, int parent = kStfsRoot);
  // The content goes into the given blocks in the given order.
  int AddFileAt(const std::string& name, const std::string& content,
                const std::vector<uint32_t>& blocks, int parent = kStfsRoot);
  // size bytes of the FillPattern(seed, ...) pattern in the next free blocks.
  int AddPatternFile(const std::string& name, uint64_t size, uint32_t seed,
                     int parent = kStfsRoot);
  void AddEmptySlot();

  // The slot of a non-empty entry, to damage it after adding.
  StfsSlot& Slot(int entry);
  // The blocks an entry's content was given.
  const std::vector<uint32_t>& Blocks(int entry) const;
  // Replaces the next-block link that a block's hash entry carries.
  void SetNext(uint32_t block, uint32_t next) { nextOverrides_[block] = next; }
  // Fills a block that no entry owns (a second chain, stray data).
  void PutBlock(uint32_t block, const std::string& data, uint32_t next = kStfsEndOfChain);

  bool Write(const std::string& path, std::string& error) const;

 private:
  struct Content {
    std::string bytes;
    uint64_t patternSize = 0;
    uint32_t seed = 0;
    bool isPattern = false;
    std::vector<uint32_t> blocks;
  };

  int AddEntry(StfsSlot slot, Content content);
  std::vector<uint32_t> AllocateBlocks(uint64_t count);

  std::vector<StfsSlot> slots_;
  std::vector<size_t> slotOfEntry_;
  std::vector<Content> contentOfEntry_;
  std::map<uint32_t, uint32_t> nextOverrides_;
  std::map<uint32_t, std::pair<std::string, uint32_t>> looseBlocks_;
  std::map<uint32_t, bool> used_;
  uint32_t nextFree_ = 0;
};

}  // namespace testdata
