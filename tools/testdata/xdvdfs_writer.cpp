/*
 * Builds Xbox disc images from a tree of nodes, or from pieces placed by hand. BuildImage plans
 * every directory table first, then gives files their sectors, and only then encodes the tables,
 * because a record needs the sector and size of what it names. Tables and files both draw on the
 * builder's next free sector, so the order of these steps decides where things lie. The builder
 * only notes pieces; pattern bytes are made and source files read when Save writes the image.
 */
#include "xdvdfs_writer.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>

#include "pattern.h"

namespace testdata {
namespace {

constexpr char kMagic[] = "MICROSOFT*XBOX*MEDIA";
constexpr size_t kRecordHead = 14;  // left, right, sector, size, attributes, name length
constexpr uint32_t kMaxSlot = 0xFFFE;
// Slot 0 can stand for no child because the root record lies there and is nobody's child.
constexpr uint16_t kNoChild = 0;

void PutLe(std::string& out, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint64_t SectorsFor(uint64_t bytes) { return (bytes + kSectorSize - 1) / kSectorSize; }

// Compares as upper case, so '_' (0x5F) sorts after the letters: aab comes before a_b. The tree
// built from this order works only for a reader that compares in the same way.
bool NameLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
  });
}

// Where each child's record sits in its folder's table and which records are its children.
struct TableLayout {
  std::vector<uint32_t> offset;  // byte offset per child
  std::vector<int> left, right;  // child index, -1 for none
  uint32_t size = 0;             // whole sectors
};

// Lays out one directory table as a balanced search tree. used_ carries on from call to call, so
// each table needs a planner of its own.
class TablePlanner {
 public:
  explicit TablePlanner(const std::vector<ImageNode>& children) : children_(children) {}

  bool Plan(TableLayout& layout, std::string& error) {
    std::vector<size_t> sorted(children_.size());
    for (size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
    std::stable_sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) {
      return NameLess(children_[a].name, children_[b].name);
    });
    layout.offset.assign(children_.size(), 0);
    layout.left.assign(children_.size(), -1);
    layout.right.assign(children_.size(), -1);
    layout_ = &layout;
    Place(sorted, 0, sorted.size());
    // used_ / 4 may be at most 0xFFFF, that is 262140 bytes, so the start of each record fits the
    // 16-bit slot fields.
    if (used_ / 4 > kMaxSlot + 1) {
      error = "too many entries for one directory table";
      return false;
    }
    // An empty folder still gets one sector, all 0xFF: a single empty slot.
    layout.size = static_cast<uint32_t>(std::max<uint64_t>(1, SectorsFor(used_)) * kSectorSize);
    return true;
  }

 private:
  // Pre-order, so that the tree's root lands at offset 0 as readers expect.
  int Place(const std::vector<size_t>& sorted, size_t lo, size_t hi) {
    if (lo >= hi) return -1;
    // The middle name becomes the subtree's root, which keeps the tree shallow: A, B, C puts B at
    // offset 0, then A as its left child and C as its right.
    const size_t mid = lo + (hi - lo) / 2;
    const size_t child = sorted[mid];
    // Only the name affects the encoded length, so zeros serve for the fields not yet known.
    const uint64_t length = EncodeRecord({0, 0, 0, 0, 0, children_[child].name}).size();
    // Records never straddle a sector boundary; the rest of the sector stays 0xFF.
    if (used_ / kSectorSize != (used_ + length - 1) / kSectorSize) {
      used_ = SectorsFor(used_) * kSectorSize;
    }
    layout_->offset[child] = static_cast<uint32_t>(used_);
    used_ += length;
    layout_->left[child] = Place(sorted, lo, mid);
    layout_->right[child] = Place(sorted, mid + 1, hi);
    return static_cast<int>(child);
  }

  const std::vector<ImageNode>& children_;
  TableLayout* layout_ = nullptr;
  uint64_t used_ = 0;
};

// children points into the caller's tree, which must outlive the plan. The vectors run parallel to
// it, and subfolder holds null for a file.
struct PlannedFolder {
  const std::vector<ImageNode>* children = nullptr;
  TableLayout layout;
  uint32_t tableSector = 0;
  std::vector<uint32_t> childSector;
  std::vector<std::unique_ptr<PlannedFolder>> subfolder;
};

