// vnr-testdata demo: the demo's game data, shaped like the real thing: two disc images with
// thousands of files and their file tables, the HD texture pack as several packages on disc 2, a
// "$SystemUpdate" folder on both discs, and a title update whose patch builds the accepted image.
//
//   demo --out <folder> [--size-mib N] [--files N] [--hd-packages N]
//
// N MiB is the size of both discs together (the images hold little more than their files).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../game_executable.h"
#include "../layout_writer.h"
#include "../stfs_writer.h"
#include "../xdvdfs_writer.h"
#include "commands.h"

namespace testdata::cli {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMiB = 1ull << 20;
constexpr const char* kSku = "sku:halcrest-vantrel-usa";
// The nested folders on disc 2, outermost first, in which RunDemo places the HD packages.
constexpr const char* kHdFolder[] = {"Content", "0000000000000000", "4B2E91D7", "00000002"};
constexpr int kFilesPerFolder = 40;
constexpr int kTexturesPerPackage = 24;
// The two lists run in parallel: AddGameFiles uses one index for both, so an area added to one
// needs its extension at the same place in the other.
const char* const kAreas[] = {"maps", "audio", "video", "textures", "scripts", "ui", "models"};
const char* const kExtensions[] = {".pak", ".xma", ".bik", ".xpr", ".lua", ".xui", ".mdl"};

struct Plan {
  uint64_t totalBytes;
  int files;
  int hdPackages;
};

// A small deterministic generator, so the same options always give the same discs.
class Sequence {
 public:
  // The + 1 gives seed 0 the state 1. A state of 0 must not arise, since shifting and xoring zero
  // gives zero for ever.
  explicit Sequence(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
  // is at least 0 and below 1.
  double Unit() { return static_cast<double>(Next() >> 11) / static_cast<double>(1ull << 53); }

 private:
  uint64_t state_;
};

// Sizes for count files adding up to budget: a few large files and many small ones, as on a disc.
std::vector<uint64_t> FileSizes(int count, uint64_t budget, uint64_t seed) {
  Sequence random(seed);
  std::vector<double> weights;
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    const double r = 0.02 + random.Unit();
    // The fourth power spreads the sizes widely: r = 0.1 weighs 0.0001 and r = 1 weighs 1, ten
    // thousand times as much. The 0.02 added above keeps each weight over zero, and so the sum
    // that is divided by.
    weights.push_back(r * r * r * r);
    sum += weights.back();
  }
  std::vector<uint64_t> sizes;
  uint64_t used = 0;
  for (double weight : weights) {
    sizes.push_back(std::max<uint64_t>(1, static_cast<uint64_t>(static_cast<double>(budget) * weight / sum)));
    used += sizes.back();
  }
  // Shares are rounded down, so some bytes are usually left over, and the first file takes them.
  // With budget 10 and weights 1 and 2 the shares are 3 and 6, and the first grows to 4. Files
  // lifted to the minimum of 1 byte can push the total past a very small budget; then nothing is
  // added.
  if (!sizes.empty() && used < budget) sizes.front() += budget - used;
  return sizes;
}

struct DiscFile {
  std::vector<std::string> parts;  // folder names and the file name
  ImageNode node;
};

// Walks down all parts but the last, which is the file's own name, and makes each folder that is
// missing. The reference points into the tree, so use it before anything is added to a list
// further up.
std::vector<ImageNode>& FolderAt(std::vector<ImageNode>& root, const std::vector<std::string>& parts) {
  std::vector<ImageNode>* level = &root;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    auto found = std::find_if(level->begin(), level->end(), [&](const ImageNode& node) {
      return node.isDir && node.name == parts[i];
    });
    if (found == level->end()) {
      level->push_back(Folder(parts[i], {}));
      // push_back may move the list's elements, so the iterator is taken afresh from the end.
      found = level->end() - 1;
    }
    level = &found->children;
  }
  return *level;
}

