// Writes Xbox 360 disc images (XDVDFS): a volume descriptor at sector 32 of the game partition and
// one binary-tree directory table per folder. Images are sparse before the partition, so a
// full-disc layout costs only the bytes actually written.
//
// Two levels: ImageNode trees for whole images in a line or two, and DirRecord / ImageBuilder for
// hand-made tables (cycles, stray child offsets, empty slots) that no tree can describe.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testdata {

inline constexpr uint64_t kSectorSize = 2048;
inline constexpr uint32_t kDescriptorSector = 32;
// The partition starts a reader tries, in its order.
inline constexpr uint64_t kPartitionStarts[4] = {0, 0x18300000, 0xFD90000, 0x2080000};
inline constexpr uint8_t kDirectoryAttribute = 0x10;
inline constexpr uint8_t kFileAttribute = 0x80;  // "normal", what mastering tools write

// ---- Low level ---------------------------------------------------------------------------------

struct DirRecord {
  uint16_t left = 0;   // child slot (4-byte units), 0 or 0xFFFF for none
  uint16_t right = 0;
  uint32_t sector = 0;
  uint32_t size = 0;
  uint8_t attributes = kFileAttribute;
  std::string name;    // raw 8-bit bytes
};

// The record's bytes, padded to a multiple of 4 with 0xFF.
std::string EncodeRecord(const DirRecord& record);
// A slot filled the way mastering tools mark unused space: 0xFF bytes.
std::string EmptySlot();
// The first 28 bytes of a volume descriptor (magic, root table sector and size).
std::string EncodeDescriptor(uint32_t rootSector, uint32_t rootSize);

// A directory table assembled slot by slot.
class RawTable {
 public:
  // Puts the record at the slot (offset in 4-byte units), growing the table as needed.
  void Put(uint16_t slot, const DirRecord& record);
  void PutBytes(size_t byteOffset, const std::string& bytes);
  const std::string& bytes() const { return bytes_; }
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }

 private:
  std::string bytes_;
};

// Assembles an image from pieces placed at sectors of the partition (or at absolute offsets) and
// writes it sparse. Data may be given as bytes, as a pattern, or as a file to copy.
class ImageBuilder {
 public:
  explicit ImageBuilder(uint64_t partitionStart = 0);

  uint64_t partitionStart() const { return partitionStart_; }
  // Writes the volume descriptor of this partition.
  void SetRoot(uint32_t rootSector, uint32_t rootSize);
  void Place(uint32_t sector, std::string bytes);
  void PlacePattern(uint32_t sector, uint64_t size, uint32_t seed);
  void PlaceFile(uint32_t sector, const std::filesystem::path& source, uint64_t size);
  void PlaceAbsolute(uint64_t offset, std::string bytes);
  // The next free sector after everything placed so far (never below 33), reserving bytes there.
  uint32_t Allocate(uint64_t bytes);
  // The file ends right after the last byte placed unless fileSize says otherwise (shorter cuts
  // data off, longer pads sparsely).
  bool Save(const std::filesystem::path& path, std::string& error,
            std::optional<uint64_t> fileSize = std::nullopt) const;

 private:
  struct Piece {
    uint64_t offset = 0;
    std::string bytes;
    uint64_t patternSize = 0;
    uint32_t patternSeed = 0;
    std::filesystem::path source;
    uint64_t sourceSize = 0;
    uint64_t Length() const;
  };
  void Reserve(uint64_t endOffset);

  uint64_t partitionStart_;
  uint32_t nextSector_ = kDescriptorSector + 1;
  std::vector<Piece> pieces_;
};

// Corrupts a finished table; slots holds the slot of each entry by name.
using TableTamper = std::function<void(RawTable&, const std::map<std::string, uint16_t>&)>;

// ---- Trees -------------------------------------------------------------------------------------

// A file or folder of an image. Damage knobs let a test break one thing while the rest stays sound.
struct ImageNode {
  std::string name;  // raw 8-bit bytes, written as they are (also "..", "a/b", "c:")
  bool isDir = false;
  // File contents: bytes, else a pattern of patternSize bytes, else a file on disk.
  std::string content;
  uint64_t patternSize = 0;
  uint32_t patternSeed = 0;
  std::filesystem::path source;
  uint64_t sourceSize = 0;
  std::vector<ImageNode> children;

  // Written into this node's entry instead of the true values. For a folder a larger size also
  // reserves that many (sparse) bytes, so the table stays readable at its declared size.
  std::optional<uint32_t> declaredSize;
  std::optional<uint32_t> declaredSector;
  // Called with this folder's finished table, to corrupt it.
  TableTamper tamper;

  uint64_t DataSize() const;
};

ImageNode TextFile(std::string name, std::string content);
ImageNode PatternFile(std::string name, uint64_t size, uint32_t seed);
ImageNode Folder(std::string name, std::vector<ImageNode> children);
// depth folders nested one in the other ("d1/d2/..."), the innermost holding leaf.
ImageNode NestedFolders(int depth, ImageNode leaf);
// A tree of the files below a folder on disk (contents copied when the image is saved).
bool TreeFromFolder(const std::filesystem::path& folder, std::vector<ImageNode>& nodes,
                    std::string& error);

struct ImageOptions {
  uint64_t partitionStart = 0;  // one of kPartitionStarts, or any other for tests of the probe
  std::optional<uint64_t> fileSize;
  TableTamper tamperRoot;
};

// Lays the tree out: tables first (root at sector 33), then the file data, each file on its own
// sectors. Names in a table are sorted case-insensitively into a balanced binary tree, the way
// mastering tools order them. The builder can take more pieces before it is saved.
bool BuildImage(const std::vector<ImageNode>& root, const ImageOptions& options,
                ImageBuilder& builder, std::string& error);
bool WriteImage(const std::filesystem::path& path, const std::vector<ImageNode>& root,
                const ImageOptions& options, std::string& error);

}  // namespace testdata