class ImagePlanner {
 public:
  explicit ImagePlanner(ImageBuilder& builder) : builder_(builder) {}

  bool PlanTables(const std::vector<ImageNode>& children, uint32_t reserve, PlannedFolder& folder,
                  std::string& error) {
    folder.children = &children;
    if (!TablePlanner(children).Plan(folder.layout, error)) return false;
    // A declared size above the real one reserves that much space, so a reader that follows it
    // does not run into the next table or file.
    folder.tableSector = builder_.Allocate(std::max(reserve, folder.layout.size));
    folder.childSector.assign(children.size(), 0);
    folder.subfolder.resize(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
      if (!children[i].isDir) continue;
      folder.subfolder[i] = std::make_unique<PlannedFolder>();
      if (!PlanTables(children[i].children, children[i].declaredSize.value_or(0),
                      *folder.subfolder[i], error)) {
        return false;
      }
      folder.childSector[i] = folder.subfolder[i]->tableSector;
    }
    return true;
  }

  void PlaceFiles(PlannedFolder& folder) {
    const std::vector<ImageNode>& children = *folder.children;
    for (size_t i = 0; i < children.size(); ++i) {
      const ImageNode& node = children[i];
      if (node.isDir) {
        PlaceFiles(*folder.subfolder[i]);
        continue;
      }
      // An empty file gets the next free sector without using it up, so it can share the number
      // with the next file that has data.
      const uint32_t sector = builder_.Allocate(node.DataSize());
      folder.childSector[i] = sector;
      // The order of these tests matches DataSize, which set the space allocated above.
      if (!node.content.empty()) {
        builder_.Place(sector, node.content);
      } else if (node.patternSize > 0) {
        builder_.PlacePattern(sector, node.patternSize, node.patternSeed);
      } else if (!node.source.empty() && node.sourceSize > 0) {
        builder_.PlaceFile(sector, node.source, node.sourceSize);
      }
    }
  }

  void PlaceTables(const PlannedFolder& folder, const TableTamper& tamper) {
    const std::vector<ImageNode>& children = *folder.children;
    RawTable table;
    // Starts as whole sectors of 0xFF, so gaps between records and the tail stay empty slots.
    table.PutBytes(0, std::string(folder.layout.size, '\xFF'));
    std::map<std::string, uint16_t> slots;
    auto slotOf = [&](int child) {
      return child < 0 ? kNoChild : static_cast<uint16_t>(folder.layout.offset[child] / 4);
    };
    for (size_t i = 0; i < children.size(); ++i) {
      const ImageNode& node = children[i];
      const uint32_t trueSize = node.isDir ? folder.subfolder[i]->layout.size
                                           : static_cast<uint32_t>(node.DataSize());
      DirRecord record;
      record.left = slotOf(folder.layout.left[i]);
      record.right = slotOf(folder.layout.right[i]);
      // Declared values change just the record; the data stays at the sector planned for it.
      record.sector = node.declaredSector.value_or(folder.childSector[i]);
      record.size = node.declaredSize.value_or(trueSize);
      record.attributes = node.isDir ? kDirectoryAttribute : kFileAttribute;
      record.name = node.name;
      table.PutBytes(folder.layout.offset[i], EncodeRecord(record));
      slots[node.name] = static_cast<uint16_t>(folder.layout.offset[i] / 4);
      if (node.isDir) PlaceTables(*folder.subfolder[i], node.tamper);
    }
    // Runs after all records are in, so a tamper can overwrite them, and before the bytes are
    // handed to the builder. slots tells it where each name sits; of equal names, the last one
    // counts.
    if (tamper) tamper(table, slots);
    builder_.Place(folder.tableSector, table.bytes());
  }

 private:
  ImageBuilder& builder_;
};

}  // namespace

// The head takes 14 bytes and 0xFF pads the whole to a multiple of 4, as slots count 4-byte units:
// a.txt makes 19 bytes, padded to 20.
std::string EncodeRecord(const DirRecord& record) {
  std::string out;
  PutLe(out, record.left, 2);
  PutLe(out, record.right, 2);
  PutLe(out, record.sector, 4);
  PutLe(out, record.size, 4);
  out.push_back(static_cast<char>(record.attributes));
  out.push_back(static_cast<char>(record.name.size()));
  out += record.name.substr(0, 255);
  while (out.size() % 4 != 0) out.push_back('\xFF');
  return out;
}