class DiscBuilder {
 public:
  // Records the file twice: as a line for the layout table, with the parts joined by backslashes
  // (data\common\strings.xml), and as a node in the folder tree. The last part replaces the node's
  // name, which is why callers may pass an empty one. The size is read before the node is moved
  // away.
  void Add(std::vector<std::string> parts, ImageNode node) {
    std::string name;
    for (const auto& part : parts) name += (name.empty() ? "" : "\\") + part;
    lines_.push_back({name, node.DataSize()});
    node.name = parts.back();
    FolderAt(root_, parts).push_back(std::move(node));
  }
  // Call once, after the last Add: the table is built from the lines gathered so far and does not
  // list itself, and a second call would put a second table in the root.
  bool Write(const fs::path& path, std::string& error) {
    root_.push_back(TextFile("_dvd.layout", LayoutTable(kSku, lines_)));
    return WriteImage(path, root_, {}, error);
  }

 private:
  std::vector<ImageNode> root_;
  std::vector<LayoutLine> lines_;
};

// Files go to the areas in runs of 40, and a new "part" folder starts after each round of the
// seven areas, that is every 280 files. File 300 of disc "d1" has 300 / 40 = 7, which wraps to
// area 0, and 300 / 280 = 1, so it becomes data\maps\part1\d1_300.pak.
void AddGameFiles(DiscBuilder& disc, const std::string& discName, int count, uint64_t budget,
                  uint32_t seedBase) {
  const std::vector<uint64_t> sizes = FileSizes(count, budget, seedBase);
  for (int i = 0; i < count; ++i) {
    const size_t area = static_cast<size_t>(i / kFilesPerFolder) % std::size(kAreas);
    const std::string folder = "part" + std::to_string(i / (kFilesPerFolder * static_cast<int>(std::size(kAreas))));
    const std::string name = discName + "_" + std::to_string(i) + kExtensions[area];
    disc.Add({"data", kAreas[area], folder, name},
             PatternFile(name, sizes[static_cast<size_t>(i)], seedBase + static_cast<uint32_t>(i)));
  }
}

void AddSystemUpdate(DiscBuilder& disc, uint32_t seed) {
  // 2 MiB on each of the two discs makes up the 4 MiB that RunDemo sets aside as systemBytes;
  // change both together.
  disc.Add({"$SystemUpdate", "su20076000_00000000"}, PatternFile("", 2 * kMiB, seed));
  disc.Add({"$SystemUpdate", "system.manifest"}, TextFile("", "console system update\r\n"));
}

// The textures share out the given bytes; the manifest and the package's own structures come on
// top.
bool WriteHdPackage(const fs::path& path, int index, uint64_t bytes, std::string& error) {
  StfsBuilder package;
  package.titleId = 0x4B2E91D7;
  package.contentType = 2;
  package.displayName = u"Halcrest: Vantrel HD Texture Pack " + std::u16string(1, static_cast<char16_t>(u'1' + index));
  const int textures = package.AddDirectory("textures");
  const std::vector<uint64_t> sizes = FileSizes(kTexturesPerPackage, bytes, 9000u + static_cast<uint32_t>(index));
  for (int i = 0; i < kTexturesPerPackage; ++i)
    package.AddPatternFile("hd_" + std::to_string(index) + "_" + std::to_string(i) + ".xpr",
                           sizes[static_cast<size_t>(i)], 70000u + 100u * static_cast<uint32_t>(index) + static_cast<uint32_t>(i),
                           textures);
  package.AddFile("pack.manifest", "HD texture pack " + std::to_string(index + 1) + "\r\n");
  return package.Write(path.string(), error);
}

bool WriteTitleUpdate(const fs::path& path, std::string& error) {
  StfsBuilder update;
  update.titleId = 0x4B2E91D7;
  update.contentType = 0xB0000;
  update.displayName = u"Title Update 3";
  // The same patch is stored once per disc folder, as both discs carry the same executable.
  for (const char* folder : {"disc001", "disc002"}) {
    const int parent = update.AddDirectory(folder);
    update.AddFile("default.xexp", DemoPatch(), parent);
  }
  return update.Write(path.string(), error);
}

}  // namespace