std::string EmptySlot() { return std::string(kRecordHead, '\xFF'); }

std::string EncodeDescriptor(uint32_t rootSector, uint32_t rootSize) {
  // Leaves out the string's closing zero: 20 bytes of magic, then two 4-byte fields.
  std::string out(kMagic, sizeof kMagic - 1);
  PutLe(out, rootSector, 4);
  PutLe(out, rootSize, 4);
  return out;
}

void RawTable::Put(uint16_t slot, const DirRecord& record) {
  PutBytes(static_cast<size_t>(slot) * 4, EncodeRecord(record));
}

void RawTable::PutBytes(size_t byteOffset, const std::string& bytes) {
  // Growing fills any gap with 0xFF, so a record placed far out leaves empty slots before it.
  if (bytes_.size() < byteOffset + bytes.size()) bytes_.resize(byteOffset + bytes.size(), '\xFF');
  bytes_.replace(byteOffset, bytes.size(), bytes);
}

ImageBuilder::ImageBuilder(uint64_t partitionStart) : partitionStart_(partitionStart) {}

uint64_t ImageBuilder::Piece::Length() const {
  if (!bytes.empty()) return bytes.size();
  return patternSize > 0 ? patternSize : sourceSize;
}

void ImageBuilder::Reserve(uint64_t endOffset) {
  // Bytes before the partition use none of its sectors, and the unsigned subtraction below would
  // wrap for them.
  if (endOffset <= partitionStart_) return;
  const uint64_t end = SectorsFor(endOffset - partitionStart_);
  // Moves forward only, so a piece placed low in the image does not make later allocations reuse
  // sectors. For space that Allocate has just handed out, it changes nothing.
  if (end > nextSector_) nextSector_ = static_cast<uint32_t>(end);
}

void ImageBuilder::SetRoot(uint32_t rootSector, uint32_t rootSize) {
  Place(kDescriptorSector, EncodeDescriptor(rootSector, rootSize));
}

void ImageBuilder::Place(uint32_t sector, std::string bytes) {
  PlaceAbsolute(partitionStart_ + sector * kSectorSize, std::move(bytes));
}

void ImageBuilder::PlacePattern(uint32_t sector, uint64_t size, uint32_t seed) {
  Piece piece;
  piece.offset = partitionStart_ + sector * kSectorSize;
  piece.patternSize = size;
  piece.patternSeed = seed;
  Reserve(piece.offset + size);
  pieces_.push_back(std::move(piece));
}

// The source is opened only by Save, so it must stay in place, and at least size bytes long, until
// then.
void ImageBuilder::PlaceFile(uint32_t sector, const std::filesystem::path& source, uint64_t size) {
  Piece piece;
  piece.offset = partitionStart_ + sector * kSectorSize;
  piece.source = source;
  piece.sourceSize = size;
  Reserve(piece.offset + size);
  pieces_.push_back(std::move(piece));
}

void ImageBuilder::PlaceAbsolute(uint64_t offset, std::string bytes) {
  Reserve(offset + bytes.size());
  Piece piece;
  piece.offset = offset;
  piece.bytes = std::move(bytes);
  pieces_.push_back(std::move(piece));
}

uint32_t ImageBuilder::Allocate(uint64_t bytes) {
  const uint32_t sector = nextSector_;
  nextSector_ = static_cast<uint32_t>(nextSector_ + SectorsFor(bytes));
  return sector;
}

bool ImageBuilder::Save(const std::filesystem::path& path, std::string& error,
                        std::optional<uint64_t> fileSize) const {
  std::vector<const Piece*> ordered;
  for (const Piece& piece : pieces_) ordered.push_back(&piece);
  // Where pieces overlap, the one placed later wins.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const Piece* a, const Piece* b) { return a->offset < b->offset; });
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot create " + path.string();
    return false;
  }
  uint64_t end = 0;
  std::vector<unsigned char> block(1 << 20);
  for (const Piece* piece : ordered) {
    out.seekp(static_cast<std::streamoff>(piece->offset));
    if (!piece->bytes.empty()) {
      out.write(piece->bytes.data(), static_cast<std::streamsize>(piece->bytes.size()));
    } else if (piece->patternSize > 0) {
      for (uint64_t done = 0; done < piece->patternSize;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), piece->patternSize - done));
        // The pattern counts from the start of the piece, so a file's bytes do not depend on where
        // it lies in the image.
        FillPattern(piece->patternSeed, done, block.data(), n);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        done += n;
      }
    } else if (piece->sourceSize > 0) {
      std::ifstream in(piece->source, std::ios::binary);
      for (uint64_t done = 0; done < piece->sourceSize;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), piece->sourceSize - done));
        // A source that cannot be opened also ends up here, as does one shorter than sourceSize;
        // the part of the image already written stays on disk.
        if (!in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(n))) {
          error = "cannot read " + piece->source.string();
          return false;
        }
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        done += n;
      }
    }
    end = std::max(end, piece->offset + piece->Length());
  }
  out.close();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  std::error_code failure;
  // Without fileSize the image stops at the furthest end of a piece, with no rounding to a sector;
  // with it, the file is cut or extended to that length.
  std::filesystem::resize_file(path, fileSize.value_or(end), failure);
  if (failure) {
    error = "cannot size " + path.string();
    return false;
  }
  return true;
}

uint64_t ImageNode::DataSize() const {
  if (!content.empty()) return content.size();
  return patternSize > 0 ? patternSize : sourceSize;
}

ImageNode TextFile(std::string name, std::string content) {
  ImageNode node;
  node.name = std::move(name);
  node.content = std::move(content);
  return node;
}

ImageNode PatternFile(std::string name, uint64_t size, uint32_t seed) {
  ImageNode node;
  node.name = std::move(name);
  node.patternSize = size;
  node.patternSeed = seed;
  return node;
}

ImageNode Folder(std::string name, std::vector<ImageNode> children) {
  ImageNode node;
  node.name = std::move(name);
  node.isDir = true;
  node.children = std::move(children);
  return node;
}

// Works from the inside out: depth 3 gives d1 holding d2 holding d3 holding leaf. A depth of 0
// returns leaf itself.
ImageNode NestedFolders(int depth, ImageNode leaf) {
  ImageNode node = std::move(leaf);
  for (int level = depth; level >= 1; --level) {
    std::vector<ImageNode> inside;
    inside.push_back(std::move(node));
    node = Folder("d" + std::to_string(level), std::move(inside));
  }
  return node;
}

bool TreeFromFolder(const std::filesystem::path& folder, std::vector<ImageNode>& nodes,
                    std::string& error) {
  std::error_code failure;
  // If the folder cannot be opened, the loop has nothing to visit and failure is reported after
  // it. Directory order is not fixed; TablePlanner sorts the records, but file data is placed in
  // the order found.
  for (const auto& item : std::filesystem::directory_iterator(folder, failure)) {
    ImageNode node;
    node.name = item.path().filename().string();
    if (item.is_directory()) {
      node.isDir = true;
      if (!TreeFromFolder(item.path(), node.children, error)) return false;
    } else if (item.is_regular_file()) {
      node.source = item.path();
      node.sourceSize = item.file_size();
      if (node.sourceSize > UINT32_MAX) {
        error = "file too large for a disc image: " + item.path().string();
        return false;
      }
    } else {
      continue;
    }
    nodes.push_back(std::move(node));
  }
  if (failure) {
    error = "cannot list " + folder.string();
    return false;
  }
  return true;
}

bool BuildImage(const std::vector<ImageNode>& root, const ImageOptions& options,
                ImageBuilder& builder, std::string& error) {
  // Discards whatever the builder held, so extra pieces go in after this call.
  builder = ImageBuilder(options.partitionStart);
  ImagePlanner planner(builder);
  PlannedFolder top;
  if (!planner.PlanTables(root, 0, top, error)) return false;
  planner.PlaceFiles(top);
  planner.PlaceTables(top, options.tamperRoot);
  builder.SetRoot(top.tableSector, top.layout.size);
  return true;
}

bool WriteImage(const std::filesystem::path& path, const std::vector<ImageNode>& root,
                const ImageOptions& options, std::string& error) {
  ImageBuilder builder;
  return BuildImage(root, options, builder, error) && builder.Save(path, error, options.fileSize);
}

}  // namespace testdata