int RunDemo(const std::vector<std::string>& arguments) {
  // TakeOption erases what it finds, so it works on a copy, and whatever remains at the end is an
  // unknown option.
  std::vector<std::string> args = arguments;
  std::string out, size = "1024", files = "4000", packages = "4";
  if (!TakeOption(args, "--out", out)) return Fail("demo needs --out <folder>");
  TakeOption(args, "--size-mib", size);
  TakeOption(args, "--files", files);
  TakeOption(args, "--hd-packages", packages);
  if (!args.empty()) return Fail("unknown option " + args.front());
  Plan plan{};
  try {
    // stoull and stoi throw on text that does not start with a number and on values out of range;
    // the handler turns both into one message.
    plan = {std::stoull(size) * kMiB, std::stoi(files), std::stoi(packages)};
  } catch (...) {
    return Fail("--size-mib, --files and --hd-packages take whole numbers");
  }
  // The lower limit on the size also keeps the unsigned subtraction of systemBytes below from
  // wrapping round.
  if (plan.totalBytes < 64 * kMiB || plan.files < 10 || plan.hdPackages < 1)
    return Fail("the demo needs at least 64 MiB, 10 files and 1 HD package");

  const fs::path folder = out;
  const fs::path work = folder / "work";
  std::error_code ignored;
  fs::create_directories(work, ignored);
  std::string error;

  // A fifth of the bytes is the HD pack, the rest the two discs' game files (disc 1 the larger).
  const uint64_t systemBytes = 4 * kMiB;
  // With the default 1024 MiB, 1020 remain after the system files: 204 for the HD packages and 816
  // for the game files.
  const uint64_t hdBytes = (plan.totalBytes - systemBytes) / 5;
  const uint64_t gameBytes = plan.totalBytes - systemBytes - hdBytes;
  // Multiplies before dividing, so integer division loses little: 4000 files give 2200 on disc 1,
  // and disc 2 gets the other 1800.
  const int files1 = plan.files * 11 / 20;
  const int files2 = plan.files - files1;

  DiscBuilder disc1, disc2;
  const std::string executable = DemoExecutable();
  for (DiscBuilder* disc : {&disc1, &disc2}) {
    disc->Add({"default.xex"}, TextFile("", executable));
    // Both discs carry this file; the install keeps disc 1's.
    disc->Add({"data", "common", "strings.xml"},
              TextFile("", disc == &disc1 ? "<strings disc=\"1\"/>\r\n" : "<strings disc=\"2\"/>\r\n"));
  }
  AddSystemUpdate(disc1, 11);
  AddSystemUpdate(disc2, 12);
  AddGameFiles(disc1, "d1", files1, gameBytes * 11 / 20, 100000);
  // Disc 2 takes what disc 1 left rather than 9/20 of its own, so rounding loses no byte.
  AddGameFiles(disc2, "d2", files2, gameBytes - gameBytes * 11 / 20, 200000);
  for (int i = 0; i < plan.hdPackages; ++i) {
    const fs::path package = work / ("hdpack" + std::to_string(i));
    if (!WriteHdPackage(package, i, hdBytes / static_cast<uint64_t>(plan.hdPackages), error))
      return Fail(error);
    ImageNode node;
    // The node names the package file instead of holding its bytes, so the work folder has to stay
    // until disc 2 is written and is removed only after that.
    node.source = package;
    node.sourceSize = fs::file_size(package);
    disc2.Add({kHdFolder[0], kHdFolder[1], kHdFolder[2], kHdFolder[3],
               "5841" + std::to_string(1000 + i) + "0000000000000000000000000000000"},
              std::move(node));
  }
  if (!disc1.Write(folder / "disc1.iso", error) || !disc2.Write(folder / "disc2.iso", error) ||
      !WriteTitleUpdate(folder / "tu00000005_00000000", error))
    return Fail(error);
  fs::remove_all(work, ignored);
  return 0;
}

}  // namespace testdata::cli
